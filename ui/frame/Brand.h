#pragma once
// The TALVO brand in the top bar: the wordmark, or the square mark in narrow windows, filled
// with the theme's logo gradient.

#include <QAbstractButton>
#include <QSvgRenderer>

namespace talvo::frame {

class Brand final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kNarrowWindowPx = 1280;

    explicit Brand(QWidget* parent = nullptr);

    // The window width decides between the wordmark and the square mark.
    void setCompact(bool compact);
    bool compact() const { return m_compact; }
    // Re-reads the logo gradient of the current theme.
    void restyle();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_compact = false;
    QSvgRenderer m_wordmark;
    QSvgRenderer m_mark;
};

} // namespace talvo::frame

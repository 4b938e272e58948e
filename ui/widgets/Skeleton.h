#pragma once
// The loading placeholder: grey bars of 10 px with widths cycling 40 %, 85 %, 70 %, 60 %, 90 %
// (or the widths given), named "Loading" for assistive technology.

#include <QList>
#include <QWidget>

namespace talvo::widgets {

class Skeleton final : public QWidget {
    Q_OBJECT
public:
    explicit Skeleton(int lines = 3, QWidget* parent = nullptr);
    // Bars with these widths in percent of the width, one bar per entry.
    explicit Skeleton(QList<int> widthsPercent, QWidget* parent = nullptr);

    const QList<int>& widthsPercent() const { return m_widths; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> m_widths;
};

} // namespace talvo::widgets

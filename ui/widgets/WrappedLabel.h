#pragma once
// A word-wrapped label that remembers its height for the last widths asked. Qt lays the text out
// anew for every heightForWidth call, and a layout asks its wrapped labels again whenever any
// sibling changes: the indicator panel's dozens of wrapped labels were laid out on every chart
// switch and replay step with the same text at the same width.

#include <QFont>
#include <QLabel>

#include <array>

namespace talvo::widgets {

class WrappedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Known {
        int width = -1;
        int height = 0;
    };
    // The text and font the known heights were measured with.
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable std::array<Known, 2> m_known; // the last two widths: a layout often tries two
    mutable std::size_t m_next = 0;
};

} // namespace talvo::widgets

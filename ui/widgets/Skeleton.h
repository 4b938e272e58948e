#pragma once
// The loading placeholder: grey bars of 10 px with widths cycling 40 %, 85 %, 70 %, 60 %, 90 %
// (or the widths given), named "Loading" for assistive technology.

#include "ui/widgets/LiveText.h"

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
    // As many bars as `lines`, with the cycled widths.
    void setLines(int lines);
    // The name read out instead of "Loading" (e.g. "Loading the chart").
    void setName(TextSource name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyName();

    QList<int> m_widths;
    TextSource m_name;
};

} // namespace talvo::widgets

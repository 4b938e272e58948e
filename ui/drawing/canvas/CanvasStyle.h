#pragma once
// The colours, fonts and sizes the canvas draws its own parts with; the caller fills it (dark by default).

#include <QColor>
#include <QFont>

namespace talvo::canvas {

struct CanvasStyle {
    QColor background{0x0b, 0x0d, 0x10};
    QColor grid{0xff, 0xff, 0xff, 0x09};
    QColor text{0xa2, 0xa8, 0xb1};
    QColor crosshair{0x5a, 0x61, 0x6b};
    QColor crosshairLabelBackground{0x2a, 0x2f, 0x36};
    QColor crosshairLabelText{0xe6, 0xe8, 0xeb};
    QColor border{0x1f, 0x24, 0x2b};
    QColor separatorHover{0x3a, 0x41, 0x4b};
    QFont axisFont = defaultAxisFont();
    bool verticalGrid = true;
    bool horizontalGrid = true;
    int priceAxisMinWidthPx = 78;
    int timeAxisHeightPx = 28;
    int separatorPx = 1;
    // Room around the axis texts.
    int priceTextLeftPx = 8;      // from the price axis's left edge to its texts
    int priceTextRightPx = 2;     // kept free right of a price text
    int axisLabelPaddingYPx = 2;  // above and below the text of a price label
    int priceAxisTextRoomPx = 20; // the price axis is as wide as its widest text and this
    int timeLabelPaddingXPx = 8;  // left and right of the crosshair's time label
    int valueTitlePaddingXPx = 4; // left and right of a value label's title, beside the axis
    int timeTickGapPx = 12;       // least room between two time tick labels

    static QFont defaultAxisFont()
    {
        QFont font(QStringLiteral("Geist Mono"));
        font.setPixelSize(11);
        return font;
    }

    static CanvasStyle light()
    {
        CanvasStyle style;
        style.background = QColor(0xff, 0xff, 0xff);
        style.grid = QColor(0, 0, 0, 0x0d);
        style.text = QColor(0x4a, 0x50, 0x59);
        style.crosshair = QColor(0x9a, 0xa1, 0xab);
        style.crosshairLabelBackground = QColor(0x3a, 0x41, 0x4b);
        style.crosshairLabelText = QColor(0xff, 0xff, 0xff);
        style.border = QColor(0xdd, 0xe1, 0xe6);
        style.separatorHover = QColor(0xb0, 0xb6, 0xbe);
        return style;
    }
};

} // namespace talvo::canvas

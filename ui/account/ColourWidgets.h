#pragma once
// The small controls of the colour sheet: a colour picker (a well that opens the colour dialog
// and a field for the "#rrggbb" code), the 60 × 18 px line preview and the heat-scale bar.

#include "ui/indicators/LineDash.h"
#include "ui/widgets/LiveText.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace talvo::account {

// A swatch of one colour; pressing it opens the colour dialog.
class ColourWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColourWell(QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

// A well and the colour's code; a typed "#" and six hexadecimal digits is applied (lower case),
// leaving the field restores the current colour. Read-only pickers show the code as text.
class ColourPicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCodeChars = 7;

    ColourPicker(widgets::TextSource label, bool editable, QWidget* parent = nullptr);
    void setColour(const QString& colour);
    QString colour() const { return m_colour; }
    QLineEdit* codeField() const { return m_code; }
    ColourWell* well() const { return m_well; }
    // Applies a typed code as the field would.
    void type(const QString& text);

signals:
    // A valid colour was chosen or typed, lower-cased.
    void colourChosen(const QString& colour);

private:
    void retranslate();

    widgets::TextSource m_label;
    QString m_colour;
    bool m_editable;
    ColourWell* m_well;
    QLineEdit* m_code = nullptr;
    QLabel* m_codeText = nullptr;
};

// How one indicator looks: for a channel a band and its three lines, else one line; with a
// prediction the lines stop at 36 px and the prediction segment follows from 39 px.
struct PreviewLook final {
    QColor line;
    QColor upper;
    QColor lower;
    bool channel = false;
    bool prediction = false;
    bool wide = false; // an indicator of width 2
    double bandAlpha = 0;
    indicators::SeriesStyles styles;
};

class ColourPreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidthPx = 60;
    static constexpr int kHeightPx = 18;

    explicit ColourPreview(PreviewLook look, QWidget* parent = nullptr);
    const PreviewLook& look() const { return m_look; }
    void setLook(PreviewLook look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewLook m_look;
};

// The dash pattern of a preview line, in pixels on and off; empty for a solid line.
QList<qreal> previewDashes(indicators::LineStyle style);

// A bar with a left-to-right gradient through the heat stops.
class HeatBar final : public QWidget {
    Q_OBJECT
public:
    explicit HeatBar(QWidget* parent = nullptr);
    void setStops(const QList<QColor>& stops);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> m_stops;
};

} // namespace talvo::account

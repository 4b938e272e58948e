#pragma once
// The colour sheet: every catalog indicator, grouped, with its colour pickers (the middle and
// both bands of a channel, else the line) and three previews (alone, in a combined pane, with its
// prediction), then the heatmap's five stops. Read-only for the fixed schemes.

#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/ColourSchemes.h"
#include "ui/market/Instrument.h"

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace talvo::widgets {
struct DesignTokens;
class Skeleton;
} // namespace talvo::widgets

namespace talvo::account {

class ColourPicker;
class ColourPreview;
class HeatBar;

class ColourSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 4;

    explicit ColourSheet(QWidget* parent = nullptr);

    // None while the catalog loads.
    void setCatalog(const std::optional<std::vector<market::IndicatorDefinition>>& catalog);
    void setEditable(bool editable);
    // The colours of one theme's record, resolved with that theme's palette and tokens.
    void setColours(const indicators::Palette& palette, const indicators::ThemeRecord& record,
                    const widgets::DesignTokens& tokens);

    // The picker of a code's part ("line", "upper", "lower") or of a heat stop, or none.
    ColourPicker* picker(const QString& code, const QString& part) const;
    ColourPicker* heatPicker(int index) const;
    ColourPreview* preview(const QString& code, const QString& column) const;

signals:
    void colourEdited(const QString& code, const QString& part, const QString& colour);
    void heatEdited(int index, const QString& colour);

private:
    void rebuild();
    void refreshColours();
    QWidget* makePickers(const indicators::ChartIndicator& indicator, QWidget* parent);

    std::optional<std::vector<market::IndicatorDefinition>> m_catalog;
    QList<indicators::ChartIndicator> m_indicators; // catalog order, dashed as in a combined pane
    bool m_editable = false;
    int m_captionWidth = 0;
    indicators::Palette m_palette;
    indicators::ThemeRecord m_record;
    double m_bandAlpha = 0;
    QColor m_up;
    QColor m_down;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    QHash<QString, ColourPicker*> m_pickers;   // "code/part"
    QHash<QString, ColourPreview*> m_previews; // "code/column"
    QList<ColourPicker*> m_heatPickers;
    QHash<QString, QLabel*> m_signalMarks; // "code/up", "code/down"
    HeatBar* m_heatBar = nullptr;
};

} // namespace talvo::account

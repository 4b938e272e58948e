/*
 * Builds the colour settings sheet: a table of indicator rows grouped under headings, each row
 * with colour pickers and previews, followed by a five-stop heat scale. `setCatalog` derives the
 * `m_indicators` rows from the catalog, and `rebuild` recreates every widget and re-registers
 * pickers, previews and signal marks in maps keyed by "code/part". `refreshColours` then pushes
 * the stored palette into those widgets. `rebuild` runs on catalog, editability and locale changes
 * and always ends by reapplying colours, so the stored colours survive rebuilds. Edits are not
 * applied here; pickers only emit `colourEdited` or `heatEdited`.
 */
#include "ui/account/ColourSheet.h"

#include "ui/account/ColourWidgets.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ChartIndicators.h"
#include "ui/indicators/IndicatorGroups.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/Skeleton.h"
#include "ui/widgets/StyleEngine.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

const QString kAlone = QStringLiteral("alone");
const QString kCombined = QStringLiteral("combined");
const QString kPrediction = QStringLiteral("prediction");
const QString kDash = QStringLiteral("—");
constexpr int kHeatStops = 5;

// Lookup key for the widget maps; for example, code "X" and part "upper" give "X/upper".
QString keyOf(const QString& code, const QString& part)
{
    return code + u'/' + part;
}

QLabel* headLabel(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("columnHead"));
    widgets::bindText(label, widgets::catalogText(key), [label](const QString& text) { label->setText(text); });
    return label;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("tone", QStringLiteral("muted"));
    return label;
}

// A cell as high as a picker's row, its content centred vertically, so names, pickers and
// previews of a row line up.
QWidget* rowCell(QWidget* content, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    // Fixed to a form control's height so that name cells, picker rows and previews share one row
    // height.
    cell->setFixedHeight(widgets::metrics::kHeightFormControlPx);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(cell);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return cell;
}

} // namespace

ColourSheet::ColourSheet(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("colourSheet"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // With no catalog yet, this first build shows only a skeleton.
    rebuild();
    widgets::onLocaleChange(this, [this] { rebuild(); });
}

void ColourSheet::setCatalog(const std::optional<std::vector<market::IndicatorDefinition>>& catalog)
{
    m_catalog = catalog;
    // Cleared first, so a nullopt catalog leaves no stale rows from an earlier catalog.
    m_indicators.clear();
    if (m_catalog) {
        // Every indicator visible and the Momentum FRACTAL curve on: the dashes of a combined pane.
        QSet<QString> all;
        for (const market::IndicatorDefinition& definition : *m_catalog)
            all.insert(definition.code);
        m_indicators = indicators::chartIndicators(indicators::sortedCatalog(*m_catalog), all,
                                                   {indicators::OscLayout::Combined, true, std::nullopt});
    }
    rebuild();
}

void ColourSheet::setEditable(bool editable)
{
    // An unchanged value skips the rebuild, which would otherwise discard and recreate every
    // widget.
    if (editable == m_editable)
        return;
    m_editable = editable;
    rebuild();
}

void ColourSheet::setColours(const indicators::Palette& palette, const indicators::ThemeRecord& record,
                             const widgets::DesignTokens& tokens)
{
    // Kept in members so every later `rebuild` can reapply the same colours through
    // `refreshColours`.
    m_palette = palette;
    m_record = record;
    m_bandAlpha = tokens.bandAlpha;
    m_up = tokens.up;
    m_down = tokens.down;
    refreshColours();
}

ColourPicker* ColourSheet::picker(const QString& code, const QString& part) const
{
    // Null when no picker has that key, for example "upper" on an indicator that has only a line
    // picker.
    return m_pickers.value(keyOf(code, part));
}

ColourPicker* ColourSheet::heatPicker(int index) const
{
    return m_heatPickers.value(index);
}

ColourPreview* ColourSheet::preview(const QString& code, const QString& column) const
{
    return m_previews.value(keyOf(code, column));
}

QWidget* ColourSheet::makePickers(const indicators::ChartIndicator& indicator, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(widgets::metrics::kSpace8Px);
    layout->setVerticalSpacing(widgets::metrics::kSpace4Px);
    const QString name = indicator.name;
    // Creates one picker, an optional caption in column 0, registers the picker under code/part
    // and forwards its choice as `colourEdited` with that code and part.
    const auto add = [&](const QString& part, const QString& captionKey, int line, bool captioned) {
        auto* picker = new ColourPicker(
            [name, captionKey] {
                return i18n::text(QStringLiteral("colors.colorAria"),
                                  {{"name", name}, {"part", i18n::text(captionKey).toLower()}});
            },
            m_editable, box);
        if (captioned) {
            auto* caption = new QLabel(box);
            caption->setMinimumHeight(widgets::metrics::kHeightFormControlPx);
            caption->setProperty("tone", QStringLiteral("muted"));
            caption->setProperty("textRole", QStringLiteral("dense"));
            widgets::bindText(caption, widgets::catalogText(captionKey),
                              [caption](const QString& text) { caption->setText(text); });
            layout->addWidget(caption, line, 0);
        }
        layout->addWidget(picker, line, 1);
        m_pickers.insert(keyOf(indicator.code, part), picker);
        const QString code = indicator.code;
        connect(picker, &ColourPicker::colourChosen, this,
                [this, code, part](const QString& colour) { emit colourEdited(code, part, colour); });
    };
    if (indicator.nwe) {
        add(QStringLiteral("line"), QStringLiteral("colors.middle"), 0, true);
        add(QStringLiteral("upper"), QStringLiteral("colors.upper"), 1, true);
        add(QStringLiteral("lower"), QStringLiteral("colors.lower"), 2, true);
    } else {
        add(QStringLiteral("line"), QStringLiteral("colors.line"), 0, false);
    }
    // Every row keeps room for the captions, so all wells line up.
    layout->setColumnMinimumWidth(0, m_captionWidth);
    layout->setColumnStretch(1, 1);
    return box;
}

void ColourSheet::rebuild()
{
    // Deleting the old body destroys every previous picker, preview and mark, so the maps holding
    // their pointers must be cleared as well.
    delete m_body;
    m_pickers.clear();
    m_previews.clear();
    m_heatPickers.clear();
    m_signalMarks.clear();
    m_heatBar = nullptr;
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(widgets::metrics::kSpace12Px);
    m_layout->addWidget(m_body);
    // Without a catalog, the sheet shows a skeleton, builds no heat scale and returns before
    // `refreshColours`.
    if (!m_catalog) {
        body->addWidget(new widgets::Skeleton(kSkeletonLines, m_body));
        return;
    }
    // Caption width is the widest of the three captions in the dense font; every picker box
    // reserves that width in column 0, so picker wells line up whether or not a row has captions.
    m_captionWidth = 0;
    QFont dense = font();
    dense.setPixelSize(widgets::metrics::kDenseFontPx);
    for (const char* key : {"colors.middle", "colors.upper", "colors.lower"})
        m_captionWidth =
            std::max(m_captionWidth, QFontMetrics(dense).horizontalAdvance(i18n::text(QString::fromLatin1(key))));
    // An empty catalog shows a message instead of the table, but the heat scale below is still
    // built.
    if (m_catalog->empty()) {
        auto* none = mutedLabel(i18n::text(QStringLiteral("colors.noCatalog")), m_body);
        none->setObjectName(QStringLiteral("noCatalog"));
        none->setWordWrap(true);
        body->addWidget(none);
    } else {
        auto* hint = mutedLabel(i18n::text(QStringLiteral("colors.previewHint")), m_body);
        hint->setWordWrap(true);
        body->addWidget(hint);
        auto* table = new QWidget(m_body);
        table->setObjectName(QStringLiteral("colourTable"));
        auto* grid = new QGridLayout(table);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
        grid->setVerticalSpacing(widgets::metrics::kSpace8Px);
        const QStringList heads{QStringLiteral("panel.indicators"), QStringLiteral("colors.title"),
                                QStringLiteral("colors.preview.alone"), QStringLiteral("colors.preview.combined"),
                                QStringLiteral("colors.preview.prediction")};
        for (int column = 0; column < heads.size(); ++column)
            grid->addWidget(headLabel(heads[column], table), 0, column);
        int line = 1;
        std::optional<indicators::IndicatorGroup> group;
        for (const indicators::ChartIndicator& indicator : std::as_const(m_indicators)) {
            // `group` starts as nullopt, so the first row always gets a heading, and a new heading
            // spanning all columns is added each time the group differs from the previous row's.
            if (group != indicator.group) {
                group = indicator.group;
                const indicators::GroupRecord& record = indicators::groupRecord(indicator.group);
                auto* heading = new QLabel(i18n::text(record.nameKey) + QStringLiteral(" ") + record.code, table);
                heading->setObjectName(QStringLiteral("cardTitle"));
                grid->addWidget(heading, line++, 0, 1, static_cast<int>(heads.size()));
            }
            // When the name equals the code, the code is shown once; otherwise the label reads
            // name, space, code.
            const QString name = indicator.name == indicator.code
                                     ? indicator.code
                                     : indicator.name + QStringLiteral(" ") + indicator.code;
            auto* nameLabel = new QLabel(name);
            grid->addWidget(rowCell(nameLabel, table), line, 0, Qt::AlignTop);
            grid->addWidget(makePickers(indicator, table), line, 1, Qt::AlignTop);
            // Signal-only rows show up and down marks in the alone column, coloured later from the
            // up and down tokens, and dashes in the other two preview columns.
            if (indicator.signalOnly) {
                auto* marks = new QWidget(table);
                auto* markLine = new QHBoxLayout(marks);
                markLine->setContentsMargins(0, 0, 0, 0);
                auto* up = new QLabel(QStringLiteral("▲"), marks);
                auto* down = new QLabel(QStringLiteral("▼"), marks);
                markLine->addWidget(up);
                markLine->addWidget(down);
                markLine->addStretch(1);
                m_signalMarks.insert(keyOf(indicator.code, QStringLiteral("up")), up);
                m_signalMarks.insert(keyOf(indicator.code, QStringLiteral("down")), down);
                grid->addWidget(rowCell(marks, table), line, 2, Qt::AlignTop);
                grid->addWidget(rowCell(mutedLabel(kDash, nullptr), table), line, 3, Qt::AlignTop);
                grid->addWidget(rowCell(mutedLabel(kDash, nullptr), table), line, 4, Qt::AlignTop);
            } else {
                const auto addPreview = [&](const QString& column, int at) {
                    // Created without a look; `refreshColours` sets it once a palette is present.
                    auto* preview = new ColourPreview({});
                    m_previews.insert(keyOf(indicator.code, column), preview);
                    grid->addWidget(rowCell(preview, table), line, at, Qt::AlignTop);
                };
                addPreview(kAlone, 2);
                addPreview(kCombined, 3);
                // Only indicators that predict get a prediction preview; the others show a dash in
                // column 4.
                if (indicator.predicts)
                    addPreview(kPrediction, 4);
                else
                    grid->addWidget(rowCell(mutedLabel(kDash, nullptr), table), line, 4, Qt::AlignTop);
            }
            ++line;
        }
        grid->setColumnStretch(0, 1);
        body->addWidget(table);
    }

    auto* heat = new QWidget(m_body);
    heat->setObjectName(QStringLiteral("heatScale"));
    auto* heatLayout = new QVBoxLayout(heat);
    heatLayout->setContentsMargins(0, widgets::metrics::kSpace8Px, 0, 0);
    heatLayout->setSpacing(widgets::metrics::kSpace8Px);
    auto* heatTitle = new QLabel(i18n::text(QStringLiteral("colors.heat")), heat);
    heatTitle->setObjectName(QStringLiteral("cardTitle"));
    heatLayout->addWidget(heatTitle);
    auto* stops = new QGridLayout;
    stops->setHorizontalSpacing(widgets::metrics::kSpace12Px);
    stops->setVerticalSpacing(widgets::metrics::kSpace2Px);
    for (int index = 0; index < kHeatStops; ++index) {
        const QString caption = i18n::text(QStringLiteral("colors.heatStop"), {{"n", index + 1}});
        auto* label = mutedLabel(caption, heat);
        label->setProperty("textRole", QStringLiteral("dense"));
        stops->addWidget(label, 0, index);
        // The caption is fixed text, but a locale change reruns `rebuild`, which recreates the
        // picker with the new caption.
        auto* picker = new ColourPicker(widgets::fixedText(caption), m_editable, heat);
        stops->addWidget(picker, 1, index);
        m_heatPickers << picker;
        connect(picker, &ColourPicker::colourChosen, this,
                [this, index](const QString& colour) { emit heatEdited(index, colour); });
    }
    // An empty stretching column after the last stop keeps the stops packed to the left.
    stops->setColumnStretch(kHeatStops, 1);
    heatLayout->addLayout(stops);
    m_heatBar = new HeatBar(heat);
    heatLayout->addWidget(m_heatBar);
    auto* heatHint = mutedLabel(i18n::text(QStringLiteral("colors.heatHint")), heat);
    heatHint->setWordWrap(true);
    heatLayout->addWidget(heatHint);
    body->addWidget(heat);
    refreshColours();
}

void ColourSheet::refreshColours()
{
    if (m_palette.fallback.isEmpty())
        return; // no colours given yet
    // Each row finds its definition in the sorted catalog by code, and rows whose code is missing
    // there are skipped.
    const std::vector<market::IndicatorDefinition> definitions =
        m_catalog ? indicators::sortedCatalog(*m_catalog) : std::vector<market::IndicatorDefinition>{};
    for (const indicators::ChartIndicator& indicator : std::as_const(m_indicators)) {
        const auto definition = std::find_if(definitions.cbegin(), definitions.cend(),
                                             [&](const auto& each) { return each.code == indicator.code; });
        if (definition == definitions.cend())
            continue;
        const indicators::LineColours colours = indicators::codeColours(*definition, m_palette, m_record);
        // Upper and lower fall back to the line colour when the colour set provides none.
        const QString upper = colours.upper.value_or(colours.line);
        const QString lower = colours.lower.value_or(colours.line);
        if (ColourPicker* line = picker(indicator.code, QStringLiteral("line")))
            line->setColour(colours.line);
        if (ColourPicker* top = picker(indicator.code, QStringLiteral("upper")))
            top->setColour(upper);
        if (ColourPicker* bottom = picker(indicator.code, QStringLiteral("lower")))
            bottom->setColour(lower);
        // The alone column uses a solid dash, the combined column uses the indicator's own dash
        // and the prediction column uses a solid dash with the prediction flag; a width of 2 sets
        // the thick flag.
        const auto look = [&](indicators::Dash dash, bool prediction) {
            return PreviewLook{QColor(colours.line), QColor(upper),
                               QColor(lower),        indicator.nwe,
                               prediction,           indicator.width == 2,
                               m_bandAlpha,          indicators::seriesStyles(indicator.nwe, dash)};
        };
        if (ColourPreview* alone = preview(indicator.code, kAlone))
            alone->setLook(look(indicators::Dash::Solid, false));
        if (ColourPreview* combined = preview(indicator.code, kCombined))
            combined->setLook(look(indicator.dash, false));
        if (ColourPreview* predicted = preview(indicator.code, kPrediction))
            predicted->setLook(look(indicators::Dash::Solid, true));
        if (QLabel* up = m_signalMarks.value(keyOf(indicator.code, QStringLiteral("up"))))
            widgets::setOwnStyleSheet(up, QStringLiteral("color: ") + widgets::cssColour(m_up));
        if (QLabel* down = m_signalMarks.value(keyOf(indicator.code, QStringLiteral("down"))))
            widgets::setOwnStyleSheet(down, QStringLiteral("color: ") + widgets::cssColour(m_down));
    }
    // Each of the five stop colours goes both to its picker and to the list for the bar; the bar
    // is null when no catalog has been set, hence the check below.
    const std::array<QString, 5> stops = indicators::heatStops(m_palette, m_record);
    QList<QColor> colours;
    for (int index = 0; index < kHeatStops; ++index) {
        if (ColourPicker* stop = heatPicker(index))
            stop->setColour(stops[static_cast<size_t>(index)]);
        colours << QColor(stops[static_cast<size_t>(index)]);
    }
    if (m_heatBar)
        m_heatBar->setStops(colours);
}

} // namespace talvo::account

/*
 * Turns design tokens into style sheet text. cssColour and cssPx format single values. styleValues
 * builds one name-to-text table from a theme's colours plus the theme-independent metrics.
 * expandTokens copies a sheet, replacing each @name with its table entry and collecting names it
 * cannot resolve. themedStyleSheet chains those two for one theme. setOwnStyleSheet assigns a
 * sheet to a widget only when it differs from the current one.
 */
#include "ui/widgets/StyleEngine.h"

#include <QWidget>

namespace talvo::widgets {

namespace {

// ASCII letters and digits only, so a name ends at ';', ',', ' ', '"', '-' or '_'. In
// "@radiusControl;" the name is radiusControl.
bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// CSS two-value padding, vertical first: padding(0, 12) gives "0px 12px".
QString padding(int verticalPx, int horizontalPx)
{
    return cssPx(verticalPx) + u' ' + cssPx(horizontalPx);
}

// The names listed here are the only colour tokens a sheet can use. A colour added to DesignTokens
// is reachable as @name only once it is listed.
void addColours(StyleValues& values, const DesignTokens& t)
{
    const std::pair<const char*, const QColor&> colours[] = {
        {"bg", t.bg},
        {"surface", t.surface},
        {"raised", t.raised},
        {"hover", t.hover},
        {"border", t.border},
        {"borderStrong", t.borderStrong},
        {"text", t.text},
        {"text2", t.text2},
        {"muted", t.muted},
        {"accent", t.accent},
        {"accentText", t.accentText},
        {"accentSubtle", t.accentSubtle},
        {"onAccent", t.onAccent},
        {"up", t.up},
        {"down", t.down},
        {"upSubtle", t.upSubtle},
        {"downSubtle", t.downSubtle},
        {"replay", t.replay},
        {"replaySubtle", t.replaySubtle},
        {"warn", t.warn},
        {"focus", t.focus},
        {"backdrop", t.backdrop},
        {"future", t.future},
        {"onSeries", t.onSeries},
        {"grid", t.grid},
        {"cross", t.cross},
        {"legendBg", t.legendBg},
        {"hatch", t.hatch},
    };
    // QHash::insert replaces an existing key, so a repeated name would keep its last value.
    for (const auto& [name, colour] : colours)
        values.insert(QString::fromLatin1(name), cssColour(colour));
}

void addMetrics(StyleValues& values)
{
    using namespace metrics;
    // These values do not depend on the theme. Halved sizes use integer division, so an odd size
    // rounds down, e.g. 9 gives "4px". sliderOverhang is stored negated, so @sliderOverhang
    // expands to a negative length.
    const std::pair<const char*, QString> sizes[] = {
        {"fontMono", QString::fromLatin1(kFontMono)},
        {"bodyFont", cssPx(kBodyFontPx)},
        {"headingFont", cssPx(kHeadingFontPx)},
        {"denseFont", cssPx(kDenseFontPx)},
        {"smallFont", cssPx(kSmallFontPx)},
        {"digitFont", cssPx(kCodeDigitFontPx)},
        {"radiusBadge", cssPx(kRadiusBadgePx)},
        {"radiusControl", cssPx(kRadiusControlPx)},
        {"radiusPanel", cssPx(kRadiusPanelPx)},
        {"heightDense", cssPx(kHeightDensePx)},
        // Heights inside the two borders of a control.
        {"innerDense", cssPx(kHeightDensePx - 2 * kHairlinePx)},
        {"innerDefault", cssPx(kHeightDefaultPx - 2 * kHairlinePx)},
        {"innerForm", cssPx(kHeightFormControlPx - 2 * kHairlinePx)},
        {"space2", cssPx(kSpace2Px)},
        {"space4", cssPx(kSpace4Px)},
        {"space6", cssPx(kSpace6Px)},
        {"space8", cssPx(kSpace8Px)},
        {"space12", cssPx(kSpace12Px)},
        {"space16", cssPx(kSpace16Px)},
        {"space24", cssPx(kSpace24Px)},
        {"space32", cssPx(kSpace32Px)},
        {"space48", cssPx(kSpace48Px)},
        {"hairline", cssPx(kHairlinePx)},
        {"markerWidth", cssPx(kActiveMarkerPx)},
        {"avatarRadius", cssPx(kAvatarPx / 2)},
        {"menuRow", cssPx(kMenuRowPx)},
        {"statusDotRadius", cssPx(kStatusDotPx / 2)},
        {"badgePadding", padding(kBadgePadVPx, kBadgePadHPx)},
        {"linkHeight", cssPx(kLinkHeightPx)},
        {"linkPadding", padding(0, kLinkPadHPx)},
        {"toggleMinWidth", cssPx(kToggleMinWidthPx)},
        {"tabPadding", padding(0, kTabPadHPx)},
        {"sliderGroove", cssPx(kSliderGroovePx)},
        {"sliderGrooveRadius", cssPx(kSliderGroovePx / 2)},
        {"sliderHandle", cssPx(kSliderHandlePx)},
        {"sliderHandleRadius", cssPx(kSliderHandlePx / 2)},
        {"sliderOverhang", cssPx(-kSliderOverhangPx)},
        {"sliderRing", cssPx(kSliderRingPx)},
    };
    for (const auto& [name, value] : sizes)
        values.insert(QString::fromLatin1(name), value);
}

} // namespace

// Opaque colours use the short hex form. Otherwise alphaF is printed with three decimals, e.g.
// alpha 128 gives 128/255 = 0.502 and "rgba(r, g, b, 0.502)".
QString cssColour(const QColor& colour)
{
    if (colour.alpha() == 255)
        return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

// Negative values keep their sign: -4 gives "-4px".
QString cssPx(int px)
{
    return QString::number(px) + QStringLiteral("px");
}

StyleValues styleValues(const DesignTokens& tokens)
{
    StyleValues values;
    addColours(values, tokens);
    addMetrics(values);
    return values;
}

// `from` marks the start of the input not yet copied. Each pass copies the text before an '@',
// then either the value or the token as written, and moves `from` past the name.
ExpandedSheet expandTokens(QStringView sheet, const StyleValues& values)
{
    ExpandedSheet out;
    // Adds a quarter, since expanded values are usually longer than the names they replace.
    out.sheet.reserve(sheet.size() + sheet.size() / 4);
    qsizetype from = 0;
    for (qsizetype at = sheet.indexOf(u'@'); at >= 0; at = sheet.indexOf(u'@', from)) {
        // An '@' followed by no name character gives an empty name, which styleValues never
        // defines. It is kept as written and an empty entry goes into unknown.
        qsizetype end = at + 1;
        while (end < sheet.size() && isNameChar(sheet[end]))
            ++end;
        out.sheet += sheet.mid(from, at - from);
        const QString name = sheet.mid(at + 1, end - at - 1).toString();
        const auto value = values.constFind(name);
        if (value != values.cend()) {
            out.sheet += *value;
        } else {
            // The unresolved token is copied with its '@', so the output still shows what was
            // written.
            out.sheet += sheet.mid(at, end - at);
            out.unknown << name;
        }
        from = end;
    }
    // Copies the text after the last token; a sheet without any '@' is copied whole.
    out.sheet += sheet.mid(from);
    return out;
}

QString themedStyleSheet(QStringView sheet, const DesignTokens& tokens)
{
    // The value table is rebuilt on every call, and the unknown list is discarded here.
    return expandTokens(sheet, styleValues(tokens)).sheet;
}

bool setOwnStyleSheet(QWidget* widget, const QString& sheet)
{
    // Skipping an identical sheet avoids the restyle that setStyleSheet triggers.
    if (widget->styleSheet() == sheet)
        return false;
    widget->setStyleSheet(sheet);
    return true;
}

} // namespace talvo::widgets

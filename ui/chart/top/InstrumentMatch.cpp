/*
 * Filters instruments against a typed query and builds the texts a listed row shows; the picker's
 * rows and painting read these results.
 */
#include "ui/chart/top/InstrumentMatch.h"

#include "ui/i18n/Localisation.h"

namespace talvo::top {

namespace {

QString searchedText(const market::Instrument& instrument)
{
    // Joining with blanks lets one query span adjacent fields, e.g. "btc usdt" matches a base btc
    // followed by quote usdt; lower-casing both sides makes the match ignore case.
    return QStringList{instrument.canonical, instrument.source, instrument.base, instrument.quote}.join(u' ').toLower();
}

} // namespace

std::vector<market::Instrument> matchInstruments(const std::vector<market::Instrument>& list, const QString& query,
                                                 int limit)
{
    const QString wanted = query.trimmed().toLower();
    std::vector<market::Instrument> matches;
    for (const market::Instrument& instrument : list) {
        // The limit is tested before each candidate, so a limit of 0 or less returns nothing.
        if (static_cast<int>(matches.size()) >= limit)
            break;
        if (wanted.isEmpty() || searchedText(instrument).contains(wanted))
            matches.push_back(instrument);
    }
    return matches;
}

CanonicalParts splitCanonical(const QString& canonical)
{
    const qsizetype colon = canonical.indexOf(u':');
    if (colon < 0)
        return {QString(), canonical};
    // The colon stays with the source part: "A:B" gives "A:" and "B".
    return {canonical.left(colon + 1), canonical.mid(colon + 1)};
}

QString statusText(const QString& status)
{
    if (status == u"paused")
        return i18n::text(QStringLiteral("search.paused"));
    if (status == u"retired")
        return i18n::text(QStringLiteral("search.retired"));
    return status;
}

QString pairOrStatus(const market::Instrument& instrument)
{
    if (instrument.status != u"active")
        return statusText(instrument.status);
    // An active instrument with neither base nor quote shows nothing rather than a lone slash.
    if (instrument.base.isEmpty() && instrument.quote.isEmpty())
        return QString();
    return instrument.base + u'/' + instrument.quote;
}

} // namespace talvo::top

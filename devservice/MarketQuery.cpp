/*
 * Reads and checks the query parameters of the market routes, turning each one into either a value
 * or a refusal: 400 through badRequest, or 404 for an unknown instrument. Absent or empty numbers
 * fall back to the caller's default, while tf and archive have their own rules.
 */
#include "devservice/MarketQuery.h"

#include <QUrlQuery>

#include <cmath>

namespace talvo::devservice {

DevReply badRequest(const QString& message)
{
    return DevReply::error(400, QStringLiteral("bad_request"), message);
}

// Tells an absent parameter (nullopt) apart from one present with an empty value, and returns the
// value fully decoded.
std::optional<QString> queryText(const DevRequest& request, const QString& name)
{
    const QUrlQuery query = request.http.query();
    if (!query.hasQueryItem(name))
        return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

Param<std::optional<qint64>> queryInteger(const DevRequest& request, const QString& name, qint64 min, qint64 max,
                                          std::optional<qint64> fallback)
{
    const auto text = queryText(request, name);
    // Absent and empty both give the fallback, which may itself be nullopt.
    if (!text || text->isEmpty())
        return fallback;
    bool ok = false;
    // The text is parsed as a double, so 12.7 passes the range check and becomes 12, and 1e3
    // becomes 1000. The range is checked before flooring.
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < double(min) || value > double(max))
        return badRequest(QStringLiteral("%1 must be a number from %2 to %3").arg(name).arg(min).arg(max));
    return std::optional<qint64>(qint64(std::floor(value)));
}

Param<int> queryTimeFrame(const DevRequest& request)
{
    static const QList<QPair<QString, int>> frames{{"1m", 1},  {"5m", 5},   {"15m", 15},  {"30m", 30},
                                                   {"1h", 60}, {"4h", 240}, {"12h", 720}, {"1d", 1440}};
    // A missing tf becomes an empty string, which matches no name and gets 400. Names must match
    // exactly, so 1H is refused.
    const QString text = queryText(request, QStringLiteral("tf")).value_or(QString());
    for (const auto& [name, minutes] : frames) {
        if (name == text)
            return minutes;
    }
    return badRequest(QStringLiteral("unknown time frame"));
}

Param<const InstrumentSpec*> queryInstrument(const DevRequest& request, MarketData& data, const QString& canonical)
{
    // The instrument comes from canonical, not from the query.
    Q_UNUSED(request);
    if (canonical.isEmpty())
        return badRequest(QStringLiteral("instrument is required"));
    if (const InstrumentSpec* spec = data.instrument(canonical))
        return spec;
    // An empty name gets 400 and an unknown one gets 404.
    return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("instrument %1 not found").arg(canonical));
}

Param<double> queryNumber(const DevRequest& request, const QString& name, double min, double max, double fallback)
{
    const auto text = queryText(request, name);
    if (!text || text->isEmpty())
        return fallback;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < min || value > max)
        return badRequest(QStringLiteral("%1 must be a number from %2 to %3").arg(name).arg(min).arg(max));
    return value;
}

Param<bool> queryArchive(const DevRequest& request)
{
    const auto text = queryText(request, QStringLiteral("archive"));
    // An absent value or false gives false, and true gives true. Anything else, including an empty
    // archive= value, gets 400.
    if (!text || *text == QLatin1String("false"))
        return false;
    if (*text == QLatin1String("true"))
        return true;
    return badRequest(QStringLiteral("archive must be true or false"));
}

} // namespace talvo::devservice

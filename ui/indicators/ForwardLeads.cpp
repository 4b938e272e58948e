/*
 * Derives, for each indicator code, its forward-line spec: the prediction length comes from a
 * fixed table and the period length from the code's form. The remaining functions build on a
 * ForwardSpec. The ladder selects at most 20 leads, from which the offered, quick-choice and asked
 * lists are cut. Line keys, alphas, captions and target times complete the set.
 */
#include "ui/indicators/ForwardLeads.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace talvo::indicators {

namespace {

// kMaxLadder caps the whole ladder; kDenseLeads is the last lead kept one by one before stepping
// begins.
constexpr int kMaxLadder = 20;
constexpr int kDenseLeads = 10;

// Built once on first use; codes missing here get no ForwardSpec at all.
const QHash<QString, int>& predictionLengths()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> lengths;
        auto add = [&](std::initializer_list<const char*> codes, int f) {
            for (const char* code : codes)
                lengths.insert(QString::fromLatin1(code), f);
        };
        add({"FREQ-5min", "HULL-5min", "FRACTAL-5min", "HFRACTAL-5min"}, 20);
        add({"FREQ-15min"}, 15);
        add({"HULL-15min", "FRACTAL-15min", "HFRACTAL-15min"}, 14);
        add({"FREQ-60min", "HULL-60min", "FRACTAL-60min", "HFRACTAL-60min"}, 8);
        add({"FREQ-240min", "HULL-240min", "FRACTAL-240min", "HFRACTAL-240min"}, 5);
        add({"FREQ-1440min", "HULL-1440min", "FRACTAL-1440min", "HFRACTAL-1440min"}, 4);
        add({"DEMA-1a", "DEMA-1b", "FDEMA-1a", "FDEMA-1b"}, 14);
        add({"DEMA-2a", "DEMA-2b", "FDEMA-2a", "FDEMA-2b"}, 28);
        add({"DEMA-3a", "DEMA-3b", "FDEMA-3a", "FDEMA-3b"}, 64);
        add({"DEMA-4a", "DEMA-4b", "FDEMA-4a", "FDEMA-4b"}, 5);
        add({"NWE-15min", "FCHAN-15min"}, 16);
        add({"NWE-60min", "FCHAN-60min"}, 8);
        add({"FCHAN-1440min"}, 4);
        add({"MFRACTAL-1"}, 14);
        add({"MFRACTAL-2"}, 28);
        return lengths;
    }();
    return table;
}

int ownPeriodMinutesOf(const QString& code)
{
    // The prefix checks run before the "-Nmin" suffix, so FRACTAL-60min gets 5, not 60; only the
    // two 5-minute fractal codes drop to 1.
    if (code == QLatin1String("FRACTAL-5min") || code == QLatin1String("HFRACTAL-5min"))
        return 1;
    for (const char* fiveMinute : {"FRACTAL-", "HFRACTAL-", "FDEMA-", "FCHAN-", "MFRACTAL-"}) {
        if (code.startsWith(QLatin1String(fiveMinute)))
            return 5;
    }
    static const QRegularExpression minutesEnding(QStringLiteral("-(\\d+)min$"));
    if (const auto match = minutesEnding.match(code); match.hasMatch())
        return match.captured(1).toInt();
    // DEMA-4a/b have no minutes suffix and get 240; other codes without one, such as DEMA-1a, fall
    // to 15.
    if (code.startsWith(QLatin1String("DEMA-4")))
        return 240;
    return 15;
}

} // namespace

QString drawAtId(DrawAt at)
{
    return at == DrawAt::Forecast ? QStringLiteral("forecast") : QStringLiteral("target");
}

DrawAt drawAtFromId(const QString& id)
{
    return id == QLatin1String("forecast") ? DrawAt::Forecast : DrawAt::Target;
}

std::optional<ForwardSpec> forwardSpec(const QString& code)
{
    const auto found = predictionLengths().constFind(code);
    if (found == predictionLengths().constEnd())
        return std::nullopt;
    // FREQ and HULL start at lead 0 (first 0, last f − 1); every other code starts at 1 and ends
    // at f.
    const bool fromClose = code.startsWith(QLatin1String("FREQ-")) || code.startsWith(QLatin1String("HULL-"));
    return ForwardSpec{found.value(), ownPeriodMinutesOf(code), fromClose ? 0 : 1};
}

QList<int> leadLadder(const ForwardSpec& codeSpec)
{
    const int last = codeSpec.last();
    QList<int> ladder;
    if (last < codeSpec.first)
        return ladder;
    // For example, FREQ-5min (f 20, first 0) has 20 leads, 0…19, so all of them fit.
    if (last - codeSpec.first + 1 <= kMaxLadder) {
        for (int k = codeSpec.first; k <= last; ++k)
            ladder.append(k);
        return ladder;
    }
    for (int k = codeSpec.first; k <= kDenseLeads; ++k)
        ladder.append(k);
    const int remaining = kMaxLadder - static_cast<int>(ladder.size());
    // The step is a ceiling division so the stepped leads reach the last one. For DEMA-3a (1…64),
    // leads 1…10 use 10 slots and leave 10; the step is (54 + 9) / 10 = 6. That adds 16, 22, … 58,
    // then 64, giving 19 leads.
    const int step = std::max(1, (last - kDenseLeads + remaining - 1) / remaining);
    for (int k = kDenseLeads + step; k < last; k += step)
        ladder.append(k);
    ladder.append(last);
    return ladder;
}

QList<int> offeredLeads(const ForwardSpec& codeSpec)
{
    QList<int> offered = leadLadder(codeSpec);
    // Lead 0 is never a user choice; leadsToAsk adds it back for codes whose first lead is 0.
    offered.removeAll(0);
    return offered;
}

QList<int> quickChoiceLeads(const ForwardSpec& codeSpec, const QString& choice)
{
    if (choice == QLatin1String("none"))
        return {};
    QList<int> offered = offeredLeads(codeSpec);
    if (choice != QLatin1String("all"))
        offered.removeIf([](int k) { return k > 5; });
    return offered;
}

QList<int> leadsToAsk(const ForwardSpec& codeSpec, const QList<int>& chosenLeads)
{
    const QList<int> offered = offeredLeads(codeSpec);
    QList<int> asked;
    // Iterating the offered list keeps the result ascending and drops duplicates or leads not on
    // the ladder.
    for (int k : offered) {
        if (chosenLeads.contains(k))
            asked.append(k);
    }
    // Lead 0 is asked even when nothing is chosen, so FREQ and HULL always request at least one
    // lead.
    if (codeSpec.first == 0)
        asked.prepend(0);
    return asked;
}

double leadAlpha(int k, const ForwardSpec& codeSpec)
{
    const int span = codeSpec.last() - codeSpec.first;
    // r is the lead's fraction of the way from first to last. A lead a quarter of the way along
    // gets 0.8 − 0.6·0.5 = 0.5. A zero span gives r 0, so a single-lead spec draws at 0.8.
    const double r = span == 0 ? 0 : std::clamp(static_cast<double>(k - codeSpec.first) / span, 0.0, 1.0);
    return 0.8 - 0.6 * std::sqrt(r);
}

QString lineKey(const QString& code, int k)
{
    return code + QLatin1Char('#') + QString::number(k);
}

ParsedLineKey parseLineKey(const std::optional<QString>& key)
{
    if (!key)
        return {};
    // The last '#' is used, so a code that itself contains '#' still parses.
    const qsizetype hash = key->lastIndexOf(QLatin1Char('#'));
    if (hash >= 0) {
        static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
        const QString lead = key->mid(hash + 1);
        bool ok = false;
        const int k = lead.toInt(&ok);
        // Beyond toInt succeeding, the pattern requires the text to be only an optional minus and
        // digits; otherwise the whole key is the code.
        if (ok && integer.match(lead).hasMatch())
            return {key->left(hash), k};
    }
    return {*key, std::nullopt};
}

LeadCaption leadCaption(int k, const ForwardSpec& codeSpec, DrawAt at)
{
    if (k == 0)
        return {QStringLiteral("fwd.madeAtClose"), std::nullopt};
    // The lead is widened before multiplying, so k 4 with 15-minute periods gives 60 minutes.
    const qint64 minutes = static_cast<qint64>(k) * codeSpec.minutes;
    return {at == DrawAt::Target ? QStringLiteral("fwd.madeEarlier") : QStringLiteral("fwd.forLater"), minutes};
}

qint64 forwardTargetTime(qint64 time, int k, const ForwardSpec& codeSpec, DrawAt at)
{
    if (at == DrawAt::Target)
        return time;
    // For example, k 3 with 15-minute periods moves the target 2700 seconds later.
    return time + static_cast<qint64>(k) * codeSpec.minutes * 60;
}

} // namespace talvo::indicators

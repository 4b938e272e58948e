// Archive coverage answers (/instruments/{canonical}/coverage): the conversion, and the queries the
// loaders ask of it, at the answer's own times.

#include "fuzz/FuzzInput.h"
#include "ui/market/Coverage.h"

using namespace talvo;

// Parses any input as a coverage answer with a fixed receive time, then runs each loader query at
// both that time and the answer's own asOf, taking every range bound from the parsed answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A fixed receive time makes each input take the same path on every replay.
    constexpr qint64 kReceivedAtMs = 1'750'000'000'000;
    const std::optional<market::Coverage> coverage =
        market::coverageFromJson(fuzz::jsonOf(fuzz::bytesOf(data, size)), kReceivedAtMs);
    if (!coverage)
        return 0;
    const market::Coverage& c = *coverage;
    for (const qint64 now : {kReceivedAtMs, c.asOf}) {
        market::usableSpans(c, now);
        market::archiveOnlyGaps(c, now);
        market::archiveOnlyGaps(c, now, c.historyFrom, c.asOf);
        market::replayableAtOnce(&c, now, c.asOf);
        market::replayableAtOnce(&c, now, c.historyFrom);
    }
    market::olderThanDatabase(&c, c.historyFrom);
    market::daysInRange(c.historyFrom, c.asOf);
    market::olderLoadStart(c.asOf, c.maxDays, c.historyFrom);
    for (const market::TimeFrame tf : market::kTimeFrames)
        market::candlesFittingArchiveLoad(c.maxDays, tf, 5000);
    return 0;
}

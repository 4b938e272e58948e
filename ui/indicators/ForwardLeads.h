#pragma once
// The forward lines an indicator code can have: the prediction's length in own periods, the
// length of one period, the first and last lead, the ladder of leads offered, and the lead's line
// key, alpha and caption.

#include "ui/market/ChartStore.h"

#include <QList>
#include <QString>

#include <optional>

namespace talvo::indicators {

// Where a forward point is drawn: at the candle it predicted, or where the prediction was made.
using DrawAt = market::ForwardAt;

struct ForwardSpec final {
    int f = 0;       // the prediction's length in the indicator's own periods
    int minutes = 0; // the length of one own period
    int first = 1;   // the first lead: 0 for FREQ and HULL, else 1

    int last() const { return first == 0 ? f - 1 : f; }
    friend bool operator==(const ForwardSpec&, const ForwardSpec&) = default;
};

// `target` / `forecast`; any other text gives `target`.
QString drawAtId(DrawAt at);
DrawAt drawAtFromId(const QString& id);

// The codeSpec of a code with forward lines; none for ZIVIZ, ATR and any code outside the table.
std::optional<ForwardSpec> forwardSpec(const QString& code);

// At most 20 leads from `first` to the last: all of them when they fit, else those up to 10 and
// evenly stepped ones up to the last.
QList<int> leadLadder(const ForwardSpec& codeSpec);
// The ladder without lead 0, which is never chosen (it is always asked for FREQ and HULL).
QList<int> offeredLeads(const ForwardSpec& codeSpec);
// Quick choices: `all` every offered lead, `none` none, any other value the offered leads ≤ 5.
QList<int> quickChoiceLeads(const ForwardSpec& codeSpec, const QString& choice);
// The distinct chosen leads that are offered, ascending, with 0 in front when `first` is 0.
QList<int> leadsToAsk(const ForwardSpec& codeSpec, const QList<int>& chosenLeads);

// 0.8 for the nearest lead down to 0.2 for the farthest, falling with the root of the distance.
double leadAlpha(int k, const ForwardSpec& codeSpec);

// "DEMA-3a#16"
QString lineKey(const QString& code, int k);
struct ParsedLineKey final {
    std::optional<QString> code;
    std::optional<int> k;
};
// The lead after the last "#"; without one, or when it is not an integer, the whole text is the
// code and the lead is absent. An absent key gives neither.
ParsedLineKey parseLineKey(const std::optional<QString>& key);

// The caption of a lead: its message key (`fwd.madeAtClose`, `fwd.madeEarlier`,
// `fwd.forLater`) and, except for lead 0, the minutes whose by-form duration fills {time}.
struct LeadCaption final {
    QString key;
    std::optional<qint64> timeMinutes;
};
LeadCaption leadCaption(int k, const ForwardSpec& codeSpec, DrawAt at);

// Where a forward point drawn at `time` (epoch s) predicted: `time` itself at `target`, k own
// periods later at `forecast`.
qint64 forwardTargetTime(qint64 time, int k, const ForwardSpec& codeSpec, DrawAt at);

} // namespace talvo::indicators

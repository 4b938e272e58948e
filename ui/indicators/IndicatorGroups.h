#pragma once
// The indicator groups: their ids, representative codes, home panes, names, labels, the
// oscillator groups and the Fractal partner of each Core group.

#include "ui/indicators/IndicatorTypes.h"
#include "ui/indicators/Texts.h"

#include <QList>
#include <QString>

#include <optional>

namespace talvo::indicators {

struct GroupRecord final {
    IndicatorGroup group = IndicatorGroup::Trend;
    QString id;       // `trend`, `chan`, …
    QString code;     // the representative code shown in labels
    QString homePane; // the pane its indicators sit in under the `type` layout
    QString nameKey;  // message key of the group's name
};

// All eleven groups in their fixed order.
const QList<GroupRecord>& groupTable();
const GroupRecord& groupRecord(IndicatorGroup group);
// The group with this id; an unknown id gives the first group (`trend`).
const GroupRecord& groupRecordById(const QString& id);
QString groupId(IndicatorGroup group);
// 0-based position in the fixed order.
int groupPosition(IndicatorGroup group);

// `freq`, `hull`, `mfractal`, `fractal` and `hfractal`: the groups drawn in sub-panes.
bool isOscillatorGroup(IndicatorGroup group);
// trend → ftrend, chan → fchan, freq → fractal, hull → hfractal; the others have none.
std::optional<IndicatorGroup> fractalPartner(IndicatorGroup group);

// The representative code alone, or the localized name, a space and the code when another group
// shares the code ("DEMA", "Momentum FRACTAL").
QString groupLabel(IndicatorGroup group, const TextOf& text);

} // namespace talvo::indicators

#pragma once
// The user's forward-line preferences (the member `forward` of the chart settings): the master
// switch, where lines are drawn, and per code its switch and chosen leads; with the edits the
// panel makes and the access the plan grants.

#include "ui/indicators/ForwardLeads.h"
#include "ui/indicators/Texts.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

namespace talvo::indicators {

struct CodeForwardPrefs final {
    bool on = false;
    QList<int> leads;
    friend bool operator==(const CodeForwardPrefs&, const CodeForwardPrefs&) = default;
};

struct ForwardPrefs final {
    bool on = false; // the master switch
    DrawAt at = DrawAt::Target;
    QMap<QString, CodeForwardPrefs> codes;
    friend bool operator==(const ForwardPrefs&, const ForwardPrefs&) = default;
};

// What the plan grants: `lines` with the feature `forward`, `analysis` with `lines` and the
// feature `forward_analysis`.
struct ForwardAccess final {
    bool lines = false;
    bool analysis = false;
    friend bool operator==(const ForwardAccess&, const ForwardAccess&) = default;
};
ForwardAccess forwardAccess(bool forwardGranted, bool forwardAnalysisGranted);

// A stored value made safe: anything malformed falls back to the defaults, entry by entry.
ForwardPrefs normalizeForwardPrefs(const QJsonValue& stored);
QJsonObject forwardPrefsToJson(const ForwardPrefs& prefs);

// The code's stored leads, or 1 … 5 when it has no entry; only offered ones, ascending.
QList<int> chosenLeads(const ForwardPrefs& prefs, const QString& code, const ForwardSpec& spec);
// Whether the master switch and the code's own switch are both on.
bool codeForwardOn(const ForwardPrefs& prefs, const QString& code);

// The "+k" button: flips the code's lines (turning a code on turns the master on too) and stores
// its chosen leads.
ForwardPrefs toggleCodeForward(const ForwardPrefs& prefs, const QString& code, const ForwardSpec& spec);
// New leads for a code (de-duplicated, sorted); a code without an entry is switched on.
ForwardPrefs setCodeLeads(const ForwardPrefs& prefs, const QString& code, const QList<int>& leads);

// `forecast` only with forward analysis and a preference for it.
DrawAt effectiveDrawAt(const ForwardPrefs& prefs, const ForwardAccess& access);

// The label of a code's "+k" button; `text` gives the `fwd.noneChip` text.
QString chipLabel(bool on, const ForwardSpec& spec, const QList<int>& chosen, const TextOf& text);

} // namespace talvo::indicators

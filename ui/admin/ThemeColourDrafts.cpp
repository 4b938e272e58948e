/*
 * Keeps administrators' unsaved theme-colour edits and derives each new draft from the one before.
 * The free functions are pure. editorRecord turns a draft or a saved entry into a custom record.
 * draftAfterColour and draftAfterHeat apply one change through the indicator colour rules and
 * compare the result with the starting entry, using sameColours, which ignores letter case.
 * ThemeColourDrafts stores one draft and one conflict mark per theme, emits changed when they
 * change, and drops them all once the signed-in user changes.
 */
#include "ui/admin/ThemeColourDrafts.h"

#include "ui/market/Instrument.h"
#include "ui/net/Session.h"

namespace talvo::admin {

namespace {

using indicators::LineColours;

// Lower-cases all three colours so that "#FFAA00" and "#ffaa00" compare equal; absent upper and
// lower colours stay absent.
LineColours lowered(const LineColours& colours)
{
    LineColours result;
    result.line = colours.line.toLower();
    if (colours.upper)
        result.upper = colours.upper->toLower();
    if (colours.lower)
        result.lower = colours.lower->toLower();
    return result;
}

QMap<QString, LineColours> loweredLines(const QMap<QString, LineColours>& lines)
{
    QMap<QString, LineColours> result;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        result.insert(it.key(), lowered(it.value()));
    return result;
}

// An absent heat list stays absent, so it still differs from an empty list.
std::optional<QList<QString>> loweredHeat(const std::optional<QList<QString>>& heat)
{
    if (!heat)
        return std::nullopt;
    QList<QString> result;
    for (const QString& stop : *heat)
        result.append(stop.toLower());
    return result;
}

// Only the requested theme's slot is filled; the callers read back only that slot.
indicators::ColourSettings settingsOf(const indicators::ThemeRecord& record, bool dark)
{
    indicators::ColourSettings settings;
    settings.theme(dark) = record;
    return settings;
}

// The draft holding `edited`'s colours, or none when they are the starting entry's again.
std::optional<ThemeColourDraft> draftOf(const std::optional<ThemeColourDraft>& draft,
                                        const std::optional<indicators::ThemeColoursEntry>& saved,
                                        const indicators::ThemeRecord& edited)
{
    ThemeColourDraft result;
    // The start is kept from an existing draft and taken from the saved entry only on the first
    // edit. A draft therefore keeps comparing against the entry it began from, even if the saved
    // one changes meanwhile.
    result.start = draft ? draft->start : saved;
    if (edited.custom) {
        result.lines = edited.custom->lines;
        result.heat = edited.custom->heat;
    }
    // Setting a colour back to what the start had drops the draft: changing a line to red and then
    // back to its saved blue leaves no unsaved edits.
    if (sameColours(result.lines, result.heat, result.start))
        return std::nullopt;
    return result;
}

} // namespace

indicators::ThemeRecord editorRecord(const std::optional<ThemeColourDraft>& draft,
                                     const std::optional<indicators::ThemeColoursEntry>& saved)
{
    indicators::CustomColours custom;
    custom.base = indicators::Scheme::Next;
    // The draft wins over the saved entry; with neither, the record has no lines and no heat
    // stops.
    if (draft) {
        custom.lines = draft->lines;
        custom.heat = draft->heat;
    } else if (saved) {
        custom.lines = saved->lines;
        custom.heat = saved->heat;
    }
    indicators::ThemeRecord record;
    record.scheme = indicators::Scheme::Custom;
    record.custom = custom;
    return record;
}

bool sameColours(const QMap<QString, indicators::LineColours>& lines, const std::optional<QList<QString>>& heat,
                 const std::optional<indicators::ThemeColoursEntry>& entry)
{
    // A missing entry counts as no lines and no heat, so an empty draft matches it.
    const QMap<QString, LineColours> other = entry ? entry->lines : QMap<QString, LineColours>{};
    const std::optional<QList<QString>> otherHeat = entry ? entry->heat : std::nullopt;
    return loweredLines(lines) == loweredLines(other) && loweredHeat(heat) == loweredHeat(otherHeat);
}

std::optional<ThemeColourDraft> draftAfterColour(const std::optional<ThemeColourDraft>& draft,
                                                 const std::optional<indicators::ThemeColoursEntry>& saved, bool dark,
                                                 const market::IndicatorDefinition& definition, const QString& part,
                                                 const QString& colour, const indicators::Palette& palette)
{
    // An invalid colour leaves the draft as it was.
    if (!indicators::validColour(colour))
        return draft;
    const indicators::ColourSettings edited =
        indicators::changeColour(settingsOf(editorRecord(draft, saved), dark), dark, definition, part, colour, palette);
    return draftOf(draft, saved, edited.theme(dark));
}

std::optional<ThemeColourDraft> draftAfterHeat(const std::optional<ThemeColourDraft>& draft,
                                               const std::optional<indicators::ThemeColoursEntry>& saved, bool dark,
                                               int index, const QString& colour, const indicators::Palette& palette)
{
    if (!indicators::validColour(colour))
        return draft;
    const indicators::ColourSettings edited =
        indicators::changeHeatStop(settingsOf(editorRecord(draft, saved), dark), dark, index, colour, palette);
    return draftOf(draft, saved, edited.theme(dark));
}

ThemeColourDrafts::ThemeColourDrafts(net::Session& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    // Each session change checks whether the user changed; the first call records the current
    // user.
    connect(&m_session, &net::Session::changed, this, [this] { followUser(); });
    followUser();
}

void ThemeColourDrafts::setDraft(bool dark, std::optional<ThemeColourDraft> draft)
{
    (dark ? m_dark : m_light) = std::move(draft);
    // Emits even when the new draft equals the old one.
    emit changed();
}

void ThemeColourDrafts::setConflicted(bool dark, bool conflicted)
{
    bool& mark = dark ? m_darkConflict : m_lightConflict;
    // Emits only when the mark actually changes.
    if (mark == conflicted)
        return;
    mark = conflicted;
    emit changed();
}

void ThemeColourDrafts::clear()
{
    m_dark.reset();
    m_light.reset();
    m_darkConflict = false;
    m_lightConflict = false;
    emit changed();
}

void ThemeColourDrafts::followUser()
{
    const QString userId = m_session.me() ? m_session.me()->idText() : QString();
    // While the session is loading its user is not settled, so nothing is recorded or cleared
    // until it finishes.
    if (userId == m_userId || m_session.loading())
        return;
    m_userId = userId;
    // Clears only when there is something to clear, so a user change with no edits and no marks
    // emits nothing.
    if (any() || m_darkConflict || m_lightConflict)
        clear();
}

} // namespace talvo::admin

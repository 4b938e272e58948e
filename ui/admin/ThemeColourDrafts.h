#pragma once
// An administrator's unsaved edits of the theme colours, per theme: the entry they started from
// and the edited lines and heat stops, and whether the last save or reset of the theme met
// another administrator's newer entry. They outlive the console page (leaving and re-entering
// keeps them) and go when another user signs in or the user signs out.

#include "ui/indicators/ColourSchemes.h"

#include <QObject>

#include <optional>

namespace talvo::market {
struct IndicatorDefinition;
}
namespace talvo::net {
class Session;
}

namespace talvo::admin {

struct ThemeColourDraft final {
    std::optional<indicators::ThemeColoursEntry> start;
    QMap<QString, indicators::LineColours> lines;
    std::optional<QList<QString>> heat;
};

// The colours an editor shows for a theme: the draft's, else the saved entry's, as a custom
// record based on Next.
indicators::ThemeRecord editorRecord(const std::optional<ThemeColourDraft>& draft,
                                     const std::optional<indicators::ThemeColoursEntry>& saved);
// Whether two sets of lines and heat stops are the same colours (compared in lower case).
bool sameColours(const QMap<QString, indicators::LineColours>& lines, const std::optional<QList<QString>>& heat,
                 const std::optional<indicators::ThemeColoursEntry>& entry);
// The draft after one colour (`part` "line", "upper" or "lower") or one heat stop changed; none when
// the result is the starting entry's colours again.
std::optional<ThemeColourDraft> draftAfterColour(const std::optional<ThemeColourDraft>& draft,
                                                 const std::optional<indicators::ThemeColoursEntry>& saved, bool dark,
                                                 const market::IndicatorDefinition& definition, const QString& part,
                                                 const QString& colour, const indicators::Palette& palette);
std::optional<ThemeColourDraft> draftAfterHeat(const std::optional<ThemeColourDraft>& draft,
                                               const std::optional<indicators::ThemeColoursEntry>& saved, bool dark,
                                               int index, const QString& colour, const indicators::Palette& palette);

class ThemeColourDrafts final : public QObject {
    Q_OBJECT
public:
    explicit ThemeColourDrafts(net::Session& session, QObject* parent = nullptr);

    const std::optional<ThemeColourDraft>& draft(bool dark) const { return dark ? m_dark : m_light; }
    void setDraft(bool dark, std::optional<ThemeColourDraft> draft);
    bool conflicted(bool dark) const { return dark ? m_darkConflict : m_lightConflict; }
    void setConflicted(bool dark, bool conflicted);
    // Whether any theme has unsaved edits.
    bool any() const { return m_dark.has_value() || m_light.has_value(); }
    void clear();

signals:
    void changed();

private:
    void followUser();

    net::Session& m_session;
    QString m_userId;
    std::optional<ThemeColourDraft> m_dark;
    std::optional<ThemeColourDraft> m_light;
    bool m_darkConflict = false;
    bool m_lightConflict = false;
};

} // namespace talvo::admin

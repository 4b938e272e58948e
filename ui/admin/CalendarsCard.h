#pragma once
// The trading calendars card: the calendars (GET /admin/calendars) on the left with the selected
// one marked, its zone, offset, note and closure rules on the right (edit, add, delete at once),
// and the seven-day closure preview under them, rebuilt whenever the calendar or its rules change.

#include "ui/admin/CalendarRules.h"
#include "ui/admin/ClosurePreview.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class PageState;
}

namespace talvo::admin {

class FormDialog;

// The calendar to show: the one with `selectedId` while it exists, else the first.
std::optional<QJsonObject> selectedCalendar(const QJsonArray& calendars, const QString& selectedId);

class CalendarsCard final : public QWidget {
    Q_OBJECT
public:
    explicit CalendarsCard(frame::FrameServices& services, QWidget* parent = nullptr);

    net::ResourceLoader* loader() const { return m_loader; }
    widgets::PageState* state() const { return m_state; }
    QString selectedId() const { return m_selectedId; }
    void select(const QString& calendarId);
    ClosurePreview* preview() const { return m_preview; }
    FormDialog* openCalendarDialog(const std::optional<QJsonObject>& calendar);
    FormDialog* openRuleDialog(const QJsonObject& calendar, const std::optional<ClosureRule>& rule);
    void deleteRule(const QString& calendarId, const QString& ruleId);

private:
    QWidget* makePanes(const QJsonValue& data);
    QWidget* makeList(const QJsonArray& calendars);
    QWidget* makeDetail(const QJsonObject& calendar);
    void refreshPreview();

    frame::FrameServices& m_services;
    net::ResourceLoader* m_loader;
    widgets::PageState* m_state = nullptr;
    QVBoxLayout* m_previewHost = nullptr;
    QPointer<ClosurePreview> m_preview;
    QString m_selectedId;
    QString m_previewKey; // the calendar the preview was built for, as compact JSON
};

} // namespace talvo::admin

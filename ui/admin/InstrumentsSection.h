#pragma once
// The console's instruments section: the instruments (GET /admin/instruments) with a filter on
// the canonical name, their calendar, group, status, processing lag and order-book setting; pause
// and resume at once, and the dialogs that add an instrument, start a backfill, set the order
// book and the exchange time zone. It also loads the sources, calendars and groups the add dialog
// offers, and the indicator definitions its space estimate counts.

#include "ui/admin/InstrumentDialogs.h"

#include <QJsonObject>
#include <QWidget>

class QLineEdit;
class QPushButton;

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

inline constexpr int kInstrumentFilterWidthPx = 220;

// The instruments whose canonical name contains `filter`, ignoring case.
QJsonArray filterInstruments(const QJsonArray& instruments, const QString& filter);
// "Add instrument" needs sources, calendars and groups loaded and none of them empty.
bool canAddInstrument(const net::ResourceLoader& sources, const net::ResourceLoader& calendars,
                      const net::ResourceLoader& groups);

class InstrumentsSection final : public QWidget {
    Q_OBJECT
public:
    explicit InstrumentsSection(frame::FrameServices& services, QWidget* parent = nullptr);

    net::ResourceLoader* loader() const { return m_instruments; }
    widgets::PageState* state() const { return m_state; }
    QPushButton* addButton() const { return m_add; }
    QLineEdit* filterField() const { return m_filter; }

    FormDialog* openAddDialog();
    FormDialog* openBackfill(const QJsonObject& instrument);
    FormDialog* openBook(const QJsonObject& instrument);
    FormDialog* openZone(const QJsonObject& instrument);
    void setStatus(const QJsonObject& instrument, const QString& status);

private:
    QWidget* makeTable(const QJsonValue& data);
    void refreshAdd();
    QString calendarCode(const QJsonValue& id) const;
    QString groupName(const QJsonValue& id) const;

    frame::FrameServices& m_services;
    net::ResourceLoader* m_instruments;
    net::ResourceLoader* m_sources;
    net::ResourceLoader* m_calendars;
    net::ResourceLoader* m_groups;
    net::ResourceLoader* m_definitions;
    widgets::PageState* m_state = nullptr;
    QPushButton* m_add = nullptr;
    QLineEdit* m_filter = nullptr;
};

} // namespace talvo::admin

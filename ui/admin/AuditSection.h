#pragma once
// The console's audit log (GET /admin/audit): filters for actor, action, target and a UTC
// time range that take effect 300 ms after the last keystroke (a date-time that is not valid is
// left out of the query and its field marked), the entries 50 a page behind a cursor pager, and
// each entry's data as compact JSON (indented in its tooltip).

#include "ui/admin/AdminPager.h"
#include "ui/core/Timers.h"
#include "ui/net/RequestOptions.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::widgets {
class ErrorBox;
class PageState;
} // namespace talvo::widgets

namespace talvo::admin {

class UtcField;

struct AuditEntryRow final {
    qint64 atMs = 0;
    QString actor;
    QString action;
    std::optional<QString> target;
    std::optional<QString> ip;
    QJsonObject data;
};
struct AuditPageRows final {
    QList<AuditEntryRow> entries;
    std::optional<QString> nextCursor;
};
AuditPageRows auditPageFromJson(const QJsonValue& value);

struct AuditFilters final {
    QString actor;
    QString action;
    QString target;
    QString from; // UTC date-time values; empty when empty or not valid
    QString until;
    bool any() const;
};
// The query of one page: the trimmed texts and valid times, limit 50, the cursor after the first page.
net::Query auditQuery(const AuditFilters& filters, const std::optional<QString>& cursor);
// An entry's data for its cell: "—" for an empty object, else compact JSON that may break anywhere.
QString auditDataText(const QJsonObject& data);

class AuditSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr qint64 kFilterDelayMs = 300;
    static constexpr int kSkeletonLines = 6;

    explicit AuditSection(frame::FrameServices& services, QWidget* parent = nullptr);
    ~AuditSection() override;

    AuditFilters filters() const;
    const CursorStack& cursors() const { return m_cursors; }
    const QList<AuditEntryRow>& entries() const { return m_entries; }
    widgets::PageState* state() const { return m_state; }
    Pager* pager() const { return m_pager; }
    QPushButton* clearButton() const { return m_clear; }
    QLineEdit* actorField() const { return m_actor; }
    QLineEdit* actionField() const { return m_action; }
    QLineEdit* targetField() const { return m_target; }
    UtcField* fromField() const { return m_from; }
    UtcField* untilField() const { return m_until; }
    // Empties all five filters.
    void clearFilters();

private:
    void filtersEdited();
    void applyFilters();
    void fetch();
    void renderTable();
    void refreshPager();

    frame::FrameServices& m_services;
    QLineEdit* m_actor;
    QLineEdit* m_action;
    QLineEdit* m_target;
    UtcField* m_from;
    UtcField* m_until;
    QPushButton* m_clear;
    widgets::PageState* m_state;
    QWidget* m_table = nullptr;
    widgets::ErrorBox* m_pageError;
    PageRequests m_requests;
    Pager* m_pager;
    CursorStack m_cursors;
    AuditFilters m_applied;
    QList<AuditEntryRow> m_entries;
    std::optional<QString> m_nextCursor;
    core::TimerId m_debounce = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::admin

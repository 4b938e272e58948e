#pragma once
// The console's service settings (GET /admin/settings): the list sorted by key with each value as
// compact JSON, and the setting dialog that adds a key or edits a value as JSON, checked before
// PUT /admin/settings/{key}.

#include <QJsonValue>
#include <QList>
#include <QWidget>

#include <optional>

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
class JsonField;

struct SettingRow final {
    QString key;
    QJsonValue value;
    qint64 updatedAtMs = 0;
    QString updatedBy;
};
// The settings sorted by key in the current locale's order.
QList<SettingRow> settingsFromJson(const QJsonValue& value);
// Letters, digits, ".", "-" and "_" only.
bool isSettingKey(const QString& key);

class SettingsSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kValueWidthPx = 520;
    static constexpr int kValueRows = 12;

    explicit SettingsSection(frame::FrameServices& services, QWidget* parent = nullptr);

    widgets::PageState* state() const { return m_state; }
    net::ResourceLoader* loader() const { return m_loader; }
    QPushButton* addButton() const { return m_add; }
    // Opens the dialog for a new setting (none) or for an existing one.
    FormDialog* openDialog(const std::optional<SettingRow>& setting);

private:
    void render();
    QWidget* makeTable(const QList<SettingRow>& rows);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_loader;
    widgets::PageState* m_state;
    QPushButton* m_add;
};

} // namespace talvo::admin

#pragma once
// The console's "Sources & calendars" section: the data sources (GET /admin/sources) with the
// source dialog that creates or changes one, followed by the trading calendars card.

#include <QJsonObject>
#include <QStringList>
#include <QWidget>

#include <optional>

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

class CalendarsCard;
class FormDialog;

inline const QStringList kSourceKinds{QStringLiteral("crypto_exchange"), QStringLiteral("fx_provider"),
                                      QStringLiteral("commodity_provider"), QStringLiteral("file")};

class SourcesSection final : public QWidget {
    Q_OBJECT
public:
    explicit SourcesSection(frame::FrameServices& services, QWidget* parent = nullptr);

    net::ResourceLoader* loader() const { return m_loader; }
    widgets::PageState* state() const { return m_state; }
    QPushButton* addButton() const { return m_add; }
    CalendarsCard* calendars() const { return m_calendars; }
    // Opens the dialog for a new source (none) or for an existing one.
    FormDialog* openDialog(const std::optional<QJsonObject>& source);

private:
    QWidget* makeTable(const QJsonValue& data);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_loader;
    widgets::PageState* m_state;
    QPushButton* m_add;
    CalendarsCard* m_calendars;
};

} // namespace talvo::admin

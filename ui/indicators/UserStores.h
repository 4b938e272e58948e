#pragma once
// The signed-in user's settings stores: chart settings, colours and the administrators' theme
// colours. They follow the session: another user gets fresh stores, signing out drops them.

#include <QObject>
#include <QString>

#include <memory>

namespace talvo::core {
class LocalStore;
class Timers;
} // namespace talvo::core
namespace talvo::net {
class ServiceClient;
class Session;
} // namespace talvo::net

namespace talvo::indicators {

class ChartSettingsStore;
class ColourStore;
class ThemeColoursStore;

class UserStores final : public QObject {
    Q_OBJECT
public:
    UserStores(net::ServiceClient& client, core::Timers& timers, core::LocalStore& store, net::Session& session,
               QObject* parent = nullptr);
    ~UserStores() override;

    // None while nobody is signed in.
    ChartSettingsStore* chartSettings() const { return m_chartSettings.get(); }
    ColourStore* colours() const { return m_colours.get(); }
    ThemeColoursStore* themeColours() const { return m_themeColours.get(); }

    // The window is being hidden or the program closes: unsaved changes go out at once.
    void sendPendingNow();
    bool hasPendingWork() const;

signals:
    // The stores were replaced (another user, or signed out).
    void storesChanged();

private:
    void follow();

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    core::LocalStore& m_store;
    net::Session& m_session;
    QString m_userId;
    std::unique_ptr<ChartSettingsStore> m_chartSettings;
    std::unique_ptr<ColourStore> m_colours;
    std::unique_ptr<ThemeColoursStore> m_themeColours;
};

} // namespace talvo::indicators

#pragma once
// What the frame hands every page: the process-wide services, by reference. The frame owns
// them; a page never outlives the frame.

#include "ui/net/BuildKind.h"

#include <QStringList>

#include <functional>

namespace talvo::core {
class AppEvents;
class LocalStore;
class NetworkStatus;
class Timers;
} // namespace talvo::core
namespace talvo::net {
class RateLimitCountdown;
class ServiceClient;
class Session;
class SharedVesperStatus;
} // namespace talvo::net
namespace talvo::widgets {
class ThemeManager;
class Toasts;
} // namespace talvo::widgets

namespace talvo::frame {

class ExternalLinks;
class FileSaver;
class Router;
class StatusSlot;

struct FrameServices final {
    core::Timers& timers;
    core::LocalStore& store;
    core::AppEvents& events;
    core::NetworkStatus& network;
    net::ServiceClient& client;
    net::Session& session;
    // The signed-in user's wallet-token status, shared by the menu, the account and the notice.
    net::SharedVesperStatus& vesper;
    net::RateLimitCountdown& countdown;
    widgets::ThemeManager& theme;
    widgets::Toasts& toasts;
    Router& router;
    ExternalLinks& links;
    FileSaver& files;
    StatusSlot& statusSlot;
    net::BuildKind build;
    QStringList allowedHosts;
    // Builds the whole interface anew (after the server changed).
    std::function<void()> reloadInterface;
};

} // namespace talvo::frame

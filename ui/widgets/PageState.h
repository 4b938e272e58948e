#pragma once
// What a page shows in place of its content while it has none: the loading skeleton, an empty
// notice, the error box (with "Try again" when the page gives a retry, and the live countdown of a
// rate-limit pause), or the locked box with "Compare plans"; each centred at the state width of the
// design. bindToLoader() drives it from a ResourceLoader in one call.

#include "ui/net/ApiError.h"
#include "ui/widgets/LiveText.h"

#include <QWidget>

#include <functional>
#include <optional>

class QJsonValue;
class QStackedWidget;

namespace talvo::core {
class NetworkStatus;
}
namespace talvo::net {
class RateLimitCountdown;
class ResourceLoader;
} // namespace talvo::net

namespace talvo::widgets {

class ErrorBox;
class LockedBox;
class Skeleton;
class StateBox;

enum class PageScreen { Loading, Empty, Error, Locked, Content };

class PageState final : public QWidget {
    Q_OBJECT
public:
    PageState(net::RateLimitCountdown& countdown, const core::NetworkStatus& network, QWidget* parent = nullptr);

    // The page's own view, shown by showContent(); the state takes it over as a child.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // The skeleton's bar count (widths cycle 40, 85, 70, 60, 90 %) and its accessible name.
    void setSkeletonLines(int lines);
    void setLoadingName(TextSource name);
    void setEmptyText(TextSource title, TextSource text = {});
    // "Try again" under an error that is not a rate-limit pause; an empty action removes it.
    void setRetryAction(std::function<void()> retry);
    // Gives the page a locked screen: a 403 shown through showFailure() then shows it, naming the
    // plan that `plan` gives at that moment.
    void setLockedText(TextSource title, TextSource text, std::function<std::optional<QString>()> plan = {});

    void showLoading();
    void showEmpty();
    void showError(const net::RequestError& error);
    void showLocked(std::optional<QString> planName);
    void showContent();
    // The locked screen for a 403 when the page has one, else the error box.
    void showFailure(const net::RequestError& error);

    PageScreen screen() const { return m_screen; }
    Skeleton* skeleton() const { return m_skeleton; }
    StateBox* emptyBox() const { return m_empty; }
    ErrorBox* errorBox() const { return m_error; }
    LockedBox* lockedBox() const { return m_locked; }

signals:
    void screenChanged(talvo::widgets::PageScreen screen);
    // "Compare plans" on the locked screen: the page opens /pricing.
    void comparePlansRequested();

private:
    void switchTo(PageScreen screen, QWidget* holder);

    QStackedWidget* m_stack;
    Skeleton* m_skeleton;
    StateBox* m_empty;
    ErrorBox* m_error;
    LockedBox* m_locked;
    QWidget* m_loadingHolder;
    QWidget* m_emptyHolder;
    QWidget* m_errorHolder;
    QWidget* m_lockedHolder;
    QWidget* m_content = nullptr;
    std::function<std::optional<QString>()> m_plan;
    bool m_lockable = false;
    PageScreen m_screen = PageScreen::Loading;
};

// How bindToLoader() reads the loader's data.
struct LoaderScreens final {
    // Data that leaves nothing to show (an empty list, say) gives the empty notice.
    std::function<bool(const QJsonValue&)> isEmpty;
};

// Keeps `state` in step with `loader`: the skeleton only while loading without data, the error box
// (or the locked screen) only for a failure without data, the content once data is there, and
// "Try again" reloading. A loader that holds nothing and loads nothing shows the empty notice.
void bindToLoader(PageState& state, net::ResourceLoader& loader, LoaderScreens screens = {});

} // namespace talvo::widgets

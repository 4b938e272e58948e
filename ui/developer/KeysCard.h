#pragma once
// The keys card: the user's API keys (active first, newest first in each group; inactive rows
// dimmed), "New key" and, per active key, "Revoke" after a confirmation. It shows the page's
// shared keys list and reloads it after a change.

#include "ui/developer/ApiKeys.h"

#include <QFrame>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class ConfirmDialog;
class PageState;
} // namespace talvo::widgets

namespace talvo::developer {

class NewKeyDialog;

class KeysCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 4;

    KeysCard(frame::FrameServices& services, net::ResourceLoader& keys, QWidget* parent = nullptr);

    NewKeyDialog* openNewKey();
    widgets::ConfirmDialog* askToRevoke(const ApiKey& key);

    // The keys as shown, in their order.
    const QList<ApiKey>& keys() const { return m_keys; }
    widgets::PageState* state() const { return m_state; }
    QPushButton* newKeyButton() const { return m_newKey; }
    // The row's "Revoke" button (active keys only), or nullptr.
    QPushButton* revokeButton(const QString& id) const;
    // The row's widgets, for looks and tests.
    QList<QWidget*> rowCells(const QString& id) const;

private:
    void render();
    QWidget* makeTable(QWidget* parent);

    frame::FrameServices& m_services;
    net::ResourceLoader& m_loader;
    widgets::PageState* m_state;
    QPushButton* m_newKey;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    QList<ApiKey> m_keys;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::developer

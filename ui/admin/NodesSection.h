#pragma once
// The console's "Groups & nodes" section: the crawler nodes' status per group (GET /admin/nodes,
// reloaded on "Refresh") with each group's leader, nodes and processing lag, and the crawler
// groups (GET /admin/groups) with the group dialog that creates or changes one.

#include <QJsonObject>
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

class FormDialog;

inline constexpr int kDefaultMaxInstruments = 20;

class NodesSection final : public QWidget {
    Q_OBJECT
public:
    explicit NodesSection(frame::FrameServices& services, QWidget* parent = nullptr);

    net::ResourceLoader* nodesLoader() const { return m_nodes; }
    net::ResourceLoader* groupsLoader() const { return m_groups; }
    widgets::PageState* nodesState() const { return m_nodesState; }
    widgets::PageState* groupsState() const { return m_groupsState; }
    QPushButton* refreshButton() const { return m_refresh; }
    FormDialog* openDialog(const std::optional<QJsonObject>& group);

private:
    QWidget* makeStatus(const QJsonValue& data);
    QWidget* makeGroupStatus(const QJsonObject& group);
    QWidget* makeGroups(const QJsonValue& data);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_nodes;
    net::ResourceLoader* m_groups;
    widgets::PageState* m_nodesState = nullptr;
    widgets::PageState* m_groupsState = nullptr;
    QPushButton* m_refresh = nullptr;
};

} // namespace talvo::admin

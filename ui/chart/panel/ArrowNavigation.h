#pragma once
// Arrow keys in the panel: Up and Down move between the rows and group headers in the order they
// are shown, Left and Right between the chips of one lead chooser.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace talvo::panel {

class ArrowNavigation final : public QObject {
    Q_OBJECT
public:
    // `root` bounds the search; `reveal` scrolls a newly focused widget into view.
    ArrowNavigation(QWidget* root, std::function<void(QWidget*)> reveal, QObject* parent = nullptr);

    // A row or header: Up and Down move from and to it.
    void addRow(QWidget* widget);
    // A chip of the chooser `group`: Left and Right move among the chips of that group.
    void addChip(QWidget* widget, const QString& group);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool move(QWidget* from, int step, const char* property, const QVariant& value);

    QPointer<QWidget> m_root;
    std::function<void(QWidget*)> m_reveal;
};

} // namespace talvo::panel

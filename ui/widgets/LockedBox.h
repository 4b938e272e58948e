#pragma once
// What a plan-bound page shows after a 403: a lock, the page's title and text, the user's plan when
// known, and "Compare plans".

#include "ui/widgets/LiveText.h"

#include <QWidget>

#include <optional>

namespace talvo::widgets {

class StateBox;

class LockedBox final : public QWidget {
    Q_OBJECT
public:
    explicit LockedBox(QWidget* parent = nullptr);

    void setTitle(TextSource title);
    void setText(TextSource text);
    // The name of the user's plan; none leaves out "Your plan: …".
    void setPlan(std::optional<QString> planName);

    StateBox* box() const { return m_box; }

signals:
    // "Compare plans" was pressed: the owner opens /pricing.
    void comparePlansRequested();

private:
    void refresh();

    TextSource m_text;
    std::optional<QString> m_plan;
    StateBox* m_box;
};

} // namespace talvo::widgets

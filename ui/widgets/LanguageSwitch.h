#pragma once
// The choice of language: "HU" (Magyar) and "EN" (English); the pressed one is the current
// locale, and pressing one stores it and switches to it.

#include <QWidget>

namespace talvo::core {
class LocalStore;
}

namespace talvo::widgets {

class SegmentedControl;

class LanguageSwitch final : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSwitch(core::LocalStore& store, QWidget* parent = nullptr);

    SegmentedControl* control() const { return m_control; }

private:
    core::LocalStore& m_store;
    SegmentedControl* m_control;
};

} // namespace talvo::widgets

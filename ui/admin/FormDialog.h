#pragma once
// The administration sections' form dialog: a wide (or narrow) dialog with "Cancel" and the save
// button. Saving disables the button, clears the error and runs the section's save step (local
// checks, then the request); success closes the dialog and reports `saved`, a failure stays in the
// dialog with its message left of the buttons.

#include "ui/widgets/Dialog.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace talvo::admin {

class FormDialog final : public widgets::Dialog {
    Q_OBJECT
public:
    // The step calls `done` once: with no message on success, else with the message to show.
    using Done = std::function<void(const std::optional<QString>& error)>;
    using SaveStep = std::function<void(Done done)>;

    explicit FormDialog(QWidget* host, widgets::TextSource saveLabel = {});
    ~FormDialog() override;

    void setSaveStep(SaveStep step) { m_step = std::move(step); }
    void save();
    QPushButton* saveButton() const { return m_save; }
    QString errorText() const;

signals:
    void saved();

private:
    SaveStep m_step;
    QLabel* m_error;
    QPushButton* m_save;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::admin

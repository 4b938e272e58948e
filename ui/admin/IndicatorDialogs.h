#pragma once
// The two ways to a new draft of an indicator definition: the new version dialog, opened from a
// code's newest version and filled from it, and the new indicator dialog, whose fields start from
// a template of the chosen type and time frame. Both post the draft to /admin/indicators; the
// section reloads when the dialog reports `saved`.

#include "ui/admin/IndicatorDefinitions.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace talvo::net {
class ServiceClient;
}
namespace talvo::widgets {
class LabelledField;
class Toasts;
} // namespace talvo::widgets

namespace talvo::admin {

class FormDialog;
class IndicatorFields;

// The new indicator's form: code, type, time frame, template and the shared fields. Changing the
// type always applies its first template; changing the time frame does so only while the fields
// are not edited.
class NewIndicatorForm final : public QWidget {
    Q_OBJECT
public:
    NewIndicatorForm(std::vector<DefinitionVersion> versions, IndicatorInstruments instruments, qint64 nowMs,
                     QWidget* parent = nullptr);

    QString type() const;
    int tfMin() const;
    const std::vector<DefinitionVersion>& templates() const { return m_templates; }
    // The draft to post, or the message of the first failed check.
    std::optional<DraftRequest> draft(QString& error) const;

    QLineEdit* codeField() const { return m_code; }
    QComboBox* typeField() const { return m_type; }
    QComboBox* tfField() const { return m_tf; }
    QComboBox* templateField() const { return m_template; }
    widgets::LabelledField* templateLabel() const { return m_templateLabel; }
    IndicatorFields* fields() const { return m_fields; }

private:
    // Lists the templates of the current type and time frame; with `apply`, applies the first (or
    // empties the fields when there is none).
    void refreshTemplates(bool apply);
    void applyTemplate(int index);

    std::vector<DefinitionVersion> m_versions;
    std::vector<DefinitionVersion> m_templates;
    QLineEdit* m_code;
    QComboBox* m_type;
    QComboBox* m_tf;
    QComboBox* m_template;
    widgets::LabelledField* m_templateLabel;
    IndicatorFields* m_fields;
};

// Both dialogs are children of `host` and delete themselves when closed.
FormDialog* openVersionDialog(QWidget* host, net::ServiceClient& client, const DefinitionVersion& base,
                              IndicatorInstruments instruments, qint64 nowMs);
FormDialog* openNewIndicatorDialog(QWidget* host, net::ServiceClient& client, widgets::Toasts& toasts,
                                   std::vector<DefinitionVersion> versions, IndicatorInstruments instruments,
                                   qint64 nowMs);

// "{code} v{version} created as a draft" for the service's answer to a draft.
QString createdText(const QJsonValue& answer);

} // namespace talvo::admin

/*
 * Edits one user's limits override in a dialog. It loads the current answer from the user's limits
 * path, builds a table with the plan value and an override field for each limit key on the web and
 * API sides, fills that table once, and then either PUTs the form or DELETEs the override. loaded
 * runs on every loader change but builds the form only the first time data arrives. After that
 * m_filled blocks further rebuilds and gates both save and form(). Save and remove share the busy
 * flag, report failures in m_error, and on success show a toast, emit changed and close.
 */
#include "ui/admin/UserLimitsDialog.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/UsersWidgets.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Toasts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// Turns a LimitSide or LimitKey enum into an index into m_fields and m_noLimit. The enumerators
// must therefore work as 0-based array positions.
std::size_t at(auto value)
{
    return static_cast<std::size_t>(value);
}

// Chooses the badge's text key: "none" when there is no override, otherwise "in effect" or
// "expired" depending on overrideActive.
QString overrideStateKey(const LimitsAnswer& answer)
{
    if (!answer.limitsOverride)
        return QStringLiteral("adminLimits.none");
    return answer.overrideActive ? QStringLiteral("adminLimits.inEffect") : QStringLiteral("adminLimits.expired");
}

} // namespace

UserLimitsDialog::UserLimitsDialog(frame::FrameServices& services, QWidget* host, UserRow user)
    : Dialog(host)
    , m_services(services)
    , m_user(std::move(user))
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_state(new widgets::PageState(services.countdown, services.network))
    , m_error(new QLabel)
    , m_remove(widgets::makeButton(widgets::catalogText(QStringLiteral("adminLimits.remove")),
                                   widgets::ButtonVariant::Danger, nullptr))
    , m_save(widgets::makeButton(widgets::catalogText(QStringLiteral("adminLimits.save")),
                                 widgets::ButtonVariant::Primary, nullptr))
{
    setObjectName(QStringLiteral("limitsDialog"));
    setWide(true);
    setTitle(widgets::catalogText(QStringLiteral("adminLimits.title"), {{"email", m_user.email}}));
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setRetryAction([this] { m_loader->reload(); });
    setBody(m_state);
    m_error->setObjectName(QStringLiteral("formError"));
    m_error->setProperty("tone", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* cancel = widgets::makeButton(widgets::catalogText(QStringLiteral("common.cancel")),
                                       widgets::ButtonVariant::Default, nullptr);
    cancel->setObjectName(QStringLiteral("formCancel"));
    m_remove->setObjectName(QStringLiteral("removeOverride"));
    // Remove stays hidden until the loaded answer shows an existing override.
    m_remove->hide();
    m_save->setObjectName(QStringLiteral("formSave"));
    // Save stays disabled until the form is filled; setBusy enables it only once m_filled is true.
    m_save->setEnabled(false);
    addActionNote(m_error);
    addAction(m_remove);
    addAction(cancel);
    addAction(m_save);
    connect(cancel, &QPushButton::clicked, this, &Dialog::closeDialog);
    connect(m_save, &QPushButton::clicked, this, &UserLimitsDialog::save);
    connect(m_remove, &QPushButton::clicked, this, &UserLimitsDialog::remove);
    connect(m_loader, &net::ResourceLoader::changed, this, &UserLimitsDialog::loaded);
    m_loader->setRequest(userPath(m_user.id, QStringLiteral("/limits")));
    m_loader->start();
    // Called once directly so the state view shows loading or an error before any changed signal
    // arrives.
    loaded();
}

UserLimitsDialog::~UserLimitsDialog() = default;

QLineEdit* UserLimitsDialog::field(LimitSide side, LimitKey key) const
{
    return m_fields[at(side)][at(key)];
}

QCheckBox* UserLimitsDialog::noLimitBox(LimitSide side, LimitKey key) const
{
    return m_noLimit[at(side)][at(key)];
}

QString UserLimitsDialog::errorText() const
{
    // Returns an empty string while the error label is hidden, even if it still holds an older
    // message.
    return m_error->isHidden() ? QString() : m_error->text();
}

void UserLimitsDialog::loaded()
{
    if (m_filled)
        return; // the form keeps what the administrator typed
    if (!m_loader->hasData()) {
        if (m_loader->error() && !m_loader->loading())
            m_state->showError(*m_loader->error());
        else
            m_state->showLoading();
        return;
    }
    const LimitsAnswer answer = limitsAnswerFromJson(m_loader->data());
    // makeForm creates m_fields, m_noLimit, m_until and m_note. It must run before fill, which
    // writes through those pointers.
    m_state->setContent(makeForm(answer));
    m_state->showContent();
    fill(limitsFormFrom(answer.limitsOverride));
    m_filled = true;
    m_remove->setVisible(answer.limitsOverride.has_value());
    // Now that m_filled is set, this enables Save. Remove's visibility was already set from the
    // answer.
    setBusy(false);
}

QWidget* UserLimitsDialog::makeForm(const LimitsAnswer& answer)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace12Px);
    auto* head = new QHBoxLayout;
    // The badge gets the "good" tone only when an override exists and is still active.
    QLabel* badge = makeBadgeLabel(QString(), body,
                                   answer.limitsOverride && answer.overrideActive ? QStringLiteral("good") : QString());
    badge->setProperty("overrideState", overrideStateKey(answer));
    widgets::bindText(badge, widgets::catalogText(overrideStateKey(answer)),
                      [badge](const QString& text) { badge->setText(text); });
    head->addWidget(badge);
    head->addStretch(1);
    column->addLayout(head);
    column->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminLimits.help")), body));

    auto* table = new QWidget(body);
    table->setObjectName(QStringLiteral("limitsTable"));
    QGridLayout* grid =
        makeTableGrid(table, {QStringLiteral("adminLimits.colLimit"), QStringLiteral("adminLimits.colWebPlan"),
                              QStringLiteral("adminLimits.colWebOverride"), QStringLiteral("adminLimits.colApiPlan"),
                              QStringLiteral("adminLimits.colApiOverride")});
    // The API override column is editable only when the answer includes an API plan.
    const bool apiPossible = answer.planApi.has_value();
    int row = 1;
    for (const LimitKey key : kLimitKeys) {
        QLabel* label = makeCell(QString(), table);
        widgets::bindText(label, widgets::catalogText(limitLabelKey(key)),
                          [label](const QString& text) { label->setText(text); });
        grid->addWidget(label, row, 0);
        for (const LimitSide side : kLimitSides) {
            const std::optional<LimitProfile>& plan = side == LimitSide::Web ? answer.planWeb : answer.planApi;
            // The web plan goes in column 1 with its override in column 2, and the API plan goes
            // in column 3 with its override in column 4 (planColumn + 1).
            const int planColumn = side == LimitSide::Web ? 1 : 3;
            // One text source feeds both the plan cell and the field's placeholder, so an empty
            // override field shows the plan's value.
            const widgets::TextSource planText = [plan, key] { return planCellText(plan, key); };
            QLabel* planCell = makeCell(QString(), table, true, QStringLiteral("secondary"));
            widgets::bindText(planCell, planText, [planCell](const QString& text) { planCell->setText(text); });
            grid->addWidget(planCell, row, planColumn);
            auto* cell = new QWidget(table);
            auto* line = new QHBoxLayout(cell);
            line->setContentsMargins(0, 0, 0, 0);
            auto* edit = new QLineEdit(cell);
            edit->setObjectName(QStringLiteral("limitField"));
            edit->setProperty("mono", true);
            edit->setProperty("side", sideField(side));
            edit->setProperty("limit", limitField(key));
            widgets::bindText(edit, planText, [edit](const QString& text) { edit->setPlaceholderText(text); });
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
            widgets::bindText(
                edit,
                [side, key] {
                    return i18n::text(QStringLiteral("adminLimits.overrideLabel"),
                                      {{"profile", i18n::text(sideLabelKey(side))},
                                       {"label", i18n::text(limitLabelKey(key)).toLower()}});
                },
                [edit](const QString& name) { edit->setAccessibleName(name); });
            line->addWidget(edit, 1);
            m_fields[at(side)][at(key)] = edit;
            // Only credit keys get a no-limit box. For other keys, fill and form skip the entry
            // because its box pointer is null.
            if (isCreditKey(key)) {
                auto* none = new QCheckBox(cell);
                none->setObjectName(QStringLiteral("noLimit"));
                widgets::bindText(none, widgets::catalogText(QStringLiteral("adminLimits.noLimit")),
                                  [none](const QString& text) { none->setText(text); });
                // Ticking the box disables the field. Unticking it re-enables the field only if
                // the box itself is enabled and the side can be edited. For example, on the API
                // side with no API plan the field stays disabled either way.
                connect(none, &QCheckBox::toggled, edit, [edit, none, apiPossible, side](bool ticked) {
                    edit->setEnabled(!ticked && none->isEnabled() && (side == LimitSide::Web || apiPossible));
                });
                line->addWidget(none);
                m_noLimit[at(side)][at(key)] = none;
                none->setEnabled(side == LimitSide::Web || apiPossible);
            }
            // Sets the field's starting state independently of the box, because toggled fires only
            // when the checked state actually changes.
            edit->setEnabled(side == LimitSide::Web || apiPossible);
            grid->addWidget(cell, row, planColumn + 1);
        }
        ++row;
    }
    column->addWidget(table);

    m_until = new UtcField(i18n::DateTimeInputKind::DateTime, body);
    m_until->setObjectName(QStringLiteral("limitsUntil"));
    auto* untilField =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminLimits.until")), m_until, body);
    untilField->setHint(widgets::catalogText(QStringLiteral("adminLimits.untilHint")));
    m_note = new QLineEdit(body);
    m_note->setObjectName(QStringLiteral("limitsNote"));
    // Caps the note at kMaxNoteChars while the user types.
    m_note->setMaxLength(kMaxNoteChars);
    auto* noteField =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminLimits.note")), m_note, body);
    noteField->setHint(widgets::catalogText(QStringLiteral("adminLimits.noteHint")));
    auto* fields = new QHBoxLayout;
    fields->setSpacing(widgets::metrics::kSpace12Px);
    fields->addWidget(untilField, 1);
    fields->addWidget(noteField, 2);
    column->addLayout(fields);

    auto* now = new QWidget(body);
    now->setObjectName(QStringLiteral("limitsNow"));
    auto* nowColumn = new QVBoxLayout(now);
    nowColumn->setContentsMargins(0, 0, 0, 0);
    nowColumn->setSpacing(widgets::metrics::kSpace4Px);
    auto* nowTitle = makeColumnHead(QStringLiteral("adminLimits.now"), now);
    nowColumn->addWidget(nowTitle);
    // The effective limits are copied by value, so the note text functions do not depend on answer
    // after makeForm returns.
    const auto web = answer.effectiveWeb;
    const auto api = answer.effectiveApi;
    nowColumn->addWidget(makeNote(
        [web]() -> QString {
            return i18n::text(QStringLiteral("adminLimits.web")) + QStringLiteral(": ") + limitText(web);
        },
        now));
    nowColumn->addWidget(makeNote(
        [api]() -> QString {
            return i18n::text(QStringLiteral("adminLimits.apiAllKeys")) + QStringLiteral(": ") + limitText(api);
        },
        now));
    // Without an API plan, a muted note explains why the API column cannot be edited.
    if (!apiPossible) {
        QLabel* noApi =
            makeNote(widgets::catalogText(QStringLiteral("adminLimits.noApiPlans")), now, QStringLiteral("muted"));
        noApi->setObjectName(QStringLiteral("noApiPlans"));
        nowColumn->addWidget(noApi);
    }
    column->addWidget(now);
    return body;
}

// Writes every side and key cell from the form. The no-limit state is set only where a box exists,
// and the until and note fields are filled last.
void UserLimitsDialog::fill(const LimitsForm& form)
{
    for (const LimitSide side : kLimitSides)
        for (const LimitKey key : kLimitKeys) {
            const LimitCell& cell = form.at(side, key);
            field(side, key)->setText(cell.text);
            if (QCheckBox* none = noLimitBox(side, key))
                none->setChecked(cell.noLimit);
        }
    m_until->setValue(form.untilValue);
    m_note->setText(form.note);
}

// Before the form is filled, this returns a default LimitsForm without touching any field pointer.
LimitsForm UserLimitsDialog::form() const
{
    LimitsForm form;
    if (!m_filled)
        return form;
    for (const LimitSide side : kLimitSides)
        for (const LimitKey key : kLimitKeys) {
            LimitCell& cell = form.at(side, key);
            cell.text = field(side, key)->text();
            if (const QCheckBox* none = noLimitBox(side, key))
                cell.noLimit = none->isChecked();
        }
    // Both the raw text and the parsed value of the until field are passed on to limitsRequest.
    form.untilText = m_until->text();
    form.untilValue = m_until->value();
    form.note = m_note->text();
    return form;
}

// Save needs both idle and filled, while Remove needs only idle, so the two are enabled
// separately.
void UserLimitsDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setEnabled(!busy && m_filled);
    m_remove->setEnabled(!busy);
}

void UserLimitsDialog::save()
{
    // Blocks a second submit while a request is in flight, and any save before the form exists.
    if (m_busy || !m_filled)
        return;
    m_error->hide();
    // limitsRequest validates the form against the current time. When it gives no body, its error
    // is shown and nothing is sent.
    const LimitsRequest request = limitsRequest(form(), m_services.timers.nowMs());
    if (!request.body) {
        fail(request.error);
        return;
    }
    setBusy(true);
    // If the dialog is destroyed before the reply, lock() fails and the callback returns without
    // touching members.
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.put(userPath(m_user.id, QStringLiteral("/limits")), *request.body,
                          [this, alive](const net::RequestResult& result) {
                              if (!alive.lock())
                                  return;
                              if (!result.ok())
                                  fail(net::errorText(*result.error));
                              else
                                  finish(QStringLiteral("adminLimits.saved"));
                          });
}

// Deletes the whole override. It only checks busy, because the button is shown only after a loaded
// answer has an override.
void UserLimitsDialog::remove()
{
    if (m_busy)
        return;
    m_error->hide();
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.del(userPath(m_user.id, QStringLiteral("/limits")), {},
                          [this, alive](const net::RequestResult& result) {
                              if (!alive.lock())
                                  return;
                              if (!result.ok())
                                  fail(net::errorText(*result.error));
                              else
                                  finish(QStringLiteral("adminLimits.removed"));
                          });
}

// Clears busy, shows the success toast with the user's email, emits changed so the listener can
// refresh, and then closes.
void UserLimitsDialog::finish(const QString& toastKey)
{
    setBusy(false);
    m_services.toasts.show(i18n::text(toastKey, {{"email", m_user.email}}));
    emit changed();
    closeDialog();
}

// Re-enables the buttons so the administrator can correct the form and retry, and shows the
// message under the actions.
void UserLimitsDialog::fail(const QString& message)
{
    setBusy(false);
    m_error->setText(message);
    m_error->show();
}

UserLimitsDialog* openUserLimitsDialog(frame::FrameServices& services, QWidget* host, const UserRow& user)
{
    auto* dialog = new UserLimitsDialog(services, host, user);
    // The dialog deletes itself once it is closed, so the returned pointer is valid only until
    // then.
    QObject::connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::admin

/*
 * Builds the manual grant dialog: a line naming the user's email, a plan selector filled from the
 * shared plans loader, and an end field preset to the current time plus kSubscriptionDefaultMs.
 * The selector is refilled whenever the loader changes or the locale changes, and it keeps the
 * chosen code while that code is still listed. The loader is asked to reload only when it has
 * neither data nor a request in flight. The save step checks the plan and the end, posts the
 * grant, and reports to FormDialog's done callback with an error text or nullopt.
 */
#include "ui/admin/UserSubscriptionDialog.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminFormat.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/UsersRules.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/linking/LinkingWidgets.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/Toasts.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// Rebuilds the selector from the loader. It keeps the current plan code if that code is still
// listed; otherwise, or when nothing was chosen, it falls back to defaultSubscriptionPlan. With no
// data the list is empty and the index stays -1, which leaves no selection.
void fillPlans(QComboBox* box, const net::ResourceLoader* plans)
{
    // Read before clear(), which drops the items together with their data.
    const QString chosen = box->currentData().toString();
    const QList<AdminPlan> records = plans->hasData() ? adminPlansFromJson(plans->data()) : QList<AdminPlan>{};
    // Blocks the box's signals so that clearing and refilling do not report passing selection
    // changes to its listeners.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const AdminPlan& plan : records)
        box->addItem(subscriptionPlanLabel(plan), plan.plan.code);
    // Example: a chosen "pro" that is still listed keeps its row; if "pro" is gone, or nothing was
    // chosen yet, the first contract plan is picked, else the first plan.
    int index = box->findData(chosen);
    if (index < 0 || chosen.isEmpty())
        if (const std::optional<QString> first = defaultSubscriptionPlan(records))
            index = box->findData(*first);
    box->setCurrentIndex(index);
}

} // namespace

FormDialog* openUserSubscriptionDialog(frame::FrameServices& services, QWidget* host, const UserRow& user,
                                       net::ResourceLoader* plans)
{
    auto* dialog = new FormDialog(host, widgets::catalogText(QStringLiteral("adminSubs.grant")));
    dialog->setObjectName(QStringLiteral("subscriptionDialog"));
    dialog->setWide(false);
    dialog->setTitle(widgets::catalogText(QStringLiteral("adminUsers.subModalTitle")));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace12Px);
    auto* line = new QLabel(body);
    line->setObjectName(QStringLiteral("subscriptionFor"));
    line->setWordWrap(true);
    line->setTextFormat(Qt::RichText);
    // The email is captured by value, so the text binding does not depend on the caller's UserRow
    // staying alive.
    widgets::bindText(
        line,
        [email = user.email] {
            return linking::withMonospace(QStringLiteral("adminUsers.subFor"), QStringLiteral("email"), email);
        },
        [line](const QString& text) { line->setText(text); });
    column->addWidget(line);
    auto* plan = new QComboBox(body);
    plan->setObjectName(QStringLiteral("subscriptionPlan"));
    column->addWidget(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSubs.plan")), plan, body));
    auto* end = new UtcField(i18n::DateTimeInputKind::DateTime, body);
    end->setObjectName(QStringLiteral("subscriptionEnd"));
    // The end is the current time from services.timers plus kSubscriptionDefaultMs, converted to
    // the UTC value format that UtcField takes.
    end->setValue(utcValueOf(services.timers.nowMs() + kSubscriptionDefaultMs));
    column->addWidget(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSubs.end")), end, body));
    dialog->setBody(body);

    fillPlans(plan, plans);
    // The combo box is the connection context, so Qt drops the connection when the box is
    // destroyed along with the dialog.
    QObject::connect(plans, &net::ResourceLoader::changed, plan, [plan, plans] { fillPlans(plan, plans); });
    widgets::onLocaleChange(plan, [plan, plans] { fillPlans(plan, plans); });
    // Loads only when the loader is idle and empty, so opening the dialog neither repeats a
    // request in flight nor refetches plans it already holds.
    if (!plans->hasData() && !plans->loading())
        plans->reload();

    // userId keeps the id in the JSON type the service sent (a number or a text). It falls back to
    // the text id only when idValue is undefined.
    dialog->setSaveStep([&services, plan, end, userId = user.idValue.isUndefined() ? QJsonValue(user.id) : user.idValue,
                         email = user.email](const FormDialog::Done& done) {
        const QString code = plan->currentData().toString();
        // An empty code means no plan is selected, for example while the plan list is still empty.
        if (code.isEmpty()) {
            done(i18n::text(QStringLiteral("adminSubs.choosePlan")));
            return;
        }
        const std::optional<qint64> endMs = utcValueToMs(end->value());
        // The end must parse and lie strictly after now; both an unparsable value and a value
        // exactly equal to now are refused.
        if (!endMs || *endMs <= services.timers.nowMs()) {
            done(i18n::text(QStringLiteral("adminCommon.endFuture")));
            return;
        }
        // The end goes out as milliseconds in a JSON double, which holds whole numbers exactly up
        // to 2^53.
        const QJsonObject request{
            {"user_id", userId}, {"plan_code", code}, {"period_end", static_cast<double>(*endMs)}};
        services.client.post(QStringLiteral("/admin/subscriptions"), request,
                             [&services, done, code, email](const net::RequestResult& result) {
                                 if (!result.ok()) {
                                     done(net::errorText(*result.error));
                                     return;
                                 }
                                 services.toasts.show(i18n::text(QStringLiteral("adminSubs.granted"),
                                                                 {{"plan", code}, {"email", email}}));
                                 done(std::nullopt);
                             });
    });
    QObject::connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::admin

/*
 * Shows the admin plans as a table inside a PageState and lets each plan's pair of price ids be
 * edited. render reads the shared plans loader whenever it changes or the locale changes, and
 * picks loading, error, empty or content. makeTable builds one grid row per plan; rows of plans
 * that are not contracts get an edit button, which opens openPricesDialog. That dialog sends both
 * price ids with PUT and, on save, reloads the same loader, whose changed signal then re-renders
 * the card.
 */
#include "ui/admin/UsersPlansCard.h"

#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/UsersRules.h"
#include "ui/admin/UsersWidgets.h"
#include "ui/billing/PricingRules.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Toasts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// Column count of the table: name, code, monthly price, yearly price, the two price ids, and the
// edit button. It is passed to addRowRule for each row.
constexpr int kColumns = 7;

// Wraps bare cents in a CardPrice so that billing::priceText can format them against the plan
// record; only the cents field of the price is set.
QString money(const AdminPlan& plan, qint64 cents)
{
    billing::CardPrice price;
    price.cents = cents;
    return billing::priceText(plan.plan, price);
}

// A present id is shown with makeCell's third argument set to true, as for the code column. An
// absent id shows the localised "none" text in the muted style.
QWidget* priceIdCell(const std::optional<QString>& id, QWidget* parent)
{
    if (id)
        return makeCell(*id, parent, true);
    return makeCell(i18n::text(QStringLiteral("adminPlans.none")), parent, false, QStringLiteral("muted"));
}

// A blank or whitespace-only field becomes JSON null, so a cleared field is sent as null and not
// as an empty string.
QJsonValue priceIdValue(const QLineEdit* field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

UsersPlansCard::UsersPlansCard(frame::FrameServices& services, net::ResourceLoader* plans, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_plans(plans)
    , m_state(new widgets::PageState(services.countdown, services.network))
{
    setObjectName(QStringLiteral("plansCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AdminCard card = makeCard(QStringLiteral("adminPlans.title"), this);
    layout->addWidget(card.frame);
    card.layout->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminPlans.hint")), card.frame));
    // The state widget was created without a parent in the initializer list. It is parented into
    // the card here, so Qt deletes it together with the card.
    m_state->setParent(card.frame);
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setEmptyText(widgets::catalogText(QStringLiteral("adminPlans.empty")));
    // Retry only reloads the shared loader; the loader's changed signal then drives render.
    m_state->setRetryAction([this] { m_plans->reload(); });
    card.layout->addWidget(m_state);
    connect(m_plans, &net::ResourceLoader::changed, this, &UsersPlansCard::render);
    // Rebuilds on a locale change, because the table cells hold fixed text made with i18n::text at
    // render time.
    widgets::onLocaleChange(this, [this] { render(); });
    render();
}

void UsersPlansCard::render()
{
    // Without data, the error shows only when no reload is in flight. While a retry after a
    // failure is running, the skeleton shows instead.
    if (!m_plans->hasData()) {
        if (m_plans->error() && !m_plans->loading())
            m_state->showError(*m_plans->error());
        else
            m_state->showLoading();
        return;
    }
    const QList<AdminPlan> plans = adminPlansFromJson(m_plans->data());
    // Data that parses to no plans, such as an empty array, shows the empty text.
    if (plans.isEmpty()) {
        m_state->showEmpty();
        return;
    }
    // Each render builds a fresh table and passes it to setContent inside a sideways scroller.
    m_state->setContent(sidewaysScroll(makeTable(plans)));
    m_state->showContent();
}

QWidget* UsersPlansCard::makeTable(const QList<AdminPlan>& plans)
{
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("plansTable"));
    QGridLayout* grid = makeTableGrid(
        table, {QStringLiteral("adminPlans.colPlan"), QStringLiteral("adminPlans.colCode"),
                QStringLiteral("adminPlans.colMonthly"), QStringLiteral("adminPlans.colYearly"),
                QStringLiteral("adminPlans.colPrice"), QStringLiteral("adminPlans.colPriceYear"), QString()});
    // Row 0 holds the headers made by makeTableGrid. Before each plan, row takes the value
    // returned by addRowRule, and it advances by one after the plan.
    int row = 1;
    for (const AdminPlan& plan : plans) {
        row = addRowRule(grid, row, kColumns);
        auto* name = new QWidget(table);
        auto* line = new QHBoxLayout(name);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(widgets::metrics::kSpace4Px);
        line->addWidget(makeCell(plan.plan.name, name));
        // The add-on and hidden badges sit after the name, and the stretch keeps them to the left
        // of the cell.
        if (plan.plan.isAddon())
            line->addWidget(makeBadgeLabel(i18n::text(QStringLiteral("adminPlans.addon")), name));
        if (!plan.active)
            line->addWidget(makeBadgeLabel(i18n::text(QStringLiteral("adminPlans.hidden")), name));
        line->addStretch(1);
        grid->addWidget(name, row, 0);
        grid->addWidget(makeCell(plan.plan.code, table, true), row, 1);
        const QString monthly = money(plan, plan.plan.priceCents);
        // Contract plans show their monthly price inside the contractPrice template, and other
        // plans show the bare price.
        grid->addWidget(makeCell(plan.plan.isContract()
                                     ? i18n::text(QStringLiteral("adminPlans.contractPrice"), {{"price", monthly}})
                                     : monthly,
                                 table),
                        row, 2);
        // A plan without a yearly price shows the dash.
        grid->addWidget(
            makeCell(plan.plan.priceYearCents ? money(plan, *plan.plan.priceYearCents) : kDash.toString(), table), row,
            3);
        grid->addWidget(priceIdCell(plan.stripePriceId, table), row, 4);
        grid->addWidget(priceIdCell(plan.stripePriceYearId, table), row, 5);
        // Contract plans get no edit button, so their price ids can only be viewed in this card.
        if (!plan.plan.isContract()) {
            QPushButton* edit = widgets::makeButton(widgets::catalogText(QStringLiteral("adminPlans.edit")),
                                                    widgets::ButtonVariant::Ghost, table);
            edit->setObjectName(QStringLiteral("editPrices"));
            edit->setProperty("code", plan.plan.code);
            // The plan is captured by value, so the dialog opens with the data as it was rendered,
            // even if a later render has replaced the table.
            connect(edit, &QPushButton::clicked, this, [this, plan] { openPricesDialog(plan); });
            grid->addWidget(edit, row, 6, Qt::AlignRight);
        }
        ++row;
    }
    grid->setColumnStretch(0, 1);
    return table;
}

FormDialog* UsersPlansCard::openPricesDialog(const AdminPlan& plan)
{
    auto* dialog = new FormDialog(window());
    dialog->setObjectName(QStringLiteral("pricesDialog"));
    dialog->setWide(false);
    dialog->setTitle(widgets::catalogText(QStringLiteral("adminPlans.pricesTitle"), {{"plan", plan.plan.name}}));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace12Px);
    column->addWidget(
        makeNote(widgets::catalogText(QStringLiteral("adminPlans.pricesText"), {{"example", kPriceExample}}), body));
    // Adds one labelled monospace field, filled with the current id or left empty when there is
    // none, and returns the field for the save step.
    const auto priceField = [body, column](const char* name, const std::optional<QString>& value,
                                           widgets::TextSource label) {
        auto* field = new QLineEdit(body);
        field->setObjectName(QString::fromLatin1(name));
        field->setProperty("mono", true);
        field->setPlaceholderText(kPriceExample);
        field->setText(value.value_or(QString()));
        column->addWidget(new widgets::LabelledField(std::move(label), field, body));
        return field;
    };
    // The label lambdas keep their own copy of the plan and do not refer to the caller's argument.
    const AdminPlan shown = plan;
    QLineEdit* monthly = priceField("monthlyPrice", plan.stripePriceId, [shown] {
        return i18n::text(QStringLiteral("adminPlans.monthly"), {{"price", money(shown, shown.plan.priceCents)}});
    });
    QLineEdit* yearly = priceField("yearlyPrice", plan.stripePriceYearId, [shown] {
        // A plan without a yearly price gets the yearlyNone label instead of a formatted amount.
        if (!shown.plan.priceYearCents)
            return i18n::text(QStringLiteral("adminPlans.yearlyNone"));
        return i18n::text(QStringLiteral("adminPlans.yearly"), {{"price", money(shown, *shown.plan.priceYearCents)}});
    });
    dialog->setBody(body);
    // Both fields are sent every time, with null for a blank one.
    dialog->setSaveStep(
        [this, monthly, yearly, code = plan.plan.code, name = plan.plan.name](const FormDialog::Done& done) {
            const QJsonObject request{{"stripe_price_id", priceIdValue(monthly)},
                                      {"stripe_price_year_id", priceIdValue(yearly)}};
            // The code goes through pathPart, so a code containing '/' or spaces stays a single
            // path segment.
            m_services.client.put(
                QStringLiteral("/admin/plans/") + pathPart(code), request,
                [&services = m_services, done, name](const net::RequestResult& result) {
                    if (!result.ok()) {
                        done(net::errorText(*result.error));
                        return;
                    }
                    services.toasts.show(i18n::text(QStringLiteral("adminPlans.saved"), {{"plan", name}}));
                    done(std::nullopt);
                });
        });
    // On a successful save the loader reloads, and through its changed signal this card redraws
    // with the new ids.
    connect(dialog, &FormDialog::saved, m_plans, &net::ResourceLoader::reload);
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::admin

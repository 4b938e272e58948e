/*
 * Builds the exports card for the signed-in user. Without the exports feature only a locked box
 * linking to the pricing page is shown. Otherwise it starts three reads, the instruments, the
 * indicator catalog and the export list, and makes the wizard once the instruments are in and the
 * catalog read has settled. The wizard gets a context fixed at that moment, and each export it
 * requests reloads the list.
 */
#include "ui/exports/ExportsCard.h"

#include "ui/exports/ExportList.h"
#include "ui/exports/ExportListView.h"
#include "ui/exports/ExportWizard.h"
#include "ui/exports/ExportsStyle.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/market/Instrument.h"
#include "ui/net/CurrentUser.h"
#include "ui/net/Features.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/Session.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/ThemeManager.h"

#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::exports {

namespace {

constexpr int kWizardSkeletonLines = 2;
const QString kInstrumentsPath = QStringLiteral("/instruments");
const QString kCatalogPath = QStringLiteral("/indicators/catalog");

// An answer that does not parse gives an empty list, which the card treats like having no
// instruments.
std::vector<WizardInstrument> wizardInstruments(const QJsonValue& answer)
{
    std::vector<WizardInstrument> list;
    for (const market::Instrument& instrument :
         market::instrumentsFromJson(answer).value_or(std::vector<market::Instrument>{})) {
        list.push_back(WizardInstrument{instrument.canonical, instrument.book, instrument.bookStep, instrument.quote,
                                        instrument.priceDecimals, instrument.historyFromMs});
    }
    return list;
}

// None when the catalog has no data, failed or does not parse; the wizard then evaluates without a
// known set of codes.
std::optional<QSet<QString>> availableCodes(const net::ResourceLoader& catalog)
{
    if (!catalog.hasData() || catalog.error())
        return std::nullopt;
    const auto definitions = market::indicatorCatalogFromJson(catalog.data());
    if (!definitions)
        return std::nullopt;
    QSet<QString> codes;
    for (const market::IndicatorDefinition& definition : *definitions)
        codes.insert(definition.code);
    return codes;
}

QLabel* titleLabel(QWidget* parent)
{
    auto* title = new QLabel(parent);
    title->setObjectName(QStringLiteral("exportsTitle"));
    widgets::bindText(title, widgets::catalogText(QStringLiteral("exports.title")),
                      [title](const QString& text) { title->setText(text); });
    return title;
}

} // namespace

// Administrators get exports and order books regardless of features, and order books also need
// exports. A view limit is kept only for non-administrators and only when positive, e.g. viewDays
// 0 gives none.
ExportAccess exportAccessOf(const net::CurrentUser& user)
{
    ExportAccess access;
    const bool admin = user.isAdmin();
    access.exports = admin || user.hasFeature(QString(net::features::kExport));
    access.orderBook = access.exports && (admin || user.hasFeature(QString(net::features::kOrderbook)));
    if (!admin && user.viewDays && *user.viewDays > 0)
        access.viewDays = user.viewDays;
    return access;
}

ExportsCard::ExportsCard(frame::FrameServices& services, QWidget* parent, ChoosePath choosePath)
    : QFrame(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("exportsCard"));
    setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    connect(&services.theme, &widgets::ThemeManager::themeChanged, this, [this] { restyle(); });
    restyle();

    const std::optional<net::CurrentUser>& me = services.session.me();
    if (me)
        m_access = exportAccessOf(*me);
    // The locked card stops here: no loaders, wizard or list are made, so the accessors return
    // nullptr.
    if (!m_access.exports) {
        auto* locked = new widgets::LockedBox(this);
        locked->setObjectName(QStringLiteral("exportsLocked"));
        locked->setTitle(widgets::catalogText(QStringLiteral("exports.title")));
        locked->setText(widgets::catalogText(QStringLiteral("exports.lockedText")));
        locked->setPlan(me ? me->plan : std::nullopt);
        connect(locked, &widgets::LockedBox::comparePlansRequested, this,
                [this] { m_services.router.navigate(QString(frame::routes::kPricing)); });
        layout->addWidget(locked);
        return;
    }

    layout->addWidget(titleLabel(this));
    auto* intro = new QLabel(this);
    intro->setWordWrap(true);
    intro->setProperty("tone", QStringLiteral("secondary"));
    widgets::bindText(intro, widgets::catalogText(QStringLiteral("exports.intro")),
                      [intro](const QString& text) { intro->setText(text); });
    layout->addWidget(intro);

    m_instruments = new net::ResourceLoader(services.client, this);
    m_catalog = new net::ResourceLoader(services.client, this);
    m_wizardState = new widgets::PageState(services.countdown, services.network, this);
    m_wizardState->setSkeletonLines(kWizardSkeletonLines);
    m_wizardState->setEmptyText(widgets::catalogText(QStringLiteral("exports.noInstruments")));
    layout->addWidget(m_wizardState);
    // An empty instruments array shows the page state's empty text instead of the wizard.
    widgets::bindToLoader(*m_wizardState, *m_instruments,
                          widgets::LoaderScreens{[](const QJsonValue& value) { return value.toArray().isEmpty(); }});
    // The wizard is made once, when the instruments have data with at least one instrument and the
    // catalog is no longer loading; a failed catalog does not hold it back.
    const auto settle = [this] {
        if (!m_wizard && m_instruments->hasData() && !m_catalog->loading() &&
            !wizardInstruments(m_instruments->data()).empty())
            showWizard();
    };
    connect(m_instruments, &net::ResourceLoader::changed, this, settle);
    connect(m_catalog, &net::ResourceLoader::changed, this, settle);

    // Without an injected chooser the frame's save dialog is used.
    if (!choosePath)
        choosePath = [files = &services.files](const QString& name) { return files->choosePath(name); };
    m_list = new ExportList(services.client, services.timers, this);
    m_listView = new ExportListView(services, *m_list, std::move(choosePath), this);
    layout->addSpacing(widgets::metrics::kSpace16Px);
    layout->addWidget(m_listView);

    // The loaders are configured and connected before any read starts.
    m_instruments->setRequest(kInstrumentsPath);
    m_catalog->setRequest(kCatalogPath);
    m_instruments->start();
    m_catalog->start();
    m_list->start();
}

ExportsCard::~ExportsCard() = default;

void ExportsCard::showWizard()
{
    WizardContext context;
    // Now is read once here and stays fixed for this wizard's periods.
    context.nowMs = m_services.timers.nowMs();
    context.bookAllowed = m_access.orderBook;
    context.viewDays = m_access.viewDays;
    context.instruments = wizardInstruments(m_instruments->data());
    context.available = availableCodes(*m_catalog);
    m_wizard = new ExportWizard(m_services, std::move(context));
    connect(m_wizard, &ExportWizard::requested, m_list, [this] { m_list->reload(); });
    m_wizardState->setContent(m_wizard);
    m_wizardState->showContent();
    // The wizard's constructor evaluates nothing; this first step change runs its first refresh
    // and builds step 1.
    m_wizard->goToStep(1);
}

void ExportsCard::restyle()
{
    // Called again on each theme change so the token values follow the theme.
    widgets::setOwnStyleSheet(this, exportsStyleSheet(m_services.theme.tokens()));
}

} // namespace talvo::exports

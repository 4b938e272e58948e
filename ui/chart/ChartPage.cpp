#include "ui/chart/ChartPage.h"

#include "ui/chart/ChartWorkspace.h"
#include "ui/chart/panel/ChartPrefs.h"
#include "ui/core/LocalStore.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/market/MarketApi.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Skeleton.h"
#include "ui/widgets/StateBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace talvo::chart {

namespace {

QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return holder;
}

} // namespace

ChartPage::ChartPage(frame::FrameServices& services, indicators::UserStores& stores, const frame::Location& location,
                     QWidget* parent)
    : frame::Page(parent)
    , m_services(services)
    , m_topBar(new QWidget(this))
    , m_instrumentBox(new QComboBox(m_topBar))
    , m_tfControl(new widgets::SegmentedControl(m_topBar))
    , m_stack(new QStackedWidget(this))
    , m_loading(new QWidget(this))
    , m_empty(new widgets::StateBox(this))
    , m_error(new widgets::ErrorBox(services.countdown, services.network, this))
    , m_locked(new widgets::LockedBox(this))
    , m_workspace(new ChartWorkspace(services, stores, this))
    , m_location(location)
{
    panel::ChartPrefsStore& prefs = m_workspace->prefs();
    setObjectName(QStringLiteral("chartPage"));
    auto* bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    m_instrumentBox->setMinimumWidth(220);
    widgets::bindText(m_instrumentBox, widgets::catalogText(QStringLiteral("search.instrument")),
                      [this](const QString& name) { m_instrumentBox->setAccessibleName(name); });
    bar->addWidget(m_instrumentBox);
    QList<widgets::SegmentOption> frames;
    for (market::TimeFrame tf : market::kTimeFrames)
        frames.append({market::timeFrameText(tf), widgets::fixedText(market::timeFrameText(tf)), {}, true});
    m_tfControl->setOptions(frames);
    m_tfControl->setSmall(true);
    m_tfControl->setGroupName(widgets::catalogText(QStringLiteral("chart.timeFrame")));
    bar->addWidget(m_tfControl);
    bar->addStretch();
    // Pressed while the indicator panel is shown; the panel's own button hides it too.
    auto* panelButton = new QToolButton(m_topBar);
    panelButton->setObjectName(QStringLiteral("panelButton"));
    panelButton->setProperty("variant", QStringLiteral("ghost"));
    panelButton->setCheckable(true);
    panelButton->setCursor(Qt::PointingHandCursor);
    widgets::bindText(panelButton, widgets::catalogText(QStringLiteral("chart.panelButton")),
                      [panelButton](const QString& text) {
                          panelButton->setText(text);
                          panelButton->setAccessibleName(text);
                      });
    bar->addWidget(panelButton);
    panelButton->setChecked(prefs.prefs().panel);
    connect(panelButton, &QToolButton::clicked, this, [&prefs](bool shown) { prefs.setPanel(shown); });
    connect(&prefs, &panel::ChartPrefsStore::changed, panelButton,
            [panelButton, &prefs] { panelButton->setChecked(prefs.prefs().panel); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    auto* skeleton = new widgets::Skeleton(QList<int>{40, 85, 70, 60, 90}, m_loading);
    skeleton->setFixedWidth(420);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch();
    loadingLayout->addWidget(skeleton, 0, Qt::AlignHCenter);
    loadingLayout->addStretch();
    m_empty->setFixedWidth(420);
    m_locked->setFixedWidth(420);
    m_locked->setTitle(widgets::catalogText(QStringLiteral("chart.notInPlan")));
    m_locked->setText(widgets::catalogText(QStringLiteral("chart.notInPlanText")));
    connect(m_locked, &widgets::LockedBox::comparePlansRequested, this,
            [this] { m_services.router.navigate(QStringLiteral("/pricing")); });
    m_error->setFixedWidth(420);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(centred(m_empty, this));
    m_stack->addWidget(centred(m_error, this));
    m_stack->addWidget(centred(m_locked, this));
    m_stack->addWidget(m_workspace);

    connect(m_instrumentBox, &QComboBox::activated, this, [this](int index) {
        m_services.router.navigate(frame::Location{
            QStringLiteral("/chart"),
            QStringLiteral("i=%1&tf=%2")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_instrumentBox->itemData(index).toString())),
                     market::timeFrameText(m_tf)),
            {}});
    });
    connect(m_tfControl, &widgets::SegmentedControl::activated, this, [this](const QString& tf) {
        if (!m_instrument)
            return;
        m_services.router.navigate(frame::Location{
            QStringLiteral("/chart"),
            QStringLiteral("i=%1&tf=%2").arg(QString::fromLatin1(QUrl::toPercentEncoding(*m_instrument)), tf),
            {}});
    });
    loadInstruments();
}

ChartPage::~ChartPage()
{
    if (m_instrumentsRequest)
        m_instrumentsRequest->abort();
}

canvas::ChartCanvas* ChartPage::canvas() const
{
    return m_workspace->canvas();
}

void ChartPage::loadInstruments()
{
    m_stack->setCurrentWidget(m_loading);
    m_instrumentsRequest.emplace();
    market::fetchInstruments(
        m_services.client, m_instrumentsRequest->signal(),
        [this](const market::MarketResult<std::vector<market::Instrument>>& result) {
            m_instrumentsRequest.reset();
            if (!result.ok()) {
                showInstrumentsFailure(
                    result.error.value_or(net::RequestError::badBody(QStringLiteral("instruments"))));
                return;
            }
            m_instruments = *result.value;
            m_instrumentBox->clear();
            for (const market::Instrument& instrument : m_instruments)
                m_instrumentBox->addItem(QStringLiteral("%1 · %2").arg(instrument.symbol, instrument.source),
                                         instrument.canonical);
            if (m_instruments.empty()) {
                m_empty->setTitle(widgets::catalogText(QStringLiteral("chart.noInstruments")));
                m_empty->setText(widgets::catalogText(QStringLiteral("chart.noInstrumentsText")));
                m_stack->setCurrentIndex(1);
                return;
            }
            applyLocation(m_location);
        });
}

void ChartPage::showInstrumentsFailure(const net::RequestError& error)
{
    if (net::isForbidden(error)) {
        const auto& me = m_services.session.me();
        m_locked->setPlan(me ? me->plan : std::nullopt);
        m_stack->setCurrentIndex(3);
        return;
    }
    m_error->setError(error);
    m_error->setRetryAction([this] { loadInstruments(); });
    m_stack->setCurrentIndex(2);
}

void ChartPage::routeChanged(const frame::RouteMatch&, const frame::Location& location)
{
    m_location = location;
    if (!m_instruments.empty())
        applyLocation(location);
}

void ChartPage::applyLocation(const frame::Location& location)
{
    const auto known = [this](const QString& canonical) {
        return std::any_of(m_instruments.cbegin(), m_instruments.cend(),
                           [&canonical](const market::Instrument& i) { return i.canonical == canonical; });
    };
    QString canonical = location.queryValue(QStringLiteral("i"));
    if (!known(canonical))
        canonical = m_services.store.json(kStoredInstrumentKey).toString();
    if (!known(canonical))
        canonical = m_instruments.front().canonical;
    const market::TimeFrame stored =
        market::timeFrameOr(m_services.store.json(kStoredTimeFrameKey).toString(), market::TimeFrame::M15);
    const market::TimeFrame tf = market::timeFrameOr(location.queryValue(QStringLiteral("tf")), stored);
    open(canonical, tf);
}

void ChartPage::open(const QString& canonical, market::TimeFrame tf)
{
    m_instrument = canonical;
    m_tf = tf;
    m_services.store.setJson(kStoredInstrumentKey, canonical);
    m_services.store.setJson(kStoredTimeFrameKey, market::timeFrameText(tf));
    m_instrumentBox->setCurrentIndex(m_instrumentBox->findData(canonical));
    m_tfControl->setValue(market::timeFrameText(tf));

    const auto chosen = std::find_if(m_instruments.cbegin(), m_instruments.cend(),
                                     [&canonical](const market::Instrument& i) { return i.canonical == canonical; });
    if (chosen == m_instruments.cend())
        return;
    m_stack->setCurrentWidget(m_workspace);
    m_workspace->open(*chosen, tf);
}

} // namespace talvo::chart

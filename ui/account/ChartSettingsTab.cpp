/*
 * Shows, for each time frame, the stored general chart settings and any per-instrument overrides
 * under them, each row with a button that resets it, plus a confirmed reset-all. load() takes the
 * chart settings store from UserStores, shows the loading state and asks the store to load, while
 * fetchCatalog() fetches the indicator catalog and instrument list used to summarise settings and
 * name instruments. render() rebuilds the whole grid from the store whenever the store changes,
 * either fetch arrives, the locale changes or the busy flag flips. Asynchronous callbacks check
 * the m_alive weak pointer first, and m_resetting allows one reset at a time.
 */
#include "ui/account/ChartSettingsTab.h"

#include "ui/account/AccountCards.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/SettingsSummary.h"
#include "ui/indicators/UserStores.h"
#include "ui/market/MarketApi.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ErrorText.h"
#include "ui/net/HttpStatus.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Toasts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

bool isVersionConflict(const net::RequestError& error)
{
    // Only an API error with the conflict status and the version_conflict code counts; a reset
    // that gets it shows a warning instead of an error toast.
    return error.isApi() && error.api.status == net::http::kConflict &&
           error.api.code == QStringLiteral("version_conflict");
}

QString savedText(const std::optional<qint64>& updatedAtMs)
{
    // Without a timestamp this is the plain saved text; with one, the time is formatted in the
    // system time zone.
    if (!updatedAtMs)
        return i18n::text(QStringLiteral("chartSettings.saved"));
    return i18n::text(QStringLiteral("chartSettings.savedAt"),
                      {{"time", i18n::formatDateTime(*updatedAtMs, QTimeZone::systemTimeZone())}});
}

QString rowKey(int tfIndex, const QString& instrument)
{
    // Identifies a grid row: time frame index 2 with instrument X gives "2|X", and the general row
    // of that time frame gives "2|".
    return QString::number(tfIndex) + u'|' + instrument;
}

} // namespace

// m_table, m_resetAll and m_none start without a parent and are reparented into the content widget
// below; m_state switches between the skeleton, an error with retry, and that content.
ChartSettingsTab::ChartSettingsTab(frame::FrameServices& services, indicators::UserStores& stores, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_stores(stores)
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_table(new QWidget)
    , m_grid(new QGridLayout(m_table))
    , m_resetAll(widgets::makeButton(widgets::catalogText(QStringLiteral("chartSettings.resetAll")),
                                     widgets::ButtonVariant::Default, nullptr))
    , m_none(new QLabel)
{
    setObjectName(QStringLiteral("chartSettingsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const Card card = makeCard(QStringLiteral("chartSettings.title"), this);
    layout->addWidget(card.frame);
    card.layout->addWidget(makeText(widgets::catalogText(QStringLiteral("chartSettings.text")), card.frame));

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, widgets::metrics::kSpace8Px, 0, 0);
    contentLayout->setSpacing(widgets::metrics::kSpace12Px);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    m_grid->setVerticalSpacing(widgets::metrics::kSpace8Px);
    m_table->setObjectName(QStringLiteral("settingsTable"));
    m_table->setParent(content);
    contentLayout->addWidget(m_table);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(widgets::metrics::kSpace12Px);
    m_resetAll->setParent(content);
    m_resetAll->setObjectName(QStringLiteral("resetAll"));
    footer->addWidget(m_resetAll);
    m_none->setParent(content);
    m_none->setObjectName(QStringLiteral("noneStored"));
    m_none->setProperty("tone", QStringLiteral("muted"));
    m_none->setWordWrap(true);
    footer->addWidget(m_none, 1);
    contentLayout->addLayout(footer);
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setContent(content);
    // Retry after an error reruns the whole load.
    m_state->setRetryAction([this] { load(); });
    card.layout->addWidget(m_state);

    connect(m_resetAll, &QPushButton::clicked, this, [this] { askToResetAll(); });
    // A change to the stores may replace the chart settings store, so it is looked up again.
    connect(&m_stores, &indicators::UserStores::storesChanged, this, [this] { load(); });
    // Labels and summaries are translated while rendering, so a locale change only needs a
    // re-render.
    widgets::onLocaleChange(this, [this] { render(); });
    load();
}

ChartSettingsTab::~ChartSettingsTab()
{
    // Cancels catalog and instrument fetches still in flight.
    if (m_fetches)
        m_fetches->abort();
}

void ChartSettingsTab::load()
{
    // Drops every connection from the previous store, so a replaced store can no longer trigger
    // render().
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = m_stores.chartSettings();
    m_state->showLoading();
    // With no store yet, the tab stays in the loading state until storesChanged brings one.
    if (!m_store)
        return;
    connect(m_store, &indicators::ChartSettingsStore::changed, this, [this] { render(); });
    fetchCatalog();
    // The callback may run after the tab is deleted; a dead weak pointer makes it return without
    // touching this.
    std::weak_ptr<bool> alive = m_alive;
    m_store->load([this, alive](const std::optional<net::RequestError>& error) {
        if (!alive.lock())
            return;
        if (error) {
            // The error view offers the retry action set in the constructor.
            m_state->showError(*error);
            return;
        }
        render();
        m_state->showContent();
    });
}

void ChartSettingsTab::fetchCatalog()
{
    // One controller signals both requests, so a new call aborts the earlier pair together.
    if (m_fetches)
        m_fetches->abort();
    m_fetches = std::make_unique<net::AbortController>();
    std::weak_ptr<bool> alive = m_alive;
    market::fetchIndicatorCatalog(
        m_services.client, m_fetches->signal(),
        [this, alive](const market::MarketResult<std::vector<market::IndicatorDefinition>>& result) {
            // A failed fetch is ignored: rows still render, with summaries against whatever
            // catalog is held and instrument ids shown as they are.
            if (!alive.lock() || !result.ok())
                return;
            m_catalog = *result.value;
            render();
        });
    market::fetchInstruments(m_services.client, m_fetches->signal(),
                             [this, alive](const market::MarketResult<std::vector<market::Instrument>>& result) {
                                 if (!alive.lock() || !result.ok())
                                     return;
                                 m_instruments = *result.value;
                                 render();
                             });
}

QString ChartSettingsTab::symbolOf(const QString& canonical) const
{
    for (const market::Instrument& instrument : m_instruments) {
        // A known instrument reads as its symbol and source joined by a middle dot; an unknown id
        // comes back unchanged.
        if (instrument.canonical == canonical)
            return instrument.symbol + QStringLiteral(" · ") + instrument.source;
    }
    return canonical;
}

void ChartSettingsTab::render()
{
    // Empties the grid, deleting every label and button it held, before rebuilding it from
    // scratch; with no store it stays empty.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_store)
        return;
    const auto head = [this](const QString& key, int column) {
        // An empty key gives the blank header over the button column.
        auto* label = new QLabel(key.isEmpty() ? QString() : i18n::text(key), m_table);
        label->setObjectName(QStringLiteral("columnHead"));
        m_grid->addWidget(label, 0, column);
    };
    head(QStringLiteral("chartSettings.tf"), 0);
    head(QStringLiteral("chartSettings.settings"), 1);
    head({}, 2);
    bool anyRow = false;
    int line = 1;
    const auto addRow = [&](int tfIndex, const QString& instrument, const QString& label, const QString& text,
                            QPushButton* button) {
        auto* name = new QLabel(label, m_table);
        // Time frame labels are monospaced; instrument rows are not, and are indented 16 px under
        // their time frame.
        name->setProperty("mono", instrument.isEmpty());
        if (!instrument.isEmpty())
            name->setContentsMargins(widgets::metrics::kSpace16Px, 0, 0, 0);
        m_grid->addWidget(name, line, 0, Qt::AlignVCenter);
        auto* settings = new QLabel(text, m_table);
        settings->setObjectName(QStringLiteral("settingsText"));
        settings->setProperty("row", rowKey(tfIndex, instrument));
        settings->setWordWrap(true);
        settings->setProperty("tone", QStringLiteral("secondary"));
        m_grid->addWidget(settings, line, 1);
        button->setParent(m_table);
        button->setProperty("row", rowKey(tfIndex, instrument));
        m_grid->addWidget(button, line, 2, Qt::AlignRight | Qt::AlignVCenter);
        ++line;
    };
    // The loop index, not the time frame, is what rowKey and resetRow use to name the row.
    for (int index = 0; index < static_cast<int>(market::kTimeFrames.size()); ++index) {
        const market::TimeFrame tf = market::kTimeFrames[static_cast<size_t>(index)];
        const QString tfText = market::timeFrameText(tf);
        const std::optional<indicators::SettingsRow> general = m_store->entry(tf);
        QString text = i18n::text(QStringLiteral("chartSettings.defaults"));
        if (general) {
            anyRow = true;
            // The general row is summarised without a base, while instrument rows below pass the
            // general settings as base; summaryText gets false here and true for them.
            const indicators::SettingsSummary summary = indicators::summarizeChanges(general->settings, tf, m_catalog);
            text = savedText(general->updatedAtMs) + QStringLiteral(" · ") + indicators::summaryText(summary, false);
        }
        QPushButton* reset = widgets::makeButton(widgets::catalogText(QStringLiteral("chartSettings.reset")),
                                                 widgets::ButtonVariant::Default, nullptr);
        reset->setObjectName(QStringLiteral("resetRow"));
        reset->setToolTip(i18n::text(QStringLiteral("chartSettings.resetTitle"), {{"tf", tfText}}));
        // Reset works only on a stored general row and never while a reset is running.
        reset->setEnabled(general.has_value() && !m_resetting);
        connect(reset, &QPushButton::clicked, this, [this, index] { resetRow(index, {}); });
        addRow(index, {}, tfText, text, reset);
        // Without a general row, instrument rows are compared with empty settings.
        const indicators::ChartSettings base = general ? general->settings : indicators::ChartSettings{};
        for (const indicators::SettingsRow& own : m_store->ownRows(tf)) {
            anyRow = true;
            const QString symbol = symbolOf(own.instrument);
            const indicators::SettingsSummary summary = indicators::summarizeChanges(own.settings, tf, m_catalog, base);
            const QString ownText =
                savedText(own.updatedAtMs) + QStringLiteral(" · ") + indicators::summaryText(summary, true);
            QPushButton* back = widgets::makeButton(widgets::catalogText(QStringLiteral("panel.backToGeneral")),
                                                    widgets::ButtonVariant::Default, nullptr);
            back->setObjectName(QStringLiteral("backToGeneral"));
            back->setToolTip(
                i18n::text(QStringLiteral("panel.backToGeneralTitle"), {{"tf", tfText}, {"symbol", symbol}}));
            back->setEnabled(!m_resetting);
            const QString instrument = own.instrument;
            connect(back, &QPushButton::clicked, this, [this, index, instrument] { resetRow(index, instrument); });
            addRow(index, instrument, symbol, ownText, back);
        }
    }
    m_grid->setColumnStretch(1, 1);
    // Reset all needs at least one stored row; m_none says so when there is none.
    m_resetAll->setEnabled(anyRow && !m_resetting);
    m_none->setText(anyRow ? QString() : i18n::text(QStringLiteral("chartSettings.none")));
}

// Searches every button in the table by its row key; nullptr when no row matches.
QPushButton* ChartSettingsTab::resetButton(int tfIndex, const QString& instrument) const
{
    for (QPushButton* button : m_table->findChildren<QPushButton*>()) {
        if (button->property("row").toString() == rowKey(tfIndex, instrument))
            return button;
    }
    return nullptr;
}

// The same lookup for the settings label; empty when no row matches.
QString ChartSettingsTab::settingsText(int tfIndex, const QString& instrument) const
{
    for (QLabel* label : m_table->findChildren<QLabel*>(QStringLiteral("settingsText"))) {
        if (label->property("row").toString() == rowKey(tfIndex, instrument))
            return label->text();
    }
    return {};
}

void ChartSettingsTab::setResetting(bool busy)
{
    // Re-rendering applies the busy flag to the enabled state of every button.
    m_resetting = busy;
    render();
}

void ChartSettingsTab::resetRow(int tfIndex, const QString& instrument)
{
    // Ignored without a store, during another reset, or for an index outside kTimeFrames.
    if (!m_store || m_resetting || tfIndex < 0 || tfIndex >= static_cast<int>(market::kTimeFrames.size()))
        return;
    const market::TimeFrame tf = market::kTimeFrames[static_cast<size_t>(tfIndex)];
    const QString tfText = market::timeFrameText(tf);
    const QString symbol = symbolOf(instrument);
    setResetting(true);
    std::weak_ptr<bool> alive = m_alive;
    // The toasts go through services captured by reference, so the outcome is still reported after
    // the tab is deleted; only clearing the busy flag needs the tab alive.
    frame::FrameServices& services = m_services;
    m_store->reset(
        tf, instrument,
        [this, alive, &services, instrument, tfText, symbol](const std::optional<net::RequestError>& error) {
            if (!error) {
                // An empty instrument means the general row was reset; otherwise the instrument
                // went back to the general settings.
                services.toasts.show(instrument.isEmpty()
                                         ? i18n::text(QStringLiteral("chartSettings.resetDone"), {{"tf", tfText}})
                                         : i18n::text(QStringLiteral("chartSettings.backToGeneralDone"),
                                                      {{"tf", tfText}, {"symbol", symbol}}));
            } else if (isVersionConflict(*error)) {
                services.toasts.show(i18n::text(QStringLiteral("chartSettings.conflict")), widgets::ToastKind::Warn);
            } else {
                services.toasts.show(net::errorText(*error), widgets::ToastKind::Error);
            }
            if (alive.lock())
                setResetting(false);
        });
}

widgets::ConfirmDialog* ChartSettingsTab::askToResetAll()
{
    if (!m_store)
        return nullptr;
    // The dialog is parented to the top-level window rather than to the tab.
    auto* dialog = new widgets::ConfirmDialog(window(), widgets::ButtonVariant::Danger);
    dialog->setObjectName(QStringLiteral("resetAllDialog"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("chartSettings.resetAllTitle")));
    dialog->setText(widgets::catalogText(QStringLiteral("chartSettings.resetAllText")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("chartSettings.resetAll")));
    // Held as a QPointer so a confirm after the store is gone does nothing.
    QPointer<indicators::ChartSettingsStore> store = m_store;
    frame::FrameServices& services = m_services;
    std::weak_ptr<bool> alive = m_alive;
    connect(dialog, &widgets::ConfirmDialog::confirmed, dialog, [this, alive, dialog, store, &services] {
        if (!store)
            return;
        dialog->setBusy(true);
        setResetting(true);
        // The dialog may close and be deleted before the reply arrives; open turns null then.
        QPointer<widgets::ConfirmDialog> open(dialog);
        store->resetAll([this, alive, open, &services](const std::optional<net::RequestError>& error) {
            // On error the dialog stays open with its busy state cleared; only success closes it.
            if (open)
                open->setBusy(false);
            if (error) {
                services.toasts.show(net::errorText(*error), widgets::ToastKind::Error);
            } else {
                services.toasts.show(i18n::text(QStringLiteral("chartSettings.resetAllDone")));
                if (open)
                    open->closeDialog();
            }
            if (alive.lock())
                setResetting(false);
        });
    });
    // The dialog is deleted once it reports closed.
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::account

/*
 * Edits the theme colours the service stores for the dark and light themes. A ThemeColoursStore
 * from UserStores holds the saved entries, and ThemeColourDrafts holds the unsaved edits. The
 * indicator catalog, fetched from the market API, is given to the ColourSheet and used to look up
 * each edited indicator. render draws everything from these, plus m_busy. Save PUTs the draft with
 * the version it started from, and reset DELETEs with that version. finish handles both answers
 * and adopts the service's entry on a version conflict, and replies check a weak pointer, so one
 * arriving after the section is gone does nothing.
 */
#include "ui/admin/ThemeColoursSection.h"

#include "ui/account/ColourSheet.h"
#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminLog.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/ThemeColourDrafts.h"
#include "ui/chart/ChartWiring.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ColourStores.h"
#include "ui/indicators/UserStores.h"
#include "ui/market/MarketApi.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace talvo::admin {

namespace {

// Theme values used both by the segmented control and in the request path.
const QString kDark = QStringLiteral("dark");
const QString kLight = QStringLiteral("light");
// The API error code that, with status 409, marks a save or reset made against an outdated
// version.
const QString kVersionConflict = QStringLiteral("version_conflict");

QString themeName(bool dark)
{
    return i18n::text(dark ? QStringLiteral("colors.theme.dark") : QStringLiteral("colors.theme.light"));
}

QString themePath(bool dark)
{
    // The dark theme's entry, for example, is at /admin/theme-colors/dark.
    return QStringLiteral("/admin/theme-colors/") + (dark ? kDark : kLight);
}

widgets::DesignTokens tokensOf(bool dark)
{
    // Tokens of the theme being edited, which can differ from the theme the application shows.
    return widgets::designTokens(dark ? widgets::ThemeName::Dark : widgets::ThemeName::Light);
}

QLabel* statusLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

ThemeColoursSection::ThemeColoursSection(frame::FrameServices& services, indicators::UserStores& stores,
                                         ThemeColourDrafts& drafts, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_stores(stores)
    , m_drafts(drafts)
    , m_dark(services.theme.theme() == widgets::ThemeName::Dark)
    , m_state(new widgets::PageState(services.countdown, services.network))
    , m_theme(new widgets::SegmentedControl)
    , m_save(widgets::makeButton(widgets::catalogText(QStringLiteral("adminColors.save")),
                                 widgets::ButtonVariant::Primary, nullptr))
    , m_discard(widgets::makeButton(widgets::catalogText(QStringLiteral("adminColors.discard")),
                                    widgets::ButtonVariant::Default, nullptr))
    , m_reset(widgets::makeButton(widgets::catalogText(QStringLiteral("adminColors.reset")),
                                  widgets::ButtonVariant::Danger, nullptr))
    , m_status(nullptr)
    , m_unsaved(nullptr)
    , m_conflict(nullptr)
    , m_sheet(new account::ColourSheet)
{
    setObjectName(QStringLiteral("themeColoursSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AdminCard card = makeCard(QStringLiteral("adminColors.title"), this);
    layout->addWidget(card.frame);
    card.layout->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminColors.intro")), card.frame));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, widgets::metrics::kSpace8Px, 0, 0);
    column->setSpacing(widgets::metrics::kSpace12Px);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(widgets::metrics::kSpace8Px);
    m_theme->setParent(content);
    m_theme->setGroupName(widgets::catalogText(QStringLiteral("colors.theme")));
    controls->addWidget(m_theme);
    controls->addStretch(1);
    for (QPushButton* button : {m_save, m_discard, m_reset}) {
        button->setParent(content);
        controls->addWidget(button);
    }
    m_save->setObjectName(QStringLiteral("saveColours"));
    m_discard->setObjectName(QStringLiteral("discardColours"));
    m_reset->setObjectName(QStringLiteral("resetColours"));
    column->addLayout(controls);
    column->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminColors.hint")), content));
    m_status = statusLabel(QStringLiteral("colourStatus"), content);
    m_status->setProperty("tone", QStringLiteral("secondary"));
    // The three status labels share one object name and are told apart by their "tone" and "state"
    // properties.
    m_unsaved = statusLabel(QStringLiteral("colourStatus"), content);
    m_unsaved->setProperty("state", QStringLiteral("unsaved"));
    m_conflict = statusLabel(QStringLiteral("colourStatus"), content);
    m_conflict->setProperty("state", QStringLiteral("warn"));
    for (QLabel* line : {m_status, m_unsaved, m_conflict})
        column->addWidget(line);
    m_sheet->setParent(content);
    m_sheet->setEditable(true);
    column->addWidget(m_sheet);

    connect(m_theme, &widgets::SegmentedControl::activated, this,
            [this](const QString& value) { showTheme(value == kDark); });
    connect(m_save, &QPushButton::clicked, this, &ThemeColoursSection::save);
    connect(m_discard, &QPushButton::clicked, this, &ThemeColoursSection::discard);
    connect(m_reset, &QPushButton::clicked, this, &ThemeColoursSection::askToReset);
    connect(m_sheet, &account::ColourSheet::colourEdited, this,
            [this](const QString& code, const QString& part, const QString& colour) {
                // Line colours need the indicator definition, so an edit is dropped until the
                // catalog has arrived, while a request runs, or when its code is not in the
                // catalog.
                if (!m_catalog || m_busy)
                    return;
                const auto definition = std::find_if(m_catalog->cbegin(), m_catalog->cend(),
                                                     [&](const auto& each) { return each.code == code; });
                if (definition == m_catalog->cend())
                    return;
                // Editing again clears the conflict mark before the new draft is stored; both
                // calls reach render through the drafts' changed signal.
                m_drafts.setConflicted(m_dark, false);
                m_drafts.setDraft(m_dark, draftAfterColour(m_drafts.draft(m_dark), saved(m_dark), m_dark, *definition,
                                                           part, colour, palette()));
            });
    // Heat stops need no definition, so only the busy state blocks them.
    connect(m_sheet, &account::ColourSheet::heatEdited, this, [this](int index, const QString& colour) {
        if (m_busy)
            return;
        m_drafts.setConflicted(m_dark, false);
        m_drafts.setDraft(m_dark,
                          draftAfterHeat(m_drafts.draft(m_dark), saved(m_dark), m_dark, index, colour, palette()));
    });

    m_state->setParent(card.frame);
    m_state->setSkeletonLines(kSkeletonLines);
    // The content is set once; render only switches the PageState between it and the loading or
    // error views.
    m_state->setContent(content);
    card.layout->addWidget(m_state);

    connect(&m_drafts, &ThemeColourDrafts::changed, this, [this] { render(); });
    // A new set of stores may bring a new colours store, so everything is loaded again.
    connect(&m_stores, &indicators::UserStores::storesChanged, this, [this] { load(); });
    // Another administrator may have saved while the window was in the background.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_store)
            m_store->reread();
    });
    widgets::onLocaleChange(this, [this] { render(); });
    load();
}

ThemeColoursSection::~ThemeColoursSection()
{
    // Aborting the catalog request keeps its callback from touching a destroyed section.
    if (m_fetch)
        m_fetch->abort();
}

indicators::Palette ThemeColoursSection::palette() const
{
    // Built from the edited theme's tokens, not the application's current theme.
    return chart::paletteOf(tokensOf(m_dark), m_dark, std::nullopt);
}

std::optional<indicators::ThemeColoursEntry> ThemeColoursSection::saved(bool dark) const
{
    return m_store ? m_store->theme(dark) : std::nullopt;
}

// The entry the current edits began from, or the saved one when there are no edits. Reset is
// offered only when this exists, and its version goes with the reset.
std::optional<indicators::ThemeColoursEntry> ThemeColoursSection::baseEntry(bool dark) const
{
    const std::optional<ThemeColourDraft>& draft = m_drafts.draft(dark);
    return draft ? draft->start : saved(dark);
}

void ThemeColoursSection::load()
{
    // Drops the connections to the previous store so a replaced store no longer triggers renders.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = m_stores.themeColours();
    if (m_store)
        connect(m_store, &indicators::ThemeColoursStore::changed, this, [this] { render(); });
    m_state->showLoading();
    m_state->setRetryAction([this] { load(); });
    // Without a store the section stays in the loading view.
    if (!m_store)
        return;
    // The catalog fetch starts before the store load, and render shows loading until the store
    // reports it has loaded.
    fetchCatalog();
    m_store->load();
    render();
}

void ThemeColoursSection::fetchCatalog()
{
    // A new fetch supersedes any running one.
    if (m_fetch)
        m_fetch->abort();
    m_fetch = std::make_unique<net::AbortController>();
    m_catalog.reset();
    m_catalogFailed = false;
    // The generation advances both when the catalog is cleared here and again when it arrives, so
    // render passes each to the sheet once. Starting from 4, the cleared catalog is generation 5
    // and the fetched one 6.
    ++m_catalogGeneration;
    std::weak_ptr<bool> alive = m_alive;
    market::fetchIndicatorCatalog(
        m_services.client, m_fetch->signal(),
        [this, alive](const market::MarketResult<std::vector<market::IndicatorDefinition>>& result) {
            if (!alive.lock())
                return;
            if (result.ok()) {
                m_catalog = *result.value;
            } else {
                // With the failure flag set, render returns early, so this error view stays until
                // retry, which refetches only the catalog.
                m_catalogFailed = true;
                m_state->setRetryAction([this] { fetchCatalog(); });
                m_state->showError(*result.error);
                return;
            }
            ++m_catalogGeneration;
            render();
        });
}

void ThemeColoursSection::showTheme(bool dark)
{
    m_dark = dark;
    render();
}

void ThemeColoursSection::render()
{
    // Nothing is drawn without a store or after a catalog failure, which leaves the current
    // loading or error view in place.
    if (!m_store || m_catalogFailed)
        return;
    if (!m_store->loaded()) {
        if (m_store->hasError()) {
            m_state->setRetryAction([this] { load(); });
            // The store reports only that it failed, so a network error with no text is shown.
            m_state->showError(net::RequestError::network(QString()));
        } else {
            m_state->showLoading();
        }
        return;
    }
    m_state->showContent();

    // The options are made anew only when a theme's unsaved mark or the busy state changes: never
    // from a press on one of them, whose button would go while it reports the press.
    const std::array<bool, 3> optionState{m_drafts.draft(true).has_value(), m_drafts.draft(false).has_value(), m_busy};
    if (optionState != m_optionState) {
        m_optionState = optionState;
        setThemeOptions();
    }
    m_theme->setValue(m_dark ? kDark : kLight);

    const std::optional<ThemeColourDraft>& draft = m_drafts.draft(m_dark);
    const std::optional<indicators::ThemeColoursEntry> current = saved(m_dark);
    // Save and discard need unsaved edits, and reset needs an entry to remove; none of them works
    // while a request runs.
    m_save->setEnabled(draft.has_value() && !m_busy);
    m_discard->setEnabled(draft.has_value() && !m_busy);
    m_reset->setEnabled(baseEntry(m_dark).has_value() && !m_busy);
    // A saved entry shows its time, or a dash when it has none; with no entry the "none" text is
    // shown.
    if (current && current->updatedAtMs)
        m_status->setText(
            i18n::text(QStringLiteral("adminColors.savedAt"), {{"time", timeText(*current->updatedAtMs)}}));
    else if (current)
        m_status->setText(i18n::text(QStringLiteral("adminColors.savedAt"), {{"time", kDash.toString()}}));
    else
        m_status->setText(i18n::text(QStringLiteral("adminColors.none")));
    m_unsaved->setText(i18n::text(QStringLiteral("adminColors.unsaved")));
    m_unsaved->setVisible(draft.has_value());
    m_conflict->setText(i18n::text(QStringLiteral("adminColors.conflict")));
    m_conflict->setVisible(m_drafts.conflicted(m_dark));

    // The catalog goes to the sheet only when its generation has changed, while the colours are
    // set on every render.
    if (m_sheetGeneration != m_catalogGeneration) {
        m_sheetGeneration = m_catalogGeneration;
        m_sheet->setCatalog(m_catalog);
    }
    // The sheet shows the draft's colours when there is a draft, else the saved entry's.
    m_sheet->setColours(palette(), editorRecord(draft, current), tokensOf(m_dark));
}

void ThemeColoursSection::setThemeOptions()
{
    QList<widgets::SegmentOption> options;
    for (const bool dark : {true, false}) {
        const bool unsaved = m_drafts.draft(dark).has_value();
        // The label is a function so it is worked out when shown: the theme's name, followed by
        // the short unsaved text when that theme has edits. Both options are disabled while a
        // request runs.
        options.append({dark ? kDark : kLight,
                        [dark, unsaved] {
                            if (!unsaved)
                                return themeName(dark);
                            return QString(themeName(dark) + QStringLiteral(" · ") +
                                           i18n::text(QStringLiteral("adminColors.unsavedShort")));
                        },
                        {},
                        !m_busy});
    }
    m_theme->setOptions(options);
}

void ThemeColoursSection::discard()
{
    // Dropping the draft emits changed, which renders the saved colours again.
    m_drafts.setDraft(m_dark, std::nullopt);
}

void ThemeColoursSection::save()
{
    // The theme is fixed when the request starts, so switching themes while it runs still finishes
    // the theme that was saved.
    const bool dark = m_dark;
    const std::optional<ThemeColourDraft> draft = m_drafts.draft(dark);
    if (!draft || m_busy)
        return;
    // Busy is set and drawn before the request, so the buttons and sheet edits stay blocked until
    // finish.
    m_busy = true;
    render();
    const QJsonObject body{{"colors", indicators::colourLinesToJson(draft->lines, draft->heat)},
                           {"version", draft->start ? draft->start->version : 0}};
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.put(themePath(dark), body, [this, alive, dark](const net::RequestResult& result) {
        if (alive.lock())
            finish(dark, false, result);
    });
}

widgets::ConfirmDialog* ThemeColoursSection::askToReset()
{
    // Returns no dialog while busy or when there is no entry to reset.
    if (m_busy || !baseEntry(m_dark))
        return nullptr;
    const bool dark = m_dark;
    auto* dialog = new widgets::ConfirmDialog(window(), widgets::ButtonVariant::Danger);
    dialog->setObjectName(QStringLiteral("resetColoursDialog"));
    dialog->setTitle([dark] {
        return i18n::text(QStringLiteral("adminColors.resetConfirm"), {{"theme", themeName(dark)}});
    });
    dialog->setText(widgets::catalogText(QStringLiteral("adminColors.resetText")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("adminColors.reset")));
    connect(dialog, &widgets::ConfirmDialog::confirmed, this, [this, dialog, dark] {
        dialog->closeDialog();
        // The base entry is read when the reset is confirmed, not when the dialog opened, so the
        // version sent reflects edits made in between.
        const std::optional<indicators::ThemeColoursEntry> base = baseEntry(dark);
        m_busy = true;
        render();
        net::RequestOptions options;
        // The version goes as a query parameter, since this DELETE carries no body.
        options.query.append({QStringLiteral("version"), base ? base->version : 0});
        std::weak_ptr<bool> alive = m_alive;
        m_services.client.request("DELETE", themePath(dark), std::move(options),
                                  [this, alive, dark](const net::RequestResult& result) {
                                      if (alive.lock())
                                          finish(dark, true, result);
                                  });
    });
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

void ThemeColoursSection::finish(bool dark, bool reset, const net::RequestResult& result)
{
    m_busy = false;
    // Only an API error with status 409 and the version_conflict code counts as a conflict; every
    // other error takes the branch below.
    const bool conflict = result.error && result.error->isApi() && result.error->status() == 409 &&
                          result.error->api.code == kVersionConflict;
    if (conflict)
        qCDebug(lcAdmin) << "theme colours changed meanwhile; adopting the service's entry";
    // Busy is already cleared, so the user can try again with the same draft.
    if (result.error && !conflict) {
        // The edits stay for another try.
        m_services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
        render();
        return;
    }
    std::optional<indicators::ThemeColoursEntry> entry;
    // On a conflict, the service's current entry from the error details replaces the saved one. A
    // successful save stores the returned entry, and a successful reset stores none.
    if (conflict)
        entry = indicators::themeColoursEntryFromJson(result.error->api.details.toObject().value("current"));
    else if (!reset)
        entry = indicators::themeColoursEntryFromJson(result.value);
    if (m_store)
        m_store->put(dark, entry);
    // The draft is dropped in every case that reaches here, and the conflict mark tells whether
    // the adopted entry came from the service's newer version.
    m_drafts.setDraft(dark, std::nullopt);
    m_drafts.setConflicted(dark, conflict);
    // A conflict gets no success toast; its mark label informs the administrator instead.
    if (!conflict)
        m_services.toasts.show(
            i18n::text(reset ? QStringLiteral("adminColors.resetDone") : QStringLiteral("adminColors.saved"),
                       {{"theme", themeName(dark)}}));
    render();
}

} // namespace talvo::admin

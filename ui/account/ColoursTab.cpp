/*
 * Shows and edits the stored indicator colours for the dark or light theme, switchable
 * independently of the app's own theme. load() rebinds to the current colour and theme-colour
 * stores through follow(), then starts the catalog fetch and both stores' loads. Each edit goes
 * through m_store->change with a lambda that captures the shown theme, its palette and the catalog
 * by value. The stores' changed signals call render(), which refreshes every control from the
 * stored record. render() passes the catalog to the sheet only when m_catalogGeneration has moved,
 * so the sheet is not handed the same catalog again.
 */
#include "ui/account/ColoursTab.h"

#include "ui/account/AccountCards.h"
#include "ui/account/ColourSheet.h"
#include "ui/chart/ChartWiring.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ColourStores.h"
#include "ui/indicators/UserStores.h"
#include "ui/market/MarketApi.h"
#include "ui/net/AbortSignal.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

// These are the theme control's segment values; render() and the activated handler compare against
// them.
const QString kDark = QStringLiteral("dark");
const QString kLight = QStringLiteral("light");

// The return after the switch covers values outside the enum; the same applies to schemeHintKey.
QString schemeNameKey(indicators::Scheme scheme)
{
    switch (scheme) {
    case indicators::Scheme::Next: return QStringLiteral("colors.scheme.next");
    case indicators::Scheme::Classic: return QStringLiteral("colors.scheme.classic");
    case indicators::Scheme::Custom: return QStringLiteral("colors.scheme.custom");
    }
    return QStringLiteral("colors.scheme.next");
}

QString schemeHintKey(indicators::Scheme scheme)
{
    switch (scheme) {
    case indicators::Scheme::Next: return QStringLiteral("colors.hint.next");
    case indicators::Scheme::Classic: return QStringLiteral("colors.hint.classic");
    case indicators::Scheme::Custom: return QStringLiteral("colors.hint.custom");
    }
    return QStringLiteral("colors.hint.next");
}

// Tokens belong to the theme being shown, not to the app's active one, so light colours preview
// correctly while the app is dark.
widgets::DesignTokens tokensOf(bool dark)
{
    return widgets::designTokens(dark ? widgets::ThemeName::Dark : widgets::ThemeName::Light);
}

// A control at its natural width at the start of a full-width row, so the field's hint can use the
// whole width.
QWidget* leftAligned(QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The control is moved into the row, so the row owns it from here on.
    control->setParent(row);
    layout->addWidget(control);
    layout->addStretch(1);
    return row;
}

// The "saveState" object name is what render() restyles through its "state" property.
QLabel* stateLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("saveState"));
    label->setWordWrap(true);
    return label;
}

} // namespace

ColoursTab::ColoursTab(frame::FrameServices& services, indicators::UserStores& stores, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_stores(stores)
    , m_dark(services.theme.theme() == widgets::ThemeName::Dark)
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_theme(new widgets::SegmentedControl)
    , m_scheme(new widgets::SegmentedControl)
    , m_schemeHint(new QLabel)
    , m_locked(new QLabel)
    , m_customRow(new QWidget)
    , m_base(new widgets::SegmentedControl)
    , m_resetBase(widgets::makeButton({}, widgets::ButtonVariant::Default, nullptr))
    , m_saveState(nullptr)
    , m_sheet(new ColourSheet)
{
    setObjectName(QStringLiteral("coloursTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const Card card = makeCard(QStringLiteral("colors.title"), this);
    layout->addWidget(card.frame);
    card.layout->addWidget(makeText(widgets::catalogText(QStringLiteral("colors.intro")), card.frame));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, widgets::metrics::kSpace8Px, 0, 0);
    column->setSpacing(widgets::metrics::kSpace12Px);

    m_theme->setParent(content);
    m_theme->setObjectName(QStringLiteral("colourTheme"));
    m_theme->setGroupName(widgets::catalogText(QStringLiteral("colors.theme")));
    m_theme->setOptions({{kDark, widgets::catalogText(QStringLiteral("colors.theme.dark")), {}, true},
                         {kLight, widgets::catalogText(QStringLiteral("colors.theme.light")), {}, true}});
    auto* themeField = new widgets::LabelledField(widgets::catalogText(QStringLiteral("colors.theme")),
                                                  leftAligned(m_theme, content), content);
    themeField->setHint(widgets::catalogText(QStringLiteral("colors.themeHint")));
    column->addWidget(themeField);
    connect(m_theme, &widgets::SegmentedControl::activated, this,
            [this](const QString& value) { showTheme(value == kDark); });

    m_scheme->setParent(content);
    m_scheme->setObjectName(QStringLiteral("colourScheme"));
    m_scheme->setGroupName(widgets::catalogText(QStringLiteral("colors.scheme")));
    QList<widgets::SegmentOption> schemes;
    for (indicators::Scheme scheme :
         {indicators::Scheme::Next, indicators::Scheme::Classic, indicators::Scheme::Custom})
        schemes.append({indicators::schemeId(scheme), widgets::catalogText(schemeNameKey(scheme)), {}, true});
    m_scheme->setOptions(schemes);
    column->addWidget(new widgets::LabelledField(widgets::catalogText(QStringLiteral("colors.scheme")),
                                                 leftAligned(m_scheme, content), content));
    m_schemeHint->setParent(content);
    m_schemeHint->setObjectName(QStringLiteral("schemeHint"));
    m_schemeHint->setWordWrap(true);
    m_schemeHint->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(m_schemeHint);
    connect(m_scheme, &widgets::SegmentedControl::activated, this,
            [this](const QString& value) { chooseScheme(value); });

    m_locked->setParent(content);
    m_locked->setObjectName(QStringLiteral("lockedHint"));
    m_locked->setWordWrap(true);
    m_locked->setProperty("tone", QStringLiteral("muted"));
    widgets::bindText(m_locked, widgets::catalogText(QStringLiteral("colors.locked")),
                      [this](const QString& text) { m_locked->setText(text); });
    column->addWidget(m_locked);

    m_customRow->setParent(content);
    auto* customLine = new QHBoxLayout(m_customRow);
    customLine->setContentsMargins(0, 0, 0, 0);
    customLine->setSpacing(widgets::metrics::kSpace12Px);
    m_base->setParent(m_customRow);
    m_base->setObjectName(QStringLiteral("customBase"));
    m_base->setGroupName(widgets::catalogText(QStringLiteral("colors.base")));
    // Only Next and Classic are offered as bases, never Custom itself.
    m_base->setOptions({{indicators::schemeId(indicators::Scheme::Next),
                         widgets::catalogText(schemeNameKey(indicators::Scheme::Next)),
                         {},
                         true},
                        {indicators::schemeId(indicators::Scheme::Classic),
                         widgets::catalogText(schemeNameKey(indicators::Scheme::Classic)),
                         {},
                         true}});
    customLine->addWidget(
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("colors.base")), m_base, m_customRow));
    m_resetBase->setParent(m_customRow);
    m_resetBase->setObjectName(QStringLiteral("resetBase"));
    customLine->addWidget(m_resetBase, 0, Qt::AlignBottom);
    customLine->addStretch(1);
    column->addWidget(m_customRow);
    // Picking a base does not apply it. It opens the restart confirmation, and the closed
    // handler's render() puts the segment back if the user cancels.
    connect(m_base, &widgets::SegmentedControl::activated, this,
            [this](const QString& value) { askToRestart(indicators::schemeFromId(value)); });
    connect(m_resetBase, &QPushButton::clicked, this, [this] {
        // Resetting restarts from the record's current base and does nothing while the record has
        // no custom data.
        if (m_store && m_store->colours().theme(m_dark).custom)
            askToRestart(m_store->colours().theme(m_dark).custom->base);
    });

    m_saveState = stateLine(content);
    column->addWidget(m_saveState);
    m_sheet->setParent(content);
    column->addWidget(m_sheet);
    connect(m_sheet, &ColourSheet::colourEdited, this,
            [this](const QString& code, const QString& part, const QString& colour) {
                // Edits are dropped until a store is bound and the catalog has arrived.
                if (!m_store || !m_catalog)
                    return;
                // The sheet reports only a code, so the full definition is looked up. An unknown
                // code is ignored.
                const auto definition = std::find_if(m_catalog->cbegin(), m_catalog->cend(),
                                                     [&](const auto& each) { return each.code == code; });
                if (definition == m_catalog->cend())
                    return;
                // The definition, theme and palette are copied by value, so the lambda does not
                // read the tab's members whenever the store runs it.
                const market::IndicatorDefinition chosen = *definition;
                const bool dark = m_dark;
                const indicators::Palette resolution = palette();
                m_store->change([=](const indicators::ColourSettings& settings) {
                    return indicators::changeColour(settings, dark, chosen, part, colour, resolution);
                });
            });
    connect(m_sheet, &ColourSheet::heatEdited, this, [this](int index, const QString& colour) {
        if (!m_store)
            return;
        const bool dark = m_dark;
        const indicators::Palette resolution = palette();
        m_store->change([=](const indicators::ColourSettings& settings) {
            return indicators::changeHeatStop(settings, dark, index, colour, resolution);
        });
    });

    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setContent(content);
    // Retry repeats the whole load: rebinding the stores, refetching the catalog and reloading
    // both stores.
    m_state->setRetryAction([this] { load(); });
    card.layout->addWidget(m_state);

    // When the stores are replaced, load() rebinds to the new ones and starts over.
    connect(&m_stores, &indicators::UserStores::storesChanged, this, [this] { load(); });
    // The administrators may have changed the theme colours while the window was in the background.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_themeColours)
            m_themeColours->reread();
    });
    // On a locale change, render() rebuilds every text it formats with i18n::text.
    widgets::onLocaleChange(this, [this] { render(); });
    load();
}

ColoursTab::~ColoursTab()
{
    // Aborts any catalog request still in flight. The alive guard in its callback covers a reply
    // that arrives anyway.
    if (m_fetch)
        m_fetch->abort();
}

// The admin-set theme defaults are used when that store exists and has an entry for the theme;
// otherwise paletteOf receives nullopt.
indicators::Palette ColoursTab::palette() const
{
    const std::optional<indicators::ThemeColoursEntry> defaults =
        m_themeColours ? m_themeColours->theme(m_dark) : std::nullopt;
    return chart::paletteOf(tokensOf(m_dark), m_dark, defaults);
}

void ColoursTab::follow()
{
    // Every connection from the old stores to this tab is cut, so a replaced store can no longer
    // trigger render().
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    if (m_themeColours)
        disconnect(m_themeColours, nullptr, this, nullptr);
    m_store = m_stores.colours();
    m_themeColours = m_stores.themeColours();
    if (m_store)
        connect(m_store, &indicators::ColourStore::changed, this, [this] { render(); });
    if (m_themeColours)
        connect(m_themeColours, &indicators::ThemeColoursStore::changed, this, [this] { render(); });
}

void ColoursTab::load()
{
    follow();
    m_state->showLoading();
    // With no colour store the tab stays in its loading state, and nothing is fetched.
    if (!m_store)
        return;
    fetchCatalog();
    if (m_themeColours)
        m_themeColours->load();
    m_store->load();
}

void ColoursTab::fetchCatalog()
{
    // Starting a new fetch aborts the previous one, so only the latest request can set the
    // catalog.
    if (m_fetch)
        m_fetch->abort();
    m_fetch = std::make_unique<net::AbortController>();
    m_catalog.reset();
    // The generation moves both when the catalog is cleared and when it arrives. For example, 0→1
    // lets render() hand the sheet "none" while loading, and 1→2 hands it the result.
    ++m_catalogGeneration;
    std::weak_ptr<bool> alive = m_alive;
    market::fetchIndicatorCatalog(
        m_services.client, m_fetch->signal(),
        [this, alive](const market::MarketResult<std::vector<market::IndicatorDefinition>>& result) {
            // The weak pointer fails to lock once the tab has released m_alive, so a late reply
            // does not touch a destroyed tab.
            if (!alive.lock())
                return;
            if (result.ok())
                m_catalog = *result.value;
            else if (result.error && net::isForbidden(*result.error))
                m_catalog = std::vector<market::IndicatorDefinition>{}; // the plan has no indicators
            ++m_catalogGeneration;
            render();
        });
}

void ColoursTab::showTheme(bool dark)
{
    m_dark = dark;
    render();
}

void ColoursTab::chooseScheme(const QString& scheme)
{
    if (!m_store)
        return;
    const bool dark = m_dark;
    const indicators::Palette resolution = palette();
    // Before the catalog arrives, the scheme change is made against an empty catalog.
    const std::vector<market::IndicatorDefinition> catalog =
        m_catalog.value_or(std::vector<market::IndicatorDefinition>{});
    m_store->change([=](const indicators::ColourSettings& settings) {
        return indicators::chooseScheme(settings, dark, scheme, catalog, resolution);
    });
}

widgets::ConfirmDialog* ColoursTab::askToRestart(indicators::Scheme base)
{
    // The dialog is parented to the window and deletes itself when closed.
    auto* dialog = new widgets::ConfirmDialog(window(), widgets::ButtonVariant::Danger);
    dialog->setObjectName(QStringLiteral("restartDialog"));
    // The scheme name is a callable, so the title, text and toast pick up the current language
    // each time they are built.
    const auto schemeName = [base] { return i18n::text(schemeNameKey(base)); };
    dialog->setTitle([schemeName] {
        return i18n::text(QStringLiteral("colors.restartTitle"), {{"scheme", schemeName()}});
    });
    dialog->setText([schemeName] {
        return i18n::text(QStringLiteral("colors.restartText"), {{"scheme", schemeName()}});
    });
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("colors.restart")));
    connect(dialog, &widgets::ConfirmDialog::confirmed, this, [this, dialog, base, schemeName] {
        if (m_store) {
            const bool dark = m_dark;
            const indicators::Palette resolution = palette();
            const std::vector<market::IndicatorDefinition> catalog =
                m_catalog.value_or(std::vector<market::IndicatorDefinition>{});
            m_store->change([=](const indicators::ColourSettings& settings) {
                return indicators::restartCustom(settings, dark, base, catalog, resolution);
            });
            // The toast appears only when a store existed to apply the restart.
            m_services.toasts.show(i18n::text(QStringLiteral("colors.resetDone"), {{"scheme", schemeName()}}));
        }
        // Closing after a confirm also fires closed, which re-renders and schedules the dialog's
        // deletion.
        dialog->closeDialog();
    });
    // Cancelling keeps the base as it was.
    connect(dialog, &widgets::Dialog::closed, this, [this] { render(); });
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

void ColoursTab::render()
{
    if (!m_store)
        return;
    // A load error replaces the content only if nothing has loaded yet; later failures show in the
    // save-state line instead.
    if (m_store->loadError() && !m_store->loaded()) {
        m_state->showError(*m_store->loadError());
        return;
    }
    if (!m_store->loaded()) {
        m_state->showLoading();
        return;
    }
    m_state->showContent();
    // The record is read for the theme being shown, which may differ from the app's own theme.
    const indicators::ThemeRecord& record = m_store->colours().theme(m_dark);
    const indicators::Scheme scheme = record.scheme;
    m_theme->setValue(m_dark ? kDark : kLight);
    m_scheme->setValue(indicators::schemeId(scheme));
    m_schemeHint->setText(i18n::text(schemeHintKey(scheme)));
    const bool custom = scheme == indicators::Scheme::Custom;
    m_locked->setVisible(!custom);
    m_customRow->setVisible(custom);
    // Without custom data, the base control and the reset button fall back to Next.
    const indicators::Scheme base = record.custom ? record.custom->base : indicators::Scheme::Next;
    m_base->setValue(indicators::schemeId(base));
    m_resetBase->setText(i18n::text(QStringLiteral("colors.resetBase"), {{"scheme", i18n::text(schemeNameKey(base))}}));

    QString state;
    QString tone;
    // Precedence is conflicted, then failed, then saving, then saved. A store at version 0 with
    // nothing pending leaves the state empty, and the line is hidden.
    if (m_store->conflicted()) {
        state = i18n::text(QStringLiteral("colors.conflicted"));
        tone = QStringLiteral("warn");
    } else if (m_store->failed()) {
        state = i18n::text(QStringLiteral("colors.failed"));
        tone = QStringLiteral("error");
    } else if (m_store->dirty()) {
        state = i18n::text(QStringLiteral("colors.saving"));
        tone = QStringLiteral("ok");
    } else if (m_store->version() > 0) {
        state = i18n::text(QStringLiteral("colors.saved"));
        tone = QStringLiteral("ok");
    }
    // The text and accessible name are updated only on a real change, so screen readers do not
    // announce the same state on every render.
    if (m_saveState->text() != state) {
        m_saveState->setText(state);
        m_saveState->setAccessibleName(state);
        // Qt has no polite live region; a changed name is what screen readers pick up.
        QAccessibleEvent renamed(m_saveState, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    m_saveState->setVisible(!state.isEmpty());
    // The widget is repolished only when the tone changes, since the style sheet has to
    // re-evaluate its "state" selector.
    if (m_saveState->property("state").toString() != tone) {
        m_saveState->setProperty("state", tone);
        widgets::repolish(m_saveState);
    }

    // The sheet receives the catalog only after fetchCatalog has moved the generation, not on
    // every render.
    if (m_sheetGeneration != m_catalogGeneration) {
        m_sheetGeneration = m_catalogGeneration;
        m_sheet->setCatalog(m_catalog);
    }
    // Colours can be edited only under the Custom scheme; the fixed schemes stay read-only.
    m_sheet->setEditable(custom);
    m_sheet->setColours(palette(), record, tokensOf(m_dark));
}

} // namespace talvo::account

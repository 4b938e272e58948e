/*
 * Drives the indicator-definitions card. Two ResourceLoaders fetch the version list and the
 * instruments, and each change of either (or of the locale) funnels into render(), which rebuilds
 * the sorted m_versions and a fresh IndicatorTable. The table only emits ids. The section looks
 * each id up again in m_versions, then activates by POST, opens a confirm dialog that posts a
 * draft, or opens the form dialogs. Every success reloads the list so the next render shows it.
 * m_openId names the one version with open catch-up rows and survives reloads while that id still
 * exists, and callbacks that outlive the section are cut off through weak copies of m_alive.
 */
#include "ui/admin/IndicatorsSection.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminLog.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/IndicatorDialogs.h"
#include "ui/admin/IndicatorTable.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// The list GET and the draft POST both use this path; activation appends the encoded id and
// /activate to it.
const QString kListPath = QStringLiteral("/admin/indicators");
const QString kInstrumentsPath = QStringLiteral("/admin/instruments");

// The section's own look: the draft badge and the catch-up bars.
const char* const kIndicatorsSheet = R"qss(
QLabel#badge[badgeTone="accent"] { color: @accentText; background: @accentSubtle; }
QProgressBar#catchUpBar { background: @hover; border: none; border-radius: @radiusBadge; max-height: @space6;
                          min-height: @space6; }
QProgressBar#catchUpBar::chunk { background: @accent; border-radius: @radiusBadge; }
QProgressBar#catchUpBar[done="true"]::chunk { background: @up; }
QPushButton#catchUpToggle { text-align: left; }
)qss";

// The id is percent-encoded so it stays one path segment: an id "rsi 2" gives
// "/admin/indicators/rsi%202/activate", and a slash inside an id becomes %2F rather than a new
// segment.
QString activationPath(const QString& id)
{
    return kListPath + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("/activate");
}

} // namespace

IndicatorsSection::IndicatorsSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_instrumentLoader(new net::ResourceLoader(services.client, this))
    , m_state(new widgets::PageState(services.countdown, services.network))
    , m_newIndicator(widgets::makeButton(widgets::catalogText(QStringLiteral("adminIndicators.newIndicator")),
                                         widgets::ButtonVariant::Primary, nullptr))
    , m_refresh(widgets::makeButton(widgets::catalogText(QStringLiteral("adminIndicators.refresh")),
                                    widgets::ButtonVariant::Default, nullptr))
{
    setObjectName(QStringLiteral("indicatorsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AdminCard card = makeCard(QStringLiteral("adminIndicators.title"), this);
    layout->addWidget(card.frame);
    // Both buttons are made parentless in the initializer list and belong to the card frame from
    // here on, before they go into its head row.
    m_newIndicator->setParent(card.frame);
    m_newIndicator->setObjectName(QStringLiteral("newIndicator"));
    // Stays disabled until the list has loaded; render() enables it from m_loader->hasData(),
    // which openNewIndicator also needs.
    m_newIndicator->setEnabled(false);
    m_refresh->setParent(card.frame);
    m_refresh->setObjectName(QStringLiteral("refreshIndicators"));
    card.head->addWidget(m_refresh);
    card.head->addWidget(m_newIndicator);
    card.layout->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminIndicators.note")), card.frame));
    connect(m_newIndicator, &QPushButton::clicked, this, [this] { openNewIndicator(); });
    // Reloading both loaders keeps the catch-up bars and space estimates in step with the list.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        m_loader->reload();
        m_instrumentLoader->reload();
    });

    m_state->setParent(card.frame);
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setEmptyText(widgets::catalogText(QStringLiteral("adminIndicators.empty")));
    // Retry reloads only the version list, because the page state depends on the list alone.
    m_state->setRetryAction([this] { m_loader->reload(); });
    card.layout->addWidget(m_state);
    connect(m_loader, &net::ResourceLoader::changed, this, [this] { render(); });
    // Instruments alone cannot fill the page: until the list has data, a render here would only
    // redo the loading or error state, so it waits.
    connect(m_instrumentLoader, &net::ResourceLoader::changed, this, [this] {
        if (m_loader->hasData())
            render();
    });
    // Texts are baked into the table when it is built, so a new locale needs a rebuild, but only
    // once there is a list to show.
    widgets::onLocaleChange(this, [this] {
        if (m_loader->hasData())
            render();
    });
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, this, [this] { restyle(); });
    // Applied now and again on each theme change, since the sheet's @ tokens are resolved against
    // the current theme's values.
    restyle();
    m_loader->setRequest(kListPath);
    m_instrumentLoader->setRequest(kInstrumentsPath);
    // Requests are set before start; the render below shows the loading state, or whatever the
    // loaders already hold, before any reply.
    m_loader->start();
    m_instrumentLoader->start();
    render();
}

IndicatorsSection::~IndicatorsSection() = default;

void IndicatorsSection::restyle()
{
    widgets::setOwnStyleSheet(
        this, widgets::themedStyleSheet(QString::fromLatin1(kIndicatorsSheet), m_services.theme.tokens()));
}

void IndicatorsSection::dress(QWidget* dialog)
{
    // Dialogs sit on the window, outside the console: they take its look along.
    const auto apply = [this, dialog] {
        const widgets::DesignTokens& tokens = m_services.theme.tokens();
        widgets::setOwnStyleSheet(dialog, adminStyleSheet(tokens) +
                                              widgets::themedStyleSheet(QString::fromLatin1(kIndicatorsSheet), tokens));
    };
    apply();
    // The dialog is the context object, so this connection ends with the dialog and a later theme
    // change never reaches a deleted one.
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, dialog, apply);
}

qint64 IndicatorsSection::nowMs() const
{
    return m_services.timers.nowMs();
}

IndicatorInstruments IndicatorsSection::instruments() const
{
    // Until the instruments arrive, estimates and catch-up bars work from an empty set rather than
    // waiting.
    return m_instrumentLoader->hasData() ? indicatorInstrumentsFromJson(m_instrumentLoader->data())
                                         : IndicatorInstruments{};
}

// Linear search by id over the current list; the pointer stays valid only until the next render()
// replaces m_versions.
const DefinitionVersion* IndicatorsSection::find(const QString& id) const
{
    for (const DefinitionVersion& version : m_versions) {
        if (version.id == id)
            return &version;
    }
    return nullptr;
}

void IndicatorsSection::render()
{
    m_newIndicator->setEnabled(m_loader->hasData());
    // With no list yet, an error shows only when no request is in flight, so a reload after a
    // failure shows loading instead of the old error.
    if (!m_loader->hasData()) {
        if (m_loader->error() && !m_loader->loading())
            m_state->showError(*m_loader->error());
        else
            m_state->showLoading();
        return;
    }
    // Each render re-parses the whole reply and sorts it with listOrder, so m_versions, the table
    // and find() agree on the same list.
    m_versions = listOrder(definitionVersionsFromJson(m_loader->data()));
    // An open id that is no longer in the list is dropped, so the table gets an empty openId and
    // no catch-up rows show.
    if (!find(m_openId))
        m_openId.clear();
    if (m_versions.empty()) {
        // An empty list leaves no table; m_table is reset so table() reports none.
        m_table = nullptr;
        m_state->showEmpty();
        return;
    }
    // A fresh table is built on every render from the current versions, instruments, open id and
    // clock; nothing in a previous table is updated in place.
    m_table = new IndicatorTable(m_versions, instruments(), m_openId, nowMs());
    connect(m_table, &IndicatorTable::catchUpToggled, this, &IndicatorsSection::toggleCatchUp);
    connect(m_table, &IndicatorTable::activateRequested, this, &IndicatorsSection::activate);
    connect(m_table, &IndicatorTable::recomputeRequested, this, &IndicatorsSection::askToRecompute);
    connect(m_table, &IndicatorTable::newVersionRequested, this, &IndicatorsSection::openNewVersion);
    m_state->setContent(m_table);
    m_state->showContent();
}

void IndicatorsSection::toggleCatchUp(const QString& id)
{
    const DefinitionVersion* version = find(id);
    if (!version)
        return;
    // Pressing the open version closes it. Another version opens only when it has catch-up rows,
    // which also closes whichever was open, since only one id is kept. A version without catch-up
    // rows changes nothing and skips the render.
    if (m_openId == id)
        m_openId.clear();
    else if (!version->catchUp.empty())
        m_openId = id;
    else
        return;
    render();
}

void IndicatorsSection::activate(const QString& id)
{
    const DefinitionVersion* version = find(id);
    // The id is checked again against the current list and canActivate, so a press for a version
    // that cannot be activated does nothing.
    if (!version || !canActivate(*version))
        return;
    // The toast text is built now, while version still points into m_versions; the callback may
    // run after a render has replaced that list.
    const QString done = i18n::text(QStringLiteral("adminIndicators.activated"),
                                    {{"code", version->code}, {"version", version->version}});
    // The weak copy lets the callback see whether the section still exists: once it is destroyed,
    // m_alive is released, lock() yields null and the callback returns before touching this.
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.post(activationPath(id), std::nullopt, [this, alive, done](const net::RequestResult& result) {
        if (!alive.lock())
            return;
        if (result.ok()) {
            m_services.toasts.show(done);
            m_loader->reload();
            return;
        }
        qCDebug(lcAdmin) << "activation refused with status" << result.error->status();
        // A 409 Conflict gets its own notCaughtUp message; any other failure shows the generic
        // error text for that error.
        m_services.toasts.show(result.error->status() == kConflictStatus
                                   ? i18n::text(QStringLiteral("adminIndicators.notCaughtUp"))
                                   : net::errorText(*result.error),
                               widgets::ToastKind::Error);
    });
}

widgets::ConfirmDialog* IndicatorsSection::askToRecompute(const QString& id)
{
    const DefinitionVersion* found = find(id);
    if (!found)
        return nullptr;
    // Copied by value: the confirm handler runs later, when a render may already have replaced
    // m_versions and left found dangling.
    const DefinitionVersion version = *found;
    auto* dialog = new widgets::ConfirmDialog(window(), widgets::ButtonVariant::Primary);
    dialog->setObjectName(QStringLiteral("recomputeDialog"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("adminIndicators.recomputeConfirm"),
                                          {{"code", version.code}, {"version", version.version}}));
    dialog->setText(widgets::catalogText(QStringLiteral("adminIndicators.recomputeText")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("adminIndicators.createDraft")));
    auto* body = static_cast<QVBoxLayout*>(dialog->body()->layout());
    body->setSpacing(widgets::metrics::kSpace12Px);
    // Existing drafts of the same code are listed as a warning; one draft picks the singular text,
    // two or more the plural, with versions joined as "3, 4".
    const QStringList drafts = draftVersionsOf(m_versions, version.code);
    if (!drafts.isEmpty()) {
        QLabel* note =
            makeNote(widgets::catalogText(drafts.size() == 1 ? QStringLiteral("adminIndicators.draftOne")
                                                             : QStringLiteral("adminIndicators.draftMany"),
                                          {{"list", drafts.join(QStringLiteral(", "))}, {"code", version.code}}),
                     dialog->body(), QStringLiteral("warn"));
        note->setObjectName(QStringLiteral("draftNote"));
        body->addWidget(note);
    }
    auto* estimate = new SpaceEstimateBox(dialog->body());
    // The estimate uses the version's time frame and prediction against the instruments known at
    // this moment.
    const SpaceEstimate cost = activationEstimate(version.tfMin, version.prediction, instruments(), nowMs());
    estimate->setEstimate(cost, definitionExplanation(cost));
    body->addWidget(estimate);

    std::weak_ptr<bool> alive = m_alive;
    connect(dialog, &widgets::ConfirmDialog::confirmed, this, [this, alive, dialog, version] {
        // While the draft request runs, the dialog is busy and cannot be cancelled; both are
        // undone when the reply comes.
        dialog->setBusy(true);
        dialog->cancelButton()->setEnabled(false);
        // The dialog may be closed and deleted through deleteLater before the reply, so the
        // callback holds a QPointer and checks it before each use.
        QPointer<widgets::ConfirmDialog> asking = dialog;
        m_services.client.post(kListPath, DraftRequest::of(version).toJson(),
                               [this, alive, asking](const net::RequestResult& result) {
                                   if (!alive.lock())
                                       return;
                                   if (asking) {
                                       asking->setBusy(false);
                                       asking->cancelButton()->setEnabled(true);
                                   }
                                   // On failure the dialog stays open for another try and a toast
                                   // explains; on success it closes, the created text is toasted
                                   // and the list reloads to show the new draft.
                                   if (!result.ok()) {
                                       m_services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
                                       return;
                                   }
                                   if (asking)
                                       asking->closeDialog();
                                   m_services.toasts.show(createdText(result.value));
                                   m_loader->reload();
                               });
    });
    // Deletion is tied to closing, so each confirm dialog lives only while shown and the returned
    // pointer is valid only until then.
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dress(dialog);
    dialog->open();
    return dialog;
}

FormDialog* IndicatorsSection::openNewVersion(const QString& id)
{
    const DefinitionVersion* version = find(id);
    if (!version)
        return nullptr;
    // The dialog sits on the window, so dress() gives it the console look; a save reloads the
    // list.
    FormDialog* dialog = openVersionDialog(window(), m_services.client, *version, instruments(), nowMs());
    dress(dialog);
    connect(dialog, &FormDialog::saved, m_loader, &net::ResourceLoader::reload);
    return dialog;
}

FormDialog* IndicatorsSection::openNewIndicator()
{
    if (!m_loader->hasData())
        return nullptr;
    // Here the list is parsed afresh from the loader, not taken from the sorted m_versions, and
    // the method returns nullptr while no list has loaded.
    FormDialog* dialog = openNewIndicatorDialog(window(), m_services.client, m_services.toasts,
                                                definitionVersionsFromJson(m_loader->data()), instruments(), nowMs());
    dress(dialog);
    connect(dialog, &FormDialog::saved, m_loader, &net::ResourceLoader::reload);
    return dialog;
}

} // namespace talvo::admin

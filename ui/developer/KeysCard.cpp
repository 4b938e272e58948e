/*
 * Shows the account's API keys as a grid inside a PageState, which shows the loading, empty and
 * error states of a shared ResourceLoader. Whenever the loader or the locale changes, render
 * discards the grid and rebuilds it from the loader's data in orderedKeys order. Active keys get a
 * revoke button that asks for confirmation and deletes the key on the server, while inactive keys
 * get a badge and are dimmed. Creating and revoking both end by reloading the loader, which leads
 * to another render. Row widgets carry keyRow and keyId properties, which revokeButton and
 * rowCells search for.
 */
#include "ui/developer/KeysCard.h"

#include "ui/account/AccountCards.h"
#include "ui/developer/DeveloperStyle.h"
#include "ui/developer/NewKeyDialog.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Formatting.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Toasts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace talvo::developer {

namespace {

// Seven columns; the last head is empty, so makeTable gives the action column no header label.
const QStringList kColumnHeads{"apiPage.name",     "apiPage.prefix",  "apiPage.scopes", "apiPage.createdAt",
                               "apiPage.lastUsed", "apiPage.expires", QString()};

// Plain text, so key names from the server are shown literally and never parsed as HTML; tone is
// set only when one is given.
QLabel* cell(const QString& text, QWidget* parent, const QString& tone = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

QString dateTimeOrNever(std::optional<qint64> atMs)
{
    // A key with no expiry shows the catalogue's never text.
    return atMs ? i18n::formatDateTime(*atMs, i18n::systemZone()) : i18n::text(QStringLiteral("apiPage.never"));
}

QLabel* badge(const QString& key, QWidget* parent)
{
    QLabel* label = cell(i18n::text(key), parent);
    label->setObjectName(QStringLiteral("badge"));
    return label;
}

} // namespace

KeysCard::KeysCard(frame::FrameServices& services, net::ResourceLoader& keys, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
    , m_loader(keys)
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_newKey(widgets::makeButton(widgets::catalogText(QStringLiteral("apiPage.newKeyButton")),
                                   widgets::ButtonVariant::Primary, this))
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("keysCard"));
    setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    head->addWidget(makeIconLabel(DeveloperIcon::Key, services.theme, this));
    head->addWidget(account::makeTitle(QStringLiteral("apiPage.keys"), this), 1);
    m_newKey->setObjectName(QStringLiteral("newKey"));
    head->addWidget(m_newKey);
    layout->addLayout(head);

    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setEmptyText(widgets::catalogText(QStringLiteral("apiPage.noKeys")),
                          widgets::catalogText(QStringLiteral("apiPage.noKeysText")));
    m_state->setContent(m_content);
    layout->addWidget(m_state);

    connect(m_newKey, &QPushButton::clicked, this, [this] { openNewKey(); });
    // Loader changes and locale changes both rebuild the table, because the cell texts are
    // translated strings fixed when each cell is made.
    connect(&m_loader, &net::ResourceLoader::changed, this, [this] { render(); });
    widgets::onLocaleChange(this, [this] { render(); });
    // The empty check decodes the keys itself, so an answer with no usable keys shows the empty
    // state instead of a bare table.
    widgets::bindToLoader(*m_state, m_loader,
                          {[](const QJsonValue& value) { return apiKeysFromJson(value).isEmpty(); }});
}

QPushButton* KeysCard::revokeButton(const QString& id) const
{
    // Only m_content is searched, by object name and the keyId property, so nothing is found while
    // no table has been built.
    for (auto* button : m_content->findChildren<QPushButton*>(QStringLiteral("revokeKey"))) {
        if (button->property("keyId").toString() == id)
            return button;
    }
    return nullptr;
}

QList<QWidget*> KeysCard::rowCells(const QString& id) const
{
    QList<QWidget*> cells;
    // The search covers all descendants, and every cell of a row, the action widget included,
    // carries the key id in keyRow.
    for (auto* widget : m_content->findChildren<QWidget*>()) {
        if (widget->property("keyRow").toString() == id)
            cells << widget;
    }
    return cells;
}

void KeysCard::render()
{
    const qint64 nowMs = m_services.timers.nowMs();
    // Without data the list becomes empty, so the old table is removed and none is added.
    m_keys = m_loader.hasData() ? orderedKeys(apiKeysFromJson(m_loader.data()), nowMs) : QList<ApiKey>{};
    // Each item's widget is deleted along with the item, so the previous table and its buttons are
    // destroyed before a new table is made; an item without a widget gives nullptr, which delete
    // ignores.
    while (QLayoutItem* item = m_contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With no keys nothing is added, and the PageState's empty text covers that case.
    if (!m_keys.isEmpty())
        m_contentLayout->addWidget(makeTable(m_content));
}

QWidget* KeysCard::makeTable(QWidget* parent)
{
    auto* table = new QWidget(parent);
    table->setObjectName(QStringLiteral("keysTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace8Px);
    // Heads go in row 0, and key rows start at row 1.
    for (int column = 0; column < kColumnHeads.size(); ++column) {
        if (kColumnHeads[column].isEmpty())
            continue;
        QLabel* head = cell(i18n::text(kColumnHeads[column]), table);
        head->setObjectName(QStringLiteral("columnHead"));
        grid->addWidget(head, 0, column);
    }
    const qint64 nowMs = m_services.timers.nowMs();
    int line = 1;
    for (const ApiKey& key : std::as_const(m_keys)) {
        // Every status in this table is judged against the single nowMs read just above.
        const KeyStatus status = keyStatus(key, nowMs);
        QStringList scopes;
        for (const QString& scope : key.scopes)
            scopes << scopeName(scope);
        QLabel* name = cell(key.name, table);
        name->setObjectName(QStringLiteral("keyName"));
        QLabel* prefix = cell(displayPrefix(key.prefix), table);
        prefix->setProperty("mono", true);
        // Last use is shown as relative text, and the exact date goes in a tooltip only when the
        // key has been used.
        QLabel* lastUsed = cell(key.lastUsedAtMs ? i18n::agoTextSince(*key.lastUsedAtMs, nowMs)
                                                 : i18n::text(QStringLiteral("apiPage.never")),
                                table, QStringLiteral("secondary"));
        if (key.lastUsedAtMs)
            lastUsed->setToolTip(i18n::formatDateTime(*key.lastUsedAtMs, i18n::systemZone()));
        QWidget* action = nullptr;
        // Only active keys get a revoke button; revoked and expired keys show a badge in the same
        // column instead.
        if (status == KeyStatus::Revoked) {
            action = badge(QStringLiteral("apiPage.revoked"), table);
        } else if (status == KeyStatus::Expired) {
            action = badge(QStringLiteral("apiPage.expired"), table);
        } else {
            auto* revoke = widgets::makeButton(widgets::catalogText(QStringLiteral("apiPage.revoke")),
                                               widgets::ButtonVariant::Ghost, table);
            revoke->setObjectName(QStringLiteral("revokeKey"));
            revoke->setProperty("keyId", key.id);
            // The key is captured by value, so the lambda keeps its data after a later render
            // replaces m_keys.
            connect(revoke, &QPushButton::clicked, this, [this, key] { askToRevoke(key); });
            action = revoke;
        }
        const QList<QWidget*> cells{
            name,
            prefix,
            cell(scopes.join(QStringLiteral(", ")), table, QStringLiteral("secondary")),
            cell(i18n::formatDateTime(key.createdAtMs, i18n::systemZone()), table, QStringLiteral("secondary")),
            lastUsed,
            cell(dateTimeOrNever(key.expiresAtMs), table, QStringLiteral("secondary")),
            action};
        for (int column = 0; column < cells.size(); ++column) {
            QWidget* widget = cells[column];
            widget->setProperty("keyRow", key.id);
            // Inactive rows are dimmed cell by cell, because each widget sits directly in the grid
            // and there is no row widget.
            if (status != KeyStatus::Active)
                dim(widget);
            // Only the action cell in the last column is right-aligned, and the others use the
            // default alignment.
            grid->addWidget(widget, line, column, column + 1 == cells.size() ? Qt::AlignRight : Qt::Alignment());
        }
        ++line;
    }
    // Only the name column takes the spare width.
    grid->setColumnStretch(0, 1);
    return table;
}

NewKeyDialog* KeysCard::openNewKey()
{
    // The dialog is parented to the window, so rebuilding the table does not destroy it; it
    // deletes itself once closed.
    auto* dialog = new NewKeyDialog(m_services, window());
    // A successful create reloads the shared loader, which then renders this card again.
    connect(dialog, &NewKeyDialog::created, &m_loader, &net::ResourceLoader::reload);
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    // Focus is set after open, once the dialog is showing.
    dialog->nameInput()->setFocus();
    return dialog;
}

widgets::ConfirmDialog* KeysCard::askToRevoke(const ApiKey& key)
{
    auto* dialog = new widgets::ConfirmDialog(window(), widgets::ButtonVariant::Danger);
    dialog->setObjectName(QStringLiteral("revokeDialog"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("apiPage.revokeTitle")));
    dialog->setText(widgets::catalogText(QStringLiteral("apiPage.revokeText"), {{"key", displayPrefix(key.prefix)}}));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("apiPage.revokeKey")));
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    connect(dialog, &widgets::ConfirmDialog::confirmed, this, [this, dialog, id = key.id] {
        dialog->setBusy(true);
        // QPointer tracks the dialog, because it can be closed and deleted while the request is
        // still pending.
        const QPointer<widgets::ConfirmDialog> asking(dialog);
        // The id is percent-encoded, so characters such as a slash stay inside a single path
        // segment.
        const QString path = QStringLiteral("/api-keys/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
        m_services.client.del(path, std::nullopt,
                              [this, asking, alive = std::weak_ptr<bool>(m_alive)](const net::RequestResult& result) {
                                  // A reply that arrives after the card has been destroyed finds
                                  // the weak pointer expired and returns without touching this.
                                  if (alive.expired())
                                      return;
                                  if (asking)
                                      asking->setBusy(false);
                                  // On failure the dialog stays open and is no longer busy, and
                                  // the error text is shown as a toast.
                                  if (!result.ok()) {
                                      m_services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
                                      return;
                                  }
                                  m_services.toasts.show(i18n::text(QStringLiteral("apiPage.keyRevoked")));
                                  if (asking)
                                      asking->closeDialog();
                                  // The reload fetches the list again, and the next render shows
                                  // each key in its current state.
                                  m_loader.reload();
                              });
    });
    dialog->open();
    return dialog;
}

} // namespace talvo::developer

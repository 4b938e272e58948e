/*
 * Shows the Telegram tab in one of two forms, chosen once at construction from whether the current
 * user has the Telegram feature. Without it, a locked box points to pricing and a disconnect block
 * appears only while /me still reports a live link. With it, a card follows a TelegramFollow that
 * loads the status itself. render() runs on every changed() and compares fingerprint strings, so
 * the head, the buttons and the detail widgets are rebuilt only when what they show changes.
 * Disconnecting goes through a confirm dialog kept in m_dialog, closed again on success or failure
 * with a toast.
 */
#include "ui/linking/TelegramTab.h"

#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/linking/LinkingWidgets.h"
#include "ui/linking/SafeLinks.h"
#include "ui/linking/TelegramFollow.h"
#include "ui/net/Features.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/Session.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace talvo::linking {

namespace {

const QString kDash = QStringLiteral("—");
// An arrow after a link that leaves the program.
const QString kOutside = QStringLiteral(" ↗");

// Dates are shown in the system time zone.
QString dateTime(qint64 atMs)
{
    return i18n::formatDateTime(atMs, QTimeZone::systemTimeZone());
}

// Nested layouts are emptied first, then each item's widget is deleted (none for a spacer), then
// the item itself. takeAt(0) returns null on an empty layout, which ends the loop.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item->widget();
        delete item;
    }
}

QLabel* wrapped(const QString& text, QWidget* parent, const QString& tone = {})
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text keeps service-supplied strings from being read as markup.
    label->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* label = wrapped(text, parent);
    label->setObjectName(QStringLiteral("cardTitle"));
    return label;
}

// Returns the widget and hands its layout back through the reference, so callers can fill it.
QWidget* column(QWidget* parent, QVBoxLayout*& layout)
{
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    return widget;
}

QString channelTitle(const QString& channel)
{
    const QString key = channelNameKey(channel);
    // An unknown channel id is shown as it is.
    return key.isEmpty() ? channel : i18n::text(key);
}

bool hasFeature(const frame::FrameServices& services)
{
    const std::optional<net::CurrentUser>& me = services.session.me();
    // False while no user is loaded, so the tab is locked in that case.
    return me && me->hasFeature(net::features::kTelegram);
}

} // namespace

TelegramTab::TelegramTab(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_withFeature(hasFeature(services))
{
    setObjectName(QStringLiteral("telegramTab"));
    if (m_withFeature)
        buildCard();
    else
        buildLocked();
    restyle();
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, this, [this] { restyle(); });
}

TelegramTab::~TelegramTab()
{
    // The dialog is parented to the window, not to this tab, so the tab deletes it itself.
    delete m_dialog;
}

void TelegramTab::restyle()
{
    widgets::setOwnStyleSheet(this, linkingStyleSheet(m_services.theme.tokens()));
}

void TelegramTab::buildLocked()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    // The box and the line under it keep the width of the page states.
    auto* column = new QWidget(this);
    column->setFixedWidth(widgets::metrics::kStateBoxWidthPx);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(widgets::metrics::kSpace12Px);
    m_locked = new widgets::LockedBox(column);
    m_locked->setObjectName(QStringLiteral("telegramLocked"));
    m_locked->setTitle(widgets::catalogText(QStringLiteral("telegram.lockedTitle")));
    m_locked->setText(widgets::catalogText(QStringLiteral("telegram.lockedText")));
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    m_locked->setPlan(me ? me->plan : std::nullopt);
    connect(m_locked, &widgets::LockedBox::comparePlansRequested, this,
            [this] { m_services.router.navigate(frame::routes::kPricing); });
    columnLayout->addWidget(m_locked);

    // A link that outlived the plan can still be ended here; nothing is loaded for it.
    auto* still = new QWidget(column);
    still->setObjectName(QStringLiteral("telegramStillLinked"));
    auto* stillLayout = new QVBoxLayout(still);
    stillLayout->setContentsMargins(0, 0, 0, 0);
    stillLayout->setSpacing(widgets::metrics::kSpace8Px);
    auto* text = new QLabel(still);
    text->setWordWrap(true);
    widgets::bindText(text, widgets::catalogText(QStringLiteral("telegram.stillLinked")),
                      [text](const QString& value) { text->setText(value); });
    text->setAlignment(Qt::AlignHCenter);
    stillLayout->addWidget(text);
    QPushButton* disconnect = widgets::makeButton(widgets::catalogText(QStringLiteral("telegram.disconnect")),
                                                  widgets::ButtonVariant::Default, still);
    disconnect->setObjectName(QStringLiteral("telegramDisconnect"));
    stillLayout->addWidget(disconnect, 0, Qt::AlignHCenter);
    columnLayout->addWidget(still);
    // Centred by stretches, so that the wrapped texts get the height their width needs.
    auto* centring = new QHBoxLayout;
    centring->addStretch(1);
    centring->addWidget(column);
    centring->addStretch(1);
    layout->addLayout(centring);
    layout->addStretch(1);

    // start() is never called in this form, so no status is loaded. The block's visibility comes
    // from the telegram field of /me.
    m_follow = new TelegramFollow(m_services, this);
    connect(disconnect, &QPushButton::clicked, this, [this] { askToDisconnect(); });
    // statusLooksLinked() is used rather than countsAsLinked(), so the service's own linked flag
    // is ignored here. The button is disabled while a request is in flight.
    const auto refresh = [this, still, disconnect] {
        const std::optional<net::CurrentUser>& user = m_services.session.me();
        const std::optional<TelegramStatus> status =
            user ? telegramStatusFromJson(user->telegram) : std::optional<TelegramStatus>();
        still->setVisible(status && statusLooksLinked(*status));
        disconnect->setEnabled(!m_follow->busy());
    };
    // After a disconnect without the feature, the follower reloads the session. This signal then
    // hides the block.
    connect(&m_services.session, &net::Session::changed, this, refresh);
    connect(m_follow, &TelegramFollow::changed, this, refresh);
    connect(m_follow, &TelegramFollow::disconnected, this, [this] {
        if (m_dialog)
            m_dialog->closeDialog();
        m_services.toasts.show(i18n::text(QStringLiteral("telegram.disconnected")));
    });
    connect(m_follow, &TelegramFollow::failed, this, [this](const QString& text) {
        if (m_dialog)
            m_dialog->closeDialog();
        m_services.toasts.show(text, widgets::ToastKind::Error);
    });
    // Run once so the first paint has the right visibility.
    refresh();
}

void TelegramTab::buildCard()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("telegramCard"));
    card->setProperty("panel", QStringLiteral("card"));
    outer->addWidget(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    head->addWidget(heading(i18n::text(QStringLiteral("account.tab.telegram")), card));
    m_badges = new QHBoxLayout;
    head->addLayout(m_badges);
    head->addStretch(1);
    layout->addLayout(head);

    // The body has no parent until it is passed to setContent() below.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(widgets::metrics::kSpace12Px);
    m_text = wrapped({}, body, QStringLiteral("secondary"));
    m_text->setObjectName(QStringLiteral("telegramText"));
    bodyLayout->addWidget(m_text);
    m_details = new QVBoxLayout;
    m_details->setSpacing(widgets::metrics::kSpace16Px);
    bodyLayout->addLayout(m_details);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(widgets::metrics::kSpace8Px);
    bodyLayout->addLayout(m_buttons);

    m_state = new widgets::PageState(m_services.countdown, m_services.network, card);
    // kSkeletonLines placeholder lines are requested from the page state for the body.
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setContent(body);
    layout->addWidget(m_state);

    m_follow = new TelegramFollow(m_services, this);
    widgets::bindToLoader(*m_state, *m_follow->loader());
    connect(m_follow, &TelegramFollow::changed, this, [this] { render(); });
    connect(m_follow, &TelegramFollow::connected, this,
            [this] { m_services.toasts.show(i18n::text(QStringLiteral("telegram.connected"))); });
    connect(m_follow, &TelegramFollow::disconnected, this, [this] {
        if (m_dialog)
            m_dialog->closeDialog();
        m_services.toasts.show(i18n::text(QStringLiteral("telegram.disconnected")));
    });
    connect(m_follow, &TelegramFollow::failed, this, [this](const QString& text) {
        if (m_dialog)
            m_dialog->closeDialog();
        m_services.toasts.show(text, widgets::ToastKind::Error);
    });
    // Both fingerprints are cleared so a locale change rebuilds everything. The details key
    // carries no locale of its own.
    widgets::onLocaleChange(this, [this] {
        m_rendered.clear();
        m_renderedHead.clear();
        render();
    });
    // Started last, so every connection above is in place before the first result arrives.
    m_follow->start();
}

// The variant arrives as an int and is cast back. The enabled state is read at build time, and
// busy is part of the head fingerprint, so the buttons are rebuilt whenever it flips.
QPushButton* TelegramTab::addButton(const QString& name, const QString& key, int variant)
{
    QPushButton* button = widgets::makeButton(widgets::catalogText(key), static_cast<widgets::ButtonVariant>(variant),
                                              m_state->content());
    button->setObjectName(name);
    button->setEnabled(!m_follow->busy());
    m_buttons->addWidget(button);
    return button;
}

void TelegramTab::render()
{
    // m_badges is set only by buildCard(), so this returns for the locked form.
    if (!m_badges)
        return;
    const TelegramLinkState state = m_follow->state();
    if (m_dialog)
        m_dialog->setBusy(m_follow->busy());
    // Details carry their own fingerprint, so they are checked before the head's early return.
    renderDetails();
    // The head and the buttons are built again only when they change, so focus stays put while
    // the status is followed.
    const QString head =
        QString::number(static_cast<int>(state)) + (m_follow->busy() ? u'b' : u'-') +
        (m_follow->status() ? m_follow->status()->status.value_or(QString()) + m_follow->status()->removedReason
                            : QString()) +
        i18n::locale();
    if (head == m_renderedHead)
        return;
    m_renderedHead = head;
    // Only badges and buttons are rebuilt. m_text is a single label whose text is set below.
    clearLayout(m_badges);
    clearLayout(m_buttons);
    const std::optional<TelegramStatus>& status = m_follow->status();
    const auto badge = [this](const QString& key, const QString& tone = {}) {
        m_badges->addWidget(makeBadge(i18n::text(key), this, tone));
    };
    const int primary = static_cast<int>(widgets::ButtonVariant::Primary);
    const int plain = static_cast<int>(widgets::ButtonVariant::Default);
    const int ghost = static_cast<int>(widgets::ButtonVariant::Ghost);
    switch (state) {
    case TelegramLinkState::None: {
        badge(QStringLiteral("telegram.notConnected"));
        // The removal sentence appears only for a "removed" status with a known reason. Otherwise
        // the generic link text is shown.
        const QString reasonKey = status ? removalReasonKey(status->removedReason) : QString();
        if (status && status->status == QStringLiteral("removed") && !reasonKey.isEmpty())
            m_text->setText(i18n::text(QStringLiteral("telegram.removed"), {{"reason", i18n::text(reasonKey)}}));
        else
            m_text->setText(i18n::text(QStringLiteral("telegram.linkText")));
        // The new code arrives later through changed(), which renders the Code state.
        connect(addButton(QStringLiteral("telegramConnect"), QStringLiteral("telegram.connect"), primary),
                &QPushButton::clicked, this, [this] { m_follow->requestCode(); });
        break;
    }
    case TelegramLinkState::Code:
        badge(QStringLiteral("telegram.waiting"));
        m_text->setText(i18n::text(QStringLiteral("telegram.finish")));
        connect(addButton(QStringLiteral("telegramCheckStatus"), QStringLiteral("telegram.checkStatus"), plain),
                &QPushButton::clicked, this, [this] { m_follow->reload(); });
        connect(addButton(QStringLiteral("telegramNewCode"), QStringLiteral("telegram.newCode"), plain),
                &QPushButton::clicked, this, [this] { m_follow->requestCode(); });
        // Cancel only forgets the code locally; nothing is sent to the service.
        connect(addButton(QStringLiteral("telegramCancel"), QStringLiteral("common.cancel"), ghost),
                &QPushButton::clicked, this, [this] { m_follow->dropCode(); });
        break;
    case TelegramLinkState::Linked:
        badge(QStringLiteral("telegram.connectedBadge"), QStringLiteral("good"));
        m_text->setText(i18n::text(QStringLiteral("telegram.linkedChannels")));
        connect(addButton(QStringLiteral("telegramDisconnect"), QStringLiteral("telegram.disconnect"), plain),
                &QPushButton::clicked, this, [this] { askToDisconnect(); });
        break;
    case TelegramLinkState::Unlinking:
        badge(QStringLiteral("telegram.disconnecting"));
        m_text->setText(i18n::text(QStringLiteral("telegram.removing")));
        connect(addButton(QStringLiteral("telegramCheckStatus"), QStringLiteral("telegram.checkStatus"), plain),
                &QPushButton::clicked, this, [this] { m_follow->reload(); });
        break;
    }
    // The stretch keeps the buttons packed to the left.
    m_buttons->addStretch(1);
}

// Details key: the state, plus token and expiry in Code, plus the whole compact status JSON in
// Linked. A change to any channel field rebuilds the channel list, while the four-second polls
// that return the same JSON rebuild nothing.
void TelegramTab::renderDetails()
{
    const TelegramLinkState state = m_follow->state();
    QString key = QString::number(static_cast<int>(state));
    if (state == TelegramLinkState::Code && m_follow->code())
        key += m_follow->code()->token + QString::number(m_follow->code()->expiresAtMs);
    if (state == TelegramLinkState::Linked && m_follow->loader()->hasData())
        key += QString::fromUtf8(QJsonDocument(m_follow->loader()->data().toObject()).toJson(QJsonDocument::Compact));
    if (key == m_rendered)
        return;
    m_rendered = key;
    clearLayout(m_details);
    QWidget* parent = m_state->content();
    // None and Unlinking leave the details empty.
    if (state == TelegramLinkState::Code && m_follow->code()) {
        m_details->addWidget(makeCodeDetails(parent));
    } else if (state == TelegramLinkState::Linked && m_follow->status()) {
        for (int i = 0; i < m_follow->status()->channels.size(); ++i)
            m_details->addWidget(makeChannel(i, parent));
    }
}

// Callers reach this only in Code state with a code held.
QWidget* TelegramTab::makeCodeDetails(QWidget* parent)
{
    const LinkCode& code = *m_follow->code();
    QVBoxLayout* layout = nullptr;
    QWidget* details = column(parent, layout);
    details->setObjectName(QStringLiteral("telegramCodeDetails"));
    layout->setSpacing(widgets::metrics::kSpace12Px);
    layout->addWidget(heading(i18n::text(QStringLiteral("telegram.device.question")), details));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(widgets::metrics::kSpace24Px);
    QVBoxLayout* yes = nullptr;
    QWidget* yesColumn = column(details, yes);
    yes->addWidget(wrapped(i18n::text(QStringLiteral("telegram.device.yes")), yesColumn, QStringLiteral("accent")));
    QVBoxLayout* first = nullptr;
    QWidget* firstStep = column(nullptr, first);
    first->addWidget(wrapped(i18n::text(QStringLiteral("telegram.device.yes1")), firstStep));
    QPushButton* open = widgets::makeButton(
        widgets::fixedText(i18n::text(QStringLiteral("telegram.openBot"), {{"bot", code.bot}}) + kOutside),
        widgets::ButtonVariant::Primary, firstStep);
    open->setObjectName(QStringLiteral("telegramOpenBot"));
    // Only Telegram's own https links open.
    open->setEnabled(isTelegramLink(code.deepLink));
    const QString deepLink = code.deepLink;
    // The captured copy is checked again on click, so nothing but a Telegram link is opened from
    // here.
    connect(open, &QPushButton::clicked, this, [this, deepLink] {
        if (isTelegramLink(deepLink))
            m_services.links.openExternal(deepLink);
    });
    first->addWidget(open, 0, Qt::AlignLeft);
    yes->addWidget(makeNumbered(1, firstStep, yesColumn));
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    auto* email = new QLabel;
    email->setWordWrap(true);
    // withMonospace() yields markup, so unlike wrapped() this label is rich text.
    email->setTextFormat(Qt::RichText);
    email->setText(
        withMonospace(QStringLiteral("telegram.device.yes2"), QStringLiteral("email"), me ? me->email : QString()));
    yes->addWidget(makeNumbered(2, email, yesColumn));
    yes->addWidget(makeNumbered(3, wrapped(i18n::text(QStringLiteral("telegram.device.yes3")), nullptr), yesColumn));
    yes->addStretch(1);
    columns->addWidget(yesColumn, 1);

    QVBoxLayout* no = nullptr;
    QWidget* noColumn = column(details, no);
    no->addWidget(wrapped(i18n::text(QStringLiteral("telegram.device.no")), noColumn, QStringLiteral("accent")));
    QVBoxLayout* copyStep = nullptr;
    QWidget* copyContent = column(nullptr, copyStep);
    copyStep->addWidget(wrapped(i18n::text(QStringLiteral("telegram.device.no1")), copyContent));
    QLabel* link = makeMono(code.deepLink, copyContent);
    link->setObjectName(QStringLiteral("telegramDeepLink"));
    link->setWordWrap(true);
    copyStep->addWidget(link);
    auto* copyBoth = new widgets::CopyButton(m_services.timers, copyContent);
    copyBoth->setObjectName(QStringLiteral("telegramCopyLinkAndCode"));
    copyBoth->setLabel(widgets::catalogText(QStringLiteral("telegram.copyLinkAndCode")));
    // The link and the token are copied together on two lines.
    copyBoth->setTextToCopy(code.deepLink + u'\n' + code.token);
    copyStep->addWidget(copyBoth, 0, Qt::AlignLeft);
    no->addWidget(makeNumbered(1, copyContent, noColumn));
    no->addWidget(makeNumbered(2, wrapped(i18n::text(QStringLiteral("telegram.device.no2")), nullptr), noColumn));
    no->addStretch(1);
    columns->addWidget(noColumn, 1);
    layout->addLayout(columns);

    layout->addWidget(heading(i18n::text(QStringLiteral("telegram.codeLabel")), details));
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(widgets::metrics::kSpace8Px);
    auto* box = new QFrame(details);
    box->setObjectName(QStringLiteral("monoBox"));
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(widgets::metrics::kSpace12Px, widgets::metrics::kSpace6Px,
                                  widgets::metrics::kSpace12Px, widgets::metrics::kSpace6Px);
    // The token is shown in a monospace box.
    QLabel* token = makeMono(code.token, box);
    token->setObjectName(QStringLiteral("telegramToken"));
    boxLayout->addWidget(token);
    codeRow->addWidget(box);
    auto* copyCode = new widgets::CopyButton(m_services.timers, details);
    copyCode->setObjectName(QStringLiteral("telegramCopyCode"));
    copyCode->setLabel(widgets::catalogText(QStringLiteral("telegram.copyCode")));
    copyCode->setTextToCopy(code.token);
    codeRow->addWidget(copyCode);
    codeRow->addStretch(1);
    layout->addLayout(codeRow);
    // The expiry is shown in the system time zone.
    layout->addWidget(wrapped(i18n::text(QStringLiteral("telegram.codeUntil"), {{"time", dateTime(code.expiresAtMs)}}),
                              details, QStringLiteral("muted")));
    return details;
}

// The index comes from renderDetails(), which counts over the same channel list and has already
// checked that a status exists.
QWidget* TelegramTab::makeChannel(int index, QWidget* parent)
{
    const TelegramChannel& channel = m_follow->status()->channels.at(index);
    const ChannelState state = channelState(channel);
    QVBoxLayout* layout = nullptr;
    QWidget* section = column(parent, layout);
    section->setObjectName(QStringLiteral("telegramChannel"));
    section->setProperty("channel", channel.channel);
    auto* rule = new QFrame(section);
    rule->setObjectName(QStringLiteral("rowRule"));
    layout->addWidget(rule);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    head->addWidget(heading(channelTitle(channel.channel), section));
    if (state == ChannelState::Member)
        head->addWidget(makeBadge(i18n::text(QStringLiteral("telegram.member")), section, QStringLiteral("good")));
    head->addStretch(1);
    layout->addLayout(head);

    QString text;
    switch (state) {
    case ChannelState::Member:
        text = i18n::text(QStringLiteral("telegram.memberSince"),
                          {{"time", channel.joinedAtMs ? dateTime(*channel.joinedAtMs) : kDash}});
        break;
    case ChannelState::Rejoin: text = i18n::text(QStringLiteral("telegram.removedRejoin")); break;
    case ChannelState::Removed:
        text = i18n::text(QStringLiteral("telegram.channelRemoved"),
                          {{"reason", i18n::text(removalReasonKey(channel.removedReason))}});
        break;
    case ChannelState::Join: text = i18n::text(QStringLiteral("telegram.notMember")); break;
    case ChannelState::Closed: text = i18n::text(QStringLiteral("telegram.notOpen")); break;
    }
    QLabel* stateText = wrapped(text, section, QStringLiteral("secondary"));
    stateText->setObjectName(QStringLiteral("telegramChannelText"));
    layout->addWidget(stateText);

    // Only Telegram's own https links are offered.
    if (showsInvite(channel) && isTelegramLink(*channel.inviteLink)) {
        const QString invite = *channel.inviteLink;
        auto* row = new QHBoxLayout;
        row->setSpacing(widgets::metrics::kSpace8Px);
        // A member gets "open channel" and no join hint; every other state gets "join".
        const bool member = state == ChannelState::Member;
        QPushButton* open = widgets::makeButton(widgets::catalogText(member ? QStringLiteral("telegram.openChannel")
                                                                            : QStringLiteral("telegram.joinChannel")),
                                                widgets::ButtonVariant::Primary, section);
        open->setObjectName(QStringLiteral("telegramOpenChannel"));
        connect(open, &QPushButton::clicked, this, [this, invite] { m_services.links.openExternal(invite); });
        row->addWidget(open);
        QLabel* link = makeMono(invite, section);
        row->addWidget(link);
        auto* copy = new widgets::CopyButton(m_services.timers, section);
        copy->setTextToCopy(invite);
        row->addWidget(copy);
        row->addStretch(1);
        layout->addLayout(row);
        if (!member)
            layout->addWidget(
                wrapped(i18n::text(QStringLiteral("telegram.joinHint")), section, QStringLiteral("muted")));
    }
    if (channel.bot) {
        QLabel* bot = makeRichLabel(m_services.links, section);
        bot->setObjectName(QStringLiteral("telegramChannelBot"));
        // botAddress() percent-encodes the username. The label shows "@" and the name with the
        // outside arrow.
        bot->setText(linkHtml(botAddress(*channel.bot), u'@' + *channel.bot + kOutside));
        layout->addWidget(bot);
        layout->addWidget(wrapped(i18n::text(QStringLiteral("telegram.startBot")), section, QStringLiteral("muted")));
    }
    return section;
}

// Returns the first badge label's text, or empty in the locked form.
QString TelegramTab::badgeText() const
{
    if (!m_badges)
        return {};
    for (int i = 0; i < m_badges->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(m_badges->itemAt(i)->widget()))
            return label->text();
    }
    return {};
}

QString TelegramTab::bodyText() const
{
    return m_text ? m_text->text() : QString();
}

// Collects the text of each button in the current row, in layout order. Stretches carry no widget
// and are skipped.
QStringList TelegramTab::buttonTexts() const
{
    QStringList texts;
    if (!m_buttons)
        return texts;
    for (int i = 0; i < m_buttons->count(); ++i) {
        if (auto* button = qobject_cast<QPushButton*>(m_buttons->itemAt(i)->widget()))
            texts << button->text();
    }
    return texts;
}

widgets::ConfirmDialog* TelegramTab::disconnectDialog() const
{
    return m_dialog;
}

QPushButton* TelegramTab::button(const QString& name) const
{
    // findChild() searches every descendant and returns the first match for the name.
    return findChild<QPushButton*>(name);
}

void TelegramTab::askToDisconnect()
{
    // An earlier dialog is deleted before a new one is built, so at most one exists.
    delete m_dialog;
    auto* dialog = new widgets::ConfirmDialog(window(), widgets::ButtonVariant::Danger);
    dialog->setObjectName(QStringLiteral("telegramDisconnectDialog"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("telegram.disconnectTitle")));
    dialog->setText(widgets::catalogText(QStringLiteral("telegram.disconnectText")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("telegram.disconnect")));
    // The dialog is marked busy at once. The follower's disconnected or failed signal closes it,
    // and render() keeps its busy flag in step.
    connect(dialog, &widgets::ConfirmDialog::confirmed, this, [this] {
        if (m_dialog)
            m_dialog->setBusy(true);
        // With the feature, the follower reloads the status; without it, it reloads the session so
        // the locked form's block updates.
        m_follow->disconnect(m_withFeature);
    });
    // A closed dialog deletes itself later.
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    m_dialog = dialog;
    dialog->open();
}

} // namespace talvo::linking

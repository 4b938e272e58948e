/*
 * Builds the card that takes a user through linking a wallet address: five pages (address entry,
 * check result, text signing, linked, banned) sit inside a PageState, and render shows one of them
 * at a time. VesperStatusLoad fetches whether the card is offered and the status, the shared
 * vesper status in the services holds that status, and VesperFlow holds the current step, the busy
 * flag and the errors. The load finishing, a change in the shared status or the flow, or a locale
 * change all lead to render. render asks vesperView for the view from the status, the step and the
 * clock, then rebuilds the badge and the rows that depend on the data, and sets the errors and the
 * enabled buttons. While the signing page is shown, a timer refreshes the validity line and the
 * Link button every kClockMs.
 */
#include "ui/linking/VesperCard.h"

#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/linking/LinkingWidgets.h"
#include "ui/linking/SafeLinks.h"
#include "ui/linking/VesperFlow.h"
#include "ui/linking/VesperInput.h"
#include "ui/linking/VesperStatusLoad.h"
#include "ui/net/VesperStatus.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StateBox.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace talvo::linking {

namespace {

// Shown in place of a missing date, address or signature id.
const QString kDash = QStringLiteral("—");
const QString kExampleNumber = QStringLiteral("#123456");
// Number of numbered instructions on the signing page, read as the keys vesper.step1 to
// vesper.step6; steps 1 and 2 get their own content.
constexpr int kStepCount = 6;

// Formats the moment in the system time zone, or gives the dash when there is no value.
QString dateTime(std::optional<qint64> atMs)
{
    return atMs ? i18n::formatDateTime(*atMs, QTimeZone::systemTimeZone()) : kDash;
}

// Takes items from the front until takeAt returns null, so an empty layout is a no-op. Nested
// layouts are emptied first, then each item's widget and the item itself are deleted. This lets
// the badge and row layouts be rebuilt on every render without stale widgets piling up.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item->widget();
        delete item;
    }
}

// Zero margins so the pages line up with the card body; only the spacing between rows is set.
QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    return layout;
}

// The "mono" dynamic property is there for the style sheet's rules to match.
QLineEdit* monoInput(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* input = new QLineEdit(parent);
    input->setObjectName(name);
    input->setProperty("mono", true);
    input->setPlaceholderText(placeholder);
    // No completion or spelling help for addresses and signatures.
    input->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    return input;
}

// A word-wrapped plain-text label whose text is set through bindText from the given source. An
// empty tone leaves the property unset, which titleLine relies on.
QLabel* textLine(widgets::TextSource source, QWidget* parent, const QString& tone = QStringLiteral("secondary"))
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    widgets::bindText(label, std::move(source), [label](const QString& text) { label->setText(text); });
    return label;
}

// No tone, so the styling comes from the cardTitle object name alone.
QLabel* titleLine(const QString& key, QWidget* parent)
{
    QLabel* label = textLine(widgets::catalogText(key), parent, {});
    label->setObjectName(QStringLiteral("cardTitle"));
    return label;
}

// Built without a parent; it gets one when a page layout adds it.
QHBoxLayout* buttonRow()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(widgets::metrics::kSpace8Px);
    return row;
}

} // namespace

// m_flow is built from *m_load, so m_load must be initialised before it, and the class's member
// order decides that. m_badges, m_pages and m_cardError start without a parent and are placed into
// layouts further down.
VesperCard::VesperCard(frame::FrameServices& services, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
    , m_load(new VesperStatusLoad(services, this))
    , m_flow(new VesperFlow(services, *m_load, this))
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_badges(new QHBoxLayout)
    , m_pages(new QWidget)
    , m_cardError(new QLabel)
{
    setObjectName(QStringLiteral("vesperCard"));
    setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    // Title, then the badge row, then a stretch that keeps both at the left.
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    head->addWidget(titleLine(QStringLiteral("vesper.title"), this));
    head->addLayout(m_badges);
    head->addStretch(1);
    layout->addLayout(head);

    // body is the content that PageState swaps with its loading and error views.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(widgets::metrics::kSpace8Px);
    // One page shows at a time; the hidden ones take no room.
    m_pages->setParent(body);
    auto* pages = new QVBoxLayout(m_pages);
    pages->setContentsMargins(0, 0, 0, 0);
    // The page builders also set the member pointers (inputs, fields, buttons) that the
    // connections below and render use, so they must run before any render.
    m_addressPage = makeAddressPage();
    m_checkedPage = makeCheckedPage();
    m_signingPage = makeSigningPage();
    m_linkedPage = makeLinkedPage();
    m_bannedPage = makeBannedPage();
    // All five pages go into one column; showPage keeps just one of them visible.
    for (QWidget* page : {m_addressPage, m_checkedPage, m_signingPage, m_linkedPage, m_bannedPage})
        pages->addWidget(page);
    bodyLayout->addWidget(m_pages);
    m_cardError->setParent(body);
    m_cardError->setObjectName(QStringLiteral("vesperCardError"));
    m_cardError->setWordWrap(true);
    m_cardError->setTextFormat(Qt::PlainText);
    m_cardError->setProperty("tone", QStringLiteral("error"));
    // Lets assistive tools treat the card error as an alert.
    m_cardError->setAccessibleName(QStringLiteral("alert"));
    bodyLayout->addWidget(m_cardError);
    // Number of placeholder lines PageState shows while loading.
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setContent(body);
    // Retry goes back to the loading view and fetches again; the load's finished signal then
    // renders.
    m_state->setRetryAction([this] {
        m_state->showLoading();
        m_load->load();
    });
    layout->addWidget(m_state);

    // Every source of change funnels into the same full render, so render must be able to run at
    // any time and in any order.
    connect(m_load, &VesperStatusLoad::finished, this, [this] { render(); });
    connect(&m_services.vesper, &net::SharedVesperStatus::changed, this, [this] { render(); });
    connect(m_flow, &VesperFlow::changed, this, [this] { render(); });
    // After a successful link, the three inputs are cleared so a later link starts from empty
    // fields.
    connect(m_flow, &VesperFlow::linked, this, [this] {
        m_address->clear();
        m_verify->clear();
        m_signature->clear();
        m_services.toasts.show(i18n::text(QStringLiteral("vesper.linkedToast")));
    });
    // A new text to sign makes the old verify id and signature meaningless, so only those two
    // inputs are cleared, and the address stays.
    connect(m_flow, &VesperFlow::challengeReceived, this, [this] {
        m_verify->clear();
        m_signature->clear();
    });
    // Closes the unlink dialog if one is held before the toast is shown.
    connect(m_flow, &VesperFlow::unlinked, this, [this] {
        if (m_unlinkDialog)
            m_unlinkDialog->closeDialog();
        m_services.toasts.show(i18n::text(QStringLiteral("vesper.unlinkedToast")));
    });
    // The failure goes to an error toast, not the card error, which render hides on the linked
    // page anyway.
    connect(m_flow, &VesperFlow::unlinkFailed, this, [this](const QString& text) {
        if (m_unlinkDialog)
            m_unlinkDialog->closeDialog();
        m_services.toasts.show(text, widgets::ToastKind::Error);
    });
    // Texts made with i18n::text inside render are fixed strings, so a locale change has to render
    // again.
    widgets::onLocaleChange(this, [this] { render(); });
    // The card's style sheet is built from the current theme tokens: once now and again on each
    // theme change.
    const auto restyle = [this] { widgets::setOwnStyleSheet(this, linkingStyleSheet(m_services.theme.tokens())); };
    restyle();
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, this, restyle);

    // Starts the first fetch. render runs at once so visibility and state match whatever the load
    // and shared status already hold.
    m_state->showLoading();
    m_load->load();
    render();
}

// The timer callback captures this, so it is cancelled first. The unlink dialog is parented to
// window(), not to the card, so it would outlive the card unless deleted here.
VesperCard::~VesperCard()
{
    followClock(false);
    delete m_unlinkDialog;
}

QWidget* VesperCard::makeAddressPage()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    layout->addWidget(textLine(widgets::catalogText(QStringLiteral("vesper.intro")), page));
    m_address = monoInput(QStringLiteral("vesperAddress"), QStringLiteral("0x…"), page);
    // The address box is a little wider than the state box width, to fit an address.
    m_address->setMaximumWidth(widgets::metrics::kStateBoxWidthPx + widgets::metrics::kSpace48Px);
    m_addressField =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("vesper.address")), m_address, page);
    m_addressField->setHint(widgets::catalogText(QStringLiteral("vesper.addressHint")));
    layout->addWidget(m_addressField);
    m_check = widgets::makeButton(widgets::catalogText(QStringLiteral("vesper.check")), widgets::ButtonVariant::Primary,
                                  page);
    m_check->setObjectName(QStringLiteral("vesperCheck"));
    layout->addWidget(m_check, 0, Qt::AlignLeft);
    // A click and Enter both pass the raw text to the flow; any error comes back through
    // m_flow->error(ErrorPlace::Address) in render.
    connect(m_check, &QPushButton::clicked, this, [this] { m_flow->check(m_address->text()); });
    connect(m_address, &QLineEdit::returnPressed, this, [this] { m_flow->check(m_address->text()); });
    return page;
}

// The balances column is filled by renderBalances. Whether the can-link line or the refusal box
// shows, and the Get text button, is set in render.
QWidget* VesperCard::makeCheckedPage()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    m_checkedBalances = new QVBoxLayout;
    m_checkedBalances->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_checkedBalances);
    m_canLink = textLine(widgets::catalogText(QStringLiteral("vesper.canLink")), page, QStringLiteral("up"));
    m_canLink->setObjectName(QStringLiteral("vesperCanLink"));
    layout->addWidget(m_canLink);
    m_refusal = new widgets::StateBox(page);
    m_refusal->setKind(widgets::StateKind::Warn);
    m_refusal->setIcon(widgets::IconKind::Warning, &widgets::DesignTokens::warn);
    layout->addWidget(m_refusal);
    QHBoxLayout* buttons = buttonRow();
    m_getText = widgets::makeButton(widgets::catalogText(QStringLiteral("vesper.getText")),
                                    widgets::ButtonVariant::Primary, page);
    m_getText->setObjectName(QStringLiteral("vesperGetText"));
    m_otherAddress = widgets::makeButton(widgets::catalogText(QStringLiteral("vesper.otherAddress")),
                                         widgets::ButtonVariant::Default, page);
    buttons->addWidget(m_getText);
    buttons->addWidget(m_otherAddress);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Get text asks the flow for a text to sign; Other address resets the flow.
    connect(m_getText, &QPushButton::clicked, this, [this] { m_flow->requestText(); });
    connect(m_otherAddress, &QPushButton::clicked, this, [this] { m_flow->reset(); });
    return page;
}

// The signing page has its own balances column, because a widget can sit in only one layout, and
// renderBalances fills whichever host it is given.
QWidget* VesperCard::makeSigningPage()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    m_signingBalances = new QVBoxLayout;
    m_signingBalances->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_signingBalances);

    layout->addWidget(titleLine(QStringLiteral("vesper.text"), page));
    auto* messageBox = new QFrame(page);
    messageBox->setObjectName(QStringLiteral("vesperMessageBox"));
    auto* messageLayout = new QVBoxLayout(messageBox);
    messageLayout->setContentsMargins(widgets::metrics::kSpace12Px, widgets::metrics::kSpace8Px,
                                      widgets::metrics::kSpace12Px, widgets::metrics::kSpace8Px);
    m_message = makeMono({}, messageBox);
    m_message->setObjectName(QStringLiteral("vesperMessage"));
    m_message->setWordWrap(true);
    messageLayout->addWidget(m_message);
    layout->addWidget(messageBox);
    auto* copyRow = buttonRow();
    // The text to copy is set in render each time the message changes.
    m_copyText = new widgets::CopyButton(m_services.timers, page);
    m_copyText->setObjectName(QStringLiteral("vesperCopyText"));
    m_copyText->setLabel(widgets::catalogText(QStringLiteral("vesper.copyText")));
    copyRow->addWidget(m_copyText);
    // Filled and given its tone by refreshClock.
    m_validity = new QLabel(page);
    m_validity->setObjectName(QStringLiteral("vesperValidity"));
    m_validity->setWordWrap(true);
    copyRow->addWidget(m_validity, 1);
    layout->addLayout(copyRow);

    layout->addWidget(titleLine(QStringLiteral("vesper.steps.title"), page));
    // Step 1 is its text plus the open button, step 2 is a label that render fills with the
    // checked address, and the rest are plain catalogue text. Each is wrapped by makeNumbered with
    // its number.
    for (int number = 1; number <= kStepCount; ++number) {
        QWidget* content = nullptr;
        const QString key = QStringLiteral("vesper.step%1").arg(number);
        if (number == 1) {
            content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(widgets::metrics::kSpace6Px);
            column->addWidget(textLine(widgets::catalogText(key), content, {}));
            m_openEtherscan = widgets::makeButton(widgets::catalogText(QStringLiteral("vesper.openEtherscan")),
                                                  widgets::ButtonVariant::Default, content);
            m_openEtherscan->setObjectName(QStringLiteral("vesperOpenEtherscan"));
            column->addWidget(m_openEtherscan, 0, Qt::AlignLeft);
        } else if (number == 2) {
            m_connectStep = new QLabel;
            m_connectStep->setWordWrap(true);
            // Rich text, because render sets it from withMonospace with the checked address.
            m_connectStep->setTextFormat(Qt::RichText);
            content = m_connectStep;
        } else {
            content = textLine(widgets::catalogText(key), nullptr, {});
        }
        layout->addWidget(makeNumbered(number, content, page));
    }
    // Uses the sign URL of the current challenge; without a challenge signPage gets an empty
    // string.
    connect(m_openEtherscan, &QPushButton::clicked, this, [this] {
        const VesperStep& step = m_flow->step();
        m_services.links.openExternal(signPage(step.challenge ? step.challenge->signUrl : QString()));
    });

    // Placeholder shows the shape of a verify id, a # and digits.
    m_verify = monoInput(QStringLiteral("vesperVerifyId"), kExampleNumber, page);
    m_verify->setMaximumWidth(widgets::metrics::kStateBoxWidthPx);
    m_verifyField = new widgets::LabelledField(widgets::catalogText(QStringLiteral("vesper.verifyId")), m_verify, page);
    m_verifyField->setHint(widgets::catalogText(QStringLiteral("vesper.verifyIdHint")));
    layout->addWidget(m_verifyField);
    m_signature = monoInput(QStringLiteral("vesperSignature"), QStringLiteral("0x…"), page);
    m_signatureField =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("vesper.signature")), m_signature, page);
    m_signatureField->setHint(widgets::catalogText(QStringLiteral("vesper.signatureHint")));
    layout->addWidget(m_signatureField);

    QHBoxLayout* buttons = buttonRow();
    m_link =
        widgets::makeButton(widgets::catalogText(QStringLiteral("vesper.link")), widgets::ButtonVariant::Primary, page);
    m_link->setObjectName(QStringLiteral("vesperLink"));
    m_newText = widgets::makeButton(widgets::catalogText(QStringLiteral("vesper.newText")),
                                    widgets::ButtonVariant::Ghost, page);
    m_newText->setObjectName(QStringLiteral("vesperNewText"));
    m_cancel =
        widgets::makeButton(widgets::catalogText(QStringLiteral("common.cancel")), widgets::ButtonVariant::Ghost, page);
    buttons->addWidget(m_link);
    buttons->addWidget(m_newText);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Clicking Link and pressing Enter in the signature box both send the current verify id and
    // signature to the flow.
    const auto link = [this] { m_flow->link(m_verify->text(), m_signature->text()); };
    connect(m_link, &QPushButton::clicked, this, link);
    connect(m_signature, &QLineEdit::returnPressed, this, link);
    connect(m_newText, &QPushButton::clicked, this, [this] { m_flow->requestText(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_flow->reset(); });
    return page;
}

// The grid rows are rebuilt by renderLinked; column 1 stretches so the values take the spare
// width.
QWidget* VesperCard::makeLinkedPage()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    auto* rows = new QWidget(page);
    m_linkedRows = new QGridLayout(rows);
    m_linkedRows->setContentsMargins(0, 0, 0, 0);
    m_linkedRows->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    m_linkedRows->setVerticalSpacing(widgets::metrics::kSpace6Px);
    m_linkedRows->setColumnStretch(1, 1);
    layout->addWidget(rows);
    layout->addWidget(textLine(widgets::catalogText(QStringLiteral("vesper.linkedText")), page));
    layout->addWidget(textLine(widgets::catalogText(QStringLiteral("vesper.withPlan")), page));
    m_unlink = widgets::makeButton(widgets::catalogText(QStringLiteral("vesper.unlink")),
                                   widgets::ButtonVariant::Default, page);
    m_unlink->setObjectName(QStringLiteral("vesperUnlink"));
    layout->addWidget(m_unlink, 0, Qt::AlignLeft);
    connect(m_unlink, &QPushButton::clicked, this, [this] { askToUnlink(); });
    return page;
}

// Only the title is fixed here; render sets the text, including the ban end when there is one.
QWidget* VesperCard::makeBannedPage()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    m_bannedBox = new widgets::StateBox(page);
    m_bannedBox->setKind(widgets::StateKind::Warn);
    m_bannedBox->setIcon(widgets::IconKind::Warning, &widgets::DesignTokens::warn);
    m_bannedBox->setTitle(widgets::catalogText(QStringLiteral("vesper.bannedTitle")));
    layout->addWidget(m_bannedBox);
    return page;
}

// Depends on the current time too, so the same status and step can give a different view later;
// refreshClock re-evaluates it on each tick.
VesperView VesperCard::view() const
{
    return vesperView(m_services.vesper.value(), m_flow->step(), m_services.timers.nowMs());
}

// render adds exactly one badge, so the first label in the row is its text; empty if the row holds
// no label.
QString VesperCard::badgeText() const
{
    for (int i = 0; i < m_badges->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(m_badges->itemAt(i)->widget()))
            return label->text();
    }
    return {};
}

widgets::ConfirmDialog* VesperCard::unlinkDialog() const
{
    return m_unlinkDialog;
}

QString VesperCard::validityText() const
{
    return m_validity->text();
}

// A hidden card error reads as empty, even if the label still holds old text.
QString VesperCard::cardErrorText() const
{
    return m_cardError->isHidden() ? QString() : m_cardError->text();
}

// A field's note counts only while that field is showing an error. The last return covers values
// outside the enum.
QString VesperCard::fieldErrorText(ErrorPlace place) const
{
    switch (place) {
    case ErrorPlace::Address: return m_addressField->showsError() ? m_addressField->noteText() : QString();
    case ErrorPlace::VerifyId: return m_verifyField->showsError() ? m_verifyField->noteText() : QString();
    case ErrorPlace::Signature: return m_signatureField->showsError() ? m_signatureField->noteText() : QString();
    case ErrorPlace::Card: return cardErrorText();
    }
    return {};
}

void VesperCard::render()
{
    // Not offered to this user: no section at all.
    setVisible(m_load->offered());
    // Not offered, or not known to be yet: the card stays hidden and nothing else is updated.
    if (!m_load->offered())
        return;
    const std::optional<net::VesperStatus>& status = m_services.vesper.value();
    // With no status yet, the loading view shows while a fetch is running or no answer has come.
    // After a failed answer the error view shows; otherwise the state is left as it is. The clock
    // is stopped either way.
    if (!status) {
        if (m_load->loading() || !m_load->answered())
            m_state->showLoading();
        else if (m_load->error())
            m_state->showError(*m_load->error());
        followClock(false);
        return;
    }
    m_state->showContent();

    const VesperView shown = view();
    // The badge is rebuilt from scratch: good for linked, bad for banned, neutral for every other
    // view.
    clearLayout(m_badges);
    if (shown == VesperView::Linked)
        m_badges->addWidget(makeBadge(i18n::text(QStringLiteral("vesper.badge.linked")), this, QStringLiteral("good")));
    else if (shown == VesperView::Banned)
        m_badges->addWidget(makeBadge(i18n::text(QStringLiteral("vesper.badge.banned")), this, QStringLiteral("bad")));
    else
        m_badges->addWidget(makeBadge(i18n::text(QStringLiteral("vesper.badge.none")), this));

    const VesperStep& step = m_flow->step();
    const bool busy = m_flow->busy();
    switch (shown) {
    case VesperView::Address: showPage(m_addressPage); break;
    case VesperView::Checked: {
        showPage(m_checkedPage);
        renderBalances(m_checkedBalances);
        // Linkable needs both a check result and its flag. With no check, the refusal box shows
        // with its title unchanged.
        const bool linkable = step.check && step.check->linkable;
        m_canLink->setVisible(linkable);
        m_refusal->setVisible(!linkable);
        if (!linkable && step.check)
            m_refusal->setTitle(reasonText(step.check->reason, step.check->relinkBannedUntilMs));
        m_getText->setVisible(linkable);
        break;
    }
    case VesperView::Signing: {
        showPage(m_signingPage);
        renderBalances(m_signingBalances);
        // The copy button gets exactly the text shown, or an empty one when there is no challenge.
        m_message->setText(step.challenge ? step.challenge->message : QString());
        m_copyText->setTextToCopy(m_message->text());
        m_connectStep->setText(withMonospace(QStringLiteral("vesper.step2"), QStringLiteral("address"),
                                             step.check ? step.check->address : QString()));
        break;
    }
    case VesperView::Linked:
        showPage(m_linkedPage);
        renderLinked();
        break;
    case VesperView::Banned: {
        showPage(m_bannedPage);
        // The ban end comes from the status, not the step. For example, a status with
        // relinkBannedUntilMs set gets the base text, a space and banUntilText of that time.
        const std::optional<qint64> until = status->relinkBannedUntilMs;
        m_bannedBox->setText([until] {
            QString text = i18n::text(QStringLiteral("vesper.bannedText"));
            if (until)
                text += u' ' + banUntilText(*until);
            return text;
        });
        break;
    }
    }

    // Errors are applied after the page switch in every view, so a cleared error in the flow
    // clears the field's error too.
    m_addressField->setError(m_flow->error(ErrorPlace::Address));
    m_verifyField->setError(m_flow->error(ErrorPlace::VerifyId));
    m_signatureField->setError(m_flow->error(ErrorPlace::Signature));
    const QString cardError = m_flow->errorText(ErrorPlace::Card);
    m_cardError->setText(cardError);
    // On the linked page the card error stays hidden even when the flow has one.
    m_cardError->setVisible(!cardError.isEmpty() && shown != VesperView::Linked);
    // While the flow is busy these buttons are disabled. m_link is not in the list because
    // refreshClock enables it from both busy and expiry.
    for (QPushButton* button : {m_check, m_getText, m_otherAddress, m_newText, m_cancel, m_unlink})
        button->setEnabled(!busy);
    if (m_unlinkDialog)
        m_unlinkDialog->setBusy(busy);
    // The timer runs only on the signing page. refreshClock runs on every render, so Link is
    // disabled on all other pages as well.
    followClock(shown == VesperView::Signing);
    refreshClock();
}

void VesperCard::showPage(QWidget* page)
{
    for (QWidget* each : {m_addressPage, m_checkedPage, m_signingPage, m_linkedPage, m_bannedPage})
        each->setVisible(each == page);
}

// Empties the host, then rebuilds three rows from the flow's check: the wallet, the vesper
// balance, and the AI balance with its muted note below it. Without a check the host stays empty.
void VesperCard::renderBalances(QVBoxLayout* host)
{
    clearLayout(host);
    const std::shared_ptr<const VesperCheck> check = m_flow->step().check;
    if (!check)
        return;
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
    grid->setColumnStretch(1, 1);
    addListRow(grid, QStringLiteral("vesper.wallet"), makeMono(check->address, rows));
    addListRow(grid, QStringLiteral("vesper.balance.vesper"), makeMono(i18n::localNumber(check->vesper), rows));
    auto* ai = new QWidget(rows);
    auto* aiColumn = new QVBoxLayout(ai);
    aiColumn->setContentsMargins(0, 0, 0, 0);
    aiColumn->setSpacing(widgets::metrics::kSpace2Px);
    aiColumn->addWidget(makeMono(i18n::localNumber(check->talvoAi), ai));
    aiColumn->addWidget(
        textLine(widgets::catalogText(QStringLiteral("vesper.balance.aiNote")), ai, QStringLiteral("muted")));
    addListRow(grid, QStringLiteral("vesper.balance.ai"), ai);
    host->addWidget(rows);
}

// Dereferences the shared status without a check; render calls this only after it has seen a
// status.
void VesperCard::renderLinked()
{
    clearLayout(m_linkedRows);
    const net::VesperStatus& status = *m_services.vesper.value();
    // New widgets are parented to the grid's own widget, the rows widget made in makeLinkedPage.
    QWidget* rows = m_linkedRows->parentWidget();
    auto* wallet = new QWidget(rows);
    auto* walletRow = new QHBoxLayout(wallet);
    walletRow->setContentsMargins(0, 0, 0, 0);
    walletRow->setSpacing(widgets::metrics::kSpace8Px);
    // The address shows shortened, as a link to its address page, with the full address as tooltip
    // and in the copy button. Without an address the row shows the dash.
    if (status.address) {
        QLabel* address = makeRichLabel(m_services.links, wallet);
        address->setObjectName(QStringLiteral("vesperLinkedAddress"));
        address->setWordWrap(false);
        address->setProperty("mono", true);
        address->setText(linkHtml(addressPage(*status.address), shortAddress(*status.address)));
        address->setToolTip(*status.address);
        walletRow->addWidget(address);
        auto* copy = new widgets::CopyButton(m_services.timers, wallet);
        copy->setTextToCopy(*status.address);
        walletRow->addWidget(copy);
    } else {
        walletRow->addWidget(new QLabel(kDash, wallet));
    }
    walletRow->addStretch(1);
    addListRow(m_linkedRows, QStringLiteral("vesper.wallet"), wallet);
    addListRow(m_linkedRows, QStringLiteral("vesper.linkedAt"), makeMono(dateTime(status.linkedAtMs), rows));
    QWidget* signature = nullptr;
    if (status.verifySigId) {
        QLabel* link = makeRichLabel(m_services.links, rows);
        link->setObjectName(QStringLiteral("vesperSignatureLink"));
        // Link text is # followed by the id; for example 123456 gives #123456.
        link->setText(linkHtml(signaturePage(*status.verifySigId), u'#' + QString::number(*status.verifySigId)));
        signature = link;
    } else {
        signature = new QLabel(kDash, rows);
    }
    addListRow(m_linkedRows, QStringLiteral("vesper.signatureRow"), signature);
    addListRow(m_linkedRows, QStringLiteral("vesper.lastChecked"), makeMono(dateTime(status.lastCheckedAtMs), rows));
}

// Outside the signing view, Link is always disabled. Otherwise the challenge's expiry is compared
// to now. With no challenge expiresAt is 0, which counts as expired, and so does an expiry equal
// to now, since the test is <=.
void VesperCard::refreshClock()
{
    if (view() != VesperView::Signing) {
        m_link->setEnabled(false);
        return;
    }
    const VesperStep& step = m_flow->step();
    const qint64 now = m_services.timers.nowMs();
    const qint64 expiresAt = step.challenge ? step.challenge->expiresAtMs : 0;
    const bool expired = expiresAt <= now;
    if (expired) {
        m_validity->setText(i18n::text(QStringLiteral("vesper.textExpired")));
        m_validity->setProperty("tone", QStringLiteral("warn"));
    } else {
        m_validity->setText(
            i18n::text(QStringLiteral("vesper.textUntil"),
                       {{"time", i18n::formatTimeOrDateTime(expiresAt, now, QTimeZone::systemTimeZone())},
                        {"min", minutesLeft(expiresAt, now)}}));
        m_validity->setProperty("tone", QStringLiteral("secondary"));
    }
    // The tone property has just changed, so the label is repolished for style rules keyed on tone
    // to apply.
    widgets::repolish(m_validity);
    // Link needs an unexpired text and an idle flow.
    m_link->setEnabled(!m_flow->busy() && !expired);
    // Once the text has expired, the new-text button switches from ghost to default look, since a
    // new text is then the way forward.
    const widgets::ButtonVariant newTextLook =
        expired ? widgets::ButtonVariant::Default : widgets::ButtonVariant::Ghost;
    widgets::setVariant(m_newText, newTextLook);
}

// Safe to call on every render: m_clock 0 means no timer, so a timer is started only when none
// runs and cancelled only when one does.
void VesperCard::followClock(bool signing)
{
    if (signing && m_clock == 0) {
        m_clock = m_services.timers.every(kClockMs, [this] { refreshClock(); });
    } else if (!signing && m_clock != 0) {
        m_services.timers.cancel(m_clock);
        m_clock = 0;
    }
}

void VesperCard::askToUnlink()
{
    // Any earlier dialog is deleted first, so at most one unlink dialog exists.
    delete m_unlinkDialog;
    // Parented to the top-level window, so it is not a child of the card; the destructor deletes
    // it.
    auto* dialog = new widgets::ConfirmDialog(window(), widgets::ButtonVariant::Danger);
    dialog->setObjectName(QStringLiteral("vesperUnlinkDialog"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("vesper.unlinkTitle")));
    dialog->setText(widgets::catalogText(QStringLiteral("vesper.unlinkText")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("vesper.unlink")));
    // Confirming only starts the unlink; the unlinked and unlinkFailed handlers close the dialog,
    // and render keeps its busy state in step with the flow.
    connect(dialog, &widgets::ConfirmDialog::confirmed, this, [this] { m_flow->unlink(); });
    // Once closed, the dialog deletes itself later.
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    m_unlinkDialog = dialog;
    dialog->open();
}

} // namespace talvo::linking

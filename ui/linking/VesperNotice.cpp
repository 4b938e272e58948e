/*
 * Shows the end-of-access notice as a dialog over the host widget. A session change reloads the
 * status when the user's id or plan differs, and a change of the shared status decides again
 * whether a notice is due. refresh opens one dialog per notice time, replaces it when a newer
 * notice arrives and closes it when none is due. acknowledge marks the notice dismissed locally
 * before posting, and clears the shared notice only if the server accepts and the same notice is
 * still current.
 */
#include "ui/linking/VesperNotice.h"

#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/linking/LinkingWidgets.h"
#include "ui/linking/VesperRecords.h"
#include "ui/linking/VesperStatusLoad.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/net/VesperStatus.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/StyleEngine.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::linking {

namespace {

const QString kAckPath = QStringLiteral("/me/vesper/notice/ack");

// Rich text, because callers set escaped or monospace-marked HTML; the tone property is set only
// when one is given.
QLabel* paragraph(QWidget* parent, const QString& tone = {})
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

} // namespace

VesperNoticeHost::VesperNoticeHost(frame::FrameServices& services, QWidget* host, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_host(host)
    , m_load(new VesperStatusLoad(services, this))
{
    connect(&m_services.session, &net::Session::changed, this, [this] { followUser(); });
    connect(&m_services.vesper, &net::SharedVesperStatus::changed, this, [this] { refresh(); });
    // Called once here to pick up a user who is already signed in.
    followUser();
}

VesperNoticeHost::~VesperNoticeHost()
{
    // The dialog's parent is the host widget, not this object, so it is deleted here; the QPointer
    // is null if the dialog is already gone.
    delete m_dialog;
}

widgets::Dialog* VesperNoticeHost::dialog() const
{
    return m_dialog;
}

void VesperNoticeHost::followUser()
{
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    // Example: the same id with a new plan gives a new key and a reload. When signed out the key
    // is empty, so nothing reloads and refresh closes any dialog.
    const QString key = me ? me->idText() + u'\n' + me->plan.value_or(QString()) : QString();
    if (key == m_userKey)
        return;
    m_userKey = key;
    if (me)
        m_load->load(); // a failure leaves the status as it was
    refresh();
}

void VesperNoticeHost::refresh()
{
    const std::optional<net::VesperStatus>& status = m_services.vesper.value();
    const bool due = m_services.session.me() && status && status->notice && !m_dismissed.contains(status->notice->atMs);
    if (!due) {
        if (m_dialog)
            m_dialog->closeDialog();
        return;
    }
    // A notice that is already open stays as it is; a notice with a new time replaces it.
    if (m_dialog && m_shownAtMs == status->notice->atMs)
        return;
    open(status->notice->atMs);
}

void VesperNoticeHost::open(qint64 atMs)
{
    delete m_dialog;
    // Copied by value, so the text callback keeps the notice it opened with after the shared
    // status changes; refresh has already checked that both values exist.
    const net::VesperNotice notice = *m_services.vesper.value()->notice;
    const std::optional<qint64> bannedUntil = m_services.vesper.value()->relinkBannedUntilMs;
    m_shownAtMs = atMs;
    auto* dialog = new widgets::Dialog(m_host);
    dialog->setObjectName(QStringLiteral("vesperNotice"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("vesper.notice.title")));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    QLabel* what = paragraph(body);
    QLabel* plan = paragraph(body);
    QLabel* ban = paragraph(body, QStringLiteral("muted"));
    layout->addWidget(what);
    layout->addWidget(plan);
    layout->addWidget(ban);
    dialog->setBody(body);
    core::Timers& timers = m_services.timers;
    widgets::onLocaleChange(body, [=, &timers] {
        what->setText(withMonospace(notice.byAdmin() ? QStringLiteral("vesper.notice.admin")
                                                     : QStringLiteral("vesper.notice.lost"),
                                    QStringLiteral("address"), notice.address));
        plan->setText(
            notice.planName
                ? i18n::text(QStringLiteral("vesper.notice.plan"), {{"plan", *notice.planName}}).toHtmlEscaped()
                : i18n::text(QStringLiteral("vesper.notice.noPlan")).toHtmlEscaped());
        QString banText = i18n::text(QStringLiteral("vesper.notice.ban"));
        // The ban end is compared with the clock each time the texts are rebuilt; an end already
        // past adds nothing.
        if (bannedUntil && *bannedUntil > timers.nowMs())
            banText += u' ' + banUntilText(*bannedUntil);
        ban->setText(banText.toHtmlEscaped());
    });
    if (!notice.planName) {
        QPushButton* choose = widgets::makeButton(widgets::catalogText(QStringLiteral("account.sub.choosePlan")),
                                                  widgets::ButtonVariant::Default, dialog);
        choose->setObjectName(QStringLiteral("vesperNoticeChoosePlan"));
        connect(choose, &QPushButton::clicked, this, [this] { acknowledge(true); });
        dialog->addAction(choose);
    }
    QPushButton* ok = widgets::makeButton(widgets::catalogText(QStringLiteral("vesper.notice.ok")),
                                          widgets::ButtonVariant::Primary, dialog);
    ok->setObjectName(QStringLiteral("vesperNoticeOk"));
    connect(ok, &QPushButton::clicked, this, [this] { acknowledge(false); });
    dialog->addAction(ok);
    // Closing the dialog any other way acknowledges as well.
    connect(dialog, &widgets::Dialog::closed, this, [this, atMs] {
        const std::optional<net::VesperStatus>& status = m_services.vesper.value();
        const bool stillDue = m_services.session.me() && status && status->notice && status->notice->atMs == atMs;
        // OK and "Choose a plan" put the time in m_dismissed before closing, and refresh closes
        // the dialog only when no notice is due, so only other kinds of closing acknowledge here.
        if (stillDue && !m_dismissed.contains(atMs))
            acknowledge(false);
    });
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    m_dialog = dialog;
    dialog->open();
}

void VesperNoticeHost::acknowledge(bool toPricing)
{
    const qint64 atMs = m_shownAtMs;
    // The notice is dismissed before the request, so it stays away even if the acknowledgement
    // fails.
    m_dismissed.insert(atMs);
    if (m_dialog)
        m_dialog->closeDialog();
    net::SharedVesperStatus& shared = m_services.vesper;
    // The callback captures the shared status and the time, not this, and clears the notice only
    // if the same one is still there, so a newer notice survives.
    m_services.client.post(kAckPath, std::nullopt, [&shared, atMs](const net::RequestResult& result) {
        // A failure is ignored: the notice stays dismissed for this run.
        const std::optional<net::VesperStatus>& status = shared.value();
        if (result.ok() && status && status->notice && status->notice->atMs == atMs)
            shared.clearNotice();
    });
    if (toPricing)
        m_services.router.navigate(frame::routes::kPricing);
}

} // namespace talvo::linking

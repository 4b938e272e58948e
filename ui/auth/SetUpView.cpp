/*
 * Builds the authenticator set-up view on top of a LinkFlow. It starts with a heading, the scan
 * text, a skeleton, the code input and the confirm button. refresh is where the view reads the
 * flow. The first time it finds an enrollment, it builds the QR and manual-key row in the
 * skeleton's place. Each call sets the enabled, focus and error states from the flow's busy state
 * and input error. A completed code or the confirm button submits to the flow; a rejection clears
 * the input and marks it in error.
 */
#include "ui/auth/SetUpView.h"

#include "ui/auth/AuthRules.h"
#include "ui/auth/LinkFlow.h"
#include "ui/auth/SignInFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/Skeleton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace talvo::auth {

// The pixmap measures sizePx times the ratio in device pixels and carries that ratio, so it shows
// sizePx logical pixels. At 176, margin 8 and ratio 2, that is 352 device pixels, with the QR
// drawn in a 160 px square at offset 8. An invalid SVG leaves a plain white square.
QPixmap qrSquare(const QString& svg, int sizePx, int marginPx, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(sizePx, sizePx) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::white);
    QSvgRenderer renderer(svg.toUtf8());
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        const int inner = sizePx - 2 * marginPx;
        renderer.render(&painter, QRectF(marginPx, marginPx, inner, inner));
    }
    return pixmap;
}

SetUpView::SetUpView(frame::FrameServices& services, LinkFlow& flow, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_flow(flow)
    , m_skeleton(new widgets::Skeleton(4, this))
    , m_code(new widgets::CodeInput(this))
    , m_error(makeErrorLine(this))
    , m_confirm(widgets::makeButton(widgets::catalogText(QStringLiteral("auth.confirm")),
                                    widgets::ButtonVariant::Primary, this))
{
    setObjectName(QStringLiteral("setUp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(makeHeading(QStringLiteral("auth.setUpTitle"), this));
    QLabel* scan = makeParagraph(this);
    scan->setObjectName(QStringLiteral("scanText"));
    // Read only once: a later change of flow state does not change this text.
    const bool afterRecovery = flow.state() == LinkState::EnrollRecovery;
    // Rebuilt on each locale change so that both sentences follow the language.
    widgets::onLocaleChange(scan, [scan, afterRecovery] {
        const QString text = i18n::text(QStringLiteral("auth.scanQr"));
        scan->setText(afterRecovery ? i18n::text(QStringLiteral("auth.recoveryAccepted")) + u' ' + text : text);
    });
    layout->addWidget(scan);
    layout->addWidget(m_skeleton);

    auto* hint = new QLabel(this);
    hint->setProperty("tone", QStringLiteral("secondary"));
    widgets::bindText(hint, widgets::catalogText(QStringLiteral("common.sixDigitCode")),
                      [hint](const QString& value) { hint->setText(value); });
    layout->addWidget(hint);
    layout->addWidget(m_code, 0, Qt::AlignLeft);
    layout->addWidget(m_error);
    m_confirm->setObjectName(QStringLiteral("confirmCode"));
    layout->addWidget(m_confirm);

    // A complete code submits at once; valueChanged refreshes so that the confirm button follows
    // isComplete.
    connect(m_code, &widgets::CodeInput::completed, this, [this](const QString& code) { m_flow.submitCode(code); });
    connect(m_code, &widgets::CodeInput::valueChanged, this, [this] { refresh(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_flow.submitCode(m_code->value()); });
    connect(&flow, &LinkFlow::codeRejected, m_code, [this] {
        refresh(); // enabled again first: the error state moves the focus to the first box
        // setError comes after refresh, because refresh drops the error mark whenever the flow's
        // input error is empty.
        m_code->clear();
        m_code->setError(true);
    });
    // If the flow already holds an enrollment, this first refresh builds the details now.
    refresh();
}

// Dereferences the enrollment unchecked, so it needs one to be present. It is called only from
// refresh while m_details is null and sets m_details, so it runs at most once per view.
void SetUpView::showEnrollment()
{
    const Enrollment& enrollment = *m_flow.enrollment();
    m_details = new QWidget(this);
    auto* row = new QHBoxLayout(m_details);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* qr = new QLabel(m_details);
    qr->setObjectName(QStringLiteral("qrImage"));
    qr->setFixedSize(kQrSquarePx, kQrSquarePx);
    qr->setPixmap(qrSquare(enrollment.qrSvg, kQrSquarePx, kQrMarginPx, devicePixelRatioF()));
    widgets::bindText(qr, widgets::catalogText(QStringLiteral("auth.qrAlt")),
                      [qr](const QString& value) { qr->setAccessibleName(value); });
    row->addWidget(qr, 0, Qt::AlignTop);

    auto* side = new QVBoxLayout;
    side->setSpacing(8);
    auto* orKey = new QLabel(m_details);
    orKey->setProperty("tone", QStringLiteral("secondary"));
    widgets::bindText(orKey, widgets::catalogText(QStringLiteral("auth.orEnterKey")),
                      [orKey](const QString& value) { orKey->setText(value); });
    side->addWidget(orKey);
    // The label shows the grouped key, while the copy button copies the plain key.
    const QString key = manualKeyOf(enrollment.otpauthUri);
    m_key = new QLabel(groupedKey(key), m_details);
    m_key->setObjectName(QStringLiteral("manualKey"));
    m_key->setWordWrap(true);
    m_key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("Geist Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(14);
    m_key->setFont(mono);
    side->addWidget(m_key);
    auto* copy = new widgets::CopyButton(m_services.timers, m_details);
    copy->setObjectName(QStringLiteral("copyKey"));
    copy->setLabel(widgets::catalogText(QStringLiteral("auth.copyKey")));
    copy->setTextToCopy(key);
    side->addWidget(copy, 0, Qt::AlignLeft);
    side->addStretch(1);
    row->addLayout(side, 1);
    // The cast holds because the constructor installed a QVBoxLayout on this view.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Inserting at the skeleton's index puts the details exactly where the skeleton stood, above
    // the hint; the skeleton is then hidden.
    layout->insertWidget(layout->indexOf(m_skeleton), m_details);
    m_skeleton->hide();
}

void SetUpView::refresh()
{
    // True only on the first refresh that finds an enrollment.
    const bool arrived = !m_details && m_flow.enrollment();
    if (arrived)
        showEnrollment();
    const bool ready = m_flow.enrollment().has_value() && !m_flow.busy();
    m_code->setEnabled(ready);
    // Focus moves only on arrival, so later refreshes do not pull the focus back.
    if (arrived && ready)
        focusWhenPlaced(m_code);
    m_confirm->setEnabled(ready && m_code->isComplete());
    showError(m_error, m_flow.inputError());
    // The error mark is only ever cleared here; the codeRejected handler sets it.
    if (m_flow.inputError().isEmpty())
        m_code->setError(false);
}

QString SetUpView::manualKeyText() const
{
    // Empty until the enrollment has been shown.
    return m_key ? m_key->text() : QString();
}

} // namespace talvo::auth

// Telegram and the wallet token linked and unlinked end to end against the substitute service.
// Telegram: a code from "Connect Telegram", the bot's side completed by the service's development
// hook, the tab following the link until it is connected with the Core channel, then
// "Disconnect". The wallet token: an address checked, the text to sign, a signature published by
// the service's stand-in for Etherscan, "Link" (the plan becomes Vevez in /me, the subscription
// and the avatar menu), then "Unlink" into the 30-day ban.

#include "tests/support/DevServiceProcess.h"
#include "ui/account/AccountPage.h"
#include "ui/account/SubscriptionCard.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/UserStores.h"
#include "ui/linking/TelegramFollow.h"
#include "ui/linking/TelegramTab.h"
#include "ui/linking/VesperCard.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/Session.h"
#include "ui/net/VesperStatus.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/Toasts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace talvo;

namespace {

// The signed-in user. The frame is configured with this address, and its /me must load before any
// test runs.
const QString kUser = QStringLiteral("trader@talvo.dev");
// The same string is typed into the card and sent to the development signature hook, so the
// published signature belongs to the address the card checks.
const QString kAddress = QStringLiteral("0x00000000000000000000000000000000001b2c3d");

} // namespace

// One frame is shared by both tests and started on /account/telegram. `vesperLinkAndUnlink`
// navigates on from wherever the Telegram test left it. Opened links are recorded instead of
// opened.
class IntegrationLinkingTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<net::QtHttpTransport> m_transport;
    core::ManualTimers m_timers;
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    std::unique_ptr<frame::AppFrame> m_frame;
    std::unique_ptr<indicators::UserStores> m_stores;
    // Every URL the app asked to open, in order.
    QList<QUrl> m_opened;

    frame::FrameServices& services() { return m_frame->services(); }

    // Each poll advances the manual timers by 0. This fires timers that are already due without
    // moving the clock; only explicit advances, such as `kPollMs`, move time.
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                m_timers.advance(0);
                return done();
            },
            10000);
    }

    // First child of type T in the current page, or null while no page is shown.
    template <typename T> T* find() const
    {
        return m_frame->currentPage() ? m_frame->currentPage()->findChild<T*>() : nullptr;
    }

private slots:
    void initTestCase()
    {
        i18n::setLocale(QStringLiteral("en"));
        QVERIFY(m_service.start());
        m_transport = std::make_unique<net::QtHttpTransport>(m_service.baseUrl());
        m_frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
            m_timers, m_store, m_network, *m_transport, net::BuildKind::Desktop, {}, m_service.baseUrl(), kUser});
        // Built before the page factory, which hands `*m_stores` to every `AccountPage`.
        m_stores = std::make_unique<indicators::UserStores>(services().client, services().timers, services().store,
                                                            services().session);
        m_frame->addPage(QStringLiteral("account"),
                         [this](frame::FrameServices& s, const frame::RouteMatch& match, const frame::Location&) {
                             return new account::AccountPage(s, *m_stores, match);
                         });
        // The opener only records the URL and reports success, so the tests can check which
        // address was asked for.
        services().links.setOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        m_frame->resize(1200, 1000);
        m_frame->show();
        m_frame->start(QStringLiteral("/account/telegram"));
        // The Telegram tab needs the session's /me before it can show its buttons.
        QVERIFY(waitFor([&] { return services().session.me().has_value(); }));
    }

    void cleanupTestCase()
    {
        m_stores.reset();
        m_frame.reset();
    }

    void telegramLinkAndUnlink()
    {
        // Polls until the tab exists and has its connect button.
        QVERIFY(waitFor(
            [&] { return find<linking::TelegramTab>() && find<linking::TelegramTab>()->button("telegramConnect"); }));
        linking::TelegramTab* tab = find<linking::TelegramTab>();
        QTest::mouseClick(tab->button(QStringLiteral("telegramConnect")), Qt::LeftButton);
        // The connect click leads to the Code state, whose token and deep link are read below.
        QVERIFY(waitFor([&] { return tab->follow()->state() == linking::TelegramLinkState::Code; }));
        const QString token = tab->follow()->code()->token;
        QVERIFY(tab->follow()->code()->deepLink.startsWith(QStringLiteral("https://t.me/")));
        QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("telegramOpenBot")), Qt::LeftButton);
        // Exactly one URL must have been handed to the opener by the open-bot button.
        QCOMPARE(m_opened.size(), 1);

        // The bot links the account; the tab sees it at its next look.
        QVERIFY(m_service.postDev(QStringLiteral("/dev/telegram/complete"), QJsonObject{{"token", token}}));
        m_timers.advance(linking::TelegramFollow::kPollMs);
        QVERIFY(waitFor([&] { return tab->follow()->state() == linking::TelegramLinkState::Linked; }));
        QVERIFY(services().toasts.texts().contains(QStringLiteral("Telegram connected")));
        const QList<QLabel*> texts = tab->findChildren<QLabel*>(QStringLiteral("telegramChannelText"));
        // Two channel labels: the first gives the joining time, the second says the channel is not
        // open yet.
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts.at(0)->text().startsWith(QStringLiteral("In the channel since")));
        QCOMPARE(texts.at(1)->text(), QStringLiteral("The channel is not open yet; its link appears here when it is."));

        QTest::mouseClick(tab->button(QStringLiteral("telegramDisconnect")), Qt::LeftButton);
        QVERIFY(tab->disconnectDialog());
        // Disconnecting goes through a confirmation dialog. The state must return to None and the
        // body must mention the disconnect.
        QTest::mouseClick(tab->disconnectDialog()->confirmButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] {
            return tab->follow()->state() == linking::TelegramLinkState::None &&
                   tab->bodyText().contains(QStringLiteral("you disconnected the account"));
        }));
        QVERIFY(services().toasts.texts().contains(QStringLiteral("Telegram disconnected")));
    }

    void vesperLinkAndUnlink()
    {
        services().router.navigate(QStringLiteral("/account/subscription"));
        // The card also needs the wallet status loaded, not just to exist.
        QVERIFY(waitFor([&] { return find<linking::VesperCard>() && services().vesper.value(); }));
        linking::VesperCard* card = find<linking::VesperCard>();
        // The card moves through Address, Checked, Signing, Linked and Banned in this test.
        QCOMPARE(card->view(), linking::VesperView::Address);
        card->addressInput()->setText(kAddress);
        QTest::mouseClick(card->checkButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return card->view() == linking::VesperView::Checked; }));
        QVERIFY(card->getTextButton()->isVisible());
        QTest::mouseClick(card->getTextButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return card->view() == linking::VesperView::Signing; }));
        QTest::mouseClick(card->openEtherscanButton(), Qt::LeftButton);
        // The last opened URL must point at etherscan.io.
        QCOMPARE(m_opened.last().host(), QStringLiteral("etherscan.io"));

        // Etherscan's part: the text is signed and published.
        const std::optional<QJsonObject> published =
            m_service.postDev(QStringLiteral("/dev/vesper/signature"), QJsonObject{{"address", kAddress}});
        QVERIFY(published);
        // The hook's answer carries the verification number and the signature used below.
        const qint64 number = published->value("verify_sig_id").toInteger();
        QVERIFY(number > 0);
        // A wrong hash first: the service names the field.
        card->verifyInput()->setText(QStringLiteral("Verified Message Signature #") + QString::number(number));
        // A 130-character signature that is not the published one. The service must reject it and
        // the card must show the error under the Signature field.
        card->signatureInput()->setText(QString(130, u'c'));
        QTest::mouseClick(card->linkButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !card->fieldErrorText(linking::ErrorPlace::Signature).isEmpty(); }));
        QCOMPARE(card->fieldErrorText(linking::ErrorPlace::Signature),
                 QStringLiteral("The signature does not match the text and the address."));
        // The input is given the published signature without its first two characters.
        card->signatureInput()->setText(published->value("signature").toString().mid(2));
        QTest::mouseClick(card->linkButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return card->view() == linking::VesperView::Linked; }));
        // The refreshed token carries the plan: the user and the subscription name it.
        QVERIFY(waitFor([&] { return services().session.me()->plan == QStringLiteral("Vevez"); }));
        auto* subscription = find<account::SubscriptionCard>();
        QVERIFY(waitFor([&] { return subscription->badgeTexts().value(0) == QStringLiteral("Vevez (Vesper)"); }));
        QVERIFY(subscription->findChild<QLabel*>(QStringLiteral("vesperLine")));

        QTest::mouseClick(card->unlinkButton(), Qt::LeftButton);
        QVERIFY(card->unlinkDialog());
        QTest::mouseClick(card->unlinkDialog()->confirmButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return card->view() == linking::VesperView::Banned; }));
        QVERIFY(waitFor([&] { return services().session.me()->plan == QStringLiteral("Pro"); }));
        // A missing ban time counts as 0 and fails. The ban must end later than the client's
        // current time.
        QVERIFY(services().vesper.value()->relinkBannedUntilMs.value_or(0) > m_timers.nowMs());
        QVERIFY(waitFor([&] { return subscription->badgeTexts().value(0) != QStringLiteral("Vevez (Vesper)"); }));
    }
};

QTEST_MAIN(IntegrationLinkingTest)

#include "tst_integration_linking.moc"

/*
 * Shows the usage card: four figures, a meter for the 10-minute window and a per-minute chart for
 * one source. The source is chosen in a selector listing the web terminal, all keys, and each key
 * that is not revoked. The selector is refilled from the shared keys loader. Its choice becomes
 * the query of this card's own loader. Every change from that loader calls `render`, which
 * rewrites all labels from the parsed answer. The query's end time is fixed when the card is
 * built.
 */
#include "ui/developer/UsageCard.h"

#include "ui/account/AccountCards.h"
#include "ui/developer/ApiKeys.h"
#include "ui/developer/UsageChart.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Formatting.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/RateLimitLine.h"
#include "ui/widgets/StyleSheet.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace talvo::developer {

namespace {

constexpr char kFigures[][10] = {"window", "today", "lastHour", "rejected"};
const QString kWebChoice = QStringLiteral("web");
const QString kApiChoice = QStringLiteral("api");

QString number(double value)
{
    return i18n::localNumber(value, 0);
}

// Follows its width so the fill keeps its share of the track.
class Meter final : public QFrame {
public:
    Meter(QFrame* fill, QWidget* parent)
        : QFrame(parent)
        , m_fill(fill)
    {
        // The fill is created without a parent and becomes a child of the meter here, so the meter
        // owns it and can position it.
        fill->setParent(this);
    }
    void setShare(double share)
    {
        m_share = share;
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        // The fill is placed again on each resize, because its width is a share of the track's
        // current width.
        place();
    }

private:
    // For example, a 200-pixel track with share 0.37 gets a fill lround(74.0) = 74 pixels wide.
    void place() { m_fill->setGeometry(0, 0, static_cast<int>(std::lround(width() * m_share)), height()); }

    QFrame* m_fill;
    double m_share = 0;
};

} // namespace

UsageCard::UsageCard(frame::FrameServices& services, net::ResourceLoader& keys, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
    , m_keys(keys)
    , m_toMs(services.timers.nowMs())
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_selector(new QComboBox(this))
    , m_rateLine(new widgets::RateLimitLine(services.countdown, this))
    , m_content(new QWidget)
    , m_chart(nullptr)
    , m_meterFill(new QFrame)
    , m_meter(nullptr)
{
    setObjectName(QStringLiteral("usageCard"));
    setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    auto* head = new QHBoxLayout;
    head->addWidget(account::makeTitle(QStringLiteral("apiPage.usage"), this));
    m_rateLine->setObjectName(QStringLiteral("rateLine"));
    head->addWidget(m_rateLine);
    head->addStretch(1);
    auto* selectorLabel = account::makeText(widgets::catalogText(QStringLiteral("apiPage.usageOf")), this);
    selectorLabel->setWordWrap(false);
    head->addWidget(selectorLabel);
    m_selector->setObjectName(QStringLiteral("usageOf"));
    widgets::bindText(m_selector, widgets::catalogText(QStringLiteral("apiPage.usageOf")),
                      [this](const QString& name) { m_selector->setAccessibleName(name); });
    head->addWidget(m_selector);
    layout->addLayout(head);

    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(widgets::metrics::kSpace12Px);
    contentLayout->addWidget(makeFigures(m_content));
    m_chart = new UsageChart(m_content);
    widgets::bindText(m_chart, widgets::catalogText(QStringLiteral("apiPage.chartLabel")),
                      [this](const QString& name) { m_chart->setAccessibleName(name); });
    contentLayout->addWidget(m_chart);
    contentLayout->addWidget(account::makeText(widgets::catalogText(QStringLiteral("apiPage.usageNote")), m_content,
                                               QStringLiteral("muted")));
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setContent(m_content);
    layout->addWidget(m_state);

    // The selector is filled before its index signal is connected, so building the first list does
    // not issue a request.
    fillSelector();
    connect(&m_keys, &net::ResourceLoader::changed, this, [this] { fillSelector(); });
    connect(m_selector, &QComboBox::currentIndexChanged, this, [this] { requestUsage(); });
    connect(m_loader, &net::ResourceLoader::changed, this, [this] {
        render();
        refreshRateLine();
    });
    connect(&services.client.gate(), &net::RateLimitGate::changed, this, [this] { refreshRateLine(); });
    widgets::onLocaleChange(this, [this] {
        fillSelector();
        render();
    });
    // The page state follows the loader, and `kSkeletonLines` placeholder lines appear while it
    // loads.
    widgets::bindToLoader(*m_state, *m_loader);
    // The request is set before the loader starts, so the first load already has the right query.
    requestUsage();
    m_loader->start();
    refreshRateLine();
}

void UsageCard::fillSelector()
{
    // The current choice is kept by its data, not by its row, because rows move as keys come and
    // go.
    const QString chosen = m_selector->currentData().toString();
    // The blocker keeps `clear` and the refill from firing `currentIndexChanged` and sending a
    // request for each step.
    const QSignalBlocker quiet(m_selector);
    m_selector->clear();
    m_selector->addItem(i18n::text(QStringLiteral("apiPage.webTerminal")), kWebChoice);
    m_selector->addItem(i18n::text(QStringLiteral("apiPage.allKeys")), kApiChoice);
    if (m_keys.hasData()) {
        for (const ApiKey& key : apiKeysFromJson(m_keys.data())) {
            if (!key.revokedAtMs)
                m_selector->addItem(i18n::text(QStringLiteral("apiPage.keyChoice"), {{"name", key.name}}), key.id);
        }
    }
    const int at = m_selector->findData(chosen);
    m_selector->setCurrentIndex(at >= 0 ? at : 0);
    // The chosen key was revoked meanwhile: show the web terminal again.
    if (at < 0 && !chosen.isEmpty() && chosen != kWebChoice)
        requestUsage();
}

void UsageCard::requestUsage()
{
    net::Query query{{QStringLiteral("from"), static_cast<double>(fromMs())},
                     {QStringLiteral("to"), static_cast<double>(m_toMs)}};
    const QString chosen = m_selector->currentData().toString();
    // The web terminal sends no scope and no key. "All keys" sends scope=api, and any other choice
    // sends that key's id as "key_id".
    if (chosen == kApiChoice)
        query.append({QStringLiteral("scope"), kApiChoice});
    else if (!chosen.isEmpty() && chosen != kWebChoice)
        query.append({QStringLiteral("key_id"), chosen});
    m_loader->setRequest(QStringLiteral("/usage"), query);
}

QWidget* UsageCard::makeFigures(QWidget* parent)
{
    auto* figures = new QWidget(parent);
    auto* grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace24Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace4Px);
    int column = 0;
    // Each figure gets one column, with its label in row 0 and its value in row 1. The "figure"
    // property is how `render` and the lookup helpers find them.
    for (const char* figure : kFigures) {
        auto* label = new QLabel(figures);
        label->setObjectName(QStringLiteral("figureLabel"));
        label->setProperty("figure", QString::fromLatin1(figure));
        label->setProperty("tone", QStringLiteral("secondary"));
        auto* value = new QLabel(figures);
        value->setObjectName(QStringLiteral("figureValue"));
        value->setProperty("figure", QString::fromLatin1(figure));
        // Values are plain text, so nothing derived from the answer is read as markup.
        value->setTextFormat(Qt::PlainText);
        grid->addWidget(label, 0, column);
        grid->addWidget(value, 1, column);
        grid->setColumnStretch(column, 1);
        ++column;
    }
    m_meterFill->setObjectName(QStringLiteral("meterFill"));
    auto* meter = new Meter(m_meterFill, figures);
    meter->setObjectName(QStringLiteral("meter"));
    m_meter = meter;
    // The meter takes only the first column, under the window figure.
    grid->addWidget(meter, 2, 0);
    return figures;
}

QString UsageCard::figureLabel(const QString& figure) const
{
    // The lookup uses the "figure" property, and an unknown name gives an empty string.
    for (auto* label : m_content->findChildren<QLabel*>(QStringLiteral("figureLabel"))) {
        if (label->property("figure").toString() == figure)
            return label->text();
    }
    return {};
}

QString UsageCard::figureValue(const QString& figure) const
{
    for (auto* label : m_content->findChildren<QLabel*>(QStringLiteral("figureValue"))) {
        if (label->property("figure").toString() == figure)
            return label->text();
    }
    return {};
}

void UsageCard::render()
{
    // Without data there is nothing to show, and the labels keep their earlier text.
    if (!m_loader->hasData())
        return;
    const UsageAnswer usage = usageFromJson(m_loader->data());
    // A daily limit that is missing or 0 means there is no quota, so only the plain "credits" word
    // is shown.
    const auto credits = [](const std::optional<double>& limit) {
        return limit && *limit != 0 ? i18n::text(QStringLiteral("apiPage.ofCredits"), {{"limit", number(*limit)}})
                                    : i18n::text(QStringLiteral("apiPage.credits"));
    };
    const QString windowLimit =
        usage.windowLimit ? number(*usage.windowLimit) : i18n::text(QStringLiteral("apiPage.unlimited"));
    const QHash<QString, QPair<QString, QString>> texts{
        {"window",
         {i18n::text(usage.allKeys ? QStringLiteral("apiPage.windowAllKeys") : QStringLiteral("apiPage.window")),
          number(usage.windowUsed) + u' ' + i18n::text(QStringLiteral("apiPage.ofCredits"), {{"limit", windowLimit}})}},
        {"today",
         {i18n::text(QStringLiteral("apiPage.today")),
          (usage.today ? number(*usage.today) : QStringLiteral("—")) + u' ' + credits(usage.dailyLimit)}},
        {"lastHour",
         {i18n::text(QStringLiteral("apiPage.lastHour")),
          number(usage.requestsTotal()) + u' ' + i18n::text(QStringLiteral("apiPage.requests"))}},
        {"rejected", {i18n::text(QStringLiteral("apiPage.rejected")), number(usage.rejectedTotal())}},
    };
    for (auto* label : m_content->findChildren<QLabel*>(QStringLiteral("figureLabel")))
        label->setText(texts.value(label->property("figure").toString()).first);
    for (auto* value : m_content->findChildren<QLabel*>(QStringLiteral("figureValue"))) {
        const QString figure = value->property("figure").toString();
        value->setText(texts.value(figure).second);
        if (figure == u"rejected") {
            // The rejected value is marked "down" only when something was rejected. A repolish is
            // needed so the stylesheet picks up the changed property.
            value->setProperty("tone", usage.rejectedTotal() > 0 ? QStringLiteral("down") : QString());
            widgets::repolish(value);
        }
    }
    m_fill = usage.windowFill();
    static_cast<Meter*>(m_meter)->setShare(m_fill);
    // For example, 150 used of 200 gives a fill of 0.75, and the level becomes "high" only if that
    // reaches `kMeterHigh`. Any window at or over its limit reads "full".
    m_meterFill->setProperty("level", m_fill >= 1            ? QStringLiteral("full")
                                      : m_fill >= kMeterHigh ? QStringLiteral("high")
                                                             : QString());
    widgets::repolish(m_meterFill);
    m_chart->setData(usage.minutes, m_toMs);
}

void UsageCard::refreshRateLine()
{
    // The rate-limit line appears only while the client's gate is blocked and there is data to
    // show with it.
    m_rateLine->setVisible(m_services.client.gate().blocked() && m_loader->hasData());
}

} // namespace talvo::developer

/*
 * Builds the admin overview from one loader on /admin/overview. render picks the loading, error or
 * content state of a PageState, and each content build turns the JSON into OverviewFigures through
 * overviewFromJson. makeContent lays out three cards: the active session count, the users per
 * plan, and the daily counts. Every count is drawn by a BarCell that paints its number and a bar
 * scaled against the largest value of its own table. A locale change runs the same path again and
 * replaces the content.
 */
#include "ui/admin/OverviewSection.h"

#include "ui/admin/AdminStyle.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StateBox.h"
#include "ui/widgets/ThemeManager.h"

#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace talvo::admin {

namespace {

// A label with the mono property set, plus a tone property only when tone is not empty.
QLabel* monoLabel(const QString& text, QWidget* parent, const QString& tone = {})
{
    auto* label = new QLabel(text, parent);
    label->setProperty("mono", true);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

QFrame* rowRule(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setObjectName(QStringLiteral("rowRule"));
    return rule;
}

} // namespace

// Missing keys and non-numeric values read as 0 or empty lists, so a partial payload still yields
// figures; the order of plans and days follows the arrays.
OverviewFigures overviewFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    OverviewFigures figures;
    figures.activeSessions = object.value("active_sessions").toInt();
    for (const QJsonValue& each : object.value("users_per_plan").toArray())
        figures.usersPerPlan.append({each.toObject().value("plan").toString(), each.toObject().value("users").toInt()});
    figures.usersWithoutPlan = object.value("users_without_plan").toInt();
    for (const QJsonValue& each : object.value("daily").toArray()) {
        const QJsonObject day = each.toObject();
        figures.daily.append(
            {day.value("day").toString(), day.value("registrations").toInt(), day.value("sign_ins").toInt()});
    }
    return figures;
}

BarCell::BarCell(const widgets::ThemeManager& theme, Tone tone, int value, int max, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_tone(tone)
    , m_value(value)
    , m_max(max)
{
    setObjectName(QStringLiteral("barCell"));
    setAccessibleName(i18n::localNumber(value, 0));
}

// Percent is rounded to a whole number before scaling to kBarWidthPx, then clamped. For 3 of 7,
// round(42.86) = 43, and 43% of 160 = 68.8, rounded to 69 px. For 1 of 1000, the percent rounds to
// 0 and the bar is lifted to 2 px. A value above max is capped at 160.
int BarCell::barWidth() const
{
    // A zero or negative value, or a max of 0 or below, draws no bar; this also avoids the
    // division by zero.
    if (m_max <= 0 || m_value <= 0)
        return 0;
    const double percent = std::round(static_cast<double>(m_value) / m_max * 100);
    const int width = static_cast<int>(std::lround(percent / 100 * kBarWidthPx));
    return std::clamp(width, kMinBarPx, kBarWidthPx);
}

// Uses the same number column width as paintEvent, plus the gap and the full bar length, one text
// line high, so cells line up when the count fits in 32 px.
QSize BarCell::sizeHint() const
{
    const int number = std::max(kNumberWidthPx, fontMetrics().horizontalAdvance(i18n::localNumber(m_value, 0)));
    return QSize(number + widgets::metrics::kSpace8Px + kBarWidthPx, fontMetrics().height());
}

void BarCell::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const widgets::DesignTokens& tokens = m_theme.tokens();
    const QString number = i18n::localNumber(m_value, 0);
    // Must match sizeHint: the bar starts right after this column plus kSpace8Px, so a count wider
    // than 32 px pushes its bar to the right.
    const int numberWidth = std::max(kNumberWidthPx, fontMetrics().horizontalAdvance(number));
    painter.setPen(tokens.text);
    painter.drawText(QRect(0, 0, numberWidth, height()), Qt::AlignRight | Qt::AlignVCenter, number);
    const int width = barWidth();
    if (width == 0)
        return;
    QColor colour = tokens.accent;
    if (m_tone == Tone::Muted)
        colour = tokens.muted;
    else if (m_tone == Tone::Series6)
        colour = tokens.s(6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QRectF bar(numberWidth + widgets::metrics::kSpace8Px, (height() - kBarHeightPx) / 2.0, width, kBarHeightPx);
    painter.drawRoundedRect(bar, kRadiusPx, kRadiusPx);
}

// The section builds its own loader and page state; the trailing render shows whichever state the
// loader is in right after start, without waiting for changed.
OverviewSection::OverviewSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_state(new widgets::PageState(services.countdown, services.network, this))
{
    setObjectName(QStringLiteral("overviewSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setRetryAction([this] { m_loader->reload(); });
    connect(m_loader, &net::ResourceLoader::changed, this, [this] { render(); });
    // A locale change rebuilds the content only when there is data to format anew.
    widgets::onLocaleChange(this, [this] {
        if (m_loader->hasData())
            render();
    });
    m_loader->setRequest(QStringLiteral("/admin/overview"));
    m_loader->start();
    render();
}

void OverviewSection::render()
{
    if (!m_loader->hasData()) {
        // Without data, an error shows only once loading has stopped; while a request runs, even
        // after a failure, the skeleton shows.
        if (m_loader->error() && !m_loader->loading())
            m_state->showError(*m_loader->error());
        else
            m_state->showLoading();
        return;
    }
    m_state->setContent(makeContent(overviewFromJson(m_loader->data())));
    m_state->showContent();
}

QWidget* OverviewSection::makeContent(const OverviewFigures& figures)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace16Px);

    const AdminCard sessions = makeCard(QStringLiteral("adminOverview.sessions"), content);
    auto* figure = new QLabel(i18n::localNumber(figures.activeSessions, 0), sessions.frame);
    figure->setObjectName(QStringLiteral("activeSessions"));
    QFont big = figure->font();
    big.setPixelSize(widgets::metrics::kCodeDigitFontPx);
    big.setWeight(QFont::DemiBold);
    figure->setFont(big);
    sessions.layout->addWidget(figure);
    column->addWidget(sessions.frame);

    const AdminCard plans = makeCard(QStringLiteral("adminOverview.plans"), content);
    plans.frame->setObjectName(QStringLiteral("plansCard"));
    plans.layout->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminOverview.plansNote")), plans.frame));
    // With no plans, the card shows a titled state box instead of bars, even when usersWithoutPlan
    // is above 0.
    if (figures.usersPerPlan.isEmpty()) {
        auto* empty = new widgets::StateBox(plans.frame);
        empty->setTitle(widgets::catalogText(QStringLiteral("adminOverview.plans")));
        empty->setFixedWidth(widgets::metrics::kStateBoxWidthPx);
        plans.layout->addWidget(empty, 0, Qt::AlignHCenter);
    } else {
        // The scale includes usersWithoutPlan, so the muted no-plan bar shares the plans' scale;
        // plans of 5 and 20 with 40 unplanned users give 40 as max.
        int max = figures.usersWithoutPlan;
        for (const auto& plan : figures.usersPerPlan)
            max = std::max(max, plan.users);
        auto* table = new QWidget(plans.frame);
        auto* grid = new QGridLayout(table);
        grid->setContentsMargins(0, widgets::metrics::kSpace4Px, 0, 0);
        grid->setHorizontalSpacing(widgets::metrics::kSpace24Px);
        grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
        int row = 0;
        for (const auto& plan : figures.usersPerPlan) {
            grid->addWidget(monoLabel(plan.plan, table), row, 0);
            grid->addWidget(new BarCell(m_services.theme, BarCell::Tone::Accent, plan.users, max, table), row, 1);
            ++row;
        }
        auto* none =
            makeNote(widgets::catalogText(QStringLiteral("adminOverview.noPlan")), table, QStringLiteral("muted"));
        none->setWordWrap(false);
        grid->addWidget(none, row, 0);
        grid->addWidget(new BarCell(m_services.theme, BarCell::Tone::Muted, figures.usersWithoutPlan, max, table), row,
                        1);
        grid->setColumnStretch(2, 1);
        plans.layout->addWidget(table);
    }
    column->addWidget(plans.frame);

    const AdminCard days = makeCard(QStringLiteral("adminOverview.days"), content);
    days.frame->setObjectName(QStringLiteral("daysCard"));
    days.layout->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminOverview.daysNote")), days.frame));
    // One max covers both registrations and sign-ins, so the two columns of a day compare
    // directly.
    int max = 0;
    for (const auto& day : figures.daily)
        max = std::max({max, day.registrations, day.signIns});
    auto* table = new QWidget(days.frame);
    table->setObjectName(QStringLiteral("dailyTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, widgets::metrics::kSpace4Px, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace24Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace4Px);
    grid->addWidget(makeColumnHead(QStringLiteral("adminOverview.day"), table), 0, 0);
    grid->addWidget(makeColumnHead(QStringLiteral("adminOverview.registrations"), table), 0, 1);
    grid->addWidget(makeColumnHead(QStringLiteral("adminOverview.signIns"), table), 0, 2);
    // Row 0 holds the heads and row 1 the rule across all four columns, so data rows start at 2.
    grid->addWidget(rowRule(table), 1, 0, 1, 4);
    int row = 2;
    // daily is oldest first; iterating in reverse puts the newest day on top.
    for (auto it = figures.daily.crbegin(); it != figures.daily.crend(); ++it, ++row) {
        grid->addWidget(monoLabel(it->day, table), row, 0);
        grid->addWidget(new BarCell(m_services.theme, BarCell::Tone::Accent, it->registrations, max, table), row, 1);
        grid->addWidget(new BarCell(m_services.theme, BarCell::Tone::Series6, it->signIns, max, table), row, 2);
    }
    grid->setColumnStretch(3, 1);
    days.layout->addWidget(table);
    column->addWidget(days.frame);
    return content;
}

} // namespace talvo::admin

/*
 * Builds the integration tab's three cards on account::makeCard frames, each opened by a title row
 * and filled with labels whose HTML comes from lambdas rather than fixed strings. These text
 * sources go to makeRichLabel or bindText, which call them to produce the text, so catalogue
 * lookups are left to those helpers. Literal API names are wrapped in monoHtml and substituted
 * into catalogue entries by placeholder name. The key-access card holds either the key explanation
 * or, without key access, a LockedBox whose compare-plans request opens the pricing route.
 */
#include "ui/developer/IntegrationCards.h"

#include "ui/account/AccountCards.h"
#include "ui/developer/ApiKeys.h"
#include "ui/developer/DeveloperStyle.h"
#include "ui/developer/RichText.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/LockedBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::developer {

namespace {

// The order of the guide's numbered items; items with no entry in makeGuideCard's fragments table
// get an empty substitution map.
const QStringList kGuideItems{"integration.guide.instruments", "integration.guide.history",
                              "integration.guide.incremental", "integration.guide.oneRequest",
                              "integration.guide.heatmap",     "integration.guide.backoff"};

// "Address {base} · description Swagger ↗ · openapi.json ↗".
widgets::TextSource addressLine(const QString& address)
{
    // The address is captured by value, so the source can still be evaluated after this function
    // has returned.
    return [address] {
        // Both links are derived from the address passed in, so the base and integration addresses
        // each get their own Swagger and openapi.json targets.
        const QString docs = linkHtml(ApiAddresses::docsOf(address), QStringLiteral("Swagger")) +
                             QStringLiteral(" · ") +
                             linkHtml(ApiAddresses::openApiOf(address), QStringLiteral("openapi.json"));
        return richCatalogHtml(QStringLiteral("integration.address"), {{"base", monoHtml(address)}, {"docs", docs}});
    };
}

// Only the key card passes an icon, and the other cards pass none; the title has stretch 1, so it
// takes the spare width after the icon.
QHBoxLayout* titleRow(const QString& key, std::optional<DeveloperIcon> icon, frame::FrameServices& services,
                      QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(widgets::metrics::kSpace8Px);
    if (icon)
        row->addWidget(makeIconLabel(*icon, services.theme, parent));
    row->addWidget(account::makeTitle(key, parent), 1);
    return row;
}

QFrame* makeCardFrame(QWidget* parent, QVBoxLayout*& layout)
{
    // makeCard gets an empty first argument, and each caller adds its own titleRow instead.
    const account::Card card = account::makeCard({}, parent);
    layout = card.layout;
    // The frame is returned and its inner layout is handed back through the reference, so a caller
    // gets both from one call.
    return card.frame;
}

} // namespace

QWidget* makeClientCard(frame::FrameServices& services, const ApiAddresses& addresses, QWidget* parent)
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = makeCardFrame(parent, layout);
    card->setObjectName(QStringLiteral("clientCard"));
    layout->addLayout(titleRow(QStringLiteral("integration.a.title"), std::nullopt, services, card));
    layout->addWidget(makeRichLabel(
        [] {
            // The JWT header is literal text, set in monospace before it is substituted into the
            // entry's header placeholder.
            return richCatalogHtml(QStringLiteral("integration.a.text"),
                                   {{"header", monoHtml(QStringLiteral("Authorization: Bearer <JWT>"))}});
        },
        services.links, card));
    layout->addWidget(account::makeText(widgets::catalogText(QStringLiteral("integration.a.note")), card, "muted"));
    // Card A points at the base address, while card B below uses the integration address.
    layout->addWidget(makeRichLabel(addressLine(addresses.base), services.links, card));
    return card;
}

QWidget* makeKeyAccessCard(frame::FrameServices& services, const DeveloperAccess& access, const ApiAddresses& addresses,
                           QWidget* parent)
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = makeCardFrame(parent, layout);
    card->setObjectName(QStringLiteral("keyAccessCard"));
    layout->addLayout(titleRow(QStringLiteral("integration.b.title"), DeveloperIcon::Key, services, card));
    // Without key access the card ends with the locked box and shows none of the key text; the
    // access plan is handed to the box.
    if (!access.keys) {
        auto* locked = new widgets::LockedBox(card);
        locked->setObjectName(QStringLiteral("keysLocked"));
        locked->setTitle(widgets::catalogText(QStringLiteral("apiPage.locked")));
        locked->setText(widgets::catalogText(QStringLiteral("apiPage.lockedText")));
        locked->setPlan(access.plan);
        QObject::connect(locked, &widgets::LockedBox::comparePlansRequested, card,
                         [&services] { services.router.navigate(QString(frame::routes::kPricing)); });
        layout->addWidget(locked);
        return card;
    }
    layout->addWidget(makeRichLabel(
        [] {
            return richCatalogHtml(QStringLiteral("integration.b.text"),
                                   {{"header", monoHtml(QString(u"Authorization: Bearer " + placeholderKey()))},
                                    {"next", monoHtml(QStringLiteral("next_close_ms"))},
                                    {"indicators", monoHtml(QStringLiteral("indicators"))},
                                    {"coverage", monoHtml(QStringLiteral("coverage"))},
                                    {"book", monoHtml(QStringLiteral("book"))},
                                    {"bookStep", monoHtml(QStringLiteral("book_step"))}});
        },
        services.links, card));
    layout->addWidget(makeRichLabel(addressLine(addresses.integration), services.links, card));
    return card;
}

QWidget* makeGuideCard(frame::FrameServices& services, const ApiAddresses& addresses, QWidget* parent)
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = makeCardFrame(parent, layout);
    card->setObjectName(QStringLiteral("guideCard"));
    layout->addLayout(titleRow(QStringLiteral("integration.guide.title"), std::nullopt, services, card));
    layout->addWidget(account::makeText(widgets::catalogText(QStringLiteral("integration.guide.intro")), card));
    // Substitutions for each guide item; oneRequest and heatmap have no entry and are rendered
    // with an empty map through QHash::value.
    const QHash<QString, QHash<QString, QString>> fragments{
        {"integration.guide.instruments", {{"path", monoHtml(QStringLiteral("/integration/instruments"))}}},
        {"integration.guide.history", {{"path", monoHtml(QStringLiteral("/integration/exports"))}}},
        {"integration.guide.incremental",
         {{"field", monoHtml(QStringLiteral("next_close_ms"))},
          {"count", monoHtml(QStringLiteral("count"))},
          {"end", monoHtml(QStringLiteral("end"))},
          {"from", monoHtml(QStringLiteral("from"))}}},
        {"integration.guide.backoff", {{"header", monoHtml(QStringLiteral("Retry-After"))}}},
    };
    // The whole ordered list sits in one rich-text label. It is filled through bindText rather
    // than makeRichLabel and is not given services.links.
    auto* list = new QLabel(card);
    list->setObjectName(QStringLiteral("guideList"));
    list->setWordWrap(true);
    list->setTextFormat(Qt::RichText);
    list->setProperty("tone", QStringLiteral("secondary"));
    widgets::bindText(
        list,
        [fragments] {
            // The inline style pulls the list to the left edge, and -qt-list-indent is Qt's
            // rich-text list-indent property, set here to one level.
            QString html = QStringLiteral("<ol style=\"margin-left: 0; -qt-list-indent: 1;\">");
            for (const QString& key : kGuideItems)
                html += u"<li>" + richCatalogHtml(key, fragments.value(key)) + u"</li>";
            return QString(html + u"</ol>");
        },
        [list](const QString& html) { list->setText(html); });
    layout->addWidget(list);
    layout->addWidget(makeRichLabel(
        [] {
            return richCatalogHtml(
                QStringLiteral("integration.guide.enforced"),
                {{"count", monoHtml(QStringLiteral("count"))}, {"minStep", monoHtml(QStringLiteral("min_step"))}});
        },
        services.links, card));
    layout->addWidget(makeRichLabel(
        [] {
            return richCatalogHtml(QStringLiteral("integration.guide.example"), {{"key", monoHtml(placeholderKey())}});
        },
        services.links, card));
    // The curl command is computed once from the addresses and is not a text source, so it stays
    // fixed from card creation on.
    const QString example = curlExample(addresses);
    auto* code = new QLabel(example, card);
    code->setObjectName(QStringLiteral("codeBlock"));
    // Plain text, so angle brackets or ampersands in the command are shown literally and not
    // parsed as HTML.
    code->setTextFormat(Qt::PlainText);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(code);
    auto* copy = new widgets::CopyButton(services.timers, card);
    copy->setObjectName(QStringLiteral("copyExample"));
    // The button copies the same string the code block shows, so the copied text matches the
    // visible example.
    copy->setTextToCopy(example);
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(copy);
    // The stretch keeps the copy button at its natural width at the left.
    copyRow->addStretch(1);
    layout->addLayout(copyRow);
    return card;
}

} // namespace talvo::developer

#include "ui/frame/AboutDialog.h"

#include "BuildConfig.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::frame {

QString versionText(const QString& version, const BuildInfo& own)
{
    const std::optional<QString> commit = own.shortCommit();
    if (!commit)
        return version;
    return QStringLiteral("%1 (%2%3)").arg(version, *commit, own.dirty ? QStringLiteral("*") : QString());
}

AboutDialog::AboutDialog(QWidget* host)
    : widgets::Dialog(host)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setTitle(widgets::catalogText(QStringLiteral("about.title")));

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    const auto addLine = [&](const QString& text, const QString& name) {
        auto* label = new QLabel(text);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    };
    addLine(i18n::text(QStringLiteral("about.product")), QStringLiteral("aboutProduct"));
    addLine(i18n::text(QStringLiteral("about.version"),
                       {{"version", versionText(QString::fromLatin1(build::kVersion), ownBuildInfo())}}),
            QStringLiteral("aboutVersion"));
    addLine(i18n::text(QStringLiteral("about.fonts")), QStringLiteral("aboutFonts"));
    setBody(body);

    auto* close = widgets::makeButton(widgets::catalogText(QStringLiteral("common.close")),
                                      widgets::ButtonVariant::Primary, this);
    connect(close, &QPushButton::clicked, this, &widgets::Dialog::closeDialog);
    addAction(close);
}

} // namespace talvo::frame

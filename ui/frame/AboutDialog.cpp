/*
 * Builds the about dialog and formats the version line it shows. The body holds three
 * word-wrapped, mouse-selectable labels, each kept in step with its catalog text, and a primary
 * button closes the dialog. versionText adds the build's short revision to the version, plus "*"
 * for a dirty build. It returns the version alone when the build has no valid commit.
 */
#include "ui/frame/AboutDialog.h"

#include "BuildConfig.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/LiveText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::frame {

QString versionText(const QString& version, const BuildInfo& own)
{
    // shortCommit is empty when the compiled-in commit is missing or fails validation, so such a
    // build shows only the version, e.g. "1.0.0".
    const std::optional<QString> commit = own.shortCommit();
    if (!commit)
        return version;
    // Example: version "1.0.0" and a commit starting "1a2b3c4" give "1.0.0 (1a2b3c4*)" when dirty;
    // when clean, the third argument is empty and the result is "1.0.0 (1a2b3c4)".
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

    // Each label gets its text through bindText: the setter lambda writes every value it receives
    // into that label. The object name lets the label be found and styled.
    const auto addLine = [&](widgets::TextSource text, const QString& name) {
        auto* label = new QLabel;
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        widgets::bindText(label, std::move(text), [label](const QString& value) { label->setText(value); });
        layout->addWidget(label);
    };
    addLine(widgets::catalogText(QStringLiteral("about.product")), QStringLiteral("aboutProduct"));
    // The version is put into the catalog entry as its "version" parameter. It is worked out once,
    // when the dialog is built.
    addLine(widgets::catalogText(QStringLiteral("about.version"),
                                 {{"version", versionText(QString::fromLatin1(build::kVersion), ownBuildInfo())}}),
            QStringLiteral("aboutVersion"));
    addLine(widgets::catalogText(QStringLiteral("about.fonts")), QStringLiteral("aboutFonts"));
    setBody(body);

    auto* close = widgets::makeButton(widgets::catalogText(QStringLiteral("common.close")),
                                      widgets::ButtonVariant::Primary, this);
    // closeDialog is the base dialog's own close path. The button is handed to the dialog as an
    // action rather than placed in the body.
    connect(close, &QPushButton::clicked, this, &widgets::Dialog::closeDialog);
    addAction(close);
}

} // namespace talvo::frame

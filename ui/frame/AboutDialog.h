#pragma once
// "About TALVO": the product, its version with the source revision it was built from, and the
// licence of the fonts it carries.

#include "ui/frame/BuildInfo.h"
#include "ui/widgets/Dialog.h"

namespace talvo::frame {

// "1.0.0 (1a2b3c4)", with "*" after the revision when it was built with uncommitted changes.
QString versionText(const QString& version, const BuildInfo& own);

class AboutDialog final : public widgets::Dialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* host);
};

} // namespace talvo::frame

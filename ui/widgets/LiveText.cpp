/*
 * Builds TextSources as lambdas that copy their arguments. Both binders run their callback once
 * now and then again from each locale change, through a subscription tied to `context`.
 */
#include "ui/widgets/LiveText.h"

#include "ui/i18n/Localisation.h"

namespace talvo::widgets {

TextSource fixedText(const QString& text)
{
    return [text] { return text; };
}

TextSource catalogText(const QString& key, const QVariantHash& values)
{
    return [key, values] { return i18n::text(key, values); };
}

void bindText(QObject* context, TextSource source, std::function<void(const QString&)> apply)
{
    // A null source becomes an empty fixed text, so `apply` always gets a string.
    if (!source)
        source = fixedText({});
    onLocaleChange(context, [source = std::move(source), apply = std::move(apply)] { apply(source()); });
}

void onLocaleChange(QObject* context, std::function<void()> refresh)
{
    refresh();
    i18n::subscribe(context, [refresh = std::move(refresh)](const QString&) { refresh(); });
}

} // namespace talvo::widgets

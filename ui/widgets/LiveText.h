#pragma once
// Texts that follow the current locale: a control keeps a TextSource and shows its value again
// whenever the locale changes.

#include <QObject>
#include <QString>
#include <QVariantHash>

#include <functional>

namespace talvo::widgets {

// Produces a text in the current locale, e.g. [] { return i18n::text(QStringLiteral("x.y")); }.
using TextSource = std::function<QString()>;

// A text that never changes (a name, an address, a value).
TextSource fixedText(const QString& text);
// The catalog text of `key` with `values`.
TextSource catalogText(const QString& key, const QVariantHash& values = {});

// Calls `apply` with the source's text now and after every locale change while `context` lives.
void bindText(QObject* context, TextSource source, std::function<void(const QString&)> apply);
// Calls `refresh` now and after every locale change while `context` lives.
void onLocaleChange(QObject* context, std::function<void()> refresh);

} // namespace talvo::widgets

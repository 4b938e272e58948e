/*
 * Reads one language's JSON catalog from the folder fixed at build time by TALVO_CATALOG_DIR into
 * a key-to-text map, and wraps the English map in a TextOf lookup for the indicator tests.
 */
#include "EnglishTexts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace talvo::indicators::testing {

QHash<QString, QString> loadTexts(const QString& locale)
{
    QFile file(QStringLiteral(TALVO_CATALOG_DIR "/%1.json").arg(locale));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> texts;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

TextOf englishText()
{
    const QHash<QString, QString> texts = loadTexts(QStringLiteral("en"));
    // The lambda holds its own copy of the map, so it stays usable after this function returns.
    return [texts](const QString& key) { return texts.value(key, key); };
}

} // namespace talvo::indicators::testing

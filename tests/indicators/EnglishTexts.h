#pragma once
// The indicator texts of both languages as the tests read them from the folder's text files.

#include "ui/indicators/Texts.h"

#include <QHash>
#include <QString>

namespace talvo::indicators::testing {

// Key → template of "en" or "hu"; empty when the file cannot be read.
QHash<QString, QString> loadTexts(const QString& locale);
// A lookup over the English texts that gives the key itself for a missing one.
TextOf englishText();

} // namespace talvo::indicators::testing

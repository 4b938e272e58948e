#pragma once
// The dialogs of the instruments section: adding an instrument (with its canonical name and the
// database-space estimate of its history), starting a backfill, the order-book setting and the
// exchange time zone. Each checks its fields before it asks the service.

#include "ui/admin/AdminFormat.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>
#include <vector>

class QLineEdit;
class QWidget;

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::admin {

class FormDialog;

inline const QStringList kAssetClasses{QStringLiteral("crypto"), QStringLiteral("fx"), QStringLiteral("commodity"),
                                       QStringLiteral("metal"), QStringLiteral("index")};
inline const QStringList kZoneSuggestions{QStringLiteral("America/New_York"), QStringLiteral("America/Chicago"),
                                          QStringLiteral("Europe/London"),    QStringLiteral("Europe/Budapest"),
                                          QStringLiteral("Asia/Tokyo"),       QStringLiteral("Asia/Hong_Kong"),
                                          QStringLiteral("Australia/Sydney"), QStringLiteral("UTC")};

// What the indicator definitions cost, for the estimates; none when they could not be read.
std::optional<std::vector<DefinitionCost>> definitionCostsFromJson(const QJsonValue& value);

struct InstrumentChoices final {
    QJsonArray sources;
    QJsonArray calendars;
    QJsonArray groups;
    std::optional<std::vector<DefinitionCost>> definitions;
};

// A text field offering the exchange-zone suggestions as completions.
QLineEdit* makeZoneLine(const QString& zone);

FormDialog* openAddInstrumentDialog(frame::FrameServices& services, QWidget* host, const InstrumentChoices& choices);
// Reports "Backfill started" itself; the list needs no reload.
FormDialog* openBackfillDialog(frame::FrameServices& services, QWidget* host, const QJsonObject& instrument,
                               const std::optional<std::vector<DefinitionCost>>& definitions);
FormDialog* openBookDialog(frame::FrameServices& services, QWidget* host, const QJsonObject& instrument);
FormDialog* openZoneDialog(frame::FrameServices& services, QWidget* host, const QJsonObject& instrument);

} // namespace talvo::admin

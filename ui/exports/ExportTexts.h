#pragma once
// The words and numbers of the export card in the current locale: byte sizes, estimated
// durations, the time a file is still kept, resolutions, a spec's one-line summary, the price
// step and range of an order-book export, the problems' sentences and the code-list summary.

#include "ui/exports/WizardModel.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace talvo::exports {

inline const QString kDash = QStringLiteral("—");

// "—" when absent or not finite; "512 B"; else KB, MB or GB with 0 decimals from 100, else 1.
QString byteSizeText(std::optional<double> bytes);
// "{n} s" under a minute, then minutes, then hours and minutes.
QString estimateDurationText(double seconds);
// How long a ready file is still kept: "—", "expired", "under a minute", "{n} min", "{h} h {m} min".
QString timeLeftText(std::optional<qint64> expiresAtMs, qint64 nowMs);
// "{n} d" on whole days, "{n} h" on whole hours, else "{n} min".
QString resolutionText(int minutes);
// A code list family by family: "DEMA ×8, NWE-15min, ATR".
QString codeListText(const QStringList& codes);
QString presetName(Preset preset);
// The line under the preset's name.
QString presetText(Preset preset);
// The export spec's one-line summary; "{n} columns" follows when `columns` is given.
QString specSummary(const QJsonValue& spec, std::optional<int> columns = std::nullopt);
QString columnsText(int columns);
QString daysKeptText(int days);

// The fewest decimals, up to `maxDecimals`, that write `amount` exactly (relative tolerance 1e-9).
int fewestDecimals(double amount, int maxDecimals);
// The amount with its fewest decimals, English grouping, then the quote.
QString priceAmountText(double amount, const WizardInstrument& instrument);
// "{step} (stored: {stored})", or "the stored step ×{mult}" without a stored step.
QString priceStepText(const WizardInstrument& instrument, int stepMult);
// "±{amount} around the price" with a stored step and valid levels; else none.
std::optional<QString> priceRangeText(const WizardInstrument& instrument, int stepMult, std::optional<int> levels);

QString problemText(const Problem& problem, const WizardChoices& choices, const WizardView& view,
                    const WizardContext& context);

} // namespace talvo::exports

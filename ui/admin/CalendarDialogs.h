#pragma once
// The dialogs of the trading calendars: a calendar's code, name, zone and note (the zone checked
// against the platform's zone database), and a closure rule of one of the three kinds, saved with
// the fields of the other kinds null.

#include "ui/admin/CalendarRules.h"

#include <QJsonObject>

#include <optional>

class QWidget;

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::admin {

class FormDialog;

// Open dialogs; each reports `saved` after the service took the change.
FormDialog* openCalendarDialog(frame::FrameServices& services, QWidget* host,
                               const std::optional<QJsonObject>& calendar);
FormDialog* openRuleDialog(frame::FrameServices& services, QWidget* host, const QJsonObject& calendar,
                           const std::optional<ClosureRule>& rule);

} // namespace talvo::admin

/*
 * Defines the card's log category; messages below warnings stay off unless enabled.
 */
#include "ui/exports/ExportsLog.h"

namespace talvo::exports {
Q_LOGGING_CATEGORY(lcExports, "talvo.exports", QtWarningMsg)
}

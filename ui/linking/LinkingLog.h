#pragma once
// The logging category of Telegram and wallet-token linking (off by default); never a code, a
// token, an address or a signature in a log line.

#include <QLoggingCategory>

namespace talvo::linking {

Q_DECLARE_LOGGING_CATEGORY(lcLinking)

} // namespace talvo::linking

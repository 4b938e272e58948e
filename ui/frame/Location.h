#pragma once
// A place in the interface: path, query and fragment, as in "/chart?i=BINANCE:BTCUSDT#x".

#include <QString>

namespace talvo::frame {

struct Location final {
    QString path = QStringLiteral("/");
    QString query;    // without "?"
    QString fragment; // without "#"

    static Location parse(const QString& text);
    QString toString() const;
    QString queryValue(const QString& name) const;
    bool operator==(const Location&) const = default;
};

} // namespace talvo::frame

#pragma once
// The market's large answers (candles, indicators, the order book) read straight from their
// bytes with simdjson: parsing into Qt's JSON values costs several times the whole conversion.
// The readers are as tolerant as those of JsonRead.h: a value of the wrong kind reads as nothing.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <vector>

namespace talvo::market::json {

using Element = simdjson::dom::element;
// A value that may be missing (a member that is not there, an element past an array's end); the
// readers below read a missing value as nothing, like a value of the wrong kind.
using Value = std::optional<Element>;

// Calls `read` with the root of `body` parsed; false when `body` is not JSON. The root and every
// element under it live only while `read` runs.
bool readBody(const QByteArray& body, const std::function<void(Element root)>& read);

// A finite number.
std::optional<double> number(Value value);
// A finite number that is a whole number within the safe integer range.
std::optional<qint64> integer(Value value);
// A finite number floored to whole milliseconds (times on the wire).
std::optional<qint64> epochMs(Value value);
// A text, or nothing.
std::optional<QString> text(Value value);
// true or false, or nothing.
std::optional<bool> boolean(Value value);

// The member `key` of an object; missing for a missing member or a value that is not an object.
// Of repeated keys the last counts, as with Qt's parser.
Value member(Value object, std::string_view key);

// The elements of an array in order; none for a missing member or a value that is not an array.
template <typename Visit> void forEachElement(Value array, Visit visit)
{
    simdjson::dom::array elements;
    if (!array || array->get_array().get(elements) != simdjson::SUCCESS)
        return;
    for (const Element element : elements)
        visit(element);
}

// The number of elements of an array; 0 for anything else.
size_t sizeOf(Value array);

// The elements of an array, for reading several arrays side by side by index; none for anything
// else.
std::vector<Element> elementsOf(Value array);

// The element at `index`, missing past the end.
inline Value at(const std::vector<Element>& elements, size_t index)
{
    return index < elements.size() ? Value(elements[index]) : std::nullopt;
}

} // namespace talvo::market::json

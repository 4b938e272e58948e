#include "ui/market/JsonBody.h"

#include "ui/market/JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace talvo::market::json {

namespace {

// One parser per thread, kept: its buffers grow to the largest answer once instead of being
// allocated for every answer.
simdjson::dom::parser& threadParser()
{
    thread_local simdjson::dom::parser parser;
    return parser;
}

// Qt writes whole doubles as plain digits, which simdjson refuses beyond 64 bits; a fraction mark
// on every whole number of Qt's compact text keeps them doubles (the readers read doubles anyway).
QByteArray wholeNumbersAsDoubles(const QByteArray& compact)
{
    QByteArray result;
    result.reserve(compact.size() + compact.size() / 8);
    bool inString = false;
    for (qsizetype i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        result += c;
        if (inString) {
            if (c == '\\' && i + 1 < compact.size())
                result += compact[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        bool whole = true;
        while (i + 1 < compact.size() && QByteArrayView("0123456789.eE+-").contains(compact[i + 1])) {
            const char next = compact[++i];
            whole = whole && next != '.' && next != 'e' && next != 'E';
            result += next;
        }
        if (whole)
            result += ".0";
    }
    return result;
}

// What simdjson refuses but JSON allows (integers beyond 64 bits) goes through Qt's parser, which
// reads such numbers as doubles, and back to text that simdjson reads.
std::optional<QByteArray> normalisedByQt(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return wholeNumbersAsDoubles(document.toJson(QJsonDocument::Compact));
}

} // namespace

bool readBody(const QByteArray& body, const std::function<void(Element root)>& read)
{
    simdjson::dom::parser& parser = threadParser();
    Element root;
    if (parser.parse(body.constData(), size_t(body.size())).get(root) == simdjson::SUCCESS) {
        read(root);
        return true;
    }
    const std::optional<QByteArray> normalised = normalisedByQt(body);
    Element wrapper; // the normalised text is the body inside an array of one
    if (!normalised ||
        parser.parse(normalised->constData(), size_t(normalised->size())).get(wrapper) != simdjson::SUCCESS ||
        wrapper.at(0).get(root) != simdjson::SUCCESS)
        return false;
    read(root);
    return true;
}

std::optional<double> number(Value value)
{
    double result = 0;
    if (!value || value->get_double().get(result) != simdjson::SUCCESS || !std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<qint64> integer(Value value)
{
    return wholeNumber(number(value));
}

std::optional<qint64> epochMs(Value value)
{
    return flooredMs(number(value));
}

std::optional<QString> text(Value value)
{
    std::string_view result;
    if (!value || value->get_string().get(result) != simdjson::SUCCESS)
        return std::nullopt;
    return QString::fromUtf8(result.data(), qsizetype(result.size()));
}

std::optional<bool> boolean(Value value)
{
    bool result = false;
    if (!value || value->get_bool().get(result) != simdjson::SUCCESS)
        return std::nullopt;
    return result;
}

Value member(Value object, std::string_view key)
{
    simdjson::dom::object fields;
    if (!object || object->get_object().get(fields) != simdjson::SUCCESS)
        return std::nullopt;
    Value found;
    for (const simdjson::dom::key_value_pair field : fields) {
        if (field.key == key)
            found = field.value;
    }
    return found;
}

size_t sizeOf(Value array)
{
    simdjson::dom::array elements;
    if (!array || array->get_array().get(elements) != simdjson::SUCCESS)
        return 0;
    return elements.size();
}

std::vector<Element> elementsOf(Value array)
{
    std::vector<Element> elements;
    elements.reserve(sizeOf(array));
    forEachElement(array, [&elements](Element element) { elements.push_back(element); });
    return elements;
}

} // namespace talvo::market::json

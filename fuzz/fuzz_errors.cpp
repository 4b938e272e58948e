// Failed answers: the ApiError read from the status, the Retry-After header and the body, and the
// sentence the user sees for it, and for a network failure with that text, in both languages.
// Input: "<status> <Retry-After>" on the first line, the body after it.

#include "fuzz/FuzzInput.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [head, body] = fuzz::splitFirstLine(fuzz::bytesOf(data, size));
    const QList<QByteArray> fields = head.split(' ');
    net::HttpAnswer answer;
    answer.status = fields.value(0).toInt();
    if (fields.size() > 1)
        answer.headers.append(QPair<QByteArray, QByteArray>("Retry-After", fields.value(1)));
    answer.body = body;
    const net::RequestError error = net::RequestError::fromApi(net::apiErrorFromAnswer(answer));
    const net::RequestError failure = net::RequestError::network(QString::fromUtf8(body));
    for (const char* locale : {"en", "hu"}) {
        i18n::setLocale(QString::fromLatin1(locale));
        net::errorText(error);
        net::errorText(failure);
        net::messageText(error.api.message);
    }
    return 0;
}

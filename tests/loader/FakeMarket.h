/*
 * Fakes the market service for loader tests. answerFor builds a JSON body from nothing but a
 * request URL's path and query. answerOne sends that body as a 200 reply to one scripted request,
 * and answerAll keeps answering the first unsettled request until none is pending. Every time is
 * derived from the shared manual clock. Bars are cut off at historyFromMs, so raising it makes a
 * page come back short.
 */
#pragma once
// A small market behind the scripted transport: answers `/candles`, `/candles/live` and
// `/indicators` from the request's own parameters, so loader tests can page and fill freely.

#include "tests/support/ScriptedTransport.h"
#include "ui/core/ManualTimers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace talvo::testing {

struct FakeMarket {
    core::ManualTimers& timers;
    ScriptedTransport& transport;
    // Bars that start before this time are never returned.
    qint64 historyFromMs = 0;
    // Minute of the newest processed data: the minute before now.
    qint64 asOfMs() const { return (timers.nowMs() / 60000) * 60000 - 1; }

    static qint64 periodOf(const QString& tf)
    {
        static const QMap<QString, qint64> minutes{{"1m", 1},  {"5m", 5},   {"15m", 15},  {"30m", 30},
                                                   {"1h", 60}, {"4h", 240}, {"12h", 720}, {"1d", 1440}};
        // Unknown or missing frames fall back to one minute; e.g. "4h" gives 240 * 60000 =
        // 14,400,000 ms.
        return minutes.value(tf, 1) * 60000;
    }

    // Period starts of the `count` bars up to `endMs`, not before the history start.
    QJsonArray times(qint64 endMs, int count, qint64 periodMs) const
    {
        QJsonArray out;
        // endMs is rounded down to its period start; e.g. endMs 599,999 with one-minute bars gives
        // 540,000, and count 3 then yields 420,000, 480,000 and 540,000. A count of 0 or less
        // yields nothing, because the first time already lies past newest.
        const qint64 newest = (endMs / periodMs) * periodMs;
        for (qint64 t = newest - qint64(count - 1) * periodMs; t <= newest; t += periodMs) {
            if (t >= historyFromMs)
                out.append(t);
        }
        return out;
    }

    QJsonObject answerFor(const QUrl& url) const
    {
        const QUrlQuery query(url);
        const auto item = [&query](const char* name) { return query.queryItemValue(name, QUrl::FullyDecoded); };
        const QString path = url.path();
        const qint64 period = periodOf(item("tf"));
        // A missing count reads as 0, which gives an empty answer.
        const int count = item("count").toInt();
        // A query with end is a page. One with at but no end is a replay, which ends at the last
        // millisecond of that minute but never past asOfMs. With neither, the live window ends at
        // asOfMs.
        const bool window = query.hasQueryItem("end");
        const bool replay = !window && query.hasQueryItem("at");
        const qint64 endMs = window   ? item("end").toLongLong()
                             : replay ? std::min((item("at").toLongLong() / 60000) * 60000 + 59999, asOfMs())
                                      : asOfMs();
        // The forming bar always opens at the current minute's start with fixed prices, whatever
        // tf or count was asked.
        if (path.endsWith("/candles/live"))
            return {{"t", (timers.nowMs() / 60000) * 60000}, {"o", 10}, {"h", 12}, {"l", 9}, {"c", 11}, {"v", 3}};
        const QJsonArray t = times(endMs, count, period);
        if (path.endsWith("/candles")) {
            QJsonArray price;
            for (const QJsonValue& v : t)
                price.append(double(v.toInteger() / period % 1000));
            // last_open is true only for the live window, never for a page or a replay.
            return {{"t", t},     {"o", price}, {"h", price},     {"l", price},
                    {"c", price}, {"v", price}, {"as_of", endMs}, {"last_open", !window && !replay}};
        }
        // /indicators: one value per bar (the bar's index), plus the asked future.
        QJsonArray all = t;
        // Future times follow the last real bar and carry no values. Pages never get any, and with
        // no real bars they start right after 0.
        const int future = window ? 0 : item("future").toInt();
        const qint64 last = t.isEmpty() ? 0 : t.last().toInteger();
        for (int i = 1; i <= future; ++i)
            all.append(last + i * period);
        QJsonObject ind;
        for (const QString& code : item("codes").split(',', Qt::SkipEmptyParts)) {
            QJsonArray values;
            for (const QJsonValue& v : t)
                values.append(double(v.toInteger() / period % 1000));
            ind.insert(code, QJsonObject{{"v", values}});
        }
        // n_real tells how many leading entries of t are real bars rather than future times.
        return {{"t", all}, {"n_real", t.size()}, {"as_of", endMs}, {"ind", ind}};
    }

    // Answers every pending request (and those their answers cause) until none is left.
    int answerAll()
    {
        int answered = 0;
        // After each answer the scan restarts from the first request, because the answer may have
        // made the loader send new ones; the guard stops after 1000 rounds.
        for (int guard = 0; guard < 1000 && transport.pendingCount() > 0; ++guard) {
            for (int i = 0; i < transport.sentCount(); ++i) {
                if (transport.sent()[size_t(i)]->settled)
                    continue;
                answerOne(i);
                ++answered;
                break;
            }
        }
        return answered;
    }

    void answerOne(int index)
    {
        // The body is built from the market's current fields, so a change to historyFromMs made
        // just before affects this answer.
        const QJsonObject body = answerFor(transport.request(index).url);
        transport.answerAt(index, net::HttpAnswer{200,
                                                  {},
                                                  {{"Content-Type", "application/json"}},
                                                  QJsonDocument(body).toJson(QJsonDocument::Compact)});
    }
};

} // namespace talvo::testing

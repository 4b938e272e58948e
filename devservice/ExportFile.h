#pragma once
// The files of the substitute service's exports: the CSV columns an export asks for, its rows made
// from the synthetic market (5-minute candles with stand-in indicator windows, or order-book
// levels per period), written gzip-compressed a slice at a time so a long file never sits whole in
// memory.

#include "devservice/MarketData.h"

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace talvo::devservice {

// What a validated export request asks for.
struct ExportContent final {
    bool book = false;
    // indicators
    QStringList codes; // canonical order
    bool volume = true;
    bool past = true;
    bool forward = true;
    // order book
    int resolutionMin = 5;
    int stepMult = 1;
    int levels = 50;
};

// The export content as the service reads it, or the 422 message that refuses it.
std::variant<ExportContent, QString> exportContentFromJson(const QJsonValue& value);
// The column names of the export content's CSV, in order.
QStringList exportColumns(const ExportContent& content);
// The instrument's stored book step.
double bookStepOf(const InstrumentSpec& instrument);

// Writes gzip (deflate with the gzip wrapper) to a file piece by piece.
class GzipFile final {
public:
    GzipFile();
    ~GzipFile();
    GzipFile(const GzipFile&) = delete;
    GzipFile& operator=(const GzipFile&) = delete;

    // `level` 0 (stored) … 9.
    bool open(const QString& path, int level);
    bool write(const QByteArray& data);
    bool finish();

private:
    bool deflateInto(const QByteArray& data, int flush);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    QFile m_file;
};

// Produces the CSV of one export a slice of rows at a time.
class ExportWriter final {
public:
    ExportWriter(MarketData& data, const InstrumentSpec& instrument, ExportContent content, qint64 fromMs, qint64 toMs);

    // Rows the file will have.
    qint64 totalRows() const { return m_totalRows; }
    qint64 doneRows() const { return m_doneRows; }
    bool done() const { return m_doneRows >= m_totalRows; }
    // The header line.
    QByteArray header() const;
    // Up to `maxRows` further rows as CSV text.
    QByteArray nextRows(int maxRows);

private:
    QByteArray indicatorRow(const Candle& candle);
    QByteArray bookRow(const Candle& candle);

    MarketData& m_data;
    const InstrumentSpec& m_instrument;
    ExportContent m_content;
    qint64 m_periodMs;
    qint64 m_cursorMs;
    qint64 m_toMs;
    qint64 m_totalRows = 0;
    qint64 m_doneRows = 0;
    std::vector<std::vector<double>> m_history; // per code and band: its past values, newest last
};

// Rows of a span: closed periods of `periodMinutes` in [fromMs, toMs).
qint64 periodsIn(qint64 fromMs, qint64 toMs, int periodMinutes);

} // namespace talvo::devservice

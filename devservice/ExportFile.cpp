/*
 * Builds CSV export files. exportContentFromJson validates a JSON spec into an ExportContent,
 * exportColumns derives its header, and ExportWriter produces rows that GzipFile compresses to
 * disk. Both spec validation and column layout walk one fixed table of indicator shapes, and the
 * writer's rows must follow that column order exactly. ExportWriter trims the range to whole
 * periods. After header(), nextRows is called repeatedly, each call advancing a cursor. Indicator
 * bands keep their history across calls, so rows must be produced in order. A GzipFile is opened,
 * written to and finished once.
 */
#include "devservice/ExportFile.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace talvo::devservice {

namespace {

// Forward columns (+1 … +5) per band when forward is on.
constexpr int kForecast = 5;
// Indicator exports always use 5-minute rows; only book exports choose a resolution.
constexpr int kIndicatorPeriodMin = 5;
constexpr int kMaxLevels = 400;
constexpr int kGzipWindowBits = 15 + 16; // deflate with the gzip wrapper
// Buffer size for each deflate call; output longer than this loops.
constexpr int kOutChunk = 256 * 1024;
const QList<int> kResolutions{1, 5, 15, 30, 60, 240, 720, 1440};
const QList<int> kStepMultipliers{1, 2, 5, 10};

// past is the number of lag columns per band. bands is 1 for a bare series or 3 for mid, upper and
// lower. signal adds a .signal column. A non-zero fixed replaces all of these: 4 gives four signal
// columns, 1 a single value.
struct CodeShape {
    QString code;
    int past = 0;
    int bands = 1;
    bool signal = false;
    int fixed = 0;
};

// Table order is the column order of every export, and custom picks are re-sorted into it. Each
// dema family gets six 4-lag codes and two 49-lag codes; each windows family gets one code per
// window, lagged 3, 7, 25, 97 or 577.
std::vector<CodeShape> codeShapes()
{
    std::vector<CodeShape> list;
    const auto dema = [&](const QString& family) {
        for (const char* s : {"1a", "1b", "2a", "2b", "3a", "3b"})
            list.push_back({family + u'-' + QLatin1String(s), 4});
        list.push_back({family + QStringLiteral("-4a"), 49});
        list.push_back({family + QStringLiteral("-4b"), 49});
    };
    const auto windows = [&](const QString& family) {
        const int past[] = {3, 7, 25, 97, 577};
        const char* names[] = {"5min", "15min", "60min", "240min", "1440min"};
        for (int i = 0; i < 5; ++i)
            list.push_back({family + u'-' + QLatin1String(names[i]), past[i]});
    };
    dema(QStringLiteral("DEMA"));
    list.push_back({QStringLiteral("NWE-15min"), 4, 3});
    list.push_back({QStringLiteral("NWE-60min"), 13, 3});
    windows(QStringLiteral("HULL"));
    windows(QStringLiteral("FREQ"));
    windows(QStringLiteral("FRACTAL"));
    dema(QStringLiteral("FDEMA"));
    list.push_back({QStringLiteral("FCHAN-15min"), 4, 3});
    list.push_back({QStringLiteral("FCHAN-60min"), 13, 3});
    list.push_back({QStringLiteral("FCHAN-1440min"), 289, 3});
    windows(QStringLiteral("HFRACTAL"));
    list.push_back({QStringLiteral("MFRACTAL-1"), 3, 1, true});
    list.push_back({QStringLiteral("MFRACTAL-2"), 3, 1, true});
    list.push_back({QStringLiteral("ZIVIZ-15min"), 0, 0, false, 4});
    list.push_back({QStringLiteral("ZIVIZ-60min"), 0, 0, false, 4});
    list.push_back({QStringLiteral("ATR14-5min"), 0, 0, false, 1});
    return list;
}

// Built once on first use and kept for the program's lifetime, so pointers returned by shapeOf
// stay valid.
const std::vector<CodeShape>& shapes()
{
    static const std::vector<CodeShape> list = codeShapes();
    return list;
}

// Linear search that returns nullptr for an unknown code. Later callers dereference the result
// unchecked, so every code in an ExportContent must come from the table.
const CodeShape* shapeOf(const QString& code)
{
    for (const CodeShape& shape : shapes()) {
        if (shape.code == code)
            return &shape;
    }
    return nullptr;
}

// Any preset other than "all" keeps only codes with one of these prefixes. FDEMA, FCHAN and the
// fractal families start differently and are left out.
QStringList presetCodes(const QString& preset)
{
    static const QStringList ancient{QStringLiteral("DEMA-"), QStringLiteral("NWE-"), QStringLiteral("HULL-"),
                                     QStringLiteral("FREQ-"), QStringLiteral("ATR14-")};
    QStringList codes;
    for (const CodeShape& shape : shapes()) {
        const bool inAncient = std::any_of(ancient.begin(), ancient.end(),
                                           [&](const QString& prefix) { return shape.code.startsWith(prefix); });
        if (preset == QStringLiteral("all") || inAncient)
            codes.append(shape.code);
    }
    return codes;
}

// A three-band shape gets .mid, .upper or .lower for band 0 to 2; a one-band shape keeps the bare
// code.
QString bandName(const CodeShape& shape, int band)
{
    static const char* kBands[] = {"mid", "upper", "lower"};
    return shape.bands == 1 ? shape.code : shape.code + u'.' + QLatin1String(kBands[band]);
}

// Writes the leading comma itself, so every field after the first carries its own separator.
void appendNumber(QByteArray& row, double value, int decimals)
{
    row += ',';
    row += QByteArray::number(value, 'f', decimals);
}

} // namespace

// Picks a round step near one ten-thousandth of the start price. The raw value is scaled into [1,
// 10), snapped to 1, 2 or 5 times its power of ten, rounded to the tick 10^−priceDecimals and kept
// at one tick or more. Example: start price 60000 gives raw 6, power 1 and nice 5; with 2 decimals
// the step is 5.00.
double bookStepOf(const InstrumentSpec& instrument)
{
    const double raw = instrument.startPrice * 1e-4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double scaled = raw / power;
    const double nice = (scaled < 1.5 ? 1 : scaled < 3.5 ? 2 : 5) * power;
    const double unit = std::pow(10.0, -instrument.priceDecimals);
    return std::max(unit, std::round(nice / unit) * unit);
}

// Returns the content or the first validation message. A value that is not an object reads as
// empty and fails on kind.
std::variant<ExportContent, QString> exportContentFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    ExportContent content;
    const QString kind = object.value("kind").toString();
    if (kind == QStringLiteral("book")) {
        content.book = true;
        // Missing or non-integer fields read as −1, which every check rejects.
        content.resolutionMin = object.value("resolution_min").toInt(-1);
        content.stepMult = object.value("step_mult").toInt(-1);
        content.levels = object.value("levels").toInt(-1);
        if (!kResolutions.contains(content.resolutionMin))
            return QStringLiteral("spec.resolution_min must be one of 1, 5, 15, 30, 60, 240, 720, 1440");
        if (!kStepMultipliers.contains(content.stepMult))
            return QStringLiteral("spec.step_mult must be one of 1, 2, 5, 10");
        if (content.levels < 1 || content.levels > kMaxLevels)
            return QStringLiteral("spec.levels must be 1 … %1").arg(kMaxLevels);
        return content;
    }
    if (kind != QStringLiteral("indicators"))
        return QStringLiteral("spec: kind must be indicators or book");
    const QString preset = object.value("preset").toString();
    // Presets ignore codes, volume, past and forward, leaving those fields as ExportContent
    // initializes them.
    if (preset == QStringLiteral("ancient") || preset == QStringLiteral("all")) {
        content.codes = presetCodes(preset);
        return content;
    }
    if (preset != QStringLiteral("custom"))
        return QStringLiteral("spec: preset must be ancient, all or custom");
    QSet<QString> chosen;
    // A non-string entry reads as an empty string, which matches no shape. Duplicates collapse in
    // the set.
    for (const QJsonValue& code : object.value("codes").toArray()) {
        if (!shapeOf(code.toString()))
            return QStringLiteral("spec.codes: %1 is not an indicator of the export").arg(code.toString());
        chosen.insert(code.toString());
    }
    // Rebuilt in table order, not request order, so ["HULL-5min", "DEMA-1a"] exports DEMA-1a
    // first.
    for (const CodeShape& shape : shapes()) {
        if (chosen.contains(shape.code))
            content.codes.append(shape.code);
    }
    if (content.codes.isEmpty())
        return QStringLiteral("spec.codes: choose at least one indicator");
    // Each switch defaults to true when absent or not a bool.
    content.volume = object.value("volume").toBool(true);
    content.past = object.value("past").toBool(true);
    content.forward = object.value("forward").toBool(true);
    return content;
}

QStringList exportColumns(const ExportContent& content)
{
    QStringList columns;
    if (content.book) {
        columns << QStringLiteral("period_start_ms") << QStringLiteral("period_end_ms") << QStringLiteral("price")
                << QStringLiteral("step") << QStringLiteral("snapshots");
        // bookRow adds the same three fields under the same condition.
        if (content.resolutionMin == 1)
            columns << QStringLiteral("best_bid") << QStringLiteral("best_ask") << QStringLiteral("spread");
        for (int level = 1; level <= content.levels; ++level)
            columns << QStringLiteral("bid_%1").arg(level);
        for (int level = 1; level <= content.levels; ++level)
            columns << QStringLiteral("ask_%1").arg(level);
        return columns;
    }
    columns << QStringLiteral("open_time_ms") << QStringLiteral("close_time_ms") << QStringLiteral("open")
            << QStringLiteral("high") << QStringLiteral("low") << QStringLiteral("close");
    for (const QString& code : content.codes) {
        const CodeShape& shape = *shapeOf(code);
        // Fixed shapes have no bands, lags or forecasts: fixed 4 gives four columns, fixed 1 gives
        // one.
        if (shape.fixed == 4) {
            columns << code + QStringLiteral(".signal") << code + QStringLiteral(".signal_minute")
                    << code + QStringLiteral(".buy_withdrawn_minute")
                    << code + QStringLiteral(".sell_withdrawn_minute");
            continue;
        }
        if (shape.fixed == 1) {
            columns << code;
            continue;
        }
        for (int band = 0; band < shape.bands; ++band) {
            const QString name = bandName(shape, band);
            columns << name;
            if (content.past) {
                // Lags run oldest first, so 3 lags give name-3, name-2, name-1, followed by the +1
                // … +5 forecasts.
                for (int back = shape.past; back >= 1; --back)
                    columns << name + QStringLiteral("-%1").arg(back);
            }
            if (content.forward) {
                for (int ahead = 1; ahead <= kForecast; ++ahead)
                    columns << name + QStringLiteral("+%1").arg(ahead);
            }
        }
        if (shape.signal)
            columns << code + QStringLiteral(".signal");
    }
    if (content.volume)
        columns << QStringLiteral("volume") << QStringLiteral("buy_volume") << QStringLiteral("sell_volume")
                << QStringLiteral("trades") << QStringLiteral("quote_volume");
    return columns;
}

// Counts whole periods only; a trailing partial period is dropped, and an empty or reversed range
// gives 0. Example: 12 minutes at 5 minutes gives 2.
qint64 periodsIn(qint64 fromMs, qint64 toMs, int periodMinutes)
{
    const qint64 periodMs = qint64(periodMinutes) * kMinuteMs;
    return toMs > fromMs ? (toMs - fromMs) / periodMs : 0;
}

// open records whether deflateInit2 succeeded, which means deflateEnd is still owed.
struct GzipFile::Stream {
    z_stream z{};
    bool open = false;
};

GzipFile::GzipFile()
    : m_stream(std::make_unique<Stream>())
{
}

// Ends a stream that finish() never closed; the QFile closes itself when destroyed.
GzipFile::~GzipFile()
{
    if (m_stream->open)
        deflateEnd(&m_stream->z);
}

bool GzipFile::open(const QString& path, int level)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // If zlib fails to initialize, the file is already created or truncated and stays empty while
    // open() returns false.
    m_stream->open = deflateInit2(&m_stream->z, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    return m_stream->open;
}

// Feeds all of data to deflate and writes each filled chunk to the file. It loops while deflate
// fills the whole buffer, since more output may be pending, and for Z_FINISH until the stream
// ends. A stream error or short write returns false.
bool GzipFile::deflateInto(const QByteArray& data, int flush)
{
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray out(kOutChunk, Qt::Uninitialized);
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR)
            return false;
        const qint64 produced = out.size() - qint64(z.avail_out);
        if (produced > 0 && m_file.write(out.constData(), produced) != produced)
            return false;
    } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    return true;
}

bool GzipFile::write(const QByteArray& data)
{
    return m_stream->open && deflateInto(data, Z_NO_FLUSH);
}

// Writes the gzip trailer and closes the file; any later write() or finish() returns false. The
// stream is ended even if the final flush fails.
bool GzipFile::finish()
{
    if (!m_stream->open)
        return false;
    const bool ok = deflateInto(QByteArray(), Z_FINISH);
    deflateEnd(&m_stream->z);
    m_stream->open = false;
    m_file.close();
    return ok;
}

ExportWriter::ExportWriter(MarketData& data, const InstrumentSpec& instrument, ExportContent content, qint64 fromMs,
                           qint64 toMs)
    : m_data(data)
    , m_instrument(instrument)
    , m_content(std::move(content))
    , m_periodMs(qint64(m_content.book ? m_content.resolutionMin : kIndicatorPeriodMin) * kMinuteMs)
    , m_cursorMs(fromMs)
    , m_toMs(toMs)
{
    // The end is trimmed to whole periods so it matches the row count. Example: 0 to 17 minutes at
    // 5 minutes gives 3 rows and an end at 15 minutes.
    m_totalRows = periodsIn(fromMs, toMs, int(m_periodMs / kMinuteMs));
    m_toMs = fromMs + m_totalRows * m_periodMs;
    // One history per band of each code, in the order indicatorRow uses them. Fixed shapes have 0
    // bands but still get one entry, matched by their single ++series.
    for (const QString& code : m_content.codes) {
        const CodeShape& shape = *shapeOf(code);
        for (int band = 0; band < std::max(shape.bands, 1); ++band)
            m_history.emplace_back();
    }
}

QByteArray ExportWriter::header() const
{
    return exportColumns(m_content).join(u',').toUtf8() + '\n';
}

// Returns at most maxRows whole-period rows from the cursor and advances it. Once done(), it
// returns an empty array, so successive results concatenate into the full file.
QByteArray ExportWriter::nextRows(int maxRows)
{
    QByteArray text;
    if (done())
        return text;
    const qint64 endMs = std::min(m_toMs, m_cursorMs + qint64(maxRows) * m_periodMs);
    const int count = int((endMs - m_cursorMs) / m_periodMs);
    const std::vector<Candle> candles = m_data.candles(m_instrument, int(m_periodMs / kMinuteMs), endMs, endMs, count);
    qint64 written = 0;
    for (const Candle& candle : candles) {
        // Candles older than the cursor were covered by an earlier call and are skipped.
        if (candle.tMs < m_cursorMs)
            continue;
        text += m_content.book ? bookRow(candle) : indicatorRow(candle);
        ++written;
    }
    // Periods the market has no bar for still get their row, so the file has the rows it promised.
    for (qint64 missing = written; missing < count; ++missing) {
        // Gap rows copy the last fetched close into all four prices, with other fields zero, or
        // are all zeros when nothing was fetched. They are timed from the cursor by index: 2 real
        // rows out of 4 place the gaps at +2 and +3 periods.
        Candle flat{m_cursorMs + missing * m_periodMs, 0, 0, 0, 0, 0, false};
        if (!candles.empty())
            flat.open = flat.high = flat.low = flat.close = candles.back().close;
        text += m_content.book ? bookRow(flat) : indicatorRow(flat);
    }
    m_cursorMs = endMs;
    m_doneRows += count;
    return text;
}

// Must follow exportColumns: times, OHLC, each code's fixed or band fields, then volume. m_history
// is indexed in the same order, so series advances once per fixed code and once per band.
QByteArray ExportWriter::indicatorRow(const Candle& candle)
{
    const int d = m_instrument.priceDecimals;
    QByteArray row = QByteArray::number(candle.tMs) + ',' + QByteArray::number(candle.tMs + m_periodMs);
    appendNumber(row, candle.open, d);
    appendNumber(row, candle.high, d);
    appendNumber(row, candle.low, d);
    appendNumber(row, candle.close, d);
    size_t series = 0;
    // Floored at a ten-thousandth of the close, so a flat candle still gets separate upper and
    // lower bands; fixed-1 codes print this value.
    const double range = std::max(candle.high - candle.low, candle.close * 1e-4);
    for (const QString& code : m_content.codes) {
        const CodeShape& shape = *shapeOf(code);
        if (shape.fixed == 4) {
            // The signal depends only on the code and the bar time. When it fires, the row gets 1,
            // the bar time as signal minute and two empty withdrawn fields.
            const bool signal = hashUnit(quint64(qHash(code)), quint64(candle.tMs)) < 0.02;
            row += signal ? QByteArray(",1," + QByteArray::number(candle.tMs) + ",,") : QByteArray(",0,,,");
            ++series;
            continue;
        }
        if (shape.fixed == 1) {
            appendNumber(row, range, d);
            ++series;
            continue;
        }
        for (int band = 0; band < shape.bands; ++band) {
            std::vector<double>& past = m_history[series++];
            // Exponential smoothing with alpha = 2/(past+2), each band starting from its own last
            // value, or from the close on the first row. Example: 4 lags give 1/3, so a previous
            // value of 100 and a close of 106 give 102. Upper and lower bands are offset by two
            // ranges.
            const double alpha = 2.0 / (shape.past + 2.0);
            const double previous = past.empty() ? candle.close : past.back();
            const double mid = previous + alpha * (candle.close - previous);
            const double value = band == 0 ? mid : band == 1 ? mid + 2 * range : mid - 2 * range;
            appendNumber(row, value, d);
            if (m_content.past) {
                for (int back = shape.past; back >= 1; --back) {
                    // Until the history holds that many values, the missing lags are empty fields.
                    const qint64 index = qint64(past.size()) - back;
                    if (index >= 0)
                        appendNumber(row, past[size_t(index)], d);
                    else
                        row += ',';
                }
            }
            if (m_content.forward) {
                for (int ahead = 1; ahead <= kForecast; ++ahead)
                    appendNumber(row, value + (value - previous) * ahead, d);
            }
            past.push_back(value);
            // Capped at past values, exactly what the lag columns read.
            if (qint64(past.size()) > shape.past)
                past.erase(past.begin());
        }
        if (shape.signal)
            row += hashUnit(quint64(qHash(code)), quint64(candle.tMs)) < 0.05 ? ",1" : ",0";
    }
    if (m_content.volume) {
        // The buy share is 0.3 plus 0.4 times hashUnit of the seed and bar time. Sell is the
        // remainder, trades are seven times the volume truncated, and quote volume is volume times
        // close.
        const double buy = candle.volume * (0.3 + 0.4 * hashUnit(m_instrument.seed, quint64(candle.tMs)));
        appendNumber(row, candle.volume, 4);
        appendNumber(row, buy, 4);
        appendNumber(row, candle.volume - buy, 4);
        row += ',' + QByteArray::number(qint64(candle.volume * 7));
        appendNumber(row, candle.volume * candle.close, 2);
    }
    return row + '\n';
}

// Fields follow the book columns: period, close as price, step times step_mult, and six snapshots
// per minute of resolution (15 minutes gives 90). The 1-minute quotes sit half a step either side
// of the close, then come the bid and ask levels.
QByteArray ExportWriter::bookRow(const Candle& candle)
{
    const double step = bookStepOf(m_instrument) * m_content.stepMult;
    QByteArray row = QByteArray::number(candle.tMs) + ',' + QByteArray::number(candle.tMs + m_periodMs);
    appendNumber(row, candle.close, m_instrument.priceDecimals);
    appendNumber(row, step, m_instrument.priceDecimals);
    row += ',' + QByteArray::number(m_content.resolutionMin * 6);
    if (m_content.resolutionMin == 1) {
        appendNumber(row, candle.close - step / 2, m_instrument.priceDecimals);
        appendNumber(row, candle.close + step / 2, m_instrument.priceDecimals);
        appendNumber(row, step, m_instrument.priceDecimals);
    }
    const quint64 minute = quint64(candle.tMs / kMinuteMs);
    for (int side = 0; side < 2; ++side) {
        for (int level = 1; level <= m_content.levels; ++level) {
            // Sizes decay as exp(−level/6) from eight times the base volume, times noise of 0.4
            // plus hashUnit of seed, side, minute and level. Side 0 fills the bid columns, side 1
            // the ask columns.
            const double noise =
                0.4 + hashUnit(m_instrument.seed ^ (0xB00C + quint64(side)), minute * 997 + quint64(level));
            appendNumber(row, m_instrument.baseVolume * 8 * std::exp(-level / 6.0) * noise, 3);
        }
    }
    return row + '\n';
}

} // namespace talvo::devservice

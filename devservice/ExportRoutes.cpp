/*
 * Serves the export routes over a list of jobs, each turning a validated request into a gzip CSV
 * file in a temporary directory. A request first goes through validate, which checks plan, period
 * and market and yields the span and a dedupe key. estimate answers from that span alone, while
 * create, or devSample without validation, appends a Job holding an ExportWriter. One timer calls
 * work, which opens each queued job's file, writes the header and then row slices under a shared
 * time budget, and marks the job ready when it is finished. Status, expiry and plan checks read
 * nowMs, the wall clock plus an offset that devControl moves.
 */
#include "devservice/ExportRoutes.h"

#include "devservice/ExportFile.h"
#include "devservice/MarketAccess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace talvo::devservice {

namespace {

// The worker ticks every 5 ms, and in one tick all active jobs share a 15 ms budget. The slice
// loop tests the budget only after writing, so each active job still writes at least one 50-row
// slice even when the budget is already spent.
constexpr int kWorkerTickMs = 5;
constexpr qint64 kSliceBudgetMs = 15;
constexpr int kSliceRows = 50;
constexpr int kGzipLevel = 1;
constexpr int kStoredLevel = 0;
constexpr double kGzipRatio = 0.35; // what the estimate assumes gzip leaves of the text
constexpr double kBytesPerCell = 7; // a number and its comma
constexpr double kCellsPerSecond = 2e6;

enum class JobStatus { Queued, Running, Ready, Failed };

// Sentinel for times and sizes not known yet; msOrNull turns it into JSON null, so -1 can never
// appear as a real value in a record.
constexpr qint64 kNone = -1;

// A time or size as JSON: null while not known.
QJsonValue msOrNull(qint64 value)
{
    return value == kNone ? QJsonValue(QJsonValue::Null) : QJsonValue(double(value));
}

// What validate yields: the instrument found in the market data, the parsed content, the period
// text, the covered span [fromMs, toMs) aligned to the row period, and the key create uses to spot
// a repeated request.
struct Validated {
    const InstrumentSpec* instrument = nullptr;
    ExportContent content;
    QString period;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    QString key;
};

// Maps a period code to its UTC span, from the start of its first month to the start of the month
// after. startOf folds month 13 into January of the next year, so "2026-12" gives 2026-12-01 to
// 2027-01-01 and "2026-Q4" (first month 10) gives 2026-10-01 to 2027-01-01. Codes such as
// "2026-13" or "2026-Q5" fail both patterns and yield nullopt.
std::optional<std::pair<qint64, qint64>> periodSpan(const QString& code)
{
    static const QRegularExpression quarter(QStringLiteral("^(\\d{4})-Q([1-4])$"));
    static const QRegularExpression month(QStringLiteral("^(\\d{4})-(0[1-9]|1[0-2])$"));
    const auto startOf = [](int year, int month) {
        return QDateTime(QDate(year + (month - 1) / 12, (month - 1) % 12 + 1, 1), QTime(0, 0), Qt::UTC)
            .toMSecsSinceEpoch();
    };
    if (const auto m = quarter.match(code); m.hasMatch()) {
        const int first = 3 * (m.captured(2).toInt() - 1) + 1;
        return std::pair{startOf(m.captured(1).toInt(), first), startOf(m.captured(1).toInt(), first + 3)};
    }
    if (const auto m = month.match(code); m.hasMatch()) {
        const int number = m.captured(2).toInt();
        return std::pair{startOf(m.captured(1).toInt(), number), startOf(m.captured(1).toInt(), number + 1)};
    }
    return std::nullopt;
}

DevReply unprocessable(const QString& message)
{
    return DevReply::error(422, QStringLiteral("validation"), message);
}

QString dayText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// One export, owned by m_jobs. writer and gzip exist only while the file is being produced and are
// released once it is ready; bytes and rows are filled in only then.
struct ExportRoutes::Job {
    QString id;
    int userId = 0;
    QString instrument;
    QString period;
    QJsonObject content;
    QString key;
    int columns = 0;
    JobStatus status = JobStatus::Queued;
    double progress = 0;
    QString fileName;
    QString path;
    // Times and sizes not known yet are kNone.
    qint64 bytes = kNone;
    qint64 rows = kNone;
    QString error;
    qint64 createdAt = 0;
    qint64 startedAt = kNone;
    qint64 readyAt = kNone;
    std::unique_ptr<ExportWriter> writer;
    std::unique_ptr<GzipFile> gzip;
    int level = kGzipLevel;
    // A sample of a given size: the writer starts over until that much text is written.
    qint64 targetBytes = 0;
    qint64 writtenBytes = 0;
    qint64 writtenRows = 0;
    std::function<std::unique_ptr<ExportWriter>()> startOver;

    bool finished() const { return targetBytes > 0 ? writtenBytes >= targetBytes : writer->done(); }
    // Divides by at least 1, so a span with zero rows gives 0 instead of dividing by zero.
    double share() const
    {
        return targetBytes > 0 ? double(writtenBytes) / double(targetBytes)
                               : double(writer->doneRows()) / double(std::max<qint64>(1, writer->totalRows()));
    }
};

ExportRoutes::ExportRoutes(Accounts& accounts, std::shared_ptr<MarketState> market, QObject* parent)
    : QObject(parent)
    , m_accounts(accounts)
    , m_market(std::move(market))
{
    m_worker.setInterval(kWorkerTickMs);
    connect(&m_worker, &QTimer::timeout, this, [this] { work(); });
}

ExportRoutes::~ExportRoutes() = default;

qint64 ExportRoutes::nowMs() const
{
    // The store's clock: real time plus the offset devControl accumulates, so tests can make ready
    // exports expire without waiting.
    return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs;
}

QString ExportRoutes::statusOf(const Job& job) const
{
    switch (job.status) {
    case JobStatus::Queued: return QStringLiteral("queued");
    case JobStatus::Running: return QStringLiteral("running");
    case JobStatus::Failed: return QStringLiteral("failed");
    case JobStatus::Ready:
        // Expiry isn't stored. A ready job reads as expired once the store clock reaches readyAt
        // plus 24 hours, so moving the clock changes the answer without touching the job.
        return nowMs() >= job.readyAt + kKeptMs ? QStringLiteral("expired") : QStringLiteral("ready");
    }
    return {};
}

QJsonObject ExportRoutes::recordJson(const Job& job) const
{
    // expires_at stays null until the job is ready, because it derives from readyAt.
    const qint64 expiresAt = job.readyAt == kNone ? kNone : job.readyAt + kKeptMs;
    return QJsonObject{{"id", job.id},
                       {"instrument", job.instrument},
                       {"period", job.period},
                       {"spec", job.content},
                       {"columns", job.columns},
                       {"status", statusOf(job)},
                       {"progress", std::round(job.progress)},
                       {"file_name", job.fileName},
                       {"bytes", msOrNull(job.bytes)},
                       {"rows", msOrNull(job.rows)},
                       {"error", job.error.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(job.error)},
                       {"created_at", double(job.createdAt)},
                       {"started_at", msOrNull(job.startedAt)},
                       {"ready_at", msOrNull(job.readyAt)},
                       {"expires_at", msOrNull(expiresAt)}};
}

ExportRoutes::Job* ExportRoutes::find(const DevUser& user, const QString& id)
{
    // A job of another user is treated as absent, so an id alone never reaches someone else's
    // export.
    for (const auto& job : m_jobs) {
        if (job->id == id && job->userId == user.id)
            return job.get();
    }
    return nullptr;
}

namespace {

// The request checked against the plan and the market: the span the file will cover, or the refusal.
std::variant<Validated, DevReply> validate(const DevUser& user, MarketState& market, const QJsonObject& body,
                                           qint64 nowMs)
{
    // The order of checks decides which refusal a request gets: the plan feature first (403), then
    // period, instrument and content (422), then the plan's history window (403), then the book
    // checks.
    const MarketAccess access(user);
    if (!access.grants(QStringLiteral("export")))
        return DevReply::error(403, QStringLiteral("forbidden"), QStringLiteral("the subscription has no data exports"),
                               QJsonObject{{"feature", "export"}});
    Validated v;
    v.period = body.value("period").toString();
    const auto span = periodSpan(v.period);
    if (!span)
        return unprocessable(QStringLiteral("period must be a quarter (2026-Q3) or a month (2026-07)"));
    const QString canonical = body.value("instrument").toString();
    v.instrument = market.data.instrument(canonical);
    if (!v.instrument)
        return unprocessable(QStringLiteral("the instrument no longer exists"));
    auto content = exportContentFromJson(body.value("spec"));
    if (const QString* problem = std::get_if<QString>(&content))
        return unprocessable(*problem);
    v.content = std::get<ExportContent>(content);
    const int periodMin = v.content.book ? v.content.resolutionMin : 5;
    const qint64 periodMs = qint64(periodMin) * kMinuteMs;
    // The period must start inside the plan's visible history; a period that begins earlier is
    // refused outright rather than cut short.
    if (const auto planFrom = access.planFromMs(nowMs); planFrom && span->first < *planFrom)
        return DevReply::error(
            403, QStringLiteral("forbidden"),
            QStringLiteral("your plan shows the last %1 days; %2 starts earlier").arg(user.viewDays).arg(v.period),
            QJsonObject{{"view_days", user.viewDays}});
    // The start is then raised to the later of the period start and what the market history and
    // plan let this user see.
    qint64 from = std::max(span->first, access.visibleFromMs(market.data.historyFromMs(), nowMs));
    if (v.content.book) {
        if (auto refusal = access.refuseBook(canonical))
            return *refusal;
        if (!v.instrument->book)
            return unprocessable(QStringLiteral("%1 collects no order book").arg(canonical));
        if (!v.instrument->bookStored)
            return unprocessable(QStringLiteral("no order book data of %1 in %2").arg(canonical, v.period));
        // A book export can't start before the book data begins, and the 1-minute book has its own
        // start; a period ending at or before that start is refused as having none of it.
        from = std::max(from, market.bookFromMs);
        if (v.content.resolutionMin == 1) {
            if (span->second <= market.book1mFromMs)
                return unprocessable(QStringLiteral("the 1-minute order book is only kept from %1 on: %2 has none of "
                                                    "it; choose 5 minutes or more, or a later period")
                                         .arg(dayText(market.book1mFromMs), v.period));
            from = std::max(from, market.book1mFromMs);
        }
    }
    // Rounds the start up to a whole period, so every row covers a full period: with 5-minute rows
    // a start at 10:07 becomes 10:10, and a start already on a boundary stays.
    from = (from + periodMs - 1) / periodMs * periodMs;
    // Only closed periods: the market's own clock, not the store's, says what exists.
    const qint64 to = std::min(span->second, marketNowMs() / periodMs * periodMs);
    // Catches an empty period as well as a plan or book start that lies after the period's end.
    if (to <= from)
        return unprocessable(QStringLiteral("no data of %1 in %2").arg(canonical, v.period));
    v.fromMs = from;
    v.toMs = to;
    // The key is the compact JSON of instrument, period and spec as sent, so create counts only an
    // equal request as a repeat.
    v.key = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"instrument", canonical}, {"period", v.period}, {"spec", body.value("spec")}})
            .toJson(QJsonDocument::Compact));
    return v;
}

// The download name turns colons into hyphens: "AB:CD", "2026-Q3" and indicators give
// "AB-CD_2026-Q3_indicators.csv.gz".
QString fileNameOf(const QString& canonical, const QString& period, bool book)
{
    QString name = canonical;
    name.replace(u':', u'-');
    return QStringLiteral("%1_%2_%3.csv.gz")
        .arg(name, period, book ? QStringLiteral("orderbook") : QStringLiteral("indicators"));
}

} // namespace

DevReply ExportRoutes::list(const DevUser& user)
{
    QJsonArray records;
    // Walks from the newest job, so the list is newest first, and stops after 50 of this user's
    // jobs; expired and failed jobs stay in it.
    for (auto it = m_jobs.rbegin(); it != m_jobs.rend() && records.size() < kListLimit; ++it) {
        if ((*it)->userId == user.id)
            records.append(recordJson(**it));
    }
    return DevReply::json(records);
}

DevReply ExportRoutes::estimate(const DevUser& user, const QJsonObject& body)
{
    auto checked = validate(user, *m_market, body, nowMs());
    if (const DevReply* refusal = std::get_if<DevReply>(&checked))
        return *refusal;
    const Validated& v = std::get<Validated>(checked);
    const qint64 columns = exportColumns(v.content).size();
    const qint64 rows = periodsIn(v.fromMs, v.toMs, v.content.book ? v.content.resolutionMin : 5);
    const double cells = double(columns) * double(rows);
    // Example: 10 columns × 8,640 rows (30 days of 5-minute periods) make 86,400 cells, so
    // bytes_estimate = 86,400 × 7 × 0.35 = 211,680 and seconds_estimate = ceil(0.0432) + 2 = 3.
    return DevReply::json(QJsonObject{{"columns", columns},
                                      {"rows", rows},
                                      {"bytes_estimate", std::round(cells * kBytesPerCell * kGzipRatio)},
                                      {"seconds_estimate", std::ceil(cells / kCellsPerSecond) + 2},
                                      {"from_ms", double(v.fromMs)},
                                      {"to_ms", double(v.toMs)}});
}

DevReply ExportRoutes::create(const DevUser& user, const QJsonObject& body)
{
    auto checked = validate(user, *m_market, body, nowMs());
    if (const DevReply* refusal = std::get_if<DevReply>(&checked))
        return *refusal;
    Validated& v = std::get<Validated>(checked);
    // Only the user's queued or running jobs count. An active job with the same key is returned as
    // it is with 202, so a repeated request creates nothing and doesn't count against the limit.
    int active = 0;
    for (const auto& job : m_jobs) {
        if (job->userId != user.id || (job->status != JobStatus::Queued && job->status != JobStatus::Running))
            continue;
        if (job->key == v.key)
            return DevReply::json(recordJson(*job), 202);
        ++active;
    }
    // With kMaxActive at 2, a third different active export is refused with 409 until one finishes
    // or fails.
    if (active >= kMaxActive)
        return DevReply::error(409, QStringLiteral("conflict"),
                               QStringLiteral("at most %1 exports at a time: wait until one is ready").arg(kMaxActive));
    auto job = std::make_unique<Job>();
    job->id = QStringLiteral("exp-%1").arg(m_nextId++);
    job->userId = user.id;
    job->instrument = v.instrument->canonical;
    job->period = v.period;
    job->content = body.value("spec").toObject();
    job->key = v.key;
    job->columns = int(exportColumns(v.content).size());
    job->fileName = fileNameOf(job->instrument, job->period, v.content.book);
    // The file on disk is named by job id under the temporary directory; the name the user sees
    // goes only into Content-Disposition.
    job->path = m_files.filePath(job->id + QStringLiteral(".csv.gz"));
    job->createdAt = nowMs();
    // The writer is built now, but nothing is written until the worker's next tick opens the file.
    job->writer = std::make_unique<ExportWriter>(m_market->data, *v.instrument, v.content, v.fromMs, v.toMs);
    m_jobs.push_back(std::move(job));
    // Starts the timer only if it is stopped; work stops it once a tick finds nothing queued or
    // running.
    if (!m_worker.isActive())
        m_worker.start();
    return DevReply::json(recordJson(*m_jobs.back()), 202);
}

DevReply ExportRoutes::one(const DevUser& user, const QString& id)
{
    const Job* job = find(user, id);
    if (!job)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such export"));
    return DevReply::json(recordJson(*job));
}

DevReply ExportRoutes::download(const DevUser& user, const QString& id)
{
    const Job* job = find(user, id);
    if (!job)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such export"));
    // The status is derived from the store clock and expired is checked first, so a ready job past
    // its 24 hours answers 404 even though its file is still on disk.
    const QString status = statusOf(*job);
    if (status == QStringLiteral("expired"))
        return DevReply::error(404, QStringLiteral("not_found"),
                               QStringLiteral("the export has expired; request it again"));
    if (status == QStringLiteral("failed"))
        return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("the export failed"));
    if (status != QStringLiteral("ready"))
        return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("the export is not ready yet"));
    DevReply reply;
    reply.contentType = "application/gzip";
    // The body is the file on disk, named by path for the router to stream rather than read here.
    reply.filePath = job->path;
    reply.headers.append({"Content-Disposition", "attachment; filename=\"" + job->fileName.toUtf8() + '"'});
    return reply;
}

void ExportRoutes::work()
{
    // One budget for the whole tick across all jobs, started before the loop.
    QElapsedTimer budget;
    budget.start();
    bool anyActive = false;
    for (const auto& job : m_jobs) {
        if (job->status != JobStatus::Queued && job->status != JobStatus::Running)
            continue;
        anyActive = true;
        // The file is opened on the first tick, so create answers at once. Failing to open it or
        // to write the header fails the job, and the loop moves on to the next one.
        if (job->status == JobStatus::Queued) {
            job->status = JobStatus::Running;
            job->startedAt = nowMs();
            job->gzip = std::make_unique<GzipFile>();
            if (!job->gzip->open(job->path, job->level) || !job->gzip->write(job->writer->header())) {
                job->status = JobStatus::Failed;
                job->error = QStringLiteral("the export failed (internal error); request it again later");
                continue;
            }
        }
        // Paced: exactly that many rows per tick; else as many as the tick's budget allows.
        do {
            // A sized sample that has emitted its whole span gets a fresh writer over the same
            // span, so its rows repeat until enough text is written.
            if (job->writer->done() && job->startOver)
                job->writer = job->startOver();
            const QByteArray rows = job->writer->nextRows(m_rowsPerTick > 0 ? m_rowsPerTick : kSliceRows);
            if (!job->gzip->write(rows)) {
                job->status = JobStatus::Failed;
                job->error = QStringLiteral("the export failed (internal error); request it again later");
                break;
            }
            job->writtenBytes += rows.size();
            // Counts data rows by newlines. The header, written separately, isn't counted, and for
            // a sample the count keeps growing across restarts.
            job->writtenRows += std::count(rows.begin(), rows.end(), '\n');
        } while (!job->finished() && m_rowsPerTick == 0 && budget.elapsed() < kSliceBudgetMs);
        if (job->status == JobStatus::Failed)
            continue;
        // Capped at 99, so 100 appears only after the file is closed and its size is known.
        job->progress = std::min(99.0, 100.0 * job->share());
        if (job->finished()) {
            // finish runs before the size is read from disk; the writer and stream are then
            // dropped, since a ready job needs only its path.
            job->gzip->finish();
            job->gzip.reset();
            job->rows = job->writtenRows;
            job->writer.reset();
            job->bytes = QFileInfo(job->path).size();
            job->progress = 100;
            job->status = JobStatus::Ready;
            job->readyAt = nowMs();
        }
    }
    // A job that became ready in this tick still set anyActive, so the timer stops on the first
    // later tick that finds nothing queued or running.
    if (!anyActive)
        m_worker.stop();
}

DevReply ExportRoutes::devControl(const QJsonObject& body)
{
    // Advances add up and may be negative; a missing advance_ms adds 0.
    m_clockOffsetMs += qint64(body.value("advance_ms").toDouble(0));
    if (body.contains("rows_per_tick"))
        m_rowsPerTick = std::max(0, body.value("rows_per_tick").toInt(0));
    return DevReply::json(QJsonObject{{"now_ms", double(nowMs())}});
}

// An order-book export of at least `bytes` bytes, written without compression so its size is what
// was asked for (a large download to measure); computed like any other.
DevReply ExportRoutes::devSample(const QJsonObject& body)
{
    // The sample bypasses validate: no plan, period or book checks apply, only a known email and a
    // positive size.
    const DevUser* user = m_accounts.userByEmail(body.value("email").toString());
    const qint64 wanted = qint64(body.value("bytes").toDouble(0));
    if (!user || wanted <= 0)
        return DevReply::error(400, QStringLiteral("bad_request"), QStringLiteral("give a known email and bytes > 0"));
    // Uses the first instrument, with a 1-minute, 400-level book over all history up to the last
    // closed minute.
    const InstrumentSpec& instrument = m_market->data.instruments().front();
    ExportContent content;
    content.book = true;
    content.resolutionMin = 1;
    content.levels = 400;
    auto job = std::make_unique<Job>();
    job->id = QStringLiteral("exp-%1").arg(m_nextId++);
    job->userId = user->id;
    job->instrument = instrument.canonical;
    job->period = QStringLiteral("sample");
    job->content = QJsonObject{{"kind", "book"}, {"resolution_min", 1}, {"step_mult", 1}, {"levels", 400}};
    job->columns = int(exportColumns(content).size());
    job->fileName = fileNameOf(job->instrument, job->period, true);
    job->path = m_files.filePath(job->id + QStringLiteral(".csv.gz"));
    job->createdAt = nowMs();
    const qint64 from = m_market->data.historyFromMs();
    const qint64 to = marketNowMs() / kMinuteMs * kMinuteMs;
    // The lambda keeps a reference to the instrument in the market data, and work calls it again
    // each time the span is exhausted.
    job->startOver = [this, &instrument, content, from, to] {
        return std::make_unique<ExportWriter>(m_market->data, instrument, content, from, to);
    };
    job->writer = job->startOver();
    // The stored level (0) makes the file size follow the text written: about the asked bytes plus
    // the header, the last slice's overshoot and the gzip framing.
    job->level = kStoredLevel;
    job->targetBytes = wanted;
    m_jobs.push_back(std::move(job));
    if (!m_worker.isActive())
        m_worker.start();
    return DevReply::json(recordJson(*m_jobs.back()), 202);
}

void ExportRoutes::addRoutes(DevRouter& router)
{
    // Wraps handlers so the user routes require sign-in; the two /dev routes are added without it.
    const auto signedIn = [this](std::function<DevReply(const DevRequest&, const DevUser&)> handler) {
        return requireSignIn(m_accounts, std::move(handler));
    };
    // A body that isn't a JSON object becomes an empty object, which validate refuses like any
    // request missing its fields.
    const auto bodyOf = [](const DevRequest& request) { return QJsonDocument::fromJson(request.http.body()).object(); };
    router.add("GET", QStringLiteral("/exports"),
               signedIn([this](const DevRequest&, const DevUser& user) { return list(user); }));
    router.add("POST", QStringLiteral("/exports/estimate"),
               signedIn([this, bodyOf](const DevRequest& request, const DevUser& user) {
                   return estimate(user, bodyOf(request));
               }));
    router.add("POST", QStringLiteral("/exports"),
               signedIn([this, bodyOf](const DevRequest& request, const DevUser& user) {
                   return create(user, bodyOf(request));
               }));
    router.add("GET", QStringLiteral("/exports/:id"), signedIn([this](const DevRequest& request, const DevUser& user) {
                   return one(user, request.params.value(QStringLiteral("id")));
               }));
    router.add("GET", QStringLiteral("/exports/:id/download"),
               signedIn([this](const DevRequest& request, const DevUser& user) {
                   return download(user, request.params.value(QStringLiteral("id")));
               }));
    router.add("POST", QStringLiteral("/dev/exports"),
               [this, bodyOf](const DevRequest& request) { return devControl(bodyOf(request)); });
    router.add("POST", QStringLiteral("/dev/exports/sample"),
               [this, bodyOf](const DevRequest& request) { return devSample(bodyOf(request)); });
}

} // namespace talvo::devservice

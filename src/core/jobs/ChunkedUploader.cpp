/*
 * Drives one file through the upload protocol as a single coroutine, with blocking reads and
 * hashing moved to pool threads. The plan returned by the init request fixes the chunk size and
 * count, so it is validated before any chunk arithmetic relies on it. Chunks then go out strictly
 * in index order, and the file is hashed before and after them so that a change in between stops
 * the job from being completed. Following the job and confirming participants are handed to the
 * follower, which shares the API client and sleeper given here.
 */
#include "core/jobs/ChunkedUploader.h"

#include "core/jobs/JobRequests.h"
#include "core/jobs/Sha256.h"
#include "core/jobs/UploadError.h"
#include "core/util/FileError.h"
#include "core/util/Offloaded.h"

#include <cmath>
#include <exception>

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <unistd.h>

namespace qv {

namespace {

// Reads `length` bytes at `offset`; fewer means the file shrank. pread leaves the file position
// alone, so the read can run on a pool thread while the file stays owned here.
QCoro::Task<QByteArray> readChunk(const QFile& file, qint64 offset, qint64 length)
{
    // The lambda gets copies of the descriptor and path, so the pool thread never touches the
    // QFile object.
    const int descriptor = file.handle();
    const QString path = file.fileName();
    // The future is made in a statement of its own: GCC 12 destroys a lambda that is a temporary of
    // a co_await expression twice.
    auto reading = QtConcurrent::run([descriptor, path, offset, length] {
        return offload<QByteArray>([&] {
            QByteArray data(length, Qt::Uninitialized);
            qint64 got = 0;
            // pread may return less than asked, so the loop continues from what it already has. An
            // interrupted call is simply repeated, and a return of 0 means the end of the file.
            while (got < length) {
                const ssize_t n = ::pread(descriptor, data.data() + got, size_t(length - got), off_t(offset + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw FileError(QStringLiteral("Could not read the file: %1.").arg(qt_error_string(errno)), path);
                if (n == 0)
                    break;
                got += n;
            }
            // Cuts off the uninitialized tail after a short read. If 4 bytes were asked for and 1
            // was left, the result has size 1, which upload() reports as a changed file.
            data.truncate(got);
            return data;
        });
    });
    auto result = co_await reading;
    co_return result.take();
}

// Kept outside the coroutines: GCC 12 mishandles QStringLiteral inside a coroutine.
FileError missingFile(const QString& path)
{
    return FileError(QStringLiteral("Could not find the file."), path);
}

FileError unopenedFile(const QFile& file)
{
    return FileError(QStringLiteral("Could not open the file: %1.").arg(file.errorString()), file.fileName());
}

QString freshRequestId()
{
    // QUuid writes its hex digits in lower case, hence the conversion.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Braced aggregates with temporaries are built outside the coroutines too: GCC 12 destroys such
// temporaries twice inside a coroutine frame.
UploadContract::InitRequest initRequest(const QFileInfo& info, qint64 size, const QString& hash,
    const QString& requestId, const RelationshipContext& context)
{
    const UploadContract::InitRequest::FileDescriptor descriptor {
        info.fileName(), size, ChunkedUploader::contentType(info.fileName()), hash};
    return UploadContract::InitRequest::make(
        {descriptor}, UploadContract::Limits::defaultChunkBytes, UploadContract::version, requestId, context);
}

ChunkedUploader::Handle handle(const QString& jobId, const QString& requestId)
{
    return ChunkedUploader::Handle {jobId, requestId};
}

} // namespace

ChunkedUploader::ChunkedUploader(QuorvelAPI& api, Clock& clock, Sleeper& sleeper)
    : m_api(api)
    , m_sleeper(sleeper)
    , m_follower(api, clock, sleeper)
{
}

std::optional<QString> ChunkedUploader::contentType(const QString& fileName)
{
    // Only the text after the last dot counts, in any letter case: "a.b.CSV" is text/csv.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("txt"))
        return QStringLiteral("text/plain");
    if (extension == QLatin1String("csv"))
        return QStringLiteral("text/csv");
    if (extension == QLatin1String("json"))
        return QStringLiteral("application/json");
    if (extension == QLatin1String("zip"))
        return QStringLiteral("application/zip");
    if (extension == QLatin1String("xml"))
        return QStringLiteral("application/xml");
    if (extension == QLatin1String("db"))
        return QStringLiteral("application/octet-stream");
    return std::nullopt;
}

// The chunk count must equal the size divided by the chunk size, rounded up: 10 bytes in chunks of
// 4 give (10 + 3) / 4 = 3. The range check on the chunk size stands before the division because &&
// stops at the first false term. Exactly one file with index 0 is expected, as the init request
// describes just one.
void ChunkedUploader::validate(const UploadContract::InitResponse& plan, qint64 fileSize)
{
    using namespace UploadContract;
    const bool accepted = plan.success && !plan.jobId.isEmpty() && plan.contractVersion == version
        && plan.chunkSize >= Limits::minChunkBytes && plan.chunkSize <= Limits::maxChunkBytes && plan.files.size() == 1
        && plan.files.first().index == 0 && plan.files.first().size == fileSize
        && plan.files.first().chunks == (fileSize + plan.chunkSize - 1) / plan.chunkSize;
    if (!accepted)
        throw UploadError::malformedPlan();
}

QCoro::Task<QString> ChunkedUploader::sha256(QString filePath)
{
    auto hashing
        = QtConcurrent::run([filePath] { return offload<QString>([&] { return sha256HexOfFile(filePath); }); });
    auto result = co_await hashing;
    co_return result.take();
}

QCoro::Task<ChunkedUploader::Handle> ChunkedUploader::upload(QString filePath, RelationshipContext context,
    std::optional<QString> uploadRequestId, PhaseCallback onPhase, CancellationToken token)
{
    // No conditional expression here: GCC 12 destroys its temporary twice inside a coroutine.
    QString requestId = freshRequestId();
    // A caller's id replaces the fresh one, and whichever is used goes into both the init request
    // and the returned handle.
    if (uploadRequestId)
        requestId = *uploadRequestId;
    onPhase(Phase::makePreparing());

    const QFileInfo info(filePath);
    if (!info.exists())
        throw missingFile(filePath);
    const qint64 size = info.size();
    // An empty file is refused before any request is made; it would have no chunks to send.
    if (size < 1)
        throw UploadError::emptyFile();
    if (size > UploadContract::Limits::maxFileBytes)
        throw UploadError::fileTooLarge(size, UploadContract::Limits::maxFileBytes);

    const QString hash = co_await sha256(filePath);
    // Hashing takes no token, so a cancellation during it is noticed only here, before a job is
    // created.
    token.throwIfCancelled();

    const UploadContract::InitRequest request = initRequest(info, size, hash, requestId, context);
    const UploadContract::InitResponse plan = co_await JobRequests::init(m_api, request, token);
    token.throwIfCancelled();
    // Reported before the plan is checked, so the caller learns the job id even when validation
    // then throws.
    onPhase(Phase::makeJobCreated(plan.jobId));
    validate(plan, size);

    const qint64 chunkSize = plan.chunkSize;
    const qint64 fileIndex = plan.files.first().index;
    const qint64 chunkCount = plan.files.first().chunks;
    QSet<qint64> onServer;
    // Only a recovered job can hold chunks already. For a new one the set stays empty and every
    // chunk is sent.
    if (plan.recoveredExistingJob.value_or(false))
        onServer = co_await uploadedChunks(plan.jobId, fileIndex, chunkCount);

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw unopenedFile(file);

    qint64 accounted = 0;
    for (qint64 index = 0; index < chunkCount; ++index) {
        token.throwIfCancelled();
        const qint64 offset = index * chunkSize;
        // The last chunk takes what remains. With 10 bytes in chunks of 4, index 2 starts at 8 and
        // has min(2, 4) = 2 bytes.
        const qint64 length = std::min(size - offset, chunkSize);
        if (onServer.contains(index)) {
            // Skipped chunks count as progress too; without this the total after the loop would
            // fall short of the file size.
            accounted += length;
            onPhase(Phase::makeUploading(accounted, size));
            continue;
        }
        const QByteArray data = co_await readChunk(file, offset, length);
        if (data.isEmpty() || data.size() != length)
            throw UploadError::fileChanged();
        co_await putChunk(plan.jobId, fileIndex, index, data, token);
        accounted += data.size();
        onPhase(Phase::makeUploading(accounted, size));
    }

    if (accounted != size)
        throw UploadError::fileChanged();
    // Catches an edit that kept the size, which the length checks cannot see. It has to come
    // before the complete request, which would otherwise finalize chunks that do not match the
    // hash declared at init.
    const QString hashAfter = co_await sha256(filePath);
    if (hashAfter != hash)
        throw UploadError::fileChanged();
    token.throwIfCancelled();

    onPhase(Phase::makeFinalizing());
    co_await JobRequests::complete(m_api, plan.jobId, token);
    co_await m_follower.follow(plan.jobId, JobFollower::defaultTimeout, onPhase, token);
    co_return handle(plan.jobId, requestId);
}

QCoro::Task<QSet<qint64>> ChunkedUploader::uploadedChunks(QString jobId, qint64 fileIndex, qint64 expected)
{
    std::optional<UploadContract::UploadProgress> progress;
    try {
        progress = co_await JobRequests::progress(m_api, jobId);
    } catch (...) {
        // A failed query costs only a full resend, so it does not fail the upload.
        co_return QSet<qint64>();
    }
    if (!progress || !progress->files)
        co_return QSet<qint64>();
    for (const auto& file : *progress->files) {
        if (file.index != fileIndex)
            continue;
        // A service that counts the file differently has a different plan: send everything again.
        if (file.chunks != expected)
            co_return QSet<qint64>();
        QSet<qint64> stored;
        for (const qint64 index : file.uploaded.value_or(QList<qint64>())) {
            // Indices outside the plan are dropped, and the set absorbs duplicates.
            if (index >= 0 && index < expected)
                stored.insert(index);
        }
        co_return stored;
    }
    co_return QSet<qint64>();
}

QCoro::Task<void> ChunkedUploader::putChunk(
    QString jobId, qint64 fileIndex, qint64 chunkIndex, QByteArray data, CancellationToken token)
{
    // Hashed once, since each attempt sends the same bytes.
    const QString hash = sha256Hex(data);
    for (int attempt = 0;; ++attempt) {
        // The pause is worked out in the handler but awaited after it, because C++ does not allow
        // co_await inside a catch block.
        std::optional<std::chrono::milliseconds> wait;
        try {
            co_await JobRequests::putChunk(m_api, jobId, fileIndex, chunkIndex, data, hash, token);
            co_return;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // Attempts count from 0, so a failure at attempt 4 is the fifth send and is rethrown
            // without another pause. An error that is not retryable is rethrown at once.
            if (attempt + 1 >= maxChunkSends || !JobRequests::isRetryable(error))
                throw;
            wait = std::chrono::seconds(1 << attempt);
            // The service's pause replaces the doubling one even when it is shorter: at attempt 3,
            // a retry-after of 2 s gives 2 s, not 8 s.
            if (const auto retryAfter = JobRequests::rateLimitRetryAfter(error))
                wait = std::min<std::chrono::milliseconds>(*retryAfter, longestRetryAfter);
        }
        co_await m_sleeper.sleep(*wait, token);
    }
}

QCoro::Task<void> ChunkedUploader::follow(
    QString jobId, std::chrono::milliseconds timeout, PhaseCallback onPhase, CancellationToken token)
{
    co_await m_follower.follow(std::move(jobId), timeout, std::move(onPhase), token);
}

QCoro::Task<void> ChunkedUploader::confirmParticipants(QString jobId, QString meName, QString themName,
    std::optional<QMap<QString, QString>> displayNames, bool acknowledgeExtraction)
{
    co_await m_follower.confirmParticipants(
        std::move(jobId), std::move(meName), std::move(themName), std::move(displayNames), acknowledgeExtraction);
}

} // namespace qv

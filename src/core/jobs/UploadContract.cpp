/*
 * Builds the JSON that opens an upload and reads the service's replies into plain records. On the
 * way out, InitRequest::make normalises the caller's values once and toJson writes them as they
 * stand. On the way in, each fromJson pulls its fields through a StrictJsonObject and asks ok()
 * after the last read, so one bad field turns the whole reply into nullopt and no half-filled
 * record gets out. Nothing is kept between calls.
 */
#include "core/jobs/UploadContract.h"

#include "core/jobs/StrictJsonObject.h"

#include <QJsonArray>

namespace qv::UploadContract {

namespace {

// Covers tab and the Unicode category Zs, which includes the no-break space. Line feed, carriage
// return and U+2028 lie outside it, so they stop the trimming.
bool isPlainWhitespace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

// Moves two bounds inward and copies what lies between. For "\t Ana \n" start goes to 2 while end
// stays at 7, because the last character is a line feed, and the result is "Ana \n".
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isPlainWhitespace(text.at(start)))
        ++start;
    // The bound is start, not 0: in an all-blank text the first loop has already reached end, so
    // this one stops at once and the result is empty.
    while (end > start && isPlainWhitespace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QJsonObject InitRequest::FileDescriptor::toJson() const
{
    QJsonObject object { { QStringLiteral("name"), name }, { QStringLiteral("size"), size } };
    // Tests for a value, not for text: an optional holding an empty string is still written.
    if (type)
        object.insert(QStringLiteral("type"), *type);
    if (sha256)
        object.insert(QStringLiteral("sha256"), *sha256);
    return object;
}

InitRequest InitRequest::make(QList<FileDescriptor> files, qint64 chunkSize, qint64 contractVersion,
    std::optional<QString> uploadRequestId, const RelationshipContext& context)
{
    InitRequest request;
    request.files = std::move(files);
    request.chunk_size = chunkSize;
    request.contract_version = contractVersion;
    request.uploadRequestId = std::move(uploadRequestId);
    request.userName = trimSpacesAndTabs(context.userName);
    request.contactName = trimSpacesAndTabs(context.contactName);
    request.insightsGoal = trimSpacesAndTabs(context.insightsGoal);

    // The values below must be read from this copy after reconcile(), so that the family role is
    // decided by the reconciled track and not by the one passed in.
    RelationshipContext reconciled = context;
    reconciled.reconcile();
    request.relationshipTrack = rawValue(reconciled.track);
    request.relationshipState = rawValue(reconciled.state);
    request.analysisIntent = rawValue(reconciled.intent);
    // For any other track the role is an empty string, which toJson still sends.
    request.familyRole = reconciled.track == RelationshipTrack::familial ? rawValue(reconciled.familyRole) : QString();
    return request;
}

QJsonObject InitRequest::toJson() const
{
    QJsonArray fileArray;
    for (const FileDescriptor& file : files)
        fileArray.append(file.toJson());
    QJsonObject object {
        { QStringLiteral("files"), fileArray },
        { QStringLiteral("chunk_size"), chunk_size },
        { QStringLiteral("contract_version"), contract_version },
        { QStringLiteral("userName"), userName },
        { QStringLiteral("contactName"), contactName },
        { QStringLiteral("insightsGoal"), insightsGoal },
        { QStringLiteral("relationshipTrack"), relationshipTrack },
        { QStringLiteral("relationshipState"), relationshipState },
        { QStringLiteral("analysisIntent"), analysisIntent },
        { QStringLiteral("familyRole"), familyRole },
    };
    if (uploadRequestId)
        object.insert(QStringLiteral("uploadRequestId"), *uploadRequestId);
    return object;
}

std::optional<InitResponse::FilePlan> InitResponse::FilePlan::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    FilePlan plan;
    plan.index = json.requiredInteger("index");
    plan.name = json.requiredText("name");
    plan.size = json.requiredInteger("size");
    plan.chunks = json.requiredInteger("chunks");
    plan.sha256 = json.text("sha256");
    if (!json.ok())
        return std::nullopt;
    return plan;
}

// Reads success without judging it: a reply that says false still gives a record, so the caller
// has to look at the field.
std::optional<InitResponse> InitResponse::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    InitResponse response;
    response.success = json.requiredBoolean("success");
    response.jobId = json.requiredText("jobId");
    response.status = json.requiredText("status");
    response.chunkSize = json.requiredInteger("chunkSize");
    const auto files = json.list<FilePlan>("files", &FilePlan::fromJson);
    response.contractVersion = json.requiredInteger("contractVersion");
    response.recoveredExistingJob = json.boolean("recoveredExistingJob");
    // Unlike in UploadProgress, the file list is mandatory here, and it must hold a value before
    // it is dereferenced below.
    if (!json.ok() || !files)
        return std::nullopt;
    response.files = *files;
    return response;
}

std::optional<UploadProgress::FileProgress> UploadProgress::FileProgress::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    FileProgress progress;
    progress.index = json.requiredInteger("index");
    progress.name = json.text("name");
    progress.chunks = json.requiredInteger("chunks");
    progress.uploaded = json.integerList("uploaded");
    progress.uploadedCount = json.integer("uploadedCount");
    progress.missingCount = json.integer("missingCount");
    if (!json.ok())
        return std::nullopt;
    return progress;
}

std::optional<UploadProgress> UploadProgress::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    UploadProgress progress;
    progress.success = json.boolean("success");
    progress.jobId = json.text("jobId");
    progress.status = json.text("status");
    progress.stage = json.text("stage");
    progress.chunkSize = json.integer("chunkSize");
    progress.files = json.list<FileProgress>("files", &FileProgress::fromJson);
    if (!json.ok())
        return std::nullopt;
    return progress;
}

// Both flags have to be present, but false is accepted: a returned record alone does not mean the
// chunk was stored.
std::optional<ChunkAck> ChunkAck::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    ChunkAck ack;
    ack.ok = json.requiredBoolean("ok");
    ack.received = json.requiredBoolean("received");
    ack.ms = json.integer("ms");
    if (!json.ok())
        return std::nullopt;
    return ack;
}

std::optional<CompleteResponse> CompleteResponse::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    CompleteResponse response;
    response.jobId = json.requiredText("jobId");
    response.status = json.requiredText("status");
    response.message = json.text("message");
    response.idempotent = json.boolean("idempotent");
    if (!json.ok())
        return std::nullopt;
    return response;
}

} // namespace qv::UploadContract

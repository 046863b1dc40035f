#pragma once

// The versioned agreement with the service for handing over one conversation file: the contract
// version, the size limits, the init request (the file's descriptor and the relationship context),
// the upload plan, the progress report that lets an interrupted upload resume, and the short
// replies to a stored chunk and to the completion. Requests are only encoded and replies only read,
// strictly: a reply that breaks its record's rules is not read at all.
//
// Keys are written exactly as the service spells them, including the two snake_case members of the
// init request ("chunk_size", "contract_version").

#include "core/jobs/RelationshipContext.h"

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace qv::UploadContract {

inline constexpr qint64 version = 2;

namespace Limits {
inline constexpr qint64 defaultChunkBytes = 1048576;
inline constexpr qint64 minChunkBytes = 262144;
inline constexpr qint64 maxChunkBytes = 8388608;
// A file of exactly this size is still accepted.
inline constexpr qint64 maxFileBytes = 500 * 1048576;
inline constexpr int maxFiles = 50;
} // namespace Limits

struct InitRequest
{
    struct FileDescriptor
    {
        QString name;
        qint64 size = 0;
        std::optional<QString> type;
        // The whole file's SHA-256 in 64 lower-case hexadecimal digits.
        std::optional<QString> sha256;

        bool operator==(const FileDescriptor&) const = default;
        QJsonObject toJson() const;
    };

    QList<FileDescriptor> files;
    qint64 chunk_size = Limits::defaultChunkBytes;
    qint64 contract_version = version;
    std::optional<QString> uploadRequestId;
    QString userName;
    QString contactName;
    QString insightsGoal;
    QString relationshipTrack;
    QString relationshipState;
    QString analysisIntent;
    QString familyRole;

    // Fills the request: the three texts trimmed of spaces and tabs (not line breaks), the
    // relationship values from a reconciled copy of `context`, the family role only for the
    // familial track. The caller's context is left as it is.
    static InitRequest make(QList<FileDescriptor> files, qint64 chunkSize, qint64 contractVersion,
        std::optional<QString> uploadRequestId, const RelationshipContext& context);

    // No null members: an absent member is left out.
    QJsonObject toJson() const;
};

struct InitResponse
{
    struct FilePlan
    {
        qint64 index = 0;
        QString name;
        qint64 size = 0;
        qint64 chunks = 0;
        std::optional<QString> sha256;

        static std::optional<FilePlan> fromJson(const QJsonValue& value);
    };

    bool success = false;
    QString jobId;
    QString status;
    qint64 chunkSize = 0;
    QList<FilePlan> files;
    qint64 contractVersion = 0;
    std::optional<bool> recoveredExistingJob;

    static std::optional<InitResponse> fromJson(const QJsonValue& value);
};

struct UploadProgress
{
    struct FileProgress
    {
        qint64 index = 0;
        std::optional<QString> name;
        qint64 chunks = 0;
        std::optional<QList<qint64>> uploaded;
        std::optional<qint64> uploadedCount;
        std::optional<qint64> missingCount;

        static std::optional<FileProgress> fromJson(const QJsonValue& value);
    };

    std::optional<bool> success;
    std::optional<QString> jobId;
    std::optional<QString> status;
    std::optional<QString> stage;
    std::optional<qint64> chunkSize;
    std::optional<QList<FileProgress>> files;

    static std::optional<UploadProgress> fromJson(const QJsonValue& value);
};

struct ChunkAck
{
    bool ok = false;
    bool received = false;
    std::optional<qint64> ms;

    static std::optional<ChunkAck> fromJson(const QJsonValue& value);
};

struct CompleteResponse
{
    QString jobId;
    QString status;
    std::optional<QString> message;
    std::optional<bool> idempotent;

    static std::optional<CompleteResponse> fromJson(const QJsonValue& value);
};

// Removes the platform's plain whitespace (Unicode space separators and tab) at both ends; line
// breaks and inner whitespace stay.
QString trimSpacesAndTabs(const QString& text);

} // namespace qv::UploadContract

/*
 * Creates the uploader's errors through one factory per kind and words each of them for the user.
 * A factory sets the kind, then any payload, and last stores the sentence from errorDescription()
 * as UTF-8 in m_what. That order matters because the sentence can depend on the payload. The
 * constructor leaves m_what empty, so a new factory has to fill it too.
 */
#include "core/jobs/UploadError.h"

namespace qv {

UploadError::UploadError(Kind kind)
    : m_kind(kind)
{ }

UploadError UploadError::fileTooLarge(qint64 bytes, qint64 limit)
{
    UploadError error(Kind::fileTooLarge);
    error.m_bytes = bytes;
    error.m_limit = limit;
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

// The message is kept as it came even when it is blank; only the sentence falls back to the
// standard text.
UploadError UploadError::analysisFailed(std::optional<QString> message)
{
    UploadError error(Kind::analysisFailed);
    error.m_message = std::move(message);
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

UploadError UploadError::emptyFile()
{
    UploadError error(Kind::emptyFile);
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

UploadError UploadError::malformedPlan()
{
    UploadError error(Kind::malformedPlan);
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

UploadError UploadError::fileChanged()
{
    UploadError error(Kind::fileChanged);
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

UploadError UploadError::timedOutWaiting()
{
    UploadError error(Kind::timedOutWaiting);
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

QString UploadError::errorDescription() const
{
    switch (m_kind) {
    case Kind::fileTooLarge:
        // Integer division drops any fraction of a megabyte: a limit of 524288000 bytes reads
        // "500MB", one of 1572864 reads "1MB".
        return QStringLiteral("That export is larger than the %1MB limit.").arg(m_limit / 1048576);
    case Kind::analysisFailed:
        // A blank text from the service would leave the user with an empty failure line.
        if (m_message && !m_message->trimmed().isEmpty())
            return *m_message;
        return QStringLiteral("The analysis failed. Please try again.");
    case Kind::emptyFile:
        return QStringLiteral("That file is empty.");
    case Kind::malformedPlan:
        return QStringLiteral("The server didn't return an upload plan this version understands.");
    case Kind::fileChanged:
        return QStringLiteral("The file changed while uploading. Choose the finished export and try again.");
    case Kind::timedOutWaiting:
        return QStringLiteral("This is taking longer than usual. The read keeps going without this window \u2014 it "
                              "will be in Command Center when it lands.");
    }
    return {};
}

// The pointer belongs to m_what and is valid only as long as this error object lives unchanged.
const char* UploadError::what() const noexcept
{
    return m_what.constData();
}

} // namespace qv

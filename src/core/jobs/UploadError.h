#pragma once

// The uploader's own failures, each with the one sentence the user sees. Failures of the service
// call itself arrive as QuorvelAPIError instead.

#include <exception>
#include <optional>

#include <QByteArray>
#include <QString>

namespace qv {

class UploadError : public std::exception
{
public:
    enum class Kind { fileTooLarge, analysisFailed, emptyFile, malformedPlan, fileChanged, timedOutWaiting };

    static UploadError fileTooLarge(qint64 bytes, qint64 limit);
    static UploadError analysisFailed(std::optional<QString> message);
    static UploadError emptyFile();
    static UploadError malformedPlan();
    static UploadError fileChanged();
    static UploadError timedOutWaiting();

    Kind kind() const { return m_kind; }
    qint64 bytes() const { return m_bytes; }
    qint64 limit() const { return m_limit; }
    // The service's text of a failed analysis, as it came.
    const std::optional<QString>& message() const { return m_message; }

    // The sentence shown to the user.
    QString errorDescription() const;
    const char* what() const noexcept override;

    bool operator==(const UploadError& other) const
    {
        return m_kind == other.m_kind && m_bytes == other.m_bytes && m_limit == other.m_limit
            && m_message == other.m_message;
    }

private:
    explicit UploadError(Kind kind);

    Kind m_kind;
    qint64 m_bytes = 0;
    qint64 m_limit = 0;
    std::optional<QString> m_message;
    QByteArray m_what;
};

} // namespace qv

#include "core/library/ReadTitles.h"

#include "core/util/AtomicFile.h"
#include "core/util/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

namespace qv {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QHash<QString, QString> readTitles(const QString& path)
{
    QHash<QString, QString> titles;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return titles;
    const QJsonObject stored
        = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("titles")).toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value().isString() && !it.key().isEmpty() && !it.value().toString().isEmpty())
            titles.insert(it.key(), it.value().toString());
    }
    return titles;
}

} // namespace

ReadTitles& ReadTitles::shared()
{
    static ReadTitles titles;
    return titles;
}

QString ReadTitles::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("read-titles.json"));
}

bool ReadTitles::isTranscriptName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^quorvel-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.txt$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

void ReadTitles::setPath(const QString& path)
{
    m_path = path;
    m_titles = path.isEmpty() ? QHash<QString, QString>() : readTitles(path);
}

std::optional<QString> ReadTitles::title(const QString& jobId) const
{
    const auto found = m_titles.constFind(jobId);
    return found == m_titles.constEnd() ? std::nullopt : std::optional(found.value());
}

void ReadTitles::remember(const QString& jobId, const QString& title)
{
    if (jobId.isEmpty() || title.isEmpty() || m_titles.value(jobId) == title)
        return;
    m_titles.insert(jobId, title);
    save();
}

void ReadTitles::forget(const QString& jobId)
{
    if (m_titles.remove(jobId) > 0)
        save();
}

void ReadTitles::forgetAll()
{
    m_titles.clear();
    save();
}

std::optional<QString> ReadTitles::nameOf(const JobSummary& job) const
{
    if (job.fileName && isTranscriptName(*job.fileName)) {
        if (std::optional<QString> remembered = title(job.jobId))
            return remembered;
    }
    return job.fileName;
}

void ReadTitles::save() const
{
    if (m_path.isEmpty())
        return;
    QJsonObject titles;
    for (auto it = m_titles.constBegin(); it != m_titles.constEnd(); ++it)
        titles.insert(it.key(), it.value());
    const QByteArray bytes
        = QJsonDocument(QJsonObject {{QStringLiteral("titles"), titles}}).toJson(QJsonDocument::Compact);
    try {
        // Conversation names are private: the folder made for them and the file are the owner's alone.
        const QString folder = QFileInfo(m_path).absolutePath();
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFileAtomically(m_path, bytes, ownerOnly);
    } catch (const FileError&) {
        // Titles are a courtesy: the reads themselves live on the service. They stay in memory.
    }
}

} // namespace qv

/*
 * Holds read titles in a hash by job id and mirrors the hash, with the digested account, to one
 * JSON file. setPath loads that file and replaces whatever is in memory, so it belongs before the
 * first remember or setAccount. Those two, like forget and forgetAll, change memory first and then
 * have save rewrite the whole file. nameOf is the reading side, choosing between a stored title
 * and the job's own file name.
 */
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

struct StoredTitles
{
    // Both members go into the store together in setPath, so titles are not paired with the
    // account of an earlier file.
    QHash<QString, QString> titles;
    std::optional<AccountIdentity> account;
};

StoredTitles readTitles(const QString& path)
{
    StoredTitles stored;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stored;
    // Text that does not parse gives a null document, whose object is empty, so a damaged file
    // reads like a missing one.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject titles = root.value(QStringLiteral("titles")).toObject();
    for (auto it = titles.begin(); it != titles.end(); ++it) {
        if (it.value().isString() && !it.key().isEmpty() && !it.value().toString().isEmpty())
            stored.titles.insert(it.key(), it.value().toString());
    }
    // An account that is not an object names nobody: its titles belong to no one who can sign in.
    if (const QJsonValue account = root.value(QStringLiteral("account")); !account.isUndefined())
        stored.account = AccountIdentity::fromJson(account.toObject());
    return stored;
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
    // Compiled once and reused for later calls. The hexadecimal digits and the prefix match in
    // either case.
    static const QRegularExpression pattern(
        QStringLiteral("^quorvel-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.txt$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

void ReadTitles::setPath(const QString& path)
{
    m_path = path;
    StoredTitles stored = path.isEmpty() ? StoredTitles() : readTitles(path);
    m_titles = std::move(stored.titles);
    m_account = std::move(stored.account);
}

std::optional<QString> ReadTitles::title(const QString& jobId) const
{
    const auto found = m_titles.constFind(jobId);
    return found == m_titles.constEnd() ? std::nullopt : std::optional(found.value());
}

void ReadTitles::remember(const QString& jobId, const QString& title)
{
    // A job id not yet stored yields an empty string here, which cannot equal the non-empty title,
    // so new ids pass. Repeating a known title costs no file write.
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
    // Only the titles go; m_account stays and is written again by save.
    m_titles.clear();
    save();
}

bool ReadTitles::setAccount(const AccountIdentity& account)
{
    // The stored identity is digested, so the incoming one must be digested before the two are
    // compared.
    const AccountIdentity digested = account.digested();
    // With no stored account this is false, so unclaimed titles are kept and pass to the account
    // set below.
    const bool another = m_account && !m_account->isSameAs(digested);
    // An identity that counts as the same but is not equal goes on: the titles stay, the newer
    // digests are saved and the result is false.
    if (!another && m_account == digested)
        return false;
    // Taken before the clearing below, which would make it false every time.
    const bool dropped = another && !m_titles.isEmpty();
    if (another)
        m_titles.clear();
    m_account = digested;
    save();
    return dropped;
}

std::optional<QString> ReadTitles::nameOf(const JobSummary& job) const
{
    // Any other file name wins over a remembered title.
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
    QJsonObject root {{QStringLiteral("titles"), titles}};
    // Left out while unclaimed, so that the next load finds no account and the titles can still be
    // adopted.
    if (m_account)
        root.insert(QStringLiteral("account"), m_account->toJson());
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    try {
        // Conversation names are private: the folder made for them and the file are the owner's alone.
        const QString folder = QFileInfo(m_path).absolutePath();
        // Only a folder created here gets its permissions set; one that already exists keeps its
        // own.
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFileAtomically(m_path, bytes, ownerOnly);
    } catch (const FileError&) {
        // Titles are a courtesy: the reads themselves live on the service. They stay in memory.
    }
}

} // namespace qv

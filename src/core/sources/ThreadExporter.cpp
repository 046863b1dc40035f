/*
 * Turns a conversation or a mail correspondence into a one-line-per-message transcript in a
 * temporary file. Both public exports feed one template, which redacts, flattens, stamps and
 * labels the messages, collects the lines in memory and creates the file only once there is at
 * least one line. The returned Output shares ownership of that file with its copies. Failures
 * travel as exceptions: ExportError for an empty result, FileError for trouble with folders or
 * writing. The default folder is checked for type, owner and mode each time it is asked for.
 */
#include "core/sources/ThreadExporter.h"

#include "core/util/FileError.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace qv::ThreadExporter {

namespace {

constexpr qsizetype writeChunk = 1 << 20;

QString counterpartLabelPlaceholder()
{
    return QStringLiteral("Counterparty");
}

// The service reads the transcript line by line, so every kind of line break inside a message (or
// a name) becomes a space: one message is always one line.
QString oneLine(QString text)
{
    // The pair goes first so that it becomes one space; the loop alone would make two of it.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

// Keeps the last two decimal digits, so 5 gives "05"; callers pass values from 0 to 99.
void appendTwoDigits(QString& out, int value)
{
    out.append(QLatin1Char(char('0' + value / 10 % 10)));
    out.append(QLatin1Char(char('0' + value % 10)));
}

// Months, days and hours: one or two digits, no padding.
void appendNumber(QString& out, int value)
{
    if (value >= 10)
        out.append(QLatin1Char(char('0' + value / 10 % 10)));
    out.append(QLatin1Char(char('0' + value % 10)));
}

// The line's time in the zone the system names now. tzset() is called once per transcript by the
// caller: Qt's own local-time conversion re-reads the zone file for every message.
QString localStamp(const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    // Rounds towards the earlier second, as plain division would round negative times towards
    // zero: -1 ms gives -(1000 / 1000) = -1, and -1000 ms gives -(1999 / 1000) = -1.
    const time_t seconds = time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
    struct tm local
    {
    };
    if (!::localtime_r(&seconds, &local))
        return QString();
    QString out;
    out.reserve(22);
    appendNumber(out, local.tm_mon + 1);
    out.append(QLatin1Char('/'));
    appendNumber(out, local.tm_mday);
    out.append(QLatin1Char('/'));
    // tm_year counts from 1900, so 2024 is stored as 124 and printed as "24".
    appendTwoDigits(out, std::abs(local.tm_year + 1900) % 100);
    out.append(QLatin1String(", "));
    // Twelve-hour clock: hours 0 and 12 both leave 0 and are shown as 12, while 13 is shown as 1;
    // AM or PM comes from the full hour below.
    const int hour = local.tm_hour % 12;
    appendNumber(out, hour == 0 ? 12 : hour);
    out.append(QLatin1Char(':'));
    appendTwoDigits(out, local.tm_min);
    out.append(QLatin1Char(':'));
    appendTwoDigits(out, local.tm_sec);
    out.append(local.tm_hour < 12 ? QLatin1String(" AM") : QLatin1String(" PM"));
    return out;
}

QString fileError(const QString& path)
{
    Q_UNUSED(path)
    return QStringLiteral("The file couldn't be saved.");
}

// Must keep matching the names built in writeTemporary(), or removeUnusedTranscripts() would ask
// for the wrong files.
const QString transcriptNamePattern = QStringLiteral("quorvel-*.txt");

// Makes `path` a folder of the user's own with mode 0700, refusing a link or another's folder.
void makePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw FileError(fileError(path), path);
    struct stat info
    {
    };
    // lstat() looks at a symbolic link itself, not its target, so a link fails the folder test.
    // Ownership is settled before the mode is touched.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw FileError(fileError(path), path);
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw FileError(fileError(path), path);
}

// Returns the finished file's owner. If writing throws, the local owner is the only one and goes
// away with the half-written file.
std::shared_ptr<OwnedTempFile> writeTemporary(const QStringList& lines, QString directory)
{
    if (directory.isEmpty())
        directory = transcriptFolder();
    const QString name
        = QStringLiteral("quorvel-%1.txt").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // Created with mode 0600 and O_EXCL before anything is written: there is no moment in which
    // another user could read it.
    auto owned = std::make_shared<OwnedTempFile>(OwnedTempFile::create(name, directory));
    QFile file(owned->path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(fileError(owned->path()), owned->path());
    writeLines(file, lines, owned->path());
    file.close();
    // Buffered data may reach the disk only in close(), so a full disk can first show here.
    if (file.error() != QFileDevice::NoError)
        throw FileError(fileError(owned->path()), owned->path());
    return owned;
}

// `fields` returns a message's text, date and sent-by-me flag as a tuple, which lets one body
// serve both message types.
template <typename Message, typename Fields>
Output exportThread(const QString& displayName, const QList<Message>& messages, const VitrelVeil::Options& veil,
    const QString& directory, Fields fields)
{
    // With names redacted, the sender column must not give away the name either. Otherwise the
    // name is flattened, since a line break in it would split every line it labels.
    const QString label = veil.namesInText ? counterpartLabelPlaceholder() : oneLine(displayName);
    const QStringList names {displayName};
    const bool redacting = veil != VitrelVeil::Options::off();
    std::map<QString, int> redactions;
    ::tzset();
    QStringList lines;
    lines.reserve(messages.size());
    for (const Message& message : messages) {
        const auto [text, date, isFromMe] = fields(message);
        QString body = text;
        // Redaction comes before flattening because the rules treat a line feed as a boundary:
        // "555" and "123 4567" on separate lines are no phone number, but joined by a space they
        // would match.
        if (redacting) {
            VitrelVeil::Result result = VitrelVeil::redact(body, veil, names);
            body = std::move(result.text);
            for (const auto& [key, count] : result.counts)
                redactions[key] += count;
        }
        body = oneLine(std::move(body)).trimmed();
        // Messages without text, or with only white space, give no line and are not counted in
        // messageCount.
        if (body.isEmpty())
            continue;
        QString line;
        line.reserve(body.size() + label.size() + 28);
        line.append(QLatin1Char('[')).append(localStamp(date)).append(QLatin1String("] "));
        line.append(isFromMe ? QStringLiteral("Me") : label).append(QLatin1String(": ")).append(body);
        lines.append(std::move(line));
    }
    // Thrown before the file is created, so an empty export leaves nothing behind.
    if (lines.isEmpty())
        throw ExportError(ExportError::Kind::nothingToExport);

    Output output;
    output.file = writeTemporary(lines, directory);
    output.messageCount = int(lines.size());
    output.participants = QStringList {QStringLiteral("Me"), label};
    output.redactions = std::move(redactions);
    return output;
}

} // namespace

QString transcriptFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString parent;
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        parent = QDir(runtime).filePath(QStringLiteral("quorvel"));
        // The parent is made first because mkdir() creates a single level.
        makePrivateFolder(parent);
    } else {
        parent = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (parent.isEmpty() || !QDir().mkpath(parent))
            throw FileError(fileError(parent), parent);
    }
    const QString folder = QDir(parent).filePath(QStringLiteral("transcripts"));
    makePrivateFolder(folder);
    return folder;
}

// Looks only in the default folder; transcripts exported to a directory of the caller's choice are
// not covered. Asking for the folder also creates it if needed.
int removeUnusedTranscripts()
{
    try {
        return OwnedTempFile::removeAbandoned(transcriptFolder(), {transcriptNamePattern});
    } catch (const FileError&) {
        return 0; // no folder, nothing left behind
    }
}

int Output::redactionTotal() const
{
    int sum = 0;
    for (const auto& [key, count] : redactions)
        sum += count;
    return sum;
}

ExportError::ExportError(Kind kind)
    : m_kind(kind)
{
}

QString ExportError::errorDescription() const
{
    return QStringLiteral("That conversation has no text messages to analyse — only attachments or reactions.");
}

// Returns a literal, so the pointer stays valid and nothing is allocated in a noexcept function.
// The wording repeats errorDescription(); change both together.
const char* ExportError::what() const noexcept
{
    return "That conversation has no text messages to analyse — only attachments or reactions.";
}

Output exportConversation(const ChatDatabase::Conversation& conversation, const QList<ChatDatabase::Message>& messages,
    const VitrelVeil::Options& veil, const QString& directory)
{
    return exportThread(conversation.displayName, messages, veil, directory, [](const ChatDatabase::Message& m) {
        // The tuple type is spelled out to carry references; std::make_tuple would copy each text
        // and date. They stay valid while the message list lives.
        return std::tuple<const QString&, const QDateTime&, bool>(m.text, m.date, m.isFromMe);
    });
}

Output exportCorrespondent(const MailStore::Correspondent& correspondent, const QList<MailStore::MailMessage>& messages,
    const VitrelVeil::Options& veil, const QString& directory)
{
    return exportThread(correspondent.displayName, messages, veil, directory, [](const MailStore::MailMessage& m) {
        return std::tuple<const QString&, const QDateTime&, bool>(m.text, m.date, m.isFromMe);
    });
}

QString stamp(const QDateTime& date)
{
    ::tzset();
    return localStamp(date);
}

// Gathers lines into chunks of about 1 MiB to keep device writes few; `path` serves only the
// error.
void writeLines(QIODevice& device, const QStringList& lines, const QString& path)
{
    QByteArray buffer;
    buffer.reserve(writeChunk + 4096);
    const auto flush = [&] {
        if (buffer.isEmpty())
            return;
        // A short write counts as failure, just like -1.
        if (device.write(buffer) != buffer.size())
            throw FileError(fileError(path), path);
        buffer.clear();
    };
    for (const QString& line : lines) {
        buffer.append(line.toUtf8());
        buffer.append('\n');
        if (buffer.size() >= writeChunk)
            flush();
    }
    // Sends the remainder; a transcript under 1 MiB is written entirely here.
    flush();
}

} // namespace qv::ThreadExporter

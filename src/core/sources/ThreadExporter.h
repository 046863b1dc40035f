#pragma once

// Writes one Messages conversation or Mail correspondence as the plain-text transcript that is
// uploaded: one line per message, "[M/d/yy, h:mm:ss a] <sender>: <text>", redacted first when the
// user chose so. The file is created owner-only in the application's private transcript folder and
// removed when the last copy of the Output that owns it goes away. Synchronous: run it in a
// background task.

#include "core/sources/ChatDatabase.h"
#include "core/sources/MailStore.h"
#include "core/sources/VitrelVeil.h"
#include "core/util/OwnedTempFile.h"

#include <exception>
#include <map>
#include <memory>

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <QUrl>

namespace qv::ThreadExporter {

struct Output
{
    // Owns the file: it is removed when the last copy of this Output is destroyed, or earlier
    // through file->remove().
    std::shared_ptr<OwnedTempFile> file;
    int messageCount = 0;
    QStringList participants; // "Me", then the counterpart label
    std::map<QString, int> redactions; // replacements per rule key over all messages

    QString filePath() const { return file ? file->path() : QString(); }
    QUrl fileUrl() const { return QUrl::fromLocalFile(filePath()); }
    int redactionTotal() const;
};

class ExportError : public std::exception
{
public:
    enum class Kind { nothingToExport };

    explicit ExportError(Kind kind = Kind::nothingToExport);
    Kind kind() const { return m_kind; }
    QString errorDescription() const;
    const char* what() const noexcept override;

private:
    Kind m_kind;
};

// Both throw ExportError when no message has text, and FileError when the file cannot be written.
// `directory` is transcriptFolder() when empty.
Output exportConversation(const ChatDatabase::Conversation& conversation, const QList<ChatDatabase::Message>& messages,
    const VitrelVeil::Options& veil = VitrelVeil::Options::off(), const QString& directory = {});
Output exportCorrespondent(const MailStore::Correspondent& correspondent, const QList<MailStore::MailMessage>& messages,
    const VitrelVeil::Options& veil = VitrelVeil::Options::off(), const QString& directory = {});

// Where transcripts are written: "quorvel/transcripts" under $XDG_RUNTIME_DIR when that folder
// exists (it lives in memory and goes with the session), else "transcripts" in the application's
// cache folder. Created on first use, private to the user (0700). Throws FileError when it cannot
// be made, or when what stands there is not a folder of the user's own.
QString transcriptFolder();

// Removes every transcript in transcriptFolder() that no read is using: those left behind when
// the application was killed or crashed during a read. Reads running in this process or in
// another one keep theirs. Returns how many went; never throws. Run at start, in the background.
int removeUnusedTranscripts();

// The time stamp of a line, in the local time zone: "3/7/24, 9:05:03 PM".
QString stamp(const QDateTime& date);

// Writes the lines, each ended by a line feed, as UTF-8. Throws FileError when the device fails.
void writeLines(QIODevice& device, const QStringList& lines, const QString& path);

} // namespace qv::ThreadExporter

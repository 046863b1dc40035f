#pragma once

// The titles the user saw when starting reads from Messages or Mail (the conversation's or the
// correspondent's name), remembered on this computer by job id. The service knows such a read only by
// the transcript's file name ("quorvel-" and a UUID), which is sent as it is because it says nothing
// about the conversation; wherever a read's name is such a name, the remembered title is shown.
//
// One process-wide store, kept in memory until the application names its file: then every change is
// written there at once, atomically and readable by the owner alone. A file that cannot be written
// leaves the titles in memory for this run; one that cannot be read counts as empty.
//
// The titles belong to the account that started those reads. The file names that account only by
// digests of its id and e-mail address; when another account signs in on this computer, the titles
// are cleared. Titles kept before the file named an account go to the first account that signs in.

#include "core/api/AccountIdentity.h"
#include "core/jobs/JobSummary.h"

#include <optional>

#include <QHash>
#include <QString>

namespace qv {

class ReadTitles
{
public:
    ReadTitles() = default;

    static ReadTitles& shared();
    // "read-titles.json" in the application's data folder.
    static QString defaultPath();
    // Whether `name` is the file name of a transcript written for upload.
    static bool isTranscriptName(const QString& name);

    // Where the titles are kept from now on; the file's titles are read at once. Empty: memory only.
    void setPath(const QString& path);
    const QString& path() const { return m_path; }

    std::optional<QString> title(const QString& jobId) const;
    // An empty title or job id is not remembered.
    void remember(const QString& jobId, const QString& title);
    void forget(const QString& jobId);
    void forgetAll();

    // The account signed in now: the titles of another account (or of one that named nobody) are
    // cleared, those of this one kept. Returns whether titles of another account were let go.
    bool setAccount(const AccountIdentity& account);

    // The name a read is shown by: the remembered title when the service names it by a transcript,
    // else the service's own name.
    std::optional<QString> nameOf(const JobSummary& job) const;

private:
    void save() const;

    QString m_path;
    QHash<QString, QString> m_titles;
    // Digested; absent while no account has claimed the titles.
    std::optional<AccountIdentity> m_account;
};

} // namespace qv

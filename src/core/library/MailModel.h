#pragma once

// The people the user has exchanged mail with on this computer: a scan of Mail's message files that
// tallies each counterpart, keeps those with at least five messages and lists them most messages
// first. It also gathers the addresses that count as the user's own, which decide, here and in the
// transcript of a read, which messages the user sent. Lives on the GUI thread; only the scan runs
// off it.

#include "core/sources/MailStore.h"

#include <optional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class MailModel : public QObject
{
    Q_OBJECT

public:
    // Counterparts with fewer parsed messages are receipts and newsletters, not people.
    static constexpr qint64 minimumMessages = 5;

    struct ScanResult
    {
        QList<MailStore::Correspondent> correspondents;
        std::optional<QString> failure;

        bool operator==(const ScanResult&) const = default;
    };

    explicit MailModel(QObject* parent = nullptr);
    ~MailModel() override;

    const QList<MailStore::Correspondent>& correspondents() const { return m_correspondents; }
    bool isLoading() const { return m_isLoading; }
    qint64 scanned() const { return m_scanned; }
    const QSet<QString>& myAddresses() const { return m_myAddresses; }
    // Why the last scan could not read the Mail folder, or nothing.
    const std::optional<QString>& failure() const { return m_failure; }
    // Whether the newest versioned Mail folder exists, asked anew on every call.
    bool isAvailable() const;

    // Scans again unless a scan is running (then it returns at once and `signedInEmail` is not
    // added). The scan runs to its end and its result is stored even when the caller goes away.
    QCoro::Task<void> load(std::optional<QString> signedInEmail);

    // The scan itself: blocking, safe on any thread, never throws.
    static ScanResult scan(const QSet<QString>& myAddresses);
    // The correspondents whose name or address contains the search text (trimmed of spaces and
    // tabs, any letter case), in the given order; all of them when nothing is left of the text.
    static QList<MailStore::Correspondent> matching(
        const QList<MailStore::Correspondent>& correspondents, const QString& search);

Q_SIGNALS:
    void correspondentsChanged();
    void isLoadingChanged();
    void scannedChanged();
    void myAddressesChanged();
    void failureChanged();

private:
    void store(const ScanResult& result);
    void setLoading(bool loading);

    QList<MailStore::Correspondent> m_correspondents;
    bool m_isLoading = false;
    qint64 m_scanned = 0;
    QSet<QString> m_myAddresses;
    std::optional<QString> m_failure;
};

} // namespace qv

#include "core/library/MailModel.h"

#include "core/sources/SourceText.h"

#include <algorithm>
#include <exception>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace qv {

namespace {

// Counts per counterpart with their earliest and latest dates, in the order the addresses first
// appeared, so that equal counts come out in a stable order.
class Tally
{
public:
    void add(const MailStore::MailMessage& message)
    {
        const auto found = m_index.constFind(message.counterpart);
        if (found == m_index.constEnd()) {
            m_index.insert(message.counterpart, m_entries.size());
            m_entries.append({message.counterpart, 1, message.date, message.date});
            return;
        }
        Entry& entry = m_entries[*found];
        ++entry.n;
        if (message.date < entry.first)
            entry.first = message.date;
        if (message.date >= entry.last)
            entry.last = message.date;
    }

    QList<MailStore::Correspondent> correspondents() const
    {
        QList<MailStore::Correspondent> kept;
        for (const Entry& entry : m_entries) {
            if (entry.n < MailModel::minimumMessages)
                continue;
            kept.append({entry.address, entry.address, entry.n, entry.first, entry.last});
        }
        std::stable_sort(
            kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.messageCount > b.messageCount; });
        return kept;
    }

private:
    struct Entry
    {
        QString address;
        qint64 n = 0;
        QDateTime first;
        QDateTime last;
    };
    QHash<QString, qsizetype> m_index;
    QList<Entry> m_entries;
};

QString shownPath(const QString& path)
{
    const QString home = QDir::homePath();
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

QString unreadableSentence(const QString& root)
{
    return QStringLiteral("Couldn't read your Mail: the folder %1 can't be opened. Check its permissions, then reload.")
        .arg(shownPath(root));
}

} // namespace

MailModel::MailModel(QObject* parent)
    : QObject(parent)
{
}

MailModel::~MailModel() = default;

bool MailModel::isAvailable() const
{
    return MailStore::isAvailable();
}

QCoro::Task<void> MailModel::load(std::optional<QString> signedInEmail)
{
    if (m_isLoading)
        co_return;
    setLoading(true);
    // An empty address would claim every message whose From header is blank.
    if (signedInEmail && !signedInEmail->trimmed().isEmpty()) {
        m_myAddresses.insert(signedInEmail->toLower());
        emit myAddressesChanged();
    }
    const QSet<QString> addresses = m_myAddresses;
    // The result is stored by a continuation, not by this coroutine, so a caller that goes away
    // mid-scan does not lose it. Its context is an object of its own that lives until it has run:
    // Qt 6.4 requires a continuation's context to outlive the work, and the model may not (a window
    // closed mid-scan).
    QFuture<ScanResult> scanning = QtConcurrent::run([addresses] { return scan(addresses); });
    auto* receiver = new QObject(QCoreApplication::instance());
    QFuture<void> stored
        = scanning.then(receiver, [self = QPointer<MailModel>(this), receiver](const ScanResult& result) {
              receiver->deleteLater();
              if (self)
                  self->store(result);
          });
    co_await stored;
}

MailModel::ScanResult MailModel::scan(const QSet<QString>& myAddresses)
{
    ScanResult result;
    try {
        if (const std::optional<QString> root = MailStore::mailRoot()) {
            const QFileInfo info(*root);
            if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
                result.failure = unreadableSentence(*root);
                return result;
            }
        }
        Tally tally;
        for (const QString& path : MailStore::messageFiles(MailStore::defaultFileLimit)) {
            if (const std::optional<MailStore::MailMessage> message = MailStore::parse(path, myAddresses))
                tally.add(*message);
        }
        result.correspondents = tally.correspondents();
    } catch (const std::exception&) {
        // Only exhaustion gets here (a file too large to hold); nothing half-counted is shown.
        result.correspondents.clear();
        result.failure = QStringLiteral("Couldn't finish reading your Mail: this computer ran out of memory.");
    }
    return result;
}

QList<MailStore::Correspondent> MailModel::matching(
    const QList<MailStore::Correspondent>& correspondents, const QString& search)
{
    const QString needle = SourceText::trimmedSpacesAndTabs(search);
    if (needle.isEmpty())
        return correspondents;
    QList<MailStore::Correspondent> shown;
    for (const MailStore::Correspondent& c : correspondents) {
        if (c.displayName.contains(needle, Qt::CaseInsensitive) || c.id.contains(needle, Qt::CaseInsensitive))
            shown.append(c);
    }
    return shown;
}

void MailModel::store(const ScanResult& result)
{
    if (m_correspondents != result.correspondents) {
        m_correspondents = result.correspondents;
        emit correspondentsChanged();
    }
    qint64 scanned = 0;
    for (const MailStore::Correspondent& c : m_correspondents)
        scanned += c.messageCount;
    if (m_scanned != scanned) {
        m_scanned = scanned;
        emit scannedChanged();
    }
    if (m_failure != result.failure) {
        m_failure = result.failure;
        emit failureChanged();
    }
    setLoading(false);
}

void MailModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

} // namespace qv

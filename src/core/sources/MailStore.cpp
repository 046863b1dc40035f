/*
 * Turns mail files on disk into messages exchanged with one address. The store folder is picked by
 * version number, its files are listed up to a limit, and each is read whole, stripped of its
 * leading count line and parsed as MIME. The sender decides whether the other party comes from the
 * From or the To header, and the body is reduced to one line of the writer's own words. A file
 * that fails at any of these steps is left out of the list, and the remaining messages are sorted
 * by date.
 */
#include "core/sources/MailStore.h"

#include "core/sources/MimeMessage.h"
#include "core/sources/SourceText.h"

#include <algorithm>
#include <memory>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace qv::MailStore {

namespace {

// "V" alone or with a non-number after it counts as version 0.
qint64 versionOf(const QString& name)
{
    // Skips the first character, which the caller has checked to be "V". "V10" gives 10 and "V-2"
    // gives -2, so folders compare as numbers and "V10" ranks above "V9", which sorting by name
    // would reverse.
    const QStringView rest = QStringView(name).mid(1);
    qsizetype i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == QLatin1Char('+') || rest[i] == QLatin1Char('-'))) {
        negative = rest[i] == QLatin1Char('-');
        ++i;
    }
    if (i == rest.size())
        return 0;
    qint64 value = 0;
    for (; i < rest.size(); ++i) {
        const char16_t c = rest[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        // Tested before multiplying, because signed overflow is undefined. With value at
        // 922337203685477580 a next digit of 7 still fits exactly, while 8 makes the whole name
        // count as version 0.
        if (value > (std::numeric_limits<qint64>::max() - (c - u'0')) / 10)
            return 0;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// An .emlx file begins with a line holding the message's byte count; the message is followed by a
// property list of Mail's own. When the count is sound, exactly the message is read, so that block
// never becomes body text. Otherwise the file is read whole, less its first line.
QByteArrayView messageBytes(QByteArrayView bytes)
{
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0)
        return bytes;
    QByteArrayView first = bytes.first(newline);
    while (!first.isEmpty() && (first.front() == ' ' || first.front() == '\t'))
        first = first.sliced(1);
    while (!first.isEmpty() && (first.back() == ' ' || first.back() == '\t' || first.back() == '\r'))
        first.chop(1);
    // Eighteen digits always fit in a qint64, so the conversion below cannot overflow.
    const bool digits = !first.isEmpty() && first.size() <= 18
        && std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        const qint64 count = first.toLongLong();
        // The count must fit in what follows the first line. For "12\n" the message starts at
        // offset 3, and at least 12 bytes must remain from there.
        if (count <= bytes.size() - (newline + 1))
            return bytes.sliced(newline + 1, count);
    }
    return bytes.sliced(newline + 1);
}

// The cut line: a signature separator or a reply introduction ("On <date>, <name> wrote:").
bool isCutLine(QStringView line)
{
    if (line.startsWith(QLatin1String("--")))
        return true;
    return line.size() >= 3 && (line[0] == QLatin1Char('o') || line[0] == QLatin1Char('O'))
        && (line[1] == QLatin1Char('n') || line[1] == QLatin1Char('N')) && line[2] == QLatin1Char(' ');
}

// Quoted lines are dropped one at a time, but a cut line ends the body. "Hi", "> old", "Bye",
// "--", "Ann" gives "Hi Bye".
QString bodyText(QStringView body)
{
    QStringList kept;
    for (QStringView line : body.split(QLatin1Char('\n'))) {
        if (isCutLine(line))
            break;
        if (!line.startsWith(QLatin1Char('>')))
            kept.append(line.toString());
    }
    // Splitting at line feeds leaves the carriage return of a CRLF ending on its line. It becomes
    // a space here, before trimming, so none is left at the end.
    return kept.join(QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).trimmed();
}

// The three accepted forms, in the order they are tried. ICU formatters are not safe to share
// between threads, so each thread makes its own once.
using Formatters = std::vector<std::unique_ptr<icu::SimpleDateFormat>>;

const Formatters& rfc822()
{
    thread_local const Formatters formatters = [] {
        Formatters made;
        // A fixed locale keeps month and day names English whatever the user's language is.
        const icu::Locale posix("en_US_POSIX");
        for (const char* pattern :
            { "EEE, d MMM yyyy HH:mm:ss Z", "d MMM yyyy HH:mm:ss Z", "EEE, d MMM yyyy HH:mm:ss zzz" }) {
            UErrorCode status = U_ZERO_ERROR;
            auto format
                = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern, -1, US_INV), posix, status);
            // A pattern ICU cannot build is left out, so the list may hold fewer than three.
            if (U_FAILURE(status))
                continue;
            // Strict parsing refuses a day such as 32 instead of rolling it over into the next
            // month.
            format->setLenient(false);
            made.push_back(std::move(format));
        }
        return made;
    }();
    return formatters;
}

} // namespace

std::optional<QString> mailRoot()
{
    const QDir base(QDir(QDir::homePath()).filePath(QStringLiteral("Library/Mail")));
    if (!base.exists())
        return std::nullopt;
    const QStringList entries
        = base.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::vector<std::pair<qint64, QString>> versioned;
    for (const QString& name : entries)
        if (name.startsWith(QLatin1Char('V')))
            versioned.emplace_back(versionOf(name), name);
    if (versioned.empty())
        return std::nullopt;
    // The last element wins. The sort is stable, so among folders of equal version the one
    // enumerated last is taken.
    std::stable_sort(
        versioned.begin(), versioned.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return base.filePath(versioned.back().second);
}

bool isAvailable()
{
    return mailRoot().has_value();
}

QStringList messageFiles(int limit)
{
    QStringList files;
    const std::optional<QString> root = mailRoot();
    if (!root || limit <= 0)
        return files;
    // Hidden entries are skipped, and with them everything inside hidden folders; links to folders
    // are not followed, so a loop of links cannot make the walk endless.
    QDirIterator it(*root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Tested before the limit, so other files do not use it up.
        if (!path.endsWith(QLatin1String(".emlx")))
            continue;
        files.append(path);
        if (files.size() >= limit)
            break;
    }
    return files;
}

std::optional<MailMessage> parse(const QString& path, const QSet<QString>& myAddresses)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it managed to read, so the error state is what tells a partly
    // read file from a complete one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parseData(bytes, myAddresses);
}

std::optional<MailMessage> parseData(QByteArrayView bytes, const QSet<QString>& myAddresses)
{
    const std::optional<MimeMessage> mime = MimeMessage::parse(messageBytes(bytes));
    if (!mime)
        return std::nullopt;
    const std::optional<QString> from = mime->header("From");
    const std::optional<QString> dateValue = mime->header("Date");
    if (!from || !dateValue)
        return std::nullopt;
    // Only needed for mail the user sent. There a missing header leaves the counterpart empty, and
    // the message is dropped below.
    const QString to = mime->header("To").value_or(QString());

    const std::optional<QDateTime> date = rfc822Date(*dateValue);
    if (!date)
        return std::nullopt;
    MailMessage message;
    message.date = *date;
    // Comes back lower-cased, which the lookup in myAddresses relies on.
    const QString sender = address(*from);
    message.isFromMe = myAddresses.contains(sender);
    message.counterpart = message.isFromMe ? address(to) : sender;
    if (message.counterpart.isEmpty())
        return std::nullopt;

    QString body = bodyText(mime->bodyText());
    if (SourceText::graphemeCount(body, 2) < 2)
        return std::nullopt;
    message.text = SourceText::leftGraphemes(body, maxTextCharacters);
    return message;
}

QList<MailMessage> messages(const QString& address, const QSet<QString>& myAddresses)
{
    // Only lower-cased, not passed through the address parser, so the caller gives a bare "a@b".
    // The form "Name <a@b>" would match no counterpart.
    const QString target = address.toLower();
    QList<MailMessage> found;
    for (const QString& path : messageFiles(defaultFileLimit)) {
        std::optional<MailMessage> message = parse(path, myAddresses);
        if (message && message->counterpart == target)
            found.append(std::move(*message));
    }
    // Messages with the same date keep the order in which their files were enumerated.
    std::stable_sort(
        found.begin(), found.end(), [](const MailMessage& a, const MailMessage& b) { return a.date < b.date; });
    return found;
}

std::optional<QDateTime> rfc822Date(const QString& value)
{
    const QString trimmed = SourceText::trimmedSpacesAndTabs(value);
    // The ICU string borrows the characters of `trimmed` without copying them, so `trimmed` must
    // stay alive and unchanged until parsing is done.
    const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(trimmed.utf16()), int32_t(trimmed.size()));
    for (const auto& format : rfc822()) {
        // A fresh position for each pattern, since a failed attempt records its error in it. The
        // result is an instant in UTC: a time of "10:00:00 +0100" comes back as 09:00:00.
        icu::ParsePosition position(0);
        const UDate date = format->parse(text, position);
        // The whole value must be a date; trailing words make it none.
        if (position.getErrorIndex() < 0 && position.getIndex() == text.length())
            return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC);
    }
    return std::nullopt;
}

// Takes what lies between the first "<" and the first ">". In "Ann <a@b>" these are at 4 and 8, so
// three characters from 5 are kept. Without such a pair the whole value is used, and "<>" gives an
// empty string.
QString address(const QString& value)
{
    const qsizetype open = value.indexOf(QLatin1Char('<'));
    const qsizetype close = value.indexOf(QLatin1Char('>'));
    const QStringView inner = open >= 0 && close >= 0 && open < close
        ? QStringView(value).sliced(open + 1, close - open - 1)
        : QStringView(value);
    return SourceText::trimmedSpacesAndTabs(inner).toLower();
}

} // namespace qv::MailStore

namespace qv {

// Hashes the same fields that operator== compares, so equal values hash alike. Whether a date is
// present is hashed as well, which sets a missing date apart from a default one.
size_t qHash(const MailStore::Correspondent& c, size_t seed)
{
    return qHashMulti(seed, c.id, c.displayName, c.messageCount, c.firstMessage.has_value(),
        c.firstMessage.value_or(QDateTime()), c.lastMessage.has_value(), c.lastMessage.value_or(QDateTime()));
}

} // namespace qv

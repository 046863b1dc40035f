/*
 * Turns the raw bytes of a chat transcript into per-sender counts, reply times, active days and a
 * short list of its warmest moments. One pass over the lines matches each against two layouts,
 * works out its time, compares that with the previous timed message and scores its text by plain
 * English phrases. Trimming and sorting come after the loop, because until then senders are
 * addressed by their position in the list. The small queries at the end only read the result.
 */
#include "StandInTranscript.h"

#include <algorithm>

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

namespace qv::standin {

namespace {

// The two limits overlap: when the other person writes after 8 hours, the message counts both as a
// start and as a reply.
constexpr qint64 startAfterMs = 6 * 3600 * 1000;
constexpr qint64 replyWithinMs = 12 * 3600 * 1000;

// A transcript line's time: "[3/7/24, 9:05:03 PM]" as the application writes it, or the
// "3/7/24, 21:05 - " of a phone's chat export.
std::optional<qint64> lineTime(const QString& stamp)
{
    // The first format that parses wins, so order decides ambiguous dates. "3/7/24, 21:05" reads
    // as 3 July, day first, while "3/17/24, 21:05" fails there, having no month 17, and falls
    // through to 17 March.
    static const QStringList formats {QStringLiteral("M/d/yy, h:mm:ss AP"), QStringLiteral("M/d/yy, h:mm AP"),
        QStringLiteral("d/M/yy, H:mm"), QStringLiteral("M/d/yy, H:mm"), QStringLiteral("d.M.yy, H:mm:ss")};
    QString text = stamp;
    // Some exports put a narrow no-break space before AM or PM; the formats hold a plain one and
    // would not match it.
    text.replace(QChar(0x202F), QLatin1Char(' '));
    for (const QString& format : formats) {
        QDateTime time = QDateTime::fromString(text, format);
        if (!time.isValid())
            continue;
        // Qt puts two-digit years in the 1900s: "24" parses as 1924 and becomes 2024, while 70 to
        // 99 stay as they are.
        if (time.date().year() < 1970)
            time = time.addYears(100);
        return time.toMSecsSinceEpoch();
    }
    return std::nullopt;
}

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(
        words.begin(), words.end(), [&](const char* word) { return text.contains(QLatin1String(word)); });
}

// Highest score first, the earlier message on a tie. Trimming part-way through a read loses
// nothing, since a dropped moment is already beaten by enough others.
void keepBest(QList<StandInTranscript::Moment>& moments)
{
    std::stable_sort(moments.begin(), moments.end(),
        [](const auto& a, const auto& b) { return a.score > b.score || (a.score == b.score && a.index < b.index); });
    if (moments.size() > StandInTranscript::momentsKept)
        moments.resize(StandInTranscript::momentsKept);
}

} // namespace

StandInTranscript::Tone StandInTranscript::toneOf(const QString& text)
{
    const QString lower = text.toLower();
    Tone tone;
    tone.iLoveYou = lower.contains(QLatin1String("i love you"));
    tone.repair = containsAny(lower, {"sorry", "apolog", "my bad", "forgive", "my fault", "no worries"});
    tone.conflict
        = containsAny(lower, {"annoyed", "angry", "whatever", "frustrat", "fed up", "seriously?", "not fair"});
    const bool love = tone.iLoveYou || lower.contains(QChar(0x2764))
        || containsAny(lower, {"love you", "miss you", "proud of you", "adore"});
    const bool gratitude = containsAny(lower, {"thank you", "thanks for", "meant a lot", "grateful"});
    const bool celebration = containsAny(lower, {"congratulations", "happy birthday", "got the tickets"});
    const bool care
        = containsAny(lower, {"home safe", "good luck", "you've got this", "do this more often", "feeling better"});
    tone.affection = love || gratitude || celebration || care;
    if (love) {
        tone.state = QStringLiteral("affection");
        tone.score = tone.iLoveYou ? 6 : 4;
    } else if (gratitude) {
        tone.state = QStringLiteral("gratitude");
        tone.score = 3;
    } else if (celebration) {
        tone.state = QStringLiteral("celebration");
        tone.score = 3;
    } else if (care) {
        tone.state = QStringLiteral("care");
        tone.score = 2;
    } else if (tone.repair && !tone.conflict) {
        // An apology mixed with anger gets no state or score here, though both flags stay set and
        // are counted.
        tone.state = QStringLiteral("repair");
        tone.score = 2;
    }
    if (tone.score > 0 && text.size() > 24)
        ++tone.score; // a moment with something to say beats a two-word one
    return tone;
}

StandInTranscript StandInTranscript::read(const QByteArray& bytes)
{
    // Both patterns capture stamp, name and text as groups 1 to 3, so the loop treats a match from
    // either alike.
    static const QRegularExpression bracketed(QStringLiteral(R"(^\[([^\]]+)\] ([^:]{1,80}): ?(.*)$)"));
    static const QRegularExpression dashed(
        QStringLiteral(R"(^(\d{1,2}[./]\d{1,2}[./]\d{2,4},? [^-]{3,12}) - ([^:]{1,80}): ?(.*)$)"));
    StandInTranscript transcript;
    QHash<QString, qsizetype> index;
    // Reading a stamp costs about ten system calls (its local time is worked out anew each time), and
    // lines share their stamps: a transcript of megabytes is read while its upload's completion waits.
    QHash<QString, std::optional<qint64>> times;
    std::optional<qint64> previous;
    qsizetype previousSender = -1;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        QRegularExpressionMatch match = bracketed.match(line);
        if (!match.hasMatch())
            match = dashed.match(line);
        // Further lines of a multi-line message land here too: they are skipped, not joined to the
        // message above.
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(2).trimmed();
        if (name.isEmpty())
            continue;
        ++transcript.messages;
        qsizetype at = index.value(name, -1);
        if (at < 0) {
            at = transcript.senders.size();
            index.insert(name, at);
            transcript.senders.append(Sender {name, 0, {}});
        }
        // Taken only after the append above, which may move the list's elements.
        Sender& sender = transcript.senders[at];
        ++sender.messages;
        const QString text = match.captured(3).trimmed();
        if (sender.samples.size() < 3 && !text.isEmpty())
            sender.samples.append(text.left(120));

        const QString stamp = match.captured(1);
        // Failed parses are remembered as well, so an unreadable stamp goes through the formats
        // once.
        auto known = times.constFind(stamp);
        if (known == times.cend())
            known = times.insert(stamp, lineTime(stamp));
        const std::optional<qint64> time = *known;
        if (time) {
            if (!transcript.firstMs)
                transcript.firstMs = time;
            transcript.lastMs = time;
            transcript.days.insert(QDateTime::fromMSecsSinceEpoch(*time).date().toJulianDay());
            // The first timed message has nothing before it and is given exactly the limit, so it
            // counts as a start.
            const qint64 gap = previous ? *time - *previous : startAfterMs;
            if (gap >= startAfterMs)
                ++sender.starts;
            if (previous && previousSender >= 0 && previousSender != at && gap >= 0 && gap < replyWithinMs) {
                ++sender.replies;
                sender.replySeconds += double(gap) / 1000.0;
            }
            // Messages sharing a time or running backwards are no silence; of equal silences the
            // earliest is kept.
            if (previous && gap > 0) {
                const double hours = double(gap) / 3600000.0;
                if (!transcript.longestSilenceHours || hours > *transcript.longestSilenceHours) {
                    transcript.longestSilenceHours = hours;
                    transcript.silenceStartMs = previous;
                }
            }
            previous = time;
        }
        // Moves on even when the stamp was unreadable, whereas `previous` keeps the last time that
        // could be read.
        previousSender = at;

        const Tone tone = toneOf(text);
        sender.affection += tone.affection;
        sender.repair += tone.repair;
        sender.conflict += tone.conflict;
        sender.iLoveYou += tone.iLoveYou;
        if (tone.score > 0) {
            transcript.moments.append(Moment {transcript.messages, name, text, time, tone.state, tone.score});
            // Trimming only past four times the limit bounds memory without sorting at every new
            // moment.
            if (transcript.moments.size() > 4 * momentsKept)
                keepBest(transcript.moments);
        }
    }
    keepBest(transcript.moments);
    // Senders with equal counts keep their order of first appearance.
    std::stable_sort(transcript.senders.begin(), transcript.senders.end(),
        [](const Sender& a, const Sender& b) { return a.messages > b.messages; });
    if (transcript.senders.isEmpty()) {
        // A file whose lines read as no conversation (an archive, say): two senders to choose from,
        // so the question of who is who can still be answered.
        transcript.senders = {{QStringLiteral("Me"), 1, {}}, {QStringLiteral("Them"), 1, {}}};
        transcript.messages = 2;
    }
    return transcript;
}

// An index out of range, including the -1 of `indexOf`, yields a shared empty sender, so callers
// need no check of their own.
const StandInTranscript::Sender& StandInTranscript::sender(qsizetype index) const
{
    static const Sender none;
    return index >= 0 && index < senders.size() ? senders.at(index) : none;
}

qsizetype StandInTranscript::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < senders.size(); ++i)
        if (senders.at(i).name == name)
            return i;
    return -1;
}

// Counts calendar days inclusively: 11 PM to 1 AM the next day is 2. Without any readable time it
// is 0, and a last message dated before the first still gives 1.
qint64 StandInTranscript::spanDays() const
{
    if (!firstMs || !lastMs)
        return 0;
    const qint64 first = QDateTime::fromMSecsSinceEpoch(*firstMs).date().toJulianDay();
    const qint64 last = QDateTime::fromMSecsSinceEpoch(*lastMs).date().toJulianDay();
    return std::max<qint64>(1, last - first + 1);
}

qint64 StandInTranscript::totalOf(qint64 Sender::*count) const
{
    qint64 total = 0;
    for (const Sender& sender : senders)
        total += sender.*count;
    return total;
}

} // namespace qv::standin

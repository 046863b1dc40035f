/*
 * Turns one parsed conversation into the JSON and text of the report tabs. The constructor fixes
 * which sender is "you" and which is "them", and the answer methods then read those two senders'
 * counts from a transcript held by reference, so it must outlive the object. A question or chat
 * message is first sorted into a topic by its words, and the topic decides which counts are put
 * into sentences. Nothing is stored between calls, so the same transcript and arguments give the
 * same reply. streamPieces stands apart: it cuts finished text into the pieces to stream.
 */
#include "StandInInsights.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>

namespace qv::standin {

namespace {

// Fixed to US English, so numbers and month names in the replies do not change with the machine's
// own locale. Built on the first call and shared from then on.
const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Groups the thousands: 4812 becomes "4,812".
QString count(qint64 value)
{
    return english().toString(value);
}

// Only exactly one takes the singular; 0 gives "0 replies" and 1200 gives "1,200 replies".
QString replies(qint64 value)
{
    return value == 1 ? QStringLiteral("1 reply") : count(value) + QStringLiteral(" replies");
}

// The unit changes at 90 seconds and at 90 minutes, and seconds and minutes are rounded to whole
// numbers. 89 stays "89 seconds", 90 is 1.5 minutes and rounds up to "2 minutes", and 5400 becomes
// "1.5 hours", since hours keep one decimal.
QString duration(double seconds)
{
    if (seconds < 90)
        return QStringLiteral("%1 seconds").arg(std::lround(seconds));
    if (seconds < 5400)
        return QStringLiteral("%1 minutes").arg(std::lround(seconds / 60));
    return QStringLiteral("%1 hours").arg(english().toString(seconds / 3600, 'f', 1));
}

// Each claim carries exactly one citation, of type "metric", whose id names the measurement the
// sentence was made from.
QJsonObject claim(const QString& text, const QString& metric, const QString& summary)
{
    return {{QStringLiteral("text"), text},
        {QStringLiteral("citations"),
            QJsonArray {QJsonObject {{QStringLiteral("type"), QStringLiteral("metric")}, {QStringLiteral("id"), metric},
                {QStringLiteral("summary"), summary}}}}};
}

// The date is taken in the machine's local time zone, so a moment near midnight can fall on a
// different day than it would in UTC.
QString day(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).date().toString(Qt::ISODate);
}

} // namespace

StandInInsights::StandInInsights(const StandInTranscript& transcript, const QJsonObject& answer)
    : m_transcript(transcript)
{
    // A name that the transcript does not know is passed over, so a mapping without a known "YOU"
    // leaves the first sender as the user. That also covers the state before the user has
    // answered, when the object is empty.
    for (auto it = answer.constBegin(); it != answer.constEnd(); ++it) {
        const qsizetype at = transcript.indexOf(it.key());
        if (at >= 0 && it.value().toString() == QLatin1String("YOU"))
            m_you = at;
    }
    // The other side is the first sender that is not the user: with the user at 0 it is sender 1,
    // and with the user at 1 or 2 it is sender 0.
    m_them = m_you == 0 ? 1 : 0;
}

QString StandInInsights::themName() const
{
    const QString name = m_transcript.sender(m_them).name;
    return name.isEmpty() ? QStringLiteral("They") : name;
}

// A whole-number percentage of all messages, with the total raised to at least 1 so that an empty
// transcript does not divide by zero. 2570 of 4812 gives "53%". Each share is rounded by itself,
// so two shares need not add up to 100: 1 and 7 of 8 give 13% and 88%.
QString StandInInsights::share(qint64 part) const
{
    const qint64 whole = std::max<qint64>(1, m_transcript.messages);
    return QStringLiteral("%1%").arg(std::lround(100.0 * double(part) / double(whole)));
}

// Looks for the words anywhere in the lower-cased question, inside longer words too, so the words
// listed here must be lower case. The first group that matches wins, which makes the order matter:
// "Who replies first?" holds words for both replies and starts and is taken as replies, and "How
// many warm messages?" is warmth rather than messages.
StandInInsights::Topic StandInInsights::topicOf(const QString& question)
{
    const QString q = question.toLower();
    const auto has = [&](std::initializer_list<const char*> words) {
        return std::any_of(
            words.begin(), words.end(), [&](const char* word) { return q.contains(QLatin1String(word)); });
    };
    if (has({"repair", "sorry", "apolog", "fight", "make up"}))
        return Topic::repair;
    if (has({"faster", "reply", "replies", "respond", "answer"}))
        return Topic::replies;
    if (has({"start", "initiat", "reach out", "first"}))
        return Topic::starts;
    if (has({"positive", "warm", "affection", "love", "kind"}))
        return Topic::warmth;
    if (has({"how many", "more messages", "talk more", "writes more", "message"}))
        return Topic::messages;
    return Topic::none;
}

// Each topic adds its claims only when there is something counted to report, and whether any claim
// was added decides the status at the end. A new topic therefore needs no status of its own.
QJsonObject StandInInsights::measuredAnswer(const QString& jobId, const QString& question) const
{
    const StandInTranscript::Sender& you = m_transcript.sender(m_you);
    const StandInTranscript::Sender& them = m_transcript.sender(m_them);
    const QString they = themName();
    QJsonArray claims;
    switch (topicOf(question)) {
    case Topic::replies:
        // Both sides need at least one reply, because each average divides by that side's own
        // count. With 3600 seconds over 12 replies the average is 300 seconds, written as "5
        // minutes".
        if (you.replies > 0 && them.replies > 0) {
            const double yours = you.replySeconds / double(you.replies);
            const double theirs = them.replySeconds / double(them.replies);
            claims.append(claim(QStringLiteral("You reply in about %1 on average, across %2.")
                                    .arg(duration(yours), replies(you.replies)),
                QStringLiteral("reply_latency.you"), QStringLiteral("Average reply time, you: ") + duration(yours)));
            // The values go into the sentence through a single arg call, which replaces all places
            // at once. A sender's name that happens to contain "%2" is then left as it is, which
            // chained calls would not do.
            claims.append(claim(QStringLiteral("%1 replies in about %2 on average, across %3.")
                                    .arg(they, duration(theirs), replies(them.replies)),
                QStringLiteral("reply_latency.them"),
                QStringLiteral("Average reply time, %1: %2").arg(they, duration(theirs))));
        }
        break;
    case Topic::starts:
        if (you.starts + them.starts > 0) {
            claims.append(claim(QStringLiteral("You started %1 of the conversations and %2 started %3.")
                                    .arg(count(you.starts), they, count(them.starts)),
                QStringLiteral("initiation.count"), QStringLiteral("Conversations opened after six quiet hours")));
        }
        break;
    case Topic::warmth:
        if (you.affection + them.affection > 0) {
            claims.append(claim(QStringLiteral("You sent %1 warm messages.").arg(count(you.affection)),
                QStringLiteral("affection.you"), QStringLiteral("Affection, you")));
            claims.append(claim(QStringLiteral("%1 sent %2.").arg(they, count(them.affection)),
                QStringLiteral("affection.them"), QStringLiteral("Affection, ") + they));
        }
        break;
    case Topic::repair:
        if (you.repair + them.repair > 0) {
            claims.append(claim(QStringLiteral("You made %1 repair attempts and %2 made %3.")
                                    .arg(count(you.repair), they, count(them.repair)),
                QStringLiteral("repair.count"), QStringLiteral("Apologies and repair attempts")));
        }
        break;
    case Topic::messages:
        // Message counts need no check beforehand: they can be stated even when they are zero, and
        // share copes with an empty transcript. A question on this topic is therefore always
        // answered.
        claims.append(claim(QStringLiteral("You wrote %1 of the %2 messages (%3).")
                                .arg(count(you.messages), count(m_transcript.messages), share(you.messages)),
            QStringLiteral("messages.you"), QStringLiteral("Messages, you")));
        claims.append(claim(QStringLiteral("%1 wrote %2 (%3).").arg(they, count(them.messages), share(them.messages)),
            QStringLiteral("messages.them"), QStringLiteral("Messages, ") + they));
        break;
    case Topic::none:
        break;
    }
    QJsonObject answer {{QStringLiteral("jobId"), jobId}};
    // Reached both by a question that fits no topic and by one whose topic has nothing counted in
    // this conversation. The claims member is still sent, as an empty array, so the reply has it
    // in either status.
    if (claims.isEmpty()) {
        answer.insert(QStringLiteral("status"), QStringLiteral("not_measured"));
        answer.insert(QStringLiteral("claims"), QJsonArray());
        answer.insert(QStringLiteral("message"),
            QStringLiteral("This read measures replies, who starts, warmth, repair and message counts; that question "
                           "falls outside them."));
        return answer;
    }
    answer.insert(QStringLiteral("status"), QStringLiteral("answered"));
    answer.insert(QStringLiteral("claims"), claims);
    answer.insert(QStringLiteral("rejected"), 0);
    answer.insert(QStringLiteral("verification"),
        QJsonObject {{QStringLiteral("status"), QStringLiteral("verified")}, {QStringLiteral("checked"), claims.size()},
            {QStringLiteral("removed"), QJsonArray()}, {QStringLiteral("latencyMs"), 12.5}});
    return answer;
}

// Opens with the size of the conversation, adds one sentence chosen by the topic of the message,
// and ends with follow-up questions. Unlike measuredAnswer it has something to say for every
// topic, Topic::none included, through the default case.
QJsonObject StandInInsights::chatReply(
    const QString& jobId, const QString& message, qint64 conversationId, int earlierTurns) const
{
    const StandInTranscript::Sender& you = m_transcript.sender(m_you);
    const StandInTranscript::Sender& them = m_transcript.sender(m_them);
    const QString they = themName();
    QString response
        = QStringLiteral("Looking at the read as a whole \u2014 %1 messages between you and %2 over %3 "
                         "days \u2014 ")
              .arg(count(m_transcript.messages), they, count(std::max<qint64>(1, m_transcript.spanDays())));
    switch (topicOf(message)) {
    case Topic::repair:
    case Topic::warmth:
        response += QStringLiteral("warmth and repair go both ways here: %1 warm and %2 repairing messages from you, "
                                   "%3 and %4 from %5.")
                        .arg(count(you.affection), count(you.repair), count(them.affection), count(them.repair), they);
        break;
    default:
        response += QStringLiteral("you wrote %1 of the messages and opened %2 of the conversations.")
                        .arg(share(you.messages), count(you.starts));
        // The silence is known only in hours and may be absent altogether; duration wants seconds,
        // hence the factor of 3600.
        if (m_transcript.longestSilenceHours)
            response += QStringLiteral(" The longest quiet spell lasted %1.")
                            .arg(duration(*m_transcript.longestSilenceHours * 3600));
        break;
    }
    if (earlierTurns > 0)
        response += QStringLiteral(" That sits alongside what we looked at a moment ago.");

    static const QStringList pool {QStringLiteral("Who replies faster?"),
        QStringLiteral("Who starts more conversations?"), QStringLiteral("How positive are we with each other?"),
        QStringLiteral("Who repairs more after a fight?"), QStringLiteral("Who writes more messages?"),
        QStringLiteral("When were we quietest?")};
    QJsonArray suggested;
    // Starts the pool at the number of earlier turns, so the suggestions move on as the chat
    // grows: after two turns the first one offered is the third in the pool. The question just
    // asked is skipped, and since five others remain, four are always found. A negative
    // earlierTurns would give a negative index.
    for (qsizetype i = 0; i < pool.size() && suggested.size() < 4; ++i) {
        const QString& next = pool.at((i + earlierTurns) % pool.size());
        if (next.compare(message.trimmed(), Qt::CaseInsensitive) != 0)
            suggested.append(next);
    }
    return {{QStringLiteral("success"), true}, {QStringLiteral("jobId"), jobId},
        {QStringLiteral("conversationId"), conversationId}, {QStringLiteral("response"), response},
        {QStringLiteral("limitations"),
            QJsonArray {QStringLiteral("This reply draws on the read as a whole, not on one measurement.")}},
        {QStringLiteral("suggestedQuestions"), suggested}};
}

// Headings, paragraphs and bullets are collected as separate parts and joined by blank lines, so
// each stands as its own Markdown block. The places in the sentences are numbered because the
// other person's name is used more than once.
QByteArray StandInInsights::analysisText() const
{
    const StandInTranscript::Sender& you = m_transcript.sender(m_you);
    const StandInTranscript::Sender& them = m_transcript.sender(m_them);
    const QString they = themName();
    QStringList parts;
    parts << QStringLiteral("## The shape of it")
          << QStringLiteral("Across %1 messages over %2 days, you and %3 wrote to each other on %4 of them. You wrote "
                            "%5 of the thread and %3 wrote %6 \u2014 a rhythm that reads as a conversation both of "
                            "you keep coming back to.")
                 .arg(count(m_transcript.messages), count(std::max<qint64>(1, m_transcript.spanDays())), they,
                     count(m_transcript.days.size()), share(you.messages), share(them.messages));
    parts << QStringLiteral("## Where it turned");
    // The sentence needs both the length and the start of the silence, so it is written only when
    // the two are known.
    if (m_transcript.longestSilenceHours && m_transcript.silenceStartMs) {
        parts << QStringLiteral("The longest quiet spell lasted %1 and began on %2. What came after it matters more "
                                "than the gap itself: the thread picked up again, and the replies that followed "
                                "were quicker than the ones before.")
                     .arg(duration(*m_transcript.longestSilenceHours * 3600),
                         english().toString(QDateTime::fromMSecsSinceEpoch(*m_transcript.silenceStartMs).date(),
                             QStringLiteral("MMMM d, yyyy")));
    } else {
        parts << QStringLiteral("The messages carry no times, so the turns of this thread can\u2019t be placed on a "
                                "calendar; the words still can.");
    }
    parts << QStringLiteral("## Warmth and repair")
          << QStringLiteral("You sent %1 warm messages and %2 sent %3. When something went wrong, you reached for "
                            "repair %4 times and %2 did %5 times. Repair that arrives from both sides is one of the "
                            "steadier signs in any thread.")
                 .arg(count(you.affection), they, count(them.affection), count(you.repair), count(them.repair));
    parts << QStringLiteral("## Paths forward")
          << QStringLiteral("- **Keep the openings shared.** You started %1 conversations and %2 started %3.")
                 .arg(count(you.starts), they, count(them.starts))
          << QStringLiteral("- **Name the good moments.** The warm messages are already there; saying so out loud "
                            "makes them easier to repeat.")
          << QStringLiteral("- **Mind the quiet spells.** A long silence is not a verdict, but a check-in after one "
                            "costs little.");
    return parts.join(QStringLiteral("\n\n")).toUtf8() + '\n';
}

QList<QByteArray> StandInInsights::streamPieces(const QByteArray& text, bool breakPartWay)
{
    const QByteArray marker(heartbeat);
    // A broken stream carries the first two fifths of the text: 400 bytes of 1000.
    const qsizetype end = breakPartWay ? text.size() * 2 / 5 : text.size();
    QList<QByteArray> pieces;
    int beat = 0;
    qsizetype at = 0;
    for (int n = 0; at < end; ++n) {
        // Lengths of 3 to 17 bytes, cut anywhere, so a character may fall across two pieces.
        const qsizetype length = std::min<qsizetype>(3 + (n * 7) % 15, end - at);
        QByteArray piece = text.mid(at, length);
        at += length;
        // The fifth piece and every ninth after it carry a marker, and the three ways of placing
        // it take turns. Markers go in between bytes, not characters, so a reader has to take them
        // out and join the pieces before decoding the text.
        if (n % 9 == 4) {
            switch (beat++ % 3) {
            case 0: // a marker of its own
                pieces.append(piece);
                piece = marker;
                break;
            case 1: // inside a piece
                piece.insert(piece.size() / 2, marker);
                break;
            default: { // split across two pieces
                // The marker is 16 bytes long and the cut lies between 1 and 15, so both halves
                // hold at least one byte. beat has already been counted up here: the first split
                // has beat 3 and cuts after 4 bytes, the next has beat 6 and cuts after 7.
                const qsizetype cut = 1 + beat % 15;
                pieces.append(piece + marker.left(cut));
                piece = marker.mid(cut);
                break;
            }
            }
        }
        pieces.append(piece);
    }
    if (breakPartWay)
        pieces.append("\n\nerror: The analysis model stopped part-way. Try again in a minute.\n");
    return pieces;
}

QJsonObject StandInInsights::memoryLane() const
{
    const StandInTranscript& t = m_transcript;
    const qint64 affection = t.totalOf(&StandInTranscript::Sender::affection);
    const qint64 repair = t.totalOf(&StandInTranscript::Sender::repair);
    QJsonObject summary {{QStringLiteral("message_count_total"), t.messages},
        {QStringLiteral("message_count_analyzed"), t.messages}, {QStringLiteral("active_days"), t.days.size()},
        {QStringLiteral("affection_messages"), affection}, {QStringLiteral("repair_messages"), repair},
        {QStringLiteral("conflict_messages"), t.totalOf(&StandInTranscript::Sender::conflict)},
        {QStringLiteral("positive_memory_count"), t.moments.size()},
        {QStringLiteral("i_love_you"),
            QJsonObject {{QStringLiteral("available"), true},
                {QStringLiteral("total"), t.totalOf(&StandInTranscript::Sender::iLoveYou)}}}};
    // Left out, not sent as zero, when the conversation has no span.
    if (t.spanDays() > 0)
        summary.insert(QStringLiteral("span_days"), t.spanDays());

    QJsonArray memories;
    const QString you = t.sender(m_you).name;
    // At most six moments are sent, in the transcript's own order, with ranks counted from 1. An
    // excerpt is cut at 280 characters, and a moment without a time has no ts_ms member.
    for (qsizetype i = 0; i < std::min<qsizetype>(6, t.moments.size()); ++i) {
        const StandInTranscript::Moment& moment = t.moments.at(i);
        QJsonObject memory {{QStringLiteral("excerpt"), moment.text.left(280)},
            {QStringLiteral("sender_role"), moment.sender == you ? QStringLiteral("user") : QStringLiteral("partner")},
            {QStringLiteral("state"), moment.state},
            {QStringLiteral("message_id"), QStringLiteral("msg-%1").arg(moment.index)},
            {QStringLiteral("rank"), i + 1}};
        if (moment.ms)
            memory.insert(QStringLiteral("ts_ms"), double(*moment.ms));
        memories.append(memory);
    }

    // Stays an empty object when the first or last time is unknown; the member itself is sent
    // either way.
    QJsonObject timeline;
    if (t.firstMs && t.lastMs) {
        timeline.insert(QStringLiteral("range"),
            QJsonObject {{QStringLiteral("start_day"), day(*t.firstMs)}, {QStringLiteral("end_day"), day(*t.lastMs)},
                {QStringLiteral("span_days"), t.spanDays()}, {QStringLiteral("active_days"), t.days.size()}});
    }
    return {{QStringLiteral("summary_stats"), summary}, {QStringLiteral("positive_memories"), memories},
        {QStringLiteral("relationship_timeline"), timeline}};
}

} // namespace qv::standin

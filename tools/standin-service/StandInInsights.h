#pragma once

// The report tabs of a finished read as the stand-in service answers them, built from the read's
// own conversation: measured answers to a few kinds of question (replies, who starts, warmth,
// repair, message counts), whole-report chat replies, the deep analysis as pieces of a slowly
// streamed text with keep-alive markers (some split across pieces), and the memory lane.
//
// "You" is the sender the user named as themselves, or the one who wrote most until then.

#include "StandInTranscript.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace qv::standin {

class StandInInsights
{
public:
    static constexpr const char* heartbeat = "[[QV_HEARTBEAT]]";

    // `answer` maps sender names to "YOU" or "THEM".
    StandInInsights(const StandInTranscript& transcript, const QJsonObject& answer);

    // The measured answer to `question`: "answered" with claims and citations, or "not_measured"
    // with a message when the read has no measure for it.
    QJsonObject measuredAnswer(const QString& jobId, const QString& question) const;
    // A whole-report reply to `message`; `earlierTurns` is the length of the history sent.
    QJsonObject chatReply(const QString& jobId, const QString& message, qint64 conversationId, int earlierTurns) const;
    // The deep analysis as Markdown text.
    QByteArray analysisText() const;
    // The memory-lane reply.
    QJsonObject memoryLane() const;

    // `text` cut into small pieces (a multi-byte character may fall across two) with a keep-alive
    // marker now and then: alone, inside a piece or split across two. With `breakPartWay` the text
    // stops part-way and an error line follows.
    static QList<QByteArray> streamPieces(const QByteArray& text, bool breakPartWay);

private:
    enum class Topic { none, replies, starts, warmth, repair, messages };
    static Topic topicOf(const QString& question);
    QString themName() const;
    QString share(qint64 part) const;

    const StandInTranscript& m_transcript;
    qsizetype m_you = 0;
    qsizetype m_them = 1;
};

} // namespace qv::standin

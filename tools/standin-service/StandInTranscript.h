#pragma once

// What the stand-in service keeps of an uploaded conversation: its senders with their counts and a
// few sample lines, its span in time and its silences, how each side replies and starts, the warm,
// repairing and heated messages, and the best moments. The report tabs of a finished read (measured
// answers, the chat, the deep analysis, the memory lane) are all built from it.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qv::standin {

struct StandInTranscript
{
    struct Sender
    {
        QString name;
        qint64 messages = 0;
        QStringList samples;
        // Messages that open a conversation: the first one, or one after six hours of quiet.
        qint64 starts = 0;
        // Messages answering the other side within twelve hours, and the time they took.
        qint64 replies = 0;
        double replySeconds = 0;
        qint64 affection = 0;
        qint64 repair = 0;
        qint64 conflict = 0;
        qint64 iLoveYou = 0;
    };

    // A message worth remembering.
    struct Moment
    {
        qint64 index = 0; // of the message in the conversation, from 1
        QString sender;
        QString text;
        std::optional<qint64> ms;
        QString state; // "affection", "gratitude", "celebration", "care" or "repair"
        int score = 0;
    };

    // The tone of one message.
    struct Tone
    {
        bool affection = false;
        bool repair = false;
        bool conflict = false;
        bool iLoveYou = false;
        QString state; // of a moment; empty when the message is none
        int score = 0;
    };

    QList<Sender> senders; // most messages first
    qint64 messages = 0;
    std::optional<qint64> firstMs;
    std::optional<qint64> lastMs;
    std::optional<double> longestSilenceHours;
    std::optional<qint64> silenceStartMs;
    QSet<qint64> days; // Julian day numbers with at least one message, local time
    QList<Moment> moments; // the best ones, at most `momentsKept`

    static constexpr qsizetype momentsKept = 48;

    // "[stamp] Sender: text" as the application writes a conversation, or "stamp - Sender: text" as
    // phones export one; other lines are skipped. A file without such lines reads as two senders.
    static StandInTranscript read(const QByteArray& bytes);
    static Tone toneOf(const QString& text);

    // The sender at `index`; a blank sender when there is none.
    const Sender& sender(qsizetype index) const;
    qsizetype indexOf(const QString& name) const;
    qint64 spanDays() const;
    qint64 totalOf(qint64 Sender::*count) const;
};

} // namespace qv::standin

#pragma once

// Messages conversations made to order, and a library of them as large as people's get, with realistic
// names, handles, sizes and dates. Header only and free of QtTest, so the benchmarks build them too.

#include "core/sources/ChatDatabase.h"

#include <optional>
#include <utility>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::test {

inline ChatDatabase::Conversation conversation(qint64 id, const QString& name, QStringList handles = {},
    qint64 messages = 120, std::optional<QDateTime> first = std::nullopt, std::optional<QDateTime> last = std::nullopt)
{
    ChatDatabase::Conversation c;
    c.id = id;
    c.displayName = name;
    c.handles = std::move(handles);
    c.messageCount = messages;
    c.firstMessage = std::move(first);
    c.lastMessage = std::move(last);
    return c;
}

// `count` conversations, newest first, with realistic names, handles, sizes and dates.
inline QList<ChatDatabase::Conversation> largeLibrary(int count)
{
    static const char* const firstNames[] = {"Ann", "Bilal", "Chiara", "Dmitri", "Esther", "Farouk", "Greta", "Hiro",
        "Ines", "Jonas", "Kemi", "Lars", "Maya", "Noor", "Oskar", "Priya"};
    static const char* const lastNames[]
        = {"Lee", "Okafor", "Rossi", "Ivanov", "Cohen", "Haddad", "Berg", "Sato", "Silva", "Weber"};
    QList<ChatDatabase::Conversation> out;
    out.reserve(count);
    const QDateTime now(QDate(2025, 11, 20), QTime(18, 30));
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(firstNames[i % 16]) + QLatin1Char(' ')
            + QString::fromLatin1(lastNames[(i / 16) % 10]);
        QStringList handles {QStringLiteral("+1555%1").arg(1000000 + i)};
        if (i % 7 == 3)
            handles << QStringLiteral("friend%1@example.com").arg(i) << QStringLiteral("+1555%1").arg(2000000 + i);
        const QDateTime last = now.addSecs(-qint64(i) * 3600 * 5);
        const QDateTime first = last.addDays(-((i * 37) % 1500) - 1);
        out << conversation(i + 1, i % 7 == 3 ? name + QStringLiteral(" & friends") : name, handles,
            (i * 7919) % 60000 + 1, first, last);
    }
    return out;
}

} // namespace qv::test

/*
 * Runs the Messages database reader against SQLite files that ChatDbBuilder writes into temporary
 * folders, and compares conversations, messages, dates and errors with fixed expectations.
 * initTestCase() builds one library that several tests share and only read; tests that need a
 * damaged, unreadable or differently shaped file make their own. The conversation listing has a
 * second check, in which a reference SQL statement run straight through SQLite gives the rows the
 * reader must match. Failures are expected as ReadError and told apart by kind and text. Where a
 * test builds a database, the builder's scope ends before the reader opens the file.
 */
#include "TestRegistry.h"

#include "core/sources/ChatDatabase.h"
#include "SourceFixtures.h"
#include "Unprivileged.h"

#include <ctime>
#include <functional>
#include <random>

#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

// Test tables can only hold types known to Qt's meta-type system. These two are used as columns:
// the expected date, which may be absent, and the function that fills a database.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::function<void(qv::test::ChatDbBuilder&)>)

namespace {

constexpr qint64 base = 700000000; // 2023-03-08 20:26:40 UTC in database seconds

// The strings passed in end in Z, so the result is a UTC time and does not depend on the time zone
// set in initTestCase().
QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// The conversation listing as one joined and grouped statement, the way it was first written. The
// reader's own statement is faster and must give the same rows.
constexpr char joinedListing[] = "SELECT c.ROWID,\n"
                                 "       COALESCE(NULLIF(c.display_name, ''), c.chat_identifier),\n"
                                 "       COUNT(DISTINCT m.ROWID),\n"
                                 "       MIN(m.date),\n"
                                 "       MAX(m.date),\n"
                                 "       GROUP_CONCAT(DISTINCT h.id)\n"
                                 "  FROM chat c\n"
                                 "  JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\n"
                                 "  JOIN message m             ON m.ROWID = cmj.message_id\n"
                                 "LEFT JOIN chat_handle_join chj  ON chj.chat_id = c.ROWID\n"
                                 "LEFT JOIN handle h              ON h.ROWID = chj.handle_id\n"
                                 " GROUP BY c.ROWID\n"
                                 "   HAVING COUNT(DISTINCT m.ROWID) > 0\n"
                                 " ORDER BY MAX(m.date) DESC";

// The rows of the joined statement, read into conversations the way the reader reads its own.
QList<ChatDatabase::Conversation> joinedConversations(const QString& path)
{
    // Both pointers start as null because finalize and close run on every path, and SQLite accepts
    // null in either. If opening or preparing fails, the list comes back empty, which the
    // comparing test rejects before it compares anything.
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    QList<ChatDatabase::Conversation> list;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, joinedListing, -1, &s, nullptr) == SQLITE_OK) {
        const auto text = [&](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
        };
        while (sqlite3_step(s) == SQLITE_ROW) {
            ChatDatabase::Conversation c;
            c.id = sqlite3_column_int64(s, 0);
            // The statement turns an empty display name into NULL and falls back to the
            // identifier, so NULL arrives here only when the chat has neither.
            c.displayName = sqlite3_column_type(s, 1) == SQLITE_NULL ? QStringLiteral("Unknown") : text(1);
            // The joins pair each message with each handle of the chat: six messages and four
            // handles make 24 rows. Counting distinct message ids brings that back to 6.
            c.messageCount = sqlite3_column_int64(s, 2);
            c.firstMessage = ChatDatabase::dateFromRaw(sqlite3_column_int64(s, 3));
            c.lastMessage = ChatDatabase::dateFromRaw(sqlite3_column_int64(s, 4));
            // GROUP_CONCAT gives NULL for a chat without handles, which leaves the list empty.
            // Otherwise it joins the distinct addresses with commas, so an address kept under two
            // handle rows appears once, and splitting at the commas restores the list.
            if (sqlite3_column_type(s, 5) != SQLITE_NULL)
                for (const QString& piece : text(5).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    c.handles.append(piece.trimmed());
            list.append(c);
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return list;
}

} // namespace

class ChatDatabaseTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    // Row ids of the shared chats, set once in initTestCase(); the tests use them to tell the
    // listed conversations apart.
    qint64 m_ann = 0, m_bob = 0, m_family = 0, m_nameless = 0, m_silent = 0, m_unknown = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // Local time is now New York, five hours behind UTC on the dates used here, so a date read
        // as local time would miss the UTC expectations. tzset() makes the C library take up the
        // changed variable.
        qputenv("TZ", "America/New_York");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_dir.isValid());
        QFile::setPermissions(m_dir.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                | QFileDevice::ExeOther);
        m_path = m_dir.filePath(QStringLiteral("chat.db"));
        ChatDbBuilder db(m_path);
        const qint64 ann = db.addHandle(QStringLiteral("+15551230001"));
        const qint64 bob = db.addHandle(QStringLiteral("bob@example.com"));
        // The leading space is part of the stored address; the listing is expected to give it back
        // trimmed.
        const qint64 spaced = db.addHandle(QStringLiteral(" carol@example.com"));

        m_ann = db.addChat(QStringLiteral("+15551230001"), QStringLiteral(""), { ann });
        // Messages go in out of date order, this one at +50 before the next at +10, so insertion
        // order cannot pass for date order. Of the ten messages in this chat, messages() is
        // expected to return five, while the listing counts all ten.
        db.addMessage(m_ann, QStringLiteral("later"), base + 50, 0, ann);
        db.addMessage(m_ann, QStringLiteral(" hi there "), base + 10, 1, 0);
        // A NULL text falls back to the body, so this message is kept with the decoded string. The
        // next two have no usable body either and drop out.
        db.addMessage(m_ann, std::nullopt, base + 20, 0, ann, BodyBlob::typedStream(QStringLiteral("from the body")));
        db.addMessage(m_ann, std::nullopt, base + 21, 0, ann, QByteArray("\x01\x02", 2)); // decodes to nothing
        db.addMessage(m_ann, std::nullopt, base + 22, 0, ann); // no text, no body
        // An empty text is not the same as NULL: the body is not consulted, and the message is
        // skipped although its body would decode.
        db.addMessage(m_ann, QStringLiteral(""), base + 23, 0, ann, BodyBlob::typedStream(QStringLiteral("ignored")));
        db.addMessage(m_ann, QStringLiteral(" \n\t "), base + 24, 0, ann);
        // A raw date of 0 means no date. The message is left out of messages(), yet it still
        // counts in the listing and pulls the chat's first date down to none.
        db.addMessage(m_ann, QStringLiteral("undated"), 0, 0, ann);
        // The same column can hold seconds or nanoseconds. This value is 60.5 seconds after base
        // and, as a raw number, far larger than the ones in seconds, so it is also the chat's
        // MAX(date).
        db.addMessage(m_ann, QStringLiteral("nanoseconds"), (base + 60) * 1000000000LL + 500000000LL, 2, ann);
        db.addMessage(m_ann, QStringLiteral("no handle"), base + 40, 0, 0);

        m_family = db.addChat(QStringLiteral("chat123"), QStringLiteral("Family"), { bob, spaced });
        db.addMessage(m_family, QStringLiteral("group hello"), (base + 100) * 1000000000LL, 0, bob);

        // With neither identifier nor display name, the listing has to fall back to "Unknown".
        m_nameless = db.addChat(std::nullopt, std::nullopt);
        db.addMessage(m_nameless, QStringLiteral("who am I"), base + 5, 1);

        m_silent = db.addChat(QStringLiteral("silent"), QStringLiteral("No messages"), { ann });

        m_unknown = db.addChat(QStringLiteral("undated chat"), std::nullopt);
        db.addMessage(m_unknown, QStringLiteral("undated"), 0, 1);
    }

    void listsConversationsNewestFirst()
    {
        const QList<ChatDatabase::Conversation> list = ChatDatabase(QUrl::fromLocalFile(m_path)).conversations();
        QCOMPARE(list.size(), 4); // the chat without messages is left out
        // The order follows the raw date column, not converted times. Family at (base + 100) *
        // 10^9 comes before the chat whose latest value is about (base + 60) * 10^9, then the
        // nameless chat at base + 5 in plain seconds, and last the chat whose only date is 0.
        QCOMPARE(list[0].id, m_family);
        QCOMPARE(list[1].id, m_ann);
        QCOMPARE(list[2].id, m_nameless);
        QCOMPARE(list[3].id, m_unknown);

        QCOMPARE(list[0].displayName, QStringLiteral("Family"));
        QCOMPARE(list[0].messageCount, 1);
        QVERIFY(list[0].isGroup());
        // Compared as sets, since the order of the two addresses is not what this test pins;
        // listsTheSameRowsAsTheJoinedStatement() compares the order too.
        QCOMPARE(QSet<QString>(list[0].handles.begin(), list[0].handles.end()),
            (QSet<QString> { QStringLiteral("bob@example.com"), QStringLiteral("carol@example.com") }));

        // An empty display name shows the identifier; every joined message counts, skipped or not.
        QCOMPARE(list[1].displayName, QStringLiteral("+15551230001"));
        QCOMPARE(list[1].messageCount, 10);
        QCOMPARE(list[1].handles, QStringList { QStringLiteral("+15551230001") });
        QVERIFY(!list[1].isGroup());
        // The smallest raw date in this chat is the 0 of the undated message, so there is no first
        // date even though the other nine messages are dated.
        QCOMPARE(list[1].firstMessage, std::optional<QDateTime>());
        QCOMPARE(list[1].lastMessage, std::optional<QDateTime>(utc("2023-03-08T20:27:40.500Z")));

        QCOMPARE(list[2].displayName, QStringLiteral("Unknown"));
        QVERIFY(list[2].handles.isEmpty());
        QVERIFY(!list[2].isGroup());
        QCOMPARE(list[2].firstMessage, std::optional<QDateTime>(utc("2023-03-08T20:26:45.000Z")));

        QCOMPARE(list[3].displayName, QStringLiteral("undated chat"));
        QCOMPARE(list[3].lastMessage, std::optional<QDateTime>());
    }

    void readsOneConversationInDateOrder()
    {
        const QList<ChatDatabase::Message> messages = ChatDatabase(QUrl::fromLocalFile(m_path)).messages(m_ann);
        QStringList texts;
        for (const auto& m : messages)
            texts << m.text;
        // By offset from base these are +10, +20, +40, +50 and +60.5, the last one stored in
        // nanoseconds. Texts come back untrimmed: surrounding spaces survive, and only a text made
        // up entirely of white space is dropped.
        QCOMPARE(texts,
            (QStringList { QStringLiteral(" hi there "), QStringLiteral("from the body"), QStringLiteral("no handle"),
                QStringLiteral("later"), QStringLiteral("nanoseconds") }));
        QVERIFY(messages[0].isFromMe);
        QCOMPARE(messages[0].sender, QStringLiteral("Me"));
        QCOMPARE(messages[1].sender, QStringLiteral("+15551230001"));
        QCOMPARE(messages[1].date, utc("2023-03-08T20:27:00.000Z"));
        // A received message with handle 0 matches no handle row, and its sender is left empty.
        QCOMPARE(messages[2].sender, QString());
        QVERIFY(!messages[4].isFromMe); // is_from_me 2 is not the user
        QCOMPARE(messages[4].date, utc("2023-03-08T20:27:40.500Z"));
    }

    void listsTheSameRowsAsTheJoinedStatement_data()
    {
        QTest::addColumn<std::function<void(ChatDbBuilder&)>>("fill");
        QTest::newRow("group chats, chats without handles, NULL texts") << std::function([](ChatDbBuilder& db) {
            const qint64 ann = db.addHandle(QStringLiteral("+15551230001"));
            const qint64 bob = db.addHandle(QStringLiteral("bob@example.com"));
            const qint64 carol = db.addHandle(QStringLiteral("carol@example.com"));
            // The same address under two services, as Messages keeps it.
            const qint64 bobAgain = db.addHandle(QStringLiteral("bob@example.com"));
            // Four handle rows but three addresses, so a reader that listed rows instead of
            // distinct addresses would show bob twice. The order carol, bob, ann differs from the
            // order in which the handles were created.
            const qint64 group
                = db.addChat(QStringLiteral("chat1"), QStringLiteral("Family"), {carol, bob, bobAgain, ann});
            const qint64 alone = db.addChat(QStringLiteral("+15551230001"), QStringLiteral(""), {ann});
            const qint64 nobody = db.addChat(std::nullopt, std::nullopt);
            // No handle has the id 9999, so the chat is listed with an empty handle list and must
            // not vanish.
            const qint64 missingHandle = db.addChat(QStringLiteral("ghost"), QStringLiteral("Ghost"), {9999});
            db.addChat(QStringLiteral("silent"), QStringLiteral("No messages"), {bob});
            for (int i = 0; i < 6; ++i) {
                db.addMessage(group, i % 2 ? std::nullopt : std::optional<QString>(QStringLiteral("hi")), base + i,
                    i % 2, i % 3 == 0 ? bob : carol,
                    i % 2 ? std::optional<QByteArray>(BodyBlob::typedStream(QStringLiteral("b"))) : std::nullopt);
                // The first message has date 0 and the others run from base + 10 to base + 50, so
                // this chat has a latest date but no first one.
                db.addMessage(alone, std::nullopt, i == 0 ? 0 : base + 10 * i, 0, ann);
            }
            db.addMessage(nobody, QStringLiteral("undated"), 0, 1);
            // Equal latest dates: the order among them is kept too.
            db.addMessage(missingHandle, std::nullopt, base + 5, 0);
            // A join row that points to no message, for the second chat added. The inner join
            // drops it, so the count for that chat has to stay at 6.
            db.exec("INSERT INTO chat_message_join (chat_id, message_id) VALUES (2, 99999)");
        });
        QTest::newRow("a random library") << std::function([](ChatDbBuilder& db) {
            // A fixed seed makes a given build produce the same library on each run, so a failing
            // row can be reproduced.
            std::mt19937 random(11);
            QList<qint64> handles;
            // Forty handles draw from only 30 possible numbers, so at least ten rows repeat an
            // address already present.
            for (int i = 0; i < 40; ++i)
                handles.append(db.addHandle(QStringLiteral("+1555000%1").arg(random() % 30)));
            for (int c = 0; c < 60; ++c) {
                QList<qint64> members;
                // Up to four draws, with repeats skipped, so a chat may have no members at all but
                // never links the same handle row twice.
                for (int m = int(random() % 5); m > 0; --m) {
                    const qint64 h = handles.at(int(random() % handles.size()));
                    if (!members.contains(h))
                        members.append(h);
                }
                const qint64 chat = db.addChat(QStringLiteral("chat%1").arg(c),
                    random() % 3 ? std::optional<QString>() : std::optional<QString>(QStringLiteral("Group %1").arg(c)),
                    members);
                // A draw of 0 leaves the chat without messages, which must keep it out of the
                // listing. The offsets 0 to 49, taken as they are or times 10^9, allow only 99
                // distinct dates, so several chats can share a latest date and the order among
                // equals is tested as well.
                for (int m = int(random() % 30); m > 0; --m)
                    db.addMessage(chat, random() % 4 ? std::optional<QString>(QStringLiteral("m")) : std::nullopt,
                        base + qint64(random() % 50) * (random() % 2 ? 1 : 1000000000LL), int(random() % 2),
                        members.isEmpty() ? 0 : members.at(int(random() % members.size())));
            }
        });
    }

    void listsTheSameRowsAsTheJoinedStatement()
    {
        QFETCH(std::function<void(ChatDbBuilder&)>, fill);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.db"));
        {
            ChatDbBuilder db(path);
            // One transaction around the whole fill spares SQLite a separate commit for each
            // insert.
            db.exec("BEGIN");
            fill(db);
            db.exec("COMMIT");
        }
        // The shared library is compared too, which brings in its mixed date units, its address
        // with a leading space and its nameless chat.
        for (const QString& file : {path, m_path}) {
            const QList<ChatDatabase::Conversation> expected = joinedConversations(file);
            QVERIFY(!expected.isEmpty());
            const QList<ChatDatabase::Conversation> listed = ChatDatabase(QUrl::fromLocalFile(file)).conversations();
            QCOMPARE(listed.size(), expected.size());
            for (qsizetype i = 0; i < listed.size(); ++i) {
                // Id and handles are compared before the whole conversation, so a failure in
                // either shows up by itself.
                QCOMPARE(listed[i].id, expected[i].id);
                QCOMPARE(listed[i].handles, expected[i].handles);
                QCOMPARE(listed[i], expected[i]);
            }
        }
    }

    void unknownChatHasNoMessages() { QVERIFY(ChatDatabase(QUrl::fromLocalFile(m_path)).messages(99999).isEmpty()); }

    void convertsDates_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        QTest::newRow("zero is no date") << qint64(0) << std::optional<QDateTime>();
        QTest::newRow("negative is no date") << qint64(-5) << std::optional<QDateTime>();
        QTest::newRow("one second") << qint64(1) << std::optional<QDateTime>(utc("2001-01-01T00:00:01.000Z"));
        // 10^12 is the largest value still taken as seconds. One more switches the unit:
        // 1000000000001 nanoseconds are 1000 seconds and one nanosecond, which gives 00:16:40 once
        // the part below a millisecond is gone.
        QTest::newRow("10^12 is seconds") << qint64(
            1000000000000LL) << std::optional<QDateTime>(utc("2001-01-01T00:00:00.000Z").addSecs(1000000000000LL));
        QTest::newRow("10^12 + 1 is nanoseconds")
            << qint64(1000000000001LL) << std::optional<QDateTime>(utc("2001-01-01T00:16:40.000Z"));
        QTest::newRow("nanoseconds keep milliseconds")
            << qint64(700000000123456789LL) << std::optional<QDateTime>(utc("2023-03-08T20:26:40.123Z"));
    }

    void convertsDates()
    {
        QFETCH(qint64, raw);
        QFETCH(std::optional<QDateTime>, expected);
        QCOMPARE(ChatDatabase::dateFromRaw(raw), expected);
    }

    void reportsWhyItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        // The file can be read, but its 4096 bytes are no SQLite database, so the fixed sentence
        // is followed by SQLite's own message.
        QTest::newRow("not a database") << QByteArray(4096, 'x') << int(ChatDatabase::ReadError::Kind::cannotOpen)
                                        << QStringLiteral(
                                               "Couldn't open your Messages history. file is not a database");
        // Empty content means that no file is created at all. A missing database is reported as
        // notPermitted, with the same kind an unreadable one gets.
        QTest::newRow("no such file") << QByteArray() << int(ChatDatabase::ReadError::Kind::notPermitted)
                                      << QStringLiteral("Quorvel can't read Messages yet. Make "
                                                        "~/Library/Messages/chat.db readable by you to continue.");
    }

    void reportsWhyItCannotRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.db"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Both public queries have to fail in the same way. The reader is constructed inside the
        // try block, so the test holds whether the error comes from opening the file or from the
        // query.
        for (int query = 0; query < 2; ++query) {
            try {
                const ChatDatabase db { QUrl::fromLocalFile(path) };
                query == 0 ? (void)db.conversations() : (void)db.messages(1);
                QFAIL("the read should fail");
            } catch (const ChatDatabase::ReadError& error) {
                QCOMPARE(int(error.kind()), kind);
                QCOMPARE(error.errorDescription(), sentence);
            }
        }
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void missingTableIsCannotOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.db"));
        {
            ChatDbBuilder db(path);
            // The file is a valid database without one of the tables the listing reads, so the
            // detail has to carry SQLite's message unchanged.
            db.exec("DROP TABLE chat_handle_join");
        }
        try {
            ChatDatabase(QUrl::fromLocalFile(path)).conversations();
            QFAIL("the read should fail");
        } catch (const ChatDatabase::ReadError& error) {
            QCOMPARE(error.kind(), ChatDatabase::ReadError::Kind::cannotOpen);
            QCOMPARE(error.detail(), QStringLiteral("no such table: chat_handle_join"));
        }
    }

    // A failure after some rows gives the error alone, never a partial list; a schema from outside
    // cannot make the reader call functions with side effects.
    void failsOnBadRowsAndUnsafeSchema_data()
    {
        QTest::addColumn<QString>("textColumn");
        QTest::addColumn<QString>("detail");
        // 700000003 is base + 3, the date of the third message, so the two before it are good.
        // abs() of the smallest 64-bit integer has no 64-bit result, and SQLite raises an error
        // instead of returning a value.
        QTest::newRow("error on the third row")
            << "CASE WHEN date = 700000003 THEN abs(-9223372036854775807 - 1) ELSE text END"
            << "integer overflow";
        // SQLite refuses this function inside a view, and its message names the function.
        QTest::newRow("function with side effects in a view")
            << "CASE WHEN date = 700000003 THEN load_extension('/tmp/none') ELSE text END"
            << "unsafe use of load_extension()";
    }

    void failsOnBadRowsAndUnsafeSchema()
    {
        QFETCH(QString, textColumn);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.db"));
        {
            ChatDbBuilder db(path);
            const qint64 chat = db.addChat(QStringLiteral("x"), QStringLiteral("X"));
            for (int i = 1; i <= 3; ++i)
                db.addMessage(chat, QStringLiteral("m%1").arg(i), base + i, 0);
            // The real table moves aside and a view takes its name, so the reader's query runs the
            // chosen expression wherever it reads text. ROWID is selected by name because a view
            // has no row id of its own, and the join to chat_message_join depends on it.
            const QByteArray sql = "ALTER TABLE message RENAME TO message_rows; CREATE VIEW message AS SELECT ROWID, "
                + textColumn.toUtf8() + " AS text, attributedBody, date, is_from_me, handle_id FROM message_rows;";
            db.exec(sql.constData());
        }
        try {
            ChatDatabase(QUrl::fromLocalFile(path)).messages(1);
            QFAIL("the read should fail");
        } catch (const ChatDatabase::ReadError& error) {
            QCOMPARE(error.kind(), ChatDatabase::ReadError::Kind::cannotOpen);
            QCOMPARE(error.detail(), detail);
        }
    }

    void unreadableFileIsNotPermitted()
    {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeOther);
        const QString path = dir.filePath(QStringLiteral("chat.db"));
        ChatDbBuilder(path).addChat(QStringLiteral("x"), QStringLiteral("X"));
        // Only the write bit is left, so neither the owner nor anyone else may read the file. Root
        // ignores permission bits, which is why the read goes through runUnprivileged(). The
        // folder keeps its execute bit for others so that the file can still be reached.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        QVERIFY(runUnprivileged([&] {
            try {
                ChatDatabase(QUrl::fromLocalFile(path)).conversations();
            } catch (const ChatDatabase::ReadError& error) {
                return error.kind() == ChatDatabase::ReadError::Kind::notPermitted;
            }
            return false;
        }));
    }

    // A WAL database copied without its index into a folder the reader cannot write to is read as
    // immutable, unless a log with unmerged pages lies beside it: reading without those would
    // quietly drop the newest messages.
    void readsWalCopyInReadOnlyFolder_data()
    {
        QTest::addColumn<QByteArray>("walContent");
        QTest::addColumn<bool>("readable");
        QTest::newRow("no side files") << QByteArray() << true;
        QTest::newRow("log with pages beside it") << QByteArray(4096, 'w') << false;
    }

    void readsWalCopyInReadOnlyFolder()
    {
        QFETCH(QByteArray, walContent);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("copy"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/chat.db");
        {
            ChatDbBuilder db(path);
            // The journal mode is stored in the file and outlasts the connection. Closing the last
            // connection merges the log and removes the side files, so what remains is a WAL
            // database without its index, as the check after this block confirms.
            db.exec("PRAGMA journal_mode=WAL");
            const qint64 chat = db.addChat(QStringLiteral("x"), QStringLiteral("Copied"));
            db.addMessage(chat, QStringLiteral("still here"), base, 0);
        }
        QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
        if (!walContent.isEmpty()) {
            // The bytes are no real log. A log file that is not empty is enough for the reader to
            // be expected to give up.
            QFile wal(path + QStringLiteral("-wal"));
            QVERIFY(wal.open(QIODevice::WriteOnly));
            wal.write(walContent);
        }
        const auto readableByAll = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QFile::setPermissions(dir.path(), readableByAll | exec | QFileDevice::WriteOwner);
        QFile::setPermissions(path, readableByAll);
        // In the row without a log there is no such file; the call then fails and its result is
        // ignored.
        QFile::setPermissions(path + QStringLiteral("-wal"), readableByAll);
        // The folder loses its write bit only after the log has been created in it. From here on
        // SQLite cannot add the index file that a WAL database normally needs.
        QFile::setPermissions(folder, readableByAll | exec);
        const bool ok = runUnprivileged([&] {
            try {
                const auto list = ChatDatabase(QUrl::fromLocalFile(path)).conversations();
                return list.size() == 1 && list[0].displayName == QLatin1String("Copied")
                    && ChatDatabase(QUrl::fromLocalFile(path)).messages(list[0].id).size() == 1;
            } catch (const ChatDatabase::ReadError&) {
                return false;
            }
        });
        // Write access comes back before the comparison because a failing QCOMPARE leaves the
        // function at once, and QTemporaryDir could then not delete the files in the folder.
        QFile::setPermissions(folder, readableByAll | exec | QFileDevice::WriteOwner);
        QCOMPARE(ok, readable);
        QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
    }
};

QV_TEST_CLASS(ChatDatabaseTest)
#include "ChatDatabaseTest.moc"

/*
 * Times the reading of local message sources and the steps after it: listing, reading and
 * exporting chats from a SQLite database, redacting transcript text, and parsing and scanning mail
 * files. The large inputs, a chat database, a list of transcript lines and a mail folder, are
 * function-local statics, built at first use and shared by the benchmarks that need them. Random
 * engines with fixed seeds fill them, so the order of the draws is part of the data. Each
 * benchmark fetches its input before the timed loop, and the mail folder benchmarks also point
 * HOME at the generated folder for as long as they run.
 */
#include "SourceFixtures.h"
#include "core/library/MailModel.h"
#include "core/sources/ChatDatabase.h"
#include "core/sources/MailStore.h"
#include "core/sources/ThreadExporter.h"
#include "core/sources/VitrelVeil.h"

#include <benchmark/benchmark.h>
#include <random>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Sets the size of the chat fixture and also the item counts the benchmarks report, so a change
// here moves both.
constexpr int messageTotal = 500000;
constexpr int chatCount = 50;
constexpr int largestChatMessages = 100000;

// All words are ASCII and none is longer than 8 characters, which typedStream relies on. "you" is
// listed twice and so comes up twice as often as the others.
const char* const words[] = { "okay", "see", "you", "tomorrow", "at", "the", "station", "love", "that", "idea",
    "dinner", "tonight", "are", "we", "still", "on", "for", "Saturday", "haha", "really", "miss", "you", "call", "me",
    "when", "you're", "home", "sounds", "good", "thanks" };

// Draws the word count first, both ends included, then one word at a time. An extra draw anywhere
// shifts all text made later from the same engine.
QString sentence(std::mt19937& random, int minWords, int maxWords)
{
    std::uniform_int_distribution<int> count(minWords, maxWords);
    std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
    QString text;
    for (int i = count(random); i > 0; --i) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QLatin1String(words[pick(random)]);
    }
    return text;
}

// Wraps a text in the byte layout of an attributedBody blob: a fixed head, one length byte, the
// UTF-8 text and a fixed tail.
QByteArray typedStream(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length is given by hand because the head holds zero bytes, at which a plain C string
    // conversion would stop. It must be counted again when the literal changes.
    QByteArray out("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12NSAttributedString\x00\x84\x84\x08NSObject"
                   "\x00\x85\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01+",
        73);
    // One byte is enough for the texts passed here: 14 words of at most 8 letters with 13 spaces
    // make 125 bytes. Longer sentences would need another form of length.
    out.append(char(utf8.size()));
    return out + utf8 + QByteArray("\x86\x84\x02iI\x01", 6);
}

// A chat.db-shaped database with the indexes the real one has on the joined columns: one large chat
// and 49 others sharing the rest, one message in ten kept only as a body blob.
struct SyntheticChatDb
{
    // Deletes the folder and the database in it when the fixture is destroyed, so the path is good
    // only as long as this object lives.
    QTemporaryDir dir;
    QString path;
    // The chat filled with the most messages is inserted first into an empty table, so its ROWID
    // is 1.
    qint64 largestChat = 1;

    SyntheticChatDb()
    {
        path = dir.filePath(QStringLiteral("chat.db"));
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
            "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
            "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, chat_identifier TEXT, display_name TEXT);"
            "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT);"
            "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT, attributedBody BLOB,"
            " date INTEGER, is_from_me INTEGER, handle_id INTEGER);"
            "CREATE TABLE chat_message_join (chat_id INTEGER, message_id INTEGER, message_date INTEGER DEFAULT 0,"
            " PRIMARY KEY (chat_id, message_id));"
            "CREATE INDEX chat_message_join_idx_message_id_only ON chat_message_join(message_id);"
            "CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER, UNIQUE (chat_id, handle_id));",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* chat = nullptr;
        sqlite3_stmt* handle = nullptr;
        sqlite3_stmt* chatHandle = nullptr;
        sqlite3_stmt* message = nullptr;
        sqlite3_stmt* join = nullptr;
        // Each statement is prepared once and then run again with new values, which spares parsing
        // the SQL for every row.
        sqlite3_prepare_v2(db, "INSERT INTO chat (chat_identifier, display_name) VALUES (?, ?)", -1, &chat, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO handle (id) VALUES (?)", -1, &handle, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO chat_handle_join VALUES (?, ?)", -1, &chatHandle, nullptr);
        sqlite3_prepare_v2(db,
            "INSERT INTO message (text, attributedBody, date, is_from_me, handle_id) VALUES (?, ?, ?, ?, ?)", -1,
            &message, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO chat_message_join (chat_id, message_id) VALUES (?, ?)", -1, &join, nullptr);
        for (int c = 1; c <= chatCount; ++c) {
            // The ids end in 1001 to 1050, one for each chat, and the same id serves as the chat's
            // identifier and its handle.
            const QByteArray id = "+1555000" + QByteArray::number(1000 + c);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the byte array may go away
            // before the statement is run again.
            sqlite3_bind_text(chat, 1, id.constData(), -1, SQLITE_TRANSIENT);
            // Ten of the fifty chats carry a display name; the others get an empty string, not
            // NULL.
            sqlite3_bind_text(chat, 2, c % 5 == 0 ? "Group" : "", -1, SQLITE_TRANSIENT);
            sqlite3_step(chat);
            // A statement that was stepped must be reset before it takes new bindings.
            sqlite3_reset(chat);
            sqlite3_bind_text(handle, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(handle);
            sqlite3_reset(handle);
            // Chats and handles are inserted in step into empty tables, so both have ROWID c, and
            // the loop counter can stand for either key.
            sqlite3_bind_int(chatHandle, 1, c);
            sqlite3_bind_int(chatHandle, 2, c);
            sqlite3_step(chatHandle);
            sqlite3_reset(chatHandle);
        }
        std::mt19937 random(42);
        // Integer division gives 400,000 / 49 = 8,163 messages to each of the other chats, so
        // 499,987 rows are written in all.
        const int othersEach = (messageTotal - largestChatMessages) / (chatCount - 1);
        // The date runs on through all chats and grows by a fixed step with each message, so no
        // two rows tie when sorted by date, and date order equals insertion order.
        qint64 date = 600000000LL * 1000000000LL;
        qint64 rowid = 0;
        for (int c = 1; c <= chatCount; ++c) {
            const int count = c == 1 ? largestChatMessages : othersEach;
            for (int i = 0; i < count; ++i) {
                const QString text = sentence(random, 2, 14);
                // Picks i = 9, 19, 29 and so on. These are all odd, so by the parity rule below
                // each blob-only message is one of the user's own.
                const bool blobOnly = i % 10 == 9;
                const QByteArray utf8 = text.toUtf8();
                if (blobOnly) {
                    const QByteArray body = typedStream(text);
                    // Bindings outlive a reset. Without this NULL the row would keep the text of
                    // the message before it and would not be a blob-only row; the other branch
                    // clears the blob for the same reason.
                    sqlite3_bind_null(message, 1);
                    sqlite3_bind_blob(message, 2, body.constData(), int(body.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_text(message, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_null(message, 2);
                }
                date += 37LL * 1000000000LL;
                sqlite3_bind_int64(message, 3, date);
                sqlite3_bind_int(message, 4, i % 2);
                // Own messages get handle 0, which matches no row, as handle ROWIDs start at 1.
                // The others point to the chat's single handle.
                sqlite3_bind_int(message, 5, i % 2 ? 0 : c);
                sqlite3_step(message);
                sqlite3_reset(message);
                sqlite3_bind_int(join, 1, c);
                // Counts along with the ROWIDs SQLite hands out, which run 1, 2, 3 in the new
                // message table. An insert into message elsewhere would break the match.
                sqlite3_bind_int64(join, 2, ++rowid);
                sqlite3_step(join);
                sqlite3_reset(join);
            }
        }
        // Statements must be finalized before the close, since sqlite3_close refuses a connection
        // that still has some.
        for (sqlite3_stmt* s : { chat, handle, chatHandle, message, join })
            sqlite3_finalize(s);
        // ANALYZE stores statistics on the filled tables, which the query planner uses when it
        // chooses indexes and join order.
        sqlite3_exec(db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

const SyntheticChatDb& chatDb()
{
    // Built once, on the first call, and kept to the end of the process. The library may call a
    // benchmark function several times, and the later calls find the database ready.
    static const SyntheticChatDb db;
    return db;
}

void BM_ListConversations(benchmark::State& state)
{
    const qv::ChatDatabase db(QUrl::fromLocalFile(chatDb().path));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.conversations());
    state.SetItemsProcessed(int64_t(state.iterations()) * messageTotal);
}
BENCHMARK(BM_ListConversations)->Unit(benchmark::kMillisecond);

// The same rows through the bare statement, touching every column, as the floor to compare against.
void BM_BareQueryLargestChat(benchmark::State& state)
{
    const QByteArray path = chatDb().path.toUtf8();
    // The LEFT JOIN keeps the user's own messages, whose handle_id 0 has no handle row; COALESCE
    // turns their missing id into an empty string. An inner join would drop half of the chat.
    const char* sql = "SELECT m.text, m.attributedBody, m.date, m.is_from_me, COALESCE(h.id, '')\n"
                      "  FROM message m\n"
                      "  JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
                      "LEFT JOIN handle h              ON h.ROWID = m.handle_id\n"
                      " WHERE cmj.chat_id = ?\n"
                      " ORDER BY m.date ASC";
    for (auto _ : state) {
        // Opening, preparing and closing are inside the loop, so each round pays for a fresh
        // connection as well as for the rows.
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, chatDb().largestChat);
        int64_t bytes = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The text is fetched before its size is asked for, so sqlite3_column_bytes gives the
            // length of the UTF-8 form just made.
            benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
            bytes += sqlite3_column_bytes(s, 0);
            benchmark::DoNotOptimize(sqlite3_column_blob(s, 1));
            bytes += sqlite3_column_bytes(s, 1) + sqlite3_column_int64(s, 2) + sqlite3_column_int64(s, 3);
            benchmark::DoNotOptimize(sqlite3_column_text(s, 4));
        }
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * largestChatMessages);
}
BENCHMARK(BM_BareQueryLargestChat)->Unit(benchmark::kMillisecond);

void BM_ReadLargestChat(benchmark::State& state)
{
    const qv::ChatDatabase db(QUrl::fromLocalFile(chatDb().path));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.messages(chatDb().largestChat));
    state.SetItemsProcessed(int64_t(state.iterations()) * largestChatMessages);
}
BENCHMARK(BM_ReadLargestChat)->Unit(benchmark::kMillisecond);

// What the analysis flow does for a Messages read: list, read the chosen chat, write its transcript.
void BM_ListReadAndExportLargestChat(benchmark::State& state)
{
    const qv::ChatDatabase db(QUrl::fromLocalFile(chatDb().path));
    for (auto _ : state) {
        const QList<qv::ChatDatabase::Conversation> list = db.conversations();
        // The result is an iterator into the list and is dereferenced below, so the list must not
        // be empty and must outlive the export. The fixture's largest chat has 100,000 messages
        // against 8,163 in each other one.
        const auto largest = std::max_element(
            list.begin(), list.end(), [](const auto& a, const auto& b) { return a.messageCount < b.messageCount; });
        const qv::ThreadExporter::Output output
            = qv::ThreadExporter::exportConversation(*largest, db.messages(largest->id));
        benchmark::DoNotOptimize(output.messageCount);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * largestChatMessages);
}
BENCHMARK(BM_ListReadAndExportLargestChat)->Unit(benchmark::kMillisecond);

void BM_ExportLargestChat(benchmark::State& state)
{
    const qv::ChatDatabase db(QUrl::fromLocalFile(chatDb().path));
    // Read once outside the loop, so that the time is the export's alone, without the database.
    const QList<qv::ChatDatabase::Message> messages = db.messages(chatDb().largestChat);
    qv::ChatDatabase::Conversation conversation;
    conversation.displayName = QStringLiteral("Ann");
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::ThreadExporter::exportConversation(conversation, messages).messageCount);
    state.SetItemsProcessed(int64_t(state.iterations()) * messages.size());
}
BENCHMARK(BM_ExportLargestChat)->Unit(benchmark::kMillisecond);

// About 50 MB of transcript lines: ordinary chat with now and then a number, an address, a link
// or a participant's name.
const QStringList& transcriptLines()
{
    // The seeded engine and the static list give each redaction benchmark the same lines, so their
    // times can be compared.
    static const QStringList lines = [] {
        std::mt19937 random(7);
        // Twenty equally likely kinds, of which 0 to 5 add something to the line: about three
        // lines in ten, one in twenty for each kind.
        std::uniform_int_distribution<int> kind(0, 19);
        QStringList made;
        qint64 bytes = 0;
        while (bytes < 50LL * 1000 * 1000) {
            QString text = sentence(random, 3, 18);
            switch (kind(random)) {
            case 0:
                text += QStringLiteral(" call me at (555) 123-4567");
                break;
            case 1:
                text += QStringLiteral(" mail ann.lee@example.com");
                break;
            case 2:
                text += QStringLiteral(" see https://example.com/a?b=1");
                break;
            case 3:
                text += QStringLiteral(" meet at 221 Baker Street");
                break;
            case 4:
                text += QStringLiteral(" Ann said so");
                break;
            case 5:
                text += QStringLiteral(" at 7 or 8, room 12");
                break;
            default:
                break;
            }
            // Each line counts as its length plus 30 towards the goal, so the texts themselves
            // hold fewer than 50 million characters. The benchmarks therefore work out their own
            // byte totals.
            bytes += text.size() + 30;
            made.append(text);
        }
        return made;
    }();
    return lines;
}

void BM_RedactTranscript(benchmark::State& state)
{
    const QStringList& lines = transcriptLines();
    const QStringList names { QStringLiteral("Ann Lee"), QStringLiteral("Ann") };
    // Counted before the loop, as UTF-8 with one byte more per line for its newline, so the
    // conversion does not enter the time.
    int64_t bytes = 0;
    for (const QString& line : lines)
        bytes += line.toUtf8().size() + 1;
    for (auto _ : state) {
        int total = 0;
        for (const QString& line : lines)
            total += qv::VitrelVeil::redact(line, qv::VitrelVeil::Options::everything(), names).total();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
// The fixed count replaces the library's own search for a number of rounds, so one call makes two
// passes over the text.
BENCHMARK(BM_RedactTranscript)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same 50 MB as one text, for the cost of the patterns alone.
void BM_RedactWholeText(benchmark::State& state)
{
    // Joining puts newlines only between lines, so this text is one byte shorter than the per-line
    // total: three lines have two newlines here and three there.
    const QString text = transcriptLines().join(QLatin1Char('\n'));
    const QStringList names { QStringLiteral("Ann Lee"), QStringLiteral("Ann") };
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::VitrelVeil::redact(text, qv::VitrelVeil::Options::everything(), names).total());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_RedactWholeText)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

namespace {

// One switch at a time over the whole text, to see which rule costs what.
void BM_RedactWholeTextOneRule(benchmark::State& state)
{
    const QString text = transcriptLines().join(QLatin1Char('\n'));
    const QStringList names { QStringLiteral("Ann Lee"), QStringLiteral("Ann") };
    // Pointers to members let the benchmark argument choose the switch: 0 is creditCards and 5 is
    // namesInText. A further entry also needs a higher upper bound in DenseRange, and an argument
    // past the end would read outside the array.
    bool qv::VitrelVeil::Options::*const fields[] = { &qv::VitrelVeil::Options::creditCards,
        &qv::VitrelVeil::Options::emails, &qv::VitrelVeil::Options::urls, &qv::VitrelVeil::Options::phones,
        &qv::VitrelVeil::Options::addresses, &qv::VitrelVeil::Options::namesInText };
    qv::VitrelVeil::Options options;
    // Starts from default options and sets the chosen one. The names are passed in every case, so
    // the call differs by the switch alone.
    options.*fields[state.range(0)] = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::VitrelVeil::redact(text, options, names).total());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_RedactWholeTextOneRule)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// Parsing Mail files as the library does for its correspondent list: one .emlx after another.
void BM_ParseEmlxFiles(benchmark::State& state)
{
    // Local, unlike the shared fixtures: the 2,000 files are written anew on each call of the
    // function, before timing starts, and removed when it returns.
    QTemporaryDir dir;
    std::mt19937 random(3);
    QStringList paths;
    for (int i = 0; i < 2000; ++i) {
        // The senders repeat every 40 files, so each of the 40 addresses has 50 messages. The
        // blank line at the end closes the headers.
        QByteArray message = "From: Ann Example <ann" + QByteArray::number(i % 40)
            + "@example.com>\nTo: me@example.com\nDate: Thu, 7 Mar 2024 21:05:03 +0000\nSubject: hello\n"
              "Message-Id: <x@example.com>\nContent-Type: text/plain; charset=utf-8\n\n";
        for (int line = 0; line < 12; ++line)
            message += sentence(random, 4, 14).toUtf8() + '\n';
        message += "\nOn Wed, 6 Mar 2024, me@example.com wrote:\n> earlier words\n";
        // An .emlx file starts with the byte count of the message on a line of its own, followed
        // by the message and a property list. The count is taken after the quoted reply was added,
        // so it covers the whole message but not the list.
        const QByteArray file = QByteArray::number(message.size()) + "\n" + message
            + "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
        const QString path = dir.filePath(QStringLiteral("%1.emlx").arg(i));
        // The file object ends with each turn of the loop, which flushes and closes the file
        // before anything parses it.
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file);
        paths.append(path);
    }
    // Every file is addressed to this one, so all the messages are received ones.
    const QSet<QString> me { QStringLiteral("me@example.com") };
    for (auto _ : state)
        for (const QString& path : paths)
            benchmark::DoNotOptimize(qv::MailStore::parse(path, me));
    state.SetItemsProcessed(int64_t(state.iterations()) * paths.size());
}
BENCHMARK(BM_ParseEmlxFiles)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A Mail folder of 40,000 messages as they arrive in a real one: transport headers and signatures,
// most of them quoted-printable plain text beside HTML, some with an attachment, some HTML alone.
// 2,000 of them are with one correspondent.
constexpr int mailFiles = 40000;
// Must divide mailFiles evenly: 40,000 / 2,000 = 20 makes every twentieth message, from 0 on, one
// of this correspondent's. BM_ReadOneCorrespondent checks for this exact number.
constexpr int annFiles = 2000;

// Fills the buffer with the low byte of each draw, one draw per byte, so the size also decides how
// far the engine moves on. Base64 makes 4 characters of every 3 bytes: 12,000 bytes become 16,000
// characters.
QByteArray randomBase64(std::mt19937& random, int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = char(random());
    return raw.toBase64();
}

// Returns the header lines in front of From, To, Subject and Date, which the caller adds. The
// block ends with a newline so that they can follow directly, and the continuation lines start
// with spaces, as folded headers must.
QByteArray transportHeaders(std::mt19937& random, int i)
{
    const QByteArray id = QByteArray::number(i);
    // 256 bytes give 344 base64 characters, laid out below as lines of 76, 76 and 192. The same
    // signature is used in both signed headers.
    const QByteArray signature = randomBase64(random, 256);
    return "Return-Path: <sender" + id
        + "@example.com>\n"
          "Received: from mail-sor-f41.example.com (mail-sor-f41.example.com [209.85.220.41])\n"
          "        by mx.example.net with SMTPS id a640c23a62f3a-a44e0b0f1d2sor"
        + id
        + ".12.2024.03.07.13.05.03\n        for <me@example.com>\n        (Transport Security);\n"
          "        Thu, 07 Mar 2024 13:05:03 -0800 (PST)\n"
          "Received: by 2002:a17:906:4a4b:b0:a44:e0b0:f1d2 with SMTP id "
        + id
        + "; Thu, 07 Mar 2024 13:05:02 -0800 (PST)\n"
          "ARC-Seal: i=1; a=rsa-sha256; t=1709845503; cv=none; d=example.net; s=arc-20160816;\n        b="
        + signature.left(76) + "\n         " + signature.mid(76, 76) + "\n         " + signature.mid(152)
        + "\nDKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.com; s=20230601; t=1709845503;\n"
          "        h=to:subject:message-id:date:from:mime-version:from:to:cc:subject:date:message-id:reply-to;\n"
          "        bh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=;\n        b="
        + signature.left(76) + "\n         " + signature.mid(76, 76) + "\n         " + signature.mid(152)
        + "\nAuthentication-Results: mx.example.net;\n       dkim=pass header.i=@example.com header.s=20230601;\n"
          "       spf=pass (example.net: domain of sender"
        + id
        + "@example.com designates 209.85.220.41 as permitted sender) smtp.mailfrom=sender@example.com;\n"
          "       dmarc=pass (p=NONE sp=QUARANTINE dis=NONE) header.from=example.com\n"
          "X-Received: by 2002:a17:906:4a4b:b0:a44:e0b0:f1d2 with SMTP id r11mr1234567ejz.12.1709845502;\n"
          "        Thu, 07 Mar 2024 13:05:02 -0800 (PST)\n"
          "Message-Id: <"
        + id + ".5F6E1C3A-1B2C-4D5E-8F90-A1B2C3D4E5F6@example.com>\nX-Mailer: Apple Mail (2.3731.700.6)\n";
}

// Makes two to four paragraphs of four sentences and a signature after the usual "-- " line. A
// reply also gets an attribution line and twelve quoted lines, which gives the reader quoted text
// to deal with.
QString mailBody(std::mt19937& random, bool reply)
{
    QString text = QStringLiteral("Hi,\n\n");
    std::uniform_int_distribution<int> paragraphs(2, 4);
    for (int p = paragraphs(random); p > 0; --p) {
        for (int s = 0; s < 4; ++s)
            text += sentence(random, 6, 16) + QStringLiteral(". ");
        text += QStringLiteral("\n\n");
    }
    text += QStringLiteral("Talk soon\n-- \nSent from my phone\n");
    if (reply) {
        text += QStringLiteral("\nOn Wed, 6 Mar 2024 at 09:12, Someone <someone@example.com> wrote:\n");
        for (int q = 0; q < 12; ++q)
            text += QStringLiteral("> ") + sentence(random, 6, 14) + QLatin1Char('\n');
    }
    return text;
}

// Derives everything but the random text from the index: who wrote to whom, whether it is a reply,
// and the MIME shape. Headers are drawn before the body, and changing that order changes every
// later file.
QByteArray mailFile(std::mt19937& random, int i)
{
    // Such an index is a multiple of 20, so these messages all take the default shape below and
    // are all replies.
    const bool ann = i % (mailFiles / annFiles) == 0;
    // A third of the messages go from the user to the other person, with From and To swapped; the
    // correspondent is then found in To.
    const bool mine = i % 3 == 1;
    const QByteArray them = ann
        ? "Ann Lee <ann.lee@example.com>"
        : "Person " + QByteArray::number(i % 900) + " <p" + QByteArray::number(i % 900) + "@example.com>";
    const QByteArray me = "Me <me@example.com>";
    const QByteArray headers = transportHeaders(random, i) + "From: " + (mine ? me : them)
        + "\nTo: " + (mine ? them : me) + "\nSubject: Re: plans\nDate: Thu, 7 Mar 2024 21:05:03 +0000\n";
    const QString text = mailBody(random, i % 5 < 2);
    using qv::test::MailShape;
    // The last digit sets the shape: 0 to 6 give plain text beside HTML, 7 an attachment, 8 HTML
    // alone, and 9 a single text part.
    switch (i % 10) {
    case 7: {
        // An attachment Mail keeps inside the message file.
        const QByteArray boundary = "Apple-Mail=_" + QByteArray::number(i);
        // Made without the transport headers, which belong at the top of the outer message. The
        // cut at the first Content-Type below leaves a piece that can stand as a part inside the
        // mixed one.
        const QByteArray body = qv::test::mailMessage(MailShape::alternative, QByteArray(), text);
        const QByteArray pdf
            = qv::test::MimeMail::part("Content-Disposition: attachment;\n\tfilename=Scan.pdf\nContent-Type: "
                                       "application/pdf;\n\tname=\"Scan.pdf\"\n"
                                       "Content-Transfer-Encoding: base64\n",
                qv::test::MimeMail::base64(randomBase64(random, 12000)));
        return headers + "Mime-Version: 1.0\n"
            + qv::test::MimeMail::multipart("mixed", boundary, {body.mid(body.indexOf("Content-Type")), pdf});
    }
    case 8:
        return qv::test::mailMessage(MailShape::htmlOnly, headers, text);
    case 9:
        // Splits the last tenth evenly: index 9 is plain and index 19 is base64.
        return qv::test::mailMessage(i % 20 < 10 ? MailShape::plain : MailShape::base64Utf8, headers, text);
    default:
        return qv::test::mailMessage(MailShape::alternative, headers, text);
    }
}

// Writes the 40,000 files once and keeps their total size for the throughput figures. The folder
// is deleted with the object.
struct MailFolder
{
    QTemporaryDir dir;
    qint64 bytes = 0;

    MailFolder()
    {
        std::mt19937 random(5);
        // The path is laid out from the home directory down, so pointing HOME at the temporary
        // folder makes this the user's mailbox.
        const QString box = dir.filePath(QStringLiteral("Library/Mail/V10/3F2A9C1E/INBOX.mbox/8E1C5A27/Data"));
        for (int i = 0; i < mailFiles; ++i) {
            // Mail spreads a mailbox's messages over numbered folders.
            const QString folder = box + QStringLiteral("/%1/%2/Messages").arg(i / 10000).arg(i / 1000 % 10);
            // The folder changes every 1,000 files, so it is made at the first file of each:
            // message 23,456 goes to 2/3/Messages, whose folder was made at 23,000.
            if (i % 1000 == 0)
                QDir().mkpath(folder);
            const QByteArray file = qv::test::emlx(mailFile(random, i));
            QFile out(folder + QStringLiteral("/%1.emlx").arg(i));
            if (out.open(QIODevice::WriteOnly))
                out.write(file);
            bytes += file.size();
        }
    }
};

const MailFolder& mailFolder()
{
    // Its first use writes the whole folder, so benchmarks ask for it before their loop.
    static const MailFolder folder;
    return folder;
}

// HOME at the fixture folder while a benchmark runs.
class HomeAt
{
public:
    // The old value is saved in the initializer, before the body overwrites it. The environment
    // belongs to the whole process, so code running at the same time sees the change too.
    explicit HomeAt(const QString& path)
        : m_previous(qgetenv("HOME"))
    {
        qputenv("HOME", path.toUtf8());
    }
    // Runs however the benchmark function is left, so the saved value is back before the next one
    // starts.
    ~HomeAt() { qputenv("HOME", m_previous); }

private:
    QByteArray m_previous;
};

// The Email tab's scan: list the files, read each one, tally the correspondents. One thread.
void BM_ScanMailFolder(benchmark::State& state)
{
    const MailFolder& folder = mailFolder();
    // Must be a named object: a temporary would put the old HOME back at the end of this
    // statement, before the scan.
    const HomeAt home(folder.dir.path());
    const QSet<QString> me {QStringLiteral("me@example.com")};
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::MailModel::scan(me).correspondents.size());
    // Counts files, not correspondents. Apart from the one with 2,000 messages, the files hold 855
    // other addresses, since i % 900 is never a multiple of 20 for them.
    state.SetItemsProcessed(int64_t(state.iterations()) * mailFiles);
    state.SetBytesProcessed(int64_t(state.iterations()) * folder.bytes);
}
BENCHMARK(BM_ScanMailFolder)->Unit(benchmark::kMillisecond)->Iterations(2);

// Reading one correspondent's 2,000 messages, which reads every file of the folder.
void BM_ReadOneCorrespondent(benchmark::State& state)
{
    const MailFolder& folder = mailFolder();
    const HomeAt home(folder.dir.path());
    const QSet<QString> me {QStringLiteral("me@example.com")};
    for (auto _ : state) {
        const QList<qv::MailStore::MailMessage> messages
            = qv::MailStore::messages(QStringLiteral("ann.lee@example.com"), me);
        // A wrong count marks the run as failed, so a reader that skips messages cannot pass for a
        // faster one.
        if (messages.size() != annFiles)
            state.SkipWithError("the correspondent's messages were not all read");
        benchmark::DoNotOptimize(messages.size());
    }
    // Items and bytes are those of the whole folder, not of the 2,000 messages returned, so the
    // rates compare directly with BM_ScanMailFolder.
    state.SetItemsProcessed(int64_t(state.iterations()) * mailFiles);
    state.SetBytesProcessed(int64_t(state.iterations()) * folder.bytes);
}
BENCHMARK(BM_ReadOneCorrespondent)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

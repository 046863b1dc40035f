/*
 * Checks MailStore from the folder down to the single message: which version folder counts as the
 * root, which files are listed, how the bytes of one file become a message, and which messages
 * belong to one correspondent. The folder tests write into a scratch home that lives for the whole
 * run, and the mail folder in it is removed after each test. The parsing tables work on bytes in
 * memory and need no files. Time zone and locale are fixed first, so results do not depend on the
 * machine.
 */
#include "TestRegistry.h"

#include "ScratchHome.h"
#include "SourceFixtures.h"
#include "core/sources/MailStore.h"

#include <ctime>
#include <optional>

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The owner's own addresses. A sender in this set makes the message one from me, and the
// counterpart is then read from To instead of From.
const QSet<QString> me {QStringLiteral("me@example.com")};

// The headers must come without a line feed at the end: the first one added here ends the last
// header, the second makes the blank line before the body.
QByteArray mail(const QByteArray& headers, const QByteArray& body)
{
    return headers + "\n\n" + body;
}

// Creates the parent folders as well. A failed open ends the whole run, since a QVERIFY here would
// only return from this helper and let the test go on without its file.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

} // namespace

class MailStoreTest : public QObject
{
    Q_OBJECT

    std::optional<ScratchHome> m_home;

    // Valid only between initTestCase and cleanupTestCase, because it reads the optional without
    // checking it.
    QString mailFolder() const { return m_home->filePath(QStringLiteral("Library/Mail")); }

private Q_SLOTS:
    void initTestCase()
    {
        // The C library takes up the new TZ value at tzset, so the order matters. A zone away from
        // UTC exposes a reader that ignores the offset in a date: 21:05:03 taken as New York time
        // on 7 March 2024 would be 02:05:03 UTC the next day.
        qputenv("TZ", "America/New_York");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_home.emplace();
    }

    void cleanupTestCase() { m_home.reset(); }

    // Qt Test runs this after every data row too. Without it the V10 folder of the first version
    // row would still be there for the later rows and win over their V3. For tests that wrote
    // nothing there is nothing to remove.
    void cleanup() { QDir(mailFolder()).removeRecursively(); }

    void findsTheNewestVersionedFolder_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("expected");
        // The part after the V is compared as a number; compared as text, "V9" would come after
        // "V10".
        QTest::newRow("V10 beats V9") << QStringList {"V2", "V10", "V9"} << "V10";
        QTest::newRow("V alone") << QStringList {"V"} << "V";
        // "Vx" takes part with the value 0 and loses to 3, while "Mailboxes" is no candidate, as
        // it does not start with a capital V.
        QTest::newRow("a non-number counts as zero") << QStringList {"Vx", "V3", "Mailboxes"} << "V3";
        // The values here are -4 and 0, so the folder without a number wins.
        QTest::newRow("a sign is read") << QStringList {"V-4", "Vx"} << "Vx";
        // An empty expected name stands for "no root found"; the test turns it into a check on
        // has_value().
        QTest::newRow("small v is no version") << QStringList {"v7", "Bundles"} << "";
        QTest::newRow("no folders") << QStringList {} << "";
    }

    void findsTheNewestVersionedFolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, expected);
        // The mail folder is made even when the row lists no entries, so "no folders" covers an
        // empty folder; noMailFolder() covers one that does not exist.
        QDir().mkpath(mailFolder());
        for (const QString& entry : entries)
            QDir().mkpath(mailFolder() + QLatin1Char('/') + entry);
        const std::optional<QString> root = MailStore::mailRoot();
        QCOMPARE(root.has_value(), !expected.isEmpty());
        QCOMPARE(MailStore::isAvailable(), !expected.isEmpty());
        if (root)
            QCOMPARE(QFileInfo(*root).fileName(), expected);
    }

    // Nothing creates the folder here and cleanup() has removed any earlier one. Each call must
    // answer with an empty result.
    void noMailFolder()
    {
        QVERIFY(!MailStore::mailRoot());
        QVERIFY(MailStore::messageFiles().isEmpty());
        QVERIFY(MailStore::messages(QStringLiteral("ann@example.com"), me).isEmpty());
    }

    void listsMessageFiles()
    {
        const QString root = mailFolder() + QStringLiteral("/V10/");
        // Two of these six are wanted. The others differ in one point each: extension in capitals,
        // hidden file, hidden folder above the file, and a longer extension that merely starts
        // with the right one.
        for (const char* name : {"A/Messages/1.emlx", "A/B/C/Messages/2.partial.emlx", "A/Messages/3.EMLX",
                 "A/Messages/.4.emlx", ".hidden/Messages/5.emlx", "A/Messages/6.emlxx"})
            writeFile(root + QLatin1String(name), "x");
        QStringList names;
        for (const QString& path : MailStore::messageFiles())
            names << QFileInfo(path).fileName();
        // Sorted because the test makes no demand on the order in which files are listed.
        names.sort();
        QCOMPARE(names, (QStringList {"1.emlx", "2.partial.emlx"}));
        // The argument caps the number of files, and zero means none at all, not "no limit".
        QCOMPARE(MailStore::messageFiles(1).size(), 1);
        QVERIFY(MailStore::messageFiles(0).isEmpty());
    }

    void parses_data()
    {
        // Rows that must be refused still fill every column, but parses() returns before it looks
        // at those values.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<bool>("fromMe");
        QTest::addColumn<QString>("date"); // ISO, UTC

        // No line feed at the end, because mail() adds it. The sender's address has capitals and
        // the rows expect it in lower case.
        const QByteArray headers = "From: Ann Example <ANN@Example.com>\nTo: me@example.com\n"
                                   "Date: Thu, 7 Mar 2024 21:05:03 +0000\nSubject: hi";
        // The accepted rows share this one instant, however their Date header writes it.
        const QString when = QStringLiteral("2024-03-07T21:05:03Z");
        QTest::newRow("name and address") << emlx(mail(headers, "See you at eight.")) << true << "See you at eight."
                                          << "ann@example.com" << false << when;
        QTest::newRow("bare address") << emlx(mail("From:   Bob@Example.COM \t\nDate: Thu, 7 Mar 2024 21:05:03 +0000",
            "Hello Bob")) << true << "Hello Bob"
                                      << "bob@example.com" << false << when;
        // The sender is in the owner's set, so the counterpart comes from To.
        QTest::newRow("sent by me") << emlx(mail("From: Me <me@example.com>\nTo: Ann <ann@example.com>\n"
                                                 "Date: Thu, 7 Mar 2024 21:05:03 +0000",
            "Heading out")) << true << "Heading out"
                                    << "ann@example.com" << true << when;
        // Text and date are fine here, but without To there is no counterpart, and then there is
        // no message.
        QTest::newRow("sent by me without To")
            << emlx(mail("From: me@example.com\nDate: Thu, 7 Mar 2024 21:05:03 +0000", "Note to self")) << false << ""
            << "" << false << "";
        QTest::newRow("header names in capitals")
            << emlx(mail("FROM: ann@example.com\nDATE: Thu, 7 Mar 2024 21:05:03 +0000", "Loud")) << true << "Loud"
            << "ann@example.com" << false << when;
        // "X-From:" contains the wanted name but does not start with it, and the second From line
        // comes too late, so neither address is taken.
        QTest::newRow("first matching line wins, only at line start")
            << emlx(mail("X-From: other@example.com\nFrom: ann@example.com\nFrom: second@example.com\n"
                         "Date: Thu, 7 Mar 2024 21:05:03 +0000",
                   "First"))
            << true << "First"
            << "ann@example.com" << false << when;
        // Everything from the reply line on is dropped, and the lines that remain are joined with
        // one space each.
        QTest::newRow("reply cut line") << emlx(mail(headers, "Line one\nLine two\nOn Mon, Ann wrote:\n> old")) << true
                                        << "Line one Line two"
                                        << "ann@example.com" << false << when;
        // A quoted line is left out and reading goes on, whereas the "--" line ends the text. The
        // two spaces inside "kept  words" survive, so inner white space is not collapsed.
        QTest::newRow("signature cut and quotes dropped")
            << emlx(mail(headers, "> quoted\nkept  words\n--\nAnn's signature")) << true << "kept  words"
            << "ann@example.com" << false << when;
        QTest::newRow("carriage returns become spaces") << emlx(mail(headers, "one\rtwo")) << true << "one two"
                                                        << "ann@example.com" << false << when;
        // Trimmed, the body is the single character "k", and a message needs at least two. The
        // fuzz replays check the same lower bound.
        QTest::newRow("one character") << emlx(mail(headers, " k ")) << false << ""
                                       << "" << false << "";
        QTest::newRow("multipart boundary first") << emlx(mail(headers, "--Apple-Mail-1\ntext")) << false << ""
                                                  << "" << false << "";
        // The offset is applied: 16:05:03 at -0500 is 21:05:03 UTC, the shared instant.
        QTest::newRow("date without weekday")
            << emlx(mail("From: ann@example.com\nDate: 7 Mar 2024 16:05:03 -0500", "Plain date")) << true
            << "Plain date"
            << "ann@example.com" << false << when;
        QTest::newRow("date with zone name")
            << emlx(mail("From: ann@example.com\nDate: Thu, 7 Mar 2024 21:05:03 GMT", "Zone name")) << true
            << "Zone name"
            << "ann@example.com" << false << when;
        QTest::newRow("date with a trailing comment")
            << emlx(mail("From: ann@example.com\nDate: Thu, 7 Mar 2024 21:05:03 +0000 (UTC)", "Comment")) << false << ""
            << "" << false << "";
        // A message cannot be placed in time without a date, so a missing one drops it even though
        // sender and text are there.
        QTest::newRow("no date") << emlx(mail("From: ann@example.com", "Undated")) << false << ""
                                 << "" << false << "";
        // Built without mail(), which would add the blank line that this row must lack.
        QTest::newRow("no blank line") << emlx("From: ann@example.com\nDate: Thu, 7 Mar 2024 21:05:03 +0000") << false
                                       << ""
                                       << "" << false << "";
        // Mail written with network line ends is read like any other.
        QTest::newRow("CRLF lines") << emlx("From: ann@example.com\r\nDate: Thu, 7 Mar 2024 21:05:03 +0000\r\n\r\nHi")
                                    << true << "Hi"
                                    << "ann@example.com" << false << when;
        // The byte e9 followed by a space is not valid UTF-8, so the body is read as ISO-8859-1.
        // The next row has valid UTF-8 and is read as that.
        QTest::newRow("Latin-1 body") << emlx(mail(headers, "Caf\xe9 au lait")) << true << "Café au lait"
                                      << "ann@example.com" << false << when;
        QTest::newRow("UTF-8 body") << emlx(mail(headers, "Caf\xc3\xa9 \xe2\x98\x95")) << true << "Café ☕"
                                    << "ann@example.com" << false << when;
        // What follows the message in the file stays out of the text. The next row is the
        // contrast: its count is larger than the file, so "tail" ends up in the text.
        QTest::newRow("trailing block not read") << emlx(mail(headers, "Just this")) << true << "Just this"
                                                 << "ann@example.com" << false << when;
        // A first line that is no usable byte count: the file is read whole, less that line.
        QTest::newRow("count larger than the file")
            << QByteArray("999999\n") + mail(headers, "Whole file\n") + "tail" << true << "Whole file tail"
            << "ann@example.com" << false << when;
        QTest::newRow("no count line") << QByteArray("garbage line\n") + mail(headers, "Still read") << true
                                       << "Still read"
                                       << "ann@example.com" << false << when;
        QTest::newRow("long body cut to 4000") << emlx(mail(headers, QByteArray(5000, 'a'))) << true
                                               << QString(4000, QLatin1Char('a')) << "ann@example.com" << false << when;
        // Each repeat is an "e" and a combining accent: three bytes, two UTF-16 code units, one
        // visible character. The limit keeps 4000 pairs, which is 8000 code units; counting units
        // would have kept only 2000 pairs.
        QTest::newRow("4000 characters, not code units")
            << emlx(mail(headers, QByteArray("e\xcc\x81").repeated(4001))) << true
            << QStringLiteral("e\u0301").repeated(4000) << "ann@example.com" << false << when;
    }

    void parses()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, parsed);
        QFETCH(QString, text);
        QFETCH(QString, counterpart);
        QFETCH(bool, fromMe);
        QFETCH(QString, date);
        const std::optional<MailStore::MailMessage> message = MailStore::parseData(file, me);
        QCOMPARE(message.has_value(), parsed);
        // The comparison above has already settled a refused row, and there is no message whose
        // fields could be read.
        if (!message)
            return;
        QCOMPARE(message->text, text);
        QCOMPARE(message->counterpart, counterpart);
        QCOMPARE(message->isFromMe, fromMe);
        // QDateTime compares instants, so the zone in which the message holds its date makes no
        // difference.
        QCOMPARE(message->date, QDateTime::fromString(date, Qt::ISODate));
    }

    // Messages as mail clients write them: the same cut, quote and join rules over the decoded text.
    void readsRealMessages_data()
    {
        // There is no date column: these rows all describe the same instant, which
        // readsRealMessages() checks itself.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<bool>("fromMe");

        // Unlike the headers in parses_data(), these end with a line feed, because further header
        // lines are appended directly behind them.
        const QByteArray headers = "From: Ann Example <ann@example.com>\nTo: me@example.com\n"
                                   "Subject: Catching up\nDate: Thu, 7 Mar 2024 21:05:03 +0000\n";
        // Holds one case for each rule: blank lines, characters outside ASCII, a line too long for
        // quoted-printable, a quoted line in the middle, and a signature after "-- ".
        const QString body = QStringLiteral(
            "Hi,\n\nIt’s been a while — how’s Jörg? This line is long enough that quoted-printable has to "
            "break it.\n> a quoted line\n\nTalk soon\n-- \nAnn\nSent from my phone");
        // Each line feed becomes a space, so a blank line shows as two: "Hi,", nothing and "It’s"
        // join to "Hi,  It’s". The quoted line vanishes completely, which leaves the same two
        // spaces before "Talk soon".
        const QString expected = QStringLiteral(
            "Hi,  It’s been a while — how’s Jörg? This line is long enough that quoted-printable has to break it.  "
            "Talk soon");
        // All these shapes carry the same body and must give the same text, whatever the encoding
        // or nesting around it.
        const struct
        {
            const char* name;
            MailShape shape;
        } shapes[]
            = {{"alternative, quoted-printable", MailShape::alternative}, {"base64 UTF-8", MailShape::base64Utf8},
                {"HTML only", MailShape::htmlOnly}, {"attachments beside the text", MailShape::withAttachments},
                {"mixed nested in related", MailShape::relatedWithNestedMixed}};
        for (const auto& [name, shape] : shapes)
            QTest::newRow(name) << emlx(mailMessage(shape, headers, body)) << true << expected << "ann@example.com"
                                << false;
        // Uses other words because ISO-8859-1 has neither the curly apostrophe nor the long dash
        // of the shared body.
        QTest::newRow("base64 ISO-8859-1")
            << emlx(mailMessage(MailShape::base64Latin1, headers, QStringLiteral("Grüße aus Köln,\nà bientôt"))) << true
            << QStringLiteral("Grüße aus Köln, à bientôt") << "ann@example.com" << false;
        // The reply line contains "ö" and "ü", which are encoded in the file, so the cut has to
        // work on the decoded text.
        QTest::newRow("reply line after decoding") << emlx(mailMessage(MailShape::alternative, headers,
            QStringLiteral("Sounds good!\nOn Thu, 7 Mar 2024, at 21:05, Jörg Müller <jorg@example.com> "
                           "wrote:\n> earlier words")))
                                                   << true << "Sounds good!"
                                                   << "ann@example.com" << false;
        // To and Date are folded, with the address and the time on continuation lines. The lines
        // must be joined before the date is read, or the time would be missing.
        QTest::newRow("folded and encoded-word headers") << emlx(mailMessage(MailShape::alternative,
            MimeMail::addressHeader("From", QStringLiteral("Jörg Müller"), QStringLiteral("Jorg.M@Example.com"))
                + "To: Me\n <me@example.com>\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n"
                  "Date: Thu, 7 Mar 2024\n 21:05:03 +0000\n",
            QStringLiteral("Folded"))) << true << "Folded"
                                                         << "jorg.m@example.com" << false;
        // The counterpart is found in To behind a display name with a character outside ASCII.
        QTest::newRow("sent to an encoded name") << emlx(mailMessage(MailShape::alternative,
            "From: Me <me@example.com>\n"
                + MimeMail::addressHeader("To", QStringLiteral("Zoë Brooks"), QStringLiteral("zoe@example.com"))
                + "Date: Thu, 7 Mar 2024 21:05:03 +0000\n",
            QStringLiteral("See you"))) << true << "See you"
                                                 << "zoe@example.com" << true;
        // The declared boundary never occurs in the body. The parts are still found by the
        // delimiter that is really there, and its lines do not leak into the text.
        QTest::newRow("a boundary that is never used") << emlx(headers
            + "Content-Type: multipart/alternative; boundary=\"declared\"\n\n--actual\n"
              "Content-Type: text/plain\n\nStill read\n--actual--\n")
                                                       << true << "Still read"
                                                       << "ann@example.com" << false;
        // The last argument leaves out the closing delimiter. The text part is still read, and
        // nothing of the PDF part after it gets in.
        QTest::newRow("no closing boundary") << emlx(headers
            + MimeMail::multipart("mixed", "M",
                {MimeMail::part("Content-Type: text/plain\n", "Unclosed but read\n"),
                    MimeMail::part("Content-Type: application/pdf\nContent-Transfer-Encoding: base64\n",
                        MimeMail::base64("%PDF"))},
                false)) << true << "Unclosed but read"
                                             << "ann@example.com" << false;
        // A plain text part with a file name counts as an attachment even when it is marked
        // inline. That leaves no text, and so no message.
        QTest::newRow("attachments only") << emlx(headers
            + MimeMail::multipart("mixed", "M",
                {MimeMail::part("Content-Type: text/plain; name=a.txt\nContent-Disposition: inline; filename=a.txt\n",
                    "attached words")})) << false
                                          << ""
                                          << "" << false;
    }

    void readsRealMessages()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, parsed);
        QFETCH(QString, text);
        QFETCH(QString, counterpart);
        QFETCH(bool, fromMe);
        const std::optional<MailStore::MailMessage> message = MailStore::parseData(file, me);
        QCOMPARE(message.has_value(), parsed);
        if (!message)
            return;
        QCOMPARE(message->text, text);
        QCOMPARE(message->counterpart, counterpart);
        QCOMPARE(message->isFromMe, fromMe);
        QCOMPARE(message->date, QDateTime::fromString(QStringLiteral("2024-03-07T21:05:03Z"), Qt::ISODate));
    }

    void extractsAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("angle brackets") << "Ann <Ann@Example.com>"
                                        << "ann@example.com";
        QTest::newRow("no brackets") << " \tBob@Example.com "
                                     << "bob@example.com";
        // A ">" before the "<" does not enclose anything, so the whole value is kept instead of a
        // piece of it.
        QTest::newRow("brackets the wrong way") << "x > y <z"
                                                << "x > y <z";
        QTest::newRow("empty") << ""
                               << "";
    }

    void extractsAddresses()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(MailStore::address(value), expected);
    }

    void gathersOneCorrespondentByDate()
    {
        const QString root = mailFolder() + QStringLiteral("/V9/Box.mbox/Messages/");
        // Joins the three headers without a final line feed, as mail() expects.
        const auto write = [&](const char* name, const QByteArray& from, const QByteArray& to, const QByteArray& date,
                               const QByteArray& body) {
            writeFile(
                root + QLatin1String(name), emlx(mail("From: " + from + "\nTo: " + to + "\nDate: " + date, body)));
        };
        // File names and dates run in different orders: by name the texts would be "second",
        // "first", "third", so only sorting by date gives the expected list.
        write("1.emlx", "ann@example.com", "me@example.com", "Fri, 8 Mar 2024 10:00:00 +0000", "second");
        // This one was sent by me and belongs to Ann through its To header.
        write("2.emlx", "me@example.com", "Ann <ann@example.com>", "Thu, 7 Mar 2024 10:00:00 +0000", "first");
        write("3.emlx", "bob@example.com", "me@example.com", "Thu, 7 Mar 2024 09:00:00 +0000", "not Ann");
        write("4.emlx", "Ann <ANN@example.com>", "me@example.com", "Sat, 9 Mar 2024 10:00:00 +0000", "third");
        // A file that cannot be parsed is passed over and does not spoil the rest of the list.
        writeFile(root + QStringLiteral("5.emlx"), "broken");

        // The address is asked for in yet another mix of capitals; letter case must not matter on
        // either side.
        const QList<MailStore::MailMessage> messages = MailStore::messages(QStringLiteral("Ann@Example.COM"), me);
        QStringList texts;
        for (const auto& m : messages)
            texts << m.text;
        // Must come before the indexing below: a list of another length ends the test here.
        QCOMPARE(texts, (QStringList {"first", "second", "third"}));
        QVERIFY(messages[0].isFromMe);
        QVERIFY(!messages[1].isFromMe);
    }

    void gathersOneCorrespondentAcrossShapes()
    {
        const QString root = mailFolder() + QStringLiteral("/V10/Box.mbox/Messages/");
        // Casting the counter to MailShape relies on the shapes being numbered from 0 without
        // gaps.
        for (int shape = 0; shape < mailShapeCount; ++shape) {
            // The day of the month is the shape number plus one, so sorting by date puts shape 0,
            // dated 1 March, at index 0. The final loop depends on this.
            const QByteArray headers = "From: Ann <ann@example.com>\nTo: me@example.com\nDate: Thu, "
                + QByteArray::number(shape + 1) + " Mar 2024 10:00:00 +0000\n";
            // Every body ends with a signature, so the test also shows that the cut works in each
            // shape.
            writeFile(root + QStringLiteral("%1.emlx").arg(shape),
                emlx(mailMessage(MailShape(shape), headers, QStringLiteral("Words of shape %1\n-- \nAnn").arg(shape))));
        }
        const QList<MailStore::MailMessage> messages = MailStore::messages(QStringLiteral("ann@example.com"), me);
        QCOMPARE(messages.size(), mailShapeCount);
        for (int shape = 0; shape < mailShapeCount; ++shape)
            QCOMPARE(messages[shape].text, QStringLiteral("Words of shape %1").arg(shape));
    }
};

QV_TEST_CLASS(MailStoreTest)
#include "MailStoreTest.moc"

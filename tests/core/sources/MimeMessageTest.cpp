/*
 * Checks MimeMessage in two steps: header lookup with decoding and unfolding, then the choice and
 * decoding of the part that holds the body text. The rows are written out by hand or built with
 * the MimeMail fixtures, and the last test runs over every mail shape the fixtures know. An
 * unusable or missing body gives empty text while parse() still succeeds. A missing header is told
 * apart from an empty one.
 */
#include "TestRegistry.h"

#include "SourceFixtures.h"
#include "core/sources/MimeMessage.h"

#include <optional>

#include <QTest>

using namespace qv;
using namespace qv::test;

// Lets the header table keep optional strings in a QVariant, which is how Qt Test stores its
// columns.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Ends with a line feed but without the blank line, so rows can add Content-Type and other headers
// directly and must close the header block themselves.
const QByteArray top = "From: ann@example.com\nDate: Thu, 7 Mar 2024 21:05:03 +0000\nMIME-Version: 1.0\n";

QByteArray plainPart(const QByteArray& words)
{
    return MimeMail::part("Content-Type: text/plain; charset=utf-8\n", words);
}

QByteArray htmlPart(const QByteArray& html)
{
    return MimeMail::part("Content-Type: text/html; charset=utf-8\n", html);
}

// Its content is base64 and contains words of its own, so a reader that took this part for the
// body would show up in the compared text.
QByteArray pdfPart()
{
    return MimeMail::part("Content-Type: application/pdf; name=\"a.pdf\"\n"
                          "Content-Disposition: attachment; filename=\"a.pdf\"\nContent-Transfer-Encoding: base64\n",
        MimeMail::base64("%PDF-1.4\n(pdf words)\n%%EOF\n"));
}

} // namespace

class MimeMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesHeaders_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<std::optional<QString>>("value");
        // In this form each =XX is one byte: C3 and B6 together are the "ö". The words must be
        // decoded by the named character set after the bytes are put together, not byte by byte.
        QTest::newRow("encoded word, Q") << QByteArray("From: =?UTF-8?Q?J=C3=B6rg?= <jorg@example.com>\n")
                                         << QByteArray("From")
                                         << std::optional<QString>(QStringLiteral("Jörg <jorg@example.com>"));
        QTest::newRow("encoded word, B") << QByteArray("From: =?utf-8?B?SsO2cmc=?= <jorg@example.com>\n")
                                         << QByteArray("From")
                                         << std::optional<QString>(QStringLiteral("Jörg <jorg@example.com>"));
        // Here "é" is the single byte E9, which would be invalid if the character set in the
        // encoded word were ignored.
        QTest::newRow("encoded word in ISO-8859-1")
            << QByteArray("From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.com>\n") << QByteArray("From")
            << std::optional<QString>(QStringLiteral("André <andre@example.com>"));
        QTest::newRow("folded and encoded over two lines")
            << MimeMail::addressHeader("From", QStringLiteral("Jörg Müller"), QStringLiteral("jorg@example.com"))
            << QByteArray("From") << std::optional<QString>(QStringLiteral("Jörg Müller <jorg@example.com>"));
        // Unfolding takes out the line break and keeps the white space after it.
        QTest::newRow("folded with a tab") << QByteArray("To: Ann Example\n\t<ann@example.com>\n") << QByteArray("To")
                                           << std::optional<QString>(QStringLiteral("Ann Example\t<ann@example.com>"));
        // The space that opens the second line is kept and becomes the one space between year and
        // time, so the value reads like an unfolded date.
        QTest::newRow("folded date") << QByteArray("Date: Thu, 7 Mar 2024\n 21:05:03 +0000\n") << QByteArray("Date")
                                     << std::optional<QString>(QStringLiteral("Thu, 7 Mar 2024 21:05:03 +0000"));
        QTest::newRow("raw UTF-8") << QByteArray("Subject: caf\xc3\xa9\n") << QByteArray("Subject")
                                   << std::optional<QString>(QStringLiteral("café"));
        // A raw byte e9 is not valid UTF-8 here, so the value falls back to ISO-8859-1. The row
        // above holds valid UTF-8 and is read as such.
        QTest::newRow("raw ISO-8859-1") << QByteArray("Subject: caf\xe9\n") << QByteArray("Subject")
                                        << std::optional<QString>(QStringLiteral("café"));
        // The name is matched without regard to case, but as a whole: "X-From" is not taken, and
        // of the two that match the earlier one is returned.
        QTest::newRow("any letter case, first one wins")
            << QByteArray("X-From: x@example.com\nFROM: first@example.com\nFrom: second@example.com\n")
            << QByteArray("from") << std::optional<QString>(QStringLiteral("first@example.com"));
        // A header that is present without a value gives an empty string; the next row, where it
        // is absent, gives an empty optional. Callers can tell the two apart.
        QTest::newRow("empty value") << QByteArray("To:\n") << QByteArray("To") << std::optional<QString>(QString());
        QTest::newRow("missing") << QByteArray("From: a@example.com\n") << QByteArray("To") << std::optional<QString>();
        QTest::newRow("CRLF line ends") << QByteArray("From: a@example.com\r\nTo: b\r\n c@example.com\r\n")
                                        << QByteArray("To")
                                        << std::optional<QString>(QStringLiteral("b c@example.com"));
    }

    void decodesHeaders()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, name);
        QFETCH(std::optional<QString>, value);
        // The line feed in front of "body" makes the blank line that ends the headers, since each
        // row ends with a complete line.
        const std::optional<MimeMessage> message = MimeMessage::parse(headers + "\nbody\n");
        QVERIFY(message);
        QCOMPARE(message->header(name.constData()), value);
    }

    void readsTheBodyText_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("text");

        // Without a Content-Type the body is plain text. Its last line feed is kept, so bodyText()
        // does not trim plain text.
        QTest::newRow("one plain part without MIME headers")
            << QByteArray("From: a@example.com\n\nPlain words\nsecond line\n") << "Plain words\nsecond line\n";
        // An equals sign at the end of a line joins it to the next, so "goes" and " on" meet
        // without a break. "=3D" is a real equals sign; it also ends its line, but the line feed
        // after it must stay.
        QTest::newRow("quoted-printable with soft line breaks")
            << top
                + "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                  "It=E2=80=99s a line that goes=\n on and on=3D\nnext\n"
            << QStringLiteral("It’s a line that goes on and on=\nnext\n");
        // The literal is split after \xdf because the "e" that follows is a hex digit and would be
        // drawn into the escape.
        QTest::newRow("base64 in ISO-8859-1")
            << top + "Content-Type: text/plain; charset=\"ISO-8859-1\"\nContent-Transfer-Encoding: base64\n\n"
                + MimeMail::base64("Gr\xfc\xdf"
                                   "e aus K\xf6ln")
            << QStringLiteral("Grüße aus Köln");
        QTest::newRow("base64 in UTF-8") << top
                + "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: base64\n\n"
                + MimeMail::base64(QStringLiteral("Grüße ☕").toUtf8())
                                         << QStringLiteral("Grüße ☕");
        // The bytes 93, 94 and 80 are curly quotes and the euro sign in windows-1252 but control
        // characters in ISO-8859-1, so mixing up the two sets fails this row.
        QTest::newRow("windows-1252") << top + "Content-Type: text/plain; charset=windows-1252\n\n\x93quoted\x94 \x80\n"
                                      << QStringLiteral("“quoted” €\n");
        QTest::newRow("an unknown character set reads as UTF-8")
            << top + "Content-Type: text/plain; charset=x-made-up\n\ncaf\xc3\xa9\n"
            << QStringLiteral("café\n");
        // The declared set is dropped when the bytes do not fit it. With the row above this gives
        // the order of fallbacks: UTF-8 first, then ISO-8859-1.
        QTest::newRow("UTF-8 that is not, reads as ISO-8859-1")
            << top + "Content-Type: text/plain; charset=utf-8\n\ncaf\xe9\n"
            << QStringLiteral("café\n");
        // Only the pair of carriage return and line feed is replaced; the lone carriage return
        // between "two" and "three" stays.
        QTest::newRow("CRLF line ends become line feeds")
            << QByteArray("From: a@example.com\r\nContent-Type: text/plain\r\n\r\none\r\ntwo\rthree\r\n")
            << "one\ntwo\rthree\n";
        QTest::newRow("the plain alternative, not the HTML")
            << top + MimeMail::multipart("alternative", "B", {plainPart("plain words"), htmlPart("<p>html words</p>")})
            << "plain words";
        // With the previous row this shows that the type decides between alternatives, not their
        // position.
        QTest::newRow("the plain alternative even after the HTML")
            << top + MimeMail::multipart("alternative", "B", {htmlPart("<p>html words</p>"), plainPart("plain words")})
            << "plain words";
        // The steps have to run in order: quoted-printable gives bytes, the declared set gives
        // characters, and only then is the HTML turned into text. The empty line and the quote
        // mark follow the same rules as in the HtmlText tests.
        QTest::newRow("HTML only") << top
                + "Content-Type: text/html; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
                  "<html><head><style>p {}</style></head><body><div>Caf=E9 &amp; cake</div><div><br></div>"
                  "<div>On Mon, Ann wrote:</div><blockquote type=3D\"cite\">old</blockquote></body></html>\n"
                                   << QStringLiteral("Café & cake\n\nOn Mon, Ann wrote:\n> old");
        // Three kinds of part are skipped before the body: one of another type, a text part marked
        // inline but with a file name, and one marked as an attachment without a name. Either sign
        // alone is enough to pass over a text part.
        QTest::newRow("attachments before the body are passed over") << top
                + MimeMail::multipart("mixed", "M",
                    {pdfPart(),
                        MimeMail::part("Content-Type: text/plain; name=\"notes.txt\"\n"
                                       "Content-Disposition: inline; filename=\"notes.txt\"\n",
                            "attached text"),
                        MimeMail::part("Content-Type: text/plain\nContent-Disposition: attachment\n", "attached too"),
                        plainPart("the body")}) << "the body";
        // No part is left to read, and the outcome is empty text from a message that parsed.
        QTest::newRow("attachments only") << top
                + MimeMail::multipart("mixed", "M",
                    {pdfPart(),
                        MimeMail::part("Content-Type: text/plain; name=\"notes.txt\"\n"
                                       "Content-Disposition: attachment; filename=\"notes.txt\"\n",
                            "attached text")})
                                          << "";
        // The enclosed message has a readable text part, but those are someone else's words and
        // must not pass for the sender's.
        QTest::newRow("an attached message is not entered") << top
                + MimeMail::multipart("mixed", "M",
                    {MimeMail::part("Content-Type: message/rfc822\n",
                        "From: b@example.com\nContent-Type: text/plain\n\nsomeone else's words\n")})
                                                            << "";
        // The search goes down into nested multiparts: the text is the second part of the inner
        // one, behind an attachment.
        QTest::newRow("mixed nested in related") << top
                + MimeMail::multipart("related", "R",
                    {MimeMail::multipart("mixed", "M", {pdfPart(), plainPart("nested words")}),
                        MimeMail::part("Content-Type: image/png\nContent-ID: <img1>\n", "png")})
                                                 << "nested words";
        // With no line matching the declared boundary, the delimiter is taken from the body
        // itself, and the plain part is then chosen as usual.
        QTest::newRow("a boundary that is never used")
            << top + "Content-Type: multipart/alternative; boundary=\"declared\"\n\n"
                + "--actual\nContent-Type: text/plain\n\nrecovered words\n--actual\n"
                  "Content-Type: text/html\n\n<p>html</p>\n--actual--\n"
            << "recovered words";
        // The missing last delimiter must not cost the parts before it, nor let the PDF run into
        // the text.
        QTest::newRow("no closing boundary")
            << top + MimeMail::multipart("mixed", "M", {plainPart("unclosed words\n"), pdfPart()}, false)
            << "unclosed words";
        // The part breaks off before the blank line that would end its headers, so there is no
        // content to return.
        QTest::newRow("cut off inside a part's headers")
            << top + "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/pl"
            << "";
        // "--M-damaged" starts like the delimiter but goes on with other characters, so it does
        // not end the part, and the header lines after it are text too. The line feed before
        // "--M--" belongs to the delimiter, which is why the expected text ends without one.
        QTest::newRow("a damaged delimiter stays in the text")
            << top
                + "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain\n\nfirst\n"
                  "--M-damaged\nContent-Type: text/html\n\n<p>x</p>\n--M--\n"
            << "first\n--M-damaged\nContent-Type: text/html\n\n<p>x</p>";
        QTest::newRow("a multipart with no parts") << top + "Content-Type: multipart/mixed; boundary=M\n\n"
                                                   << "";
        // Headers alone, without a blank line after them, still make a message that parses.
        QTest::newRow("no body") << QByteArray("From: a@example.com\n") << "";
    }

    void readsTheBodyText()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, text);
        const std::optional<MimeMessage> parsed = MimeMessage::parse(message);
        // Must come before the dereference below; it leaves the test when nothing was parsed.
        QVERIFY(parsed);
        QCOMPARE(parsed->bodyText(), text);
    }

    // Each shape the fixtures write holds the same words.
    void readsEveryFixtureShape_data()
    {
        QTest::addColumn<int>("shape");
        // The shape travels as a plain number and is cast back in the test, so the shapes must be
        // numbered from 0 without gaps.
        for (int shape = 0; shape < mailShapeCount; ++shape)
            QTest::newRow(qPrintable(QStringLiteral("shape %1").arg(shape))) << shape;
    }

    void readsEveryFixtureShape()
    {
        QFETCH(int, shape);
        // All characters here exist in ISO-8859-1, so the same words fit a shape written in that
        // set. The blank lines must survive in every shape, the HTML one included.
        const QString text = QStringLiteral("Hello Ann,\n\nGrüße aus Köln, à bientôt.\n\nMaya");
        const std::optional<MimeMessage> parsed = MimeMessage::parse(mailMessage(MailShape(shape), top, text));
        QVERIFY(parsed);
        // White space at either end is not compared, only the words and the line breaks between
        // them.
        QCOMPARE(parsed->bodyText().trimmed(), text);
    }
};

QV_TEST_CLASS(MimeMessageTest)
#include "MimeMessageTest.moc"

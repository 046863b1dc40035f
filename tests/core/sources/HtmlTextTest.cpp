/*
 * Pins the plain text that HtmlText::plainText makes of HTML: where lines break, what is left out,
 * how quotes are marked and how bytes become characters. Both tests are table-driven and compare
 * the whole string exactly, so a stray space or a line feed at the end fails a row. The first
 * table leaves the encoding argument at its default, the second passes it.
 */
#include "TestRegistry.h"

#include "core/sources/HtmlText.h"

#include <QTest>

using namespace qv;

class HtmlTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatAReaderSees_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("blocks and breaks")
            << QByteArray("<p>One</p><p>Two<br>Three</p><div>Four</div>") << "One\nTwo\nThree\nFour";
        // A block that holds just a line break gives one empty line, hence two line feeds before
        // "Words"; blocks that follow each other directly are parted by one.
        QTest::newRow("an empty block line stays")
            << QByteArray("<div>Hi Ann,</div><div><br></div><div>Words</div>") << "Hi Ann,\n\nWords";
        QTest::newRow("white space collapses") << QByteArray("<div>  a \n\t b  <b> c</b></div>") << "a b c";
        QTest::newRow("entities") << QByteArray("<p>caf&eacute; &amp; &lt;tea&gt; &#8212; &#x263A;</p>")
                                  << QStringLiteral("café & <tea> — ☺");
        // Non-breaking spaces turn into ordinary ones but are not collapsed: the two before
        // "there" stay two, unlike the runs of white space in the row above them.
        QTest::newRow("non-breaking spaces are spaces")
            << QByteArray("Hi&nbsp;Ann,&nbsp;&nbsp;there") << "Hi Ann,  there";
        QTest::newRow("head, styles and scripts left out")
            << QByteArray("<html><head><title>Title</title><style>p{color:red}</style></head>"
                          "<body><script>alert(1)</script>Shown<template>no</template></body></html>")
            << "Shown";
        // The inner quote is one level deeper, yet "older" gets a single mark. The mark ends with
        // the outermost blockquote, so "After" has none.
        QTest::newRow("quoted reply marked")
            << QByteArray("<div>Yes!</div><div>On Mon, Ann wrote:</div><blockquote type=\"cite\"><div>Old</div>"
                          "<div>words<blockquote>older</blockquote></div></blockquote><div>After</div>")
            << "Yes!\nOn Mon, Ann wrote:\n> Old\n> words\n> older\nAfter";
        QTest::newRow("table cells side by side")
            << QByteArray("<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>") << "a b\nc";
        QTest::newRow("list items") << QByteArray("<ul><li>one</li><li>two</li></ul>") << "one\ntwo";
        QTest::newRow("preformatted keeps its lines") << QByteArray("<pre>a\n  b</pre>after") << "a\n  b\nafter";
        QTest::newRow("links keep their words, images nothing") << QByteArray(
            "<a href=\"https://example.com\">the link</a> <img src=\"https://t.example/x.png\" alt=\"logo\">")
                                                                << "the link";
        // The div starts a new line although the paragraph and the bold text are still open, and
        // the stray closing tag leaves no trace in the text.
        QTest::newRow("broken markup") << QByteArray("<div><p>unclosed <b>bold<div>next</i></p>")
                                       << "unclosed bold\nnext";
        QTest::newRow("unknown entity stays as written") << QByteArray("<p>&bogus; x</p>") << "&bogus; x";
        QTest::newRow("not HTML at all") << QByteArray("just words") << "just words";
        QTest::newRow("empty") << QByteArray() << "";
        // Reply chains nest deeper than a parser's usual limit; what follows them is still read.
        QTest::newRow("deep nesting") << QByteArray("<div>").repeated(3000) + "deep"
                + QByteArray("</div>").repeated(3000) + "<p>after</p>"
                                      << "deep\nafter";
        // Five hundred levels still give one mark, and "top" starts a fresh line without it.
        QTest::newRow("deep quotes mark each line once")
            << QByteArray("<blockquote>").repeated(500) + "q" + QByteArray("</blockquote>").repeated(500) + "top"
            << "> q\ntop";
    }

    void readsWhatAReaderSees()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, text);
        QCOMPARE(HtmlText::plainText(html), text);
    }

    void decodesCharacterSets_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("text");
        QTest::newRow("given ISO-8859-1")
            << QByteArray("<p>caf\xe9</p>") << QByteArray("ISO-8859-1") << QStringLiteral("café");
        // The two bytes c3 a9 are one character in UTF-8 but two in ISO-8859-1, so the result
        // shows that the caller's encoding beats the meta element.
        QTest::newRow("given UTF-8 over the document's own")
            << QByteArray("<meta charset=\"iso-8859-1\"><p>caf\xc3\xa9</p>") << QByteArray("UTF-8")
            << QStringLiteral("café");
        QTest::newRow("the document's own declaration")
            << QByteArray("<meta charset=\"iso-8859-1\"><p>caf\xe9</p>") << QByteArray() << QStringLiteral("café");
    }

    void decodesCharacterSets()
    {
        QFETCH(QByteArray, html);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, text);
        // The row without an encoding arrives here as an empty C string, not as a null pointer,
        // and leaves the choice to the document.
        QCOMPARE(HtmlText::plainText(html, encoding.constData()), text);
    }
};

QV_TEST_CLASS(HtmlTextTest)
#include "HtmlTextTest.moc"

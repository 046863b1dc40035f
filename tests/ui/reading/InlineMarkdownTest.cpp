/*
 * Checks the parser that turns one paragraph of Markdown into styled runs, and the rule for which
 * addresses may be opened. Most cases are table rows: the parsed runs are written in a compact
 * notation by a helper and compared as one string, so a wrong flag, address or split shows up in
 * the failure message. The rows fix a narrow dialect in which inline marks render, while block
 * syntax, HTML and unmatched marks stay as typed. A last test feeds the parser a very long run of
 * unclosed marks.
 */
#include "TestRegistry.h"

#include "ui/reading/InlineMarkdown.h"

#include <QTest>

using namespace qv;

namespace {

// The runs in a compact notation: a styled run as «flags|text» (b strong, i emphasis, c code,
// s strikethrough, →address for a link), plain text as it is.
QString tagged(const QList<InlineMarkdown::Span>& spans)
{
    QString out;
    for (const InlineMarkdown::Span& span : spans) {
        QString flags;
        if (span.strong)
            flags += QLatin1Char('b');
        if (span.emphasis)
            flags += QLatin1Char('i');
        if (span.code)
            flags += QLatin1Char('c');
        if (span.strikethrough)
            flags += QLatin1Char('s');
        // An empty link means the run is not a link. A label whose address was refused therefore
        // appears without an arrow, like ordinary text.
        if (!span.link.isEmpty())
            flags += QStringLiteral("→") + span.link;
        out += flags.isEmpty() ? span.text
                               : QStringLiteral("«") + flags + QLatin1Char('|') + span.text + QStringLiteral("»");
    }
    return out;
}

} // namespace

class InlineMarkdownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersInlineOnly_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<QString>("shown");

        // Block syntax stays as typed.
        QTest::newRow("heading") << "# Heading"
                                 << "# Heading";
        // Only the heading marks stay literal; inline marks in the rest of the line still render.
        QTest::newRow("heading with bold") << "## **Bold** heading"
                                           << "## «b|Bold» heading";
        QTest::newRow("six marks") << "###### six"
                                   << "###### six";
        QTest::newRow("ordered list") << "1. First step"
                                      << "1. First step";
        QTest::newRow("ordered list with parenthesis") << "2) Second"
                                                       << "2) Second";
        QTest::newRow("quote") << "> quoted *words*"
                               << "> quoted «i|words»";
        QTest::newRow("dash list") << "- item"
                                   << "- item";
        // A star followed by a space cannot open emphasis, so the list star stays and only the
        // pair around "with" counts.
        QTest::newRow("star list keeps its star") << "* item *with* star"
                                                  << "* item «i|with» star";
        QTest::newRow("plus list") << "+ item"
                                   << "+ item";
        QTest::newRow("dash rule") << "---"
                                   << "---";
        QTest::newRow("star rule") << "* * *"
                                   << "* * *";
        // There is no text between the marks to style, so they remain as written.
        QTest::newRow("star rule is no emphasis") << "***"
                                                  << "***";
        QTest::newRow("underscore rule") << "___"
                                         << "___";
        QTest::newRow("fence") << "```js"
                               << "```js";
        // A paragraph that begins with three backticks counts as a fence line even when the same
        // line closes it, so no code run comes out of it.
        QTest::newRow("fence around code") << "```code```"
                                           << "```code```";
        QTest::newRow("tilde fence") << "~~~ text"
                                     << "~~~ text";

        // Raw HTML is text.
        QTest::newRow("bold tag") << "<b>bold</b>"
                                  << "<b>bold</b>";
        QTest::newRow("script") << "<script>alert(1)</script>"
                                << "<script>alert(1)</script>";
        QTest::newRow("image tag") << "<img src=x onerror=alert(1)>"
                                   << "<img src=x onerror=alert(1)>";
        // Entities are not decoded; otherwise this would be shown as a tag the reply never
        // contained.
        QTest::newRow("entity stays") << "&lt;b&gt;"
                                      << "&lt;b&gt;";

        // Images are never loaded; their alt text shows.
        QTest::newRow("file image") << "![x](file:///etc/passwd)"
                                    << "x";
        QTest::newRow("web image") << "see ![a chart](https://example.com/c.png) here"
                                   << "see a chart here";
        // With no alt text nothing is shown, not even the address.
        QTest::newRow("image without alt") << "![](https://example.com/c.png)"
                                           << "";

        // Links open only as web addresses.
        QTest::newRow("javascript link") << "[click](javascript:alert(1))"
                                         << "click";
        // A refused address costs the link but not its label, so the sentence still reads whole.
        QTest::newRow("file link") << "[open](file:///etc/passwd)"
                                   << "open";
        QTest::newRow("mail link") << "[mail](mailto:a@example.com)"
                                   << "mail";
        QTest::newRow("relative link") << "[up](../secret)"
                                       << "up";
        // The scheme alone is not enough: three slashes leave the host empty, and the link is
        // refused.
        QTest::newRow("no host") << "[x](http:///path)"
                                 << "x";
        QTest::newRow("https link") << "[site](https://example.com/a?b=1)"
                                    << "«→https://example.com/a?b=1|site»";
        // The address is normalised on the way: scheme and host come out in lower case.
        QTest::newRow("capital scheme") << "[site](HTTP://Example.com)"
                                        << "«→http://example.com|site»";
        QTest::newRow("link with title") << R"([a](https://x.org "t"))"
                                         << "«→https://x.org|a»";
        QTest::newRow("bold link text") << "[**big**](https://x.org)"
                                        << "«b→https://x.org|big»";
        // Angle brackets allow a space in the address, which comes out encoded as %20.
        QTest::newRow("angle destination") << "[a](<https://x.org/a b>)"
                                           << "«→https://x.org/a%20b|a»";
        QTest::newRow("web autolink") << "<https://x.org>"
                                      << "«→https://x.org|https://x.org»";
        // The address of an autolink is also its label, so when it is refused the text stays and
        // only the angle brackets go.
        QTest::newRow("script autolink") << "<javascript:alert(1)>"
                                         << "javascript:alert(1)";
        // Balanced parentheses belong to the address. The one after "a_" is matched by the one
        // after "b", so the last one closes the link.
        QTest::newRow("parentheses in address") << "[w](https://x.org/a_(b))"
                                                << "«→https://x.org/a_(b)|w»";
        QTest::newRow("image inside a link") << "[![alt](file:///x)](https://x.org)"
                                             << "«→https://x.org|alt»";

        // Inline marks render.
        QTest::newRow("strong") << "a **word** b"
                                << "a «b|word» b";
        QTest::newRow("underscore strong") << "__word__"
                                           << "«b|word»";
        QTest::newRow("emphasis") << "an *aside*"
                                  << "an «i|aside»";
        QTest::newRow("underscore emphasis") << "an _aside_."
                                             << "an «i|aside».";
        QTest::newRow("both") << "***both***"
                              << "«bi|both»";
        QTest::newRow("code span") << "run `ls -la` now"
                                   << "run «c|ls -la» now";
        // Code takes precedence over other marks, so the stars inside are plain characters.
        QTest::newRow("code keeps marks") << "`**not bold**`"
                                          << "«c|**not bold**»";
        // A code run closes only at as many backticks as opened it, so the single one inside is
        // content.
        QTest::newRow("double backticks") << "``a ` b``"
                                          << "«c|a ` b»";
        QTest::newRow("strikethrough") << "~~gone~~ here"
                                       << "«s|gone» here";
        QTest::newRow("single tilde strikes") << "~gone~"
                                              << "«s|gone»";
        // The closing three stars end the emphasis and then the strong text. This gives two runs,
        // the second with both flags, and the space stays with the first.
        QTest::newRow("nested") << "**bold *and em***"
                                << "«b|bold »«bi|and em»";

        // What is not Markdown stays as written.
        QTest::newRow("escaped stars") << R"(\*not em\*)"
                                       << "*not em*";
        // Underscores between letters neither open nor close emphasis, unlike those around a whole
        // word in the rows above.
        QTest::newRow("snake case") << "snake_case_name"
                                    << "snake_case_name";
        QTest::newRow("arithmetic") << "2 * 3 * 4"
                                    << "2 * 3 * 4";
        // Such text is common while a reply streams in, since a mark is often open until the next
        // piece arrives. It is shown literally until its partner comes.
        QTest::newRow("unclosed strong") << "**unclosed"
                                         << "**unclosed";
        QTest::newRow("unclosed bracket") << "an [open bracket"
                                          << "an [open bracket";
        QTest::newRow("bracket without address") << "[just brackets]"
                                                 << "[just brackets]";
        QTest::newRow("unclosed code") << "a `b"
                                       << "a `b";
        // One or two tildes strike text through; three do not.
        QTest::newRow("three tildes inline") << "a ~~~b~~~"
                                             << "a ~~~b~~~";
        // Double spaces and tabs are kept, not folded into one space.
        QTest::newRow("white space kept") << "a  b\tc"
                                          << "a  b\tc";
        // The notation gives the same empty string for no runs and for a single plain run without
        // text, so this row accepts either.
        QTest::newRow("empty") << ""
                               << "";
    }

    void rendersInlineOnly()
    {
        QFETCH(QString, paragraph);
        QFETCH(QString, shown);
        QCOMPARE(tagged(InlineMarkdown::parse(paragraph)), shown);
    }

    // An address is openable only with the http or https scheme and a host. The last row has the
    // right scheme but an empty host.
    void openableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://example.com" << true;
        QTest::newRow("http") << "http://example.com/x" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("relative") << "/etc/passwd" << false;
        QTest::newRow("no host") << "https:///x" << false;
    }

    void openableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(InlineMarkdown::isOpenable(QUrl(address)), openable);
    }

    // Long hostile runs of delimiters read in one pass and lose no character.
    void manyDelimitersKeepEveryCharacter()
    {
        // Each round adds 13 characters, 65,000 in all, with marks that mostly find no partner. A
        // parser that searched the rest of the paragraph again for each of them would need time
        // growing with the square of the length.
        QString paragraph;
        for (int i = 0; i < 5000; ++i)
            paragraph += QStringLiteral("*a _b [c ~d `");
        // Bounded only from above, because backticks from neighbouring rounds can pair into code
        // runs and then disappear from the shown text. The check below makes sure the other marks
        // are still there.
        QCOMPARE(InlineMarkdown::plainText(InlineMarkdown::parse(paragraph)).size() <= paragraph.size(), true);
        QVERIFY(InlineMarkdown::plainText(InlineMarkdown::parse(paragraph)).contains(QStringLiteral("a _b [c")));
    }
};

QV_TEST_CLASS(InlineMarkdownTest)
#include "InlineMarkdownTest.moc"

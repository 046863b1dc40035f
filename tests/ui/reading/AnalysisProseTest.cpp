#include "TestRegistry.h"
#include "TwoDirections.h"

#include "AppAppearance.h"

#include "ui/design/Vitrel.h"
#include "ui/reading/AnalysisProse.h"
#include "ui/reading/InlineMarkdown.h"

#include <algorithm>
#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace qv;
using namespace qv::test;

namespace {

QString soundAnalysis()
{
    const QString paragraph = QStringLiteral(
        "The thread runs warm in the evenings and cooler during the working day; replies from you arrive "
        "in about four minutes, theirs in nine. When it turned, in the spring, the repairs came from both "
        "sides.\n\n");
    return paragraph.repeated(40);
}

// `unit` over and over, `units` UTF-16 units of it.
QString unitsOf(const QString& unit, qsizetype units)
{
    return unit.repeated(units / unit.size() + 1).left(units);
}

// Every control character but the line feed, the blanks among them included.
QString controlCharacters()
{
    QString out;
    for (char16_t c = 1; c < 0xA0; ++c) {
        if (c != u'\n' && (c < 0x20 || c >= 0x7F))
            out += QChar(c);
    }
    return out;
}

// What a reader who selects all of it and copies gets.
QString copied(AnalysisProse& prose)
{
    prose.selectAll();
    prose.copy();
    return QGuiApplication::clipboard()->text();
}

} // namespace

class AnalysisProseTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppAppearance> appearance;

private Q_SLOTS:
    void initTestCase() { appearance = std::make_unique<AppAppearance>(); }

    // Text streamed in chunks is laid out a bounded amount per turn of the window's thread, the rest
    // on the turns after, and ends shown whole and in order. A run that changes direction at every
    // letter is laid out in pieces of bounded length that read and copy as the one paragraph they
    // are; a sound analysis is laid out as it arrives, a block per paragraph, as ever.
    void shownWholeAndInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("longestBlock");
        QTest::addColumn<bool>("pieced");

        const int oneLine = 64 * 1024;
        QTest::newRow("a run changing direction at every letter") << alternating(20'000) << 6'000 << 1'200 << true;
        QTest::newRow("the run beginning right to left") << alternating(12'001).mid(1) << 6'000 << 1'200 << true;
        QTest::newRow("the run ended by a line feed part-way")
            << alternating(8'000) + QLatin1Char('\n') + alternating(8'000) << 3'000 << 1'200 << true;
        QTest::newRow("many line feeds") << QStringLiteral("a\n").repeated(5'000) << oneLine << 1 << false;
        QTest::newRow("a sound analysis") << soundAnalysis() << 700 << 0 << false;
        // Runs of units slow to lay out, which no sound text holds, are laid out in pieces likewise.
        QTest::newRow("marks without a break")
            << unitsOf(QString::fromUtf8("e\u0300\u0301\u0302\u0303\u0304\u0305\u0306"), 20'000) << 6'000 << 1'200
            << true;
        QTest::newRow("joined emoji") << unitsOf(
            QString::fromUtf8("\U0001F469\u200D\U0001F467\u200D\U0001F466\u200D\U0001F468\u200D"), 20'000)
                                      << 5'600 << 1'200 << true;
        QTest::newRow("control characters") << unitsOf(controlCharacters(), 20'000) << 6'000 << 1'200 << true;
        // A carriage return or a paragraph separator inside a line leaves the paragraph one block.
        QTest::newRow("carriage returns inside lines")
            << QString::fromUtf8("one\rtwo three\u2029four five\n").repeated(400) << 700 << 0 << false;
    }

    void shownWholeAndInOrder()
    {
        QFETCH(QString, text);
        QFETCH(int, chunk);
        QFETCH(int, longestBlock);
        QFETCH(bool, pieced);

        AnalysisProse prose;
        prose.resize(int(Vitrel::Metrics::measure), 400);
        QTextDocument* document = prose.document();
        int blocks = document->blockCount();
        int mostUnits = 0;
        int mostBlocks = 0;
        connect(document, &QTextDocument::contentsChange, &prose, [&](int, int, int added) {
            mostUnits = std::max(mostUnits, added);
            mostBlocks = std::max(mostBlocks, document->blockCount() - blocks);
            blocks = document->blockCount();
        });
        for (qsizetype end = chunk;; end += chunk) {
            prose.setText(text.left(end));
            if (!pieced && longestBlock == 0)
                QVERIFY(prose.isLaidOut()); // a sound text never waits
            if (end >= text.size())
                break;
        }
        QTRY_VERIFY(prose.isLaidOut());

        const QStringList paragraphs = AnalysisProse::paragraphs(text);
        QCOMPARE(prose.paragraphCount(), paragraphs.size());
        QCOMPARE(copied(prose), paragraphs.join(QLatin1Char('\n')));

        int pieces = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // A piece runs in the direction of its paragraph, not that of its own first letter.
            if (ReadingText::continuesParagraph(block.blockFormat())) {
                ++pieces;
                QCOMPARE(block.textDirection(), block.previous().textDirection());
            }
            if (longestBlock > 0)
                QVERIFY2(block.length() - 1 <= longestBlock, qPrintable(QString::number(block.length())));
        }
        QCOMPARE(pieces > 0, pieced);
        QCOMPARE(document->blockCount(), paragraphs.size() + pieces);
        QVERIFY(mostBlocks <= AnalysisProse::blocksPerTurn);
        QVERIFY2(mostUnits <= AnalysisProse::unitsPerTurn + std::max(longestBlock, 1) + AnalysisProse::blocksPerTurn
                || (!pieced && longestBlock == 0),
            qPrintable(QString::number(mostUnits)));
    }

    // However many paragraphs a turn lays out at once, each is a block of its own in the paragraph's
    // format, its runs in their formats: what laying them out one at a time gives.
    void turnLaysOutParagraphsAsBlocks()
    {
        const QString text
            = QStringLiteral("**Warm** evenings and *cool* days, `4 minutes` and [more](https://example.com/r).\n"
                             "a\n\nb c\n")
                  .repeated(300)
            + QStringLiteral("The last, unfinished");
        AnalysisProse prose;
        for (qsizetype end = 1'000;; end += 1'000) {
            prose.setText(text.left(end));
            if (end >= text.size())
                break;
        }
        QTRY_VERIFY(prose.isLaidOut());
        QVERIFY(prose.turnsTaken() > 1);

        QTextDocument expected;
        QTextCursor cursor(&expected);
        const QStringList paragraphs = AnalysisProse::paragraphs(text);
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            if (i == 0)
                cursor.setBlockFormat(prose.blockFormat(0));
            else
                cursor.insertBlock(prose.blockFormat(AnalysisProse::paragraphSpacing), prose.baseFormat());
            for (const InlineMarkdown::Span& span : InlineMarkdown::parse(paragraphs[i]))
                cursor.insertText(span.text, prose.format(span));
        }
        QCOMPARE(prose.document()->blockCount(), expected.blockCount());
        for (QTextBlock shown = prose.document()->begin(), made = expected.begin(); made.isValid();
             shown = shown.next(), made = made.next()) {
            QCOMPARE(shown.text(), made.text());
            QVERIFY(shown.blockFormat() == made.blockFormat());
            QVERIFY(shown.charFormat() == made.charFormat());
            auto run = shown.begin();
            for (auto want = made.begin(); !want.atEnd(); ++want, ++run) {
                QVERIFY(!run.atEnd());
                QCOMPARE(run.fragment().text(), want.fragment().text());
                QVERIFY(run.fragment().charFormat() == want.fragment().charFormat());
            }
            QVERIFY(run.atEnd());
        }
    }

    // An unfinished paragraph that grows by a few units a chunk is not read and laid out again at
    // every chunk: while short, yes; longer, once it has grown by a quarter of itself; and once
    // more when the text stops changing, when it is shown whole.
    void growingParagraphIsLaidOutAsItGrowsByAPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chunk");
        QTest::newRow("words") << unitsOf(QStringLiteral("word "), 60'000) << 100;
        QTest::newRow("a run without a space") << QString(60'000, QLatin1Char('x')) << 100;
        QTest::newRow("ended by a line feed") << QString(30'000, QLatin1Char('x')) + QStringLiteral("\nnext") << 100;
    }

    void growingParagraphIsLaidOutAsItGrowsByAPart()
    {
        QFETCH(QString, text);
        QFETCH(int, chunk);
        AnalysisProse prose;
        prose.resize(int(Vitrel::Metrics::measure), 400);
        int chunks = 0;
        for (qsizetype end = chunk;; end += chunk) {
            prose.setText(text.left(end));
            ++chunks;
            if (end >= text.size())
                break;
        }
        // Every chunk while it is short, then one for each growth by a quarter from there.
        int most = int(AnalysisProse::openRegrowthUnits / chunk) + 2;
        for (double laid = double(AnalysisProse::openRegrowthUnits); laid < text.size(); laid *= 1.25)
            ++most;
        QVERIFY2(
            prose.openLayouts() <= most, qPrintable(QStringLiteral("%1 of %2").arg(prose.openLayouts()).arg(most)));
        QVERIFY(chunks > 4 * most);
        QTRY_VERIFY(prose.isLaidOut());
        QCOMPARE(copied(prose), AnalysisProse::paragraphs(text).join(QLatin1Char('\n')));
        QVERIFY(prose.openLayouts() <= most + 1);
    }

    // The pieces of the unfinished paragraph that stay the same as it grows stay the same blocks:
    // a chunk costs about its own length, not the paragraph's.
    void growingRunKeepsItsPieces()
    {
        AnalysisProse prose;
        const QString text = alternating(12'000);
        prose.setText(text.left(9'000));
        QTRY_VERIFY(prose.isLaidOut());
        const int before = prose.document()->blockCount();
        QVERIFY(before > 10);
        const QTextBlock early = prose.document()->findBlockByNumber(before / 2);
        int removed = 0;
        connect(prose.document(), &QTextDocument::contentsChange, &prose,
            [&](int, int charsRemoved, int) { removed = std::max(removed, charsRemoved); });
        prose.setText(text);
        QTRY_VERIFY(prose.isLaidOut());
        QCOMPARE(prose.document()->findBlockByNumber(before / 2), early);
        QVERIFY(removed <= 2 * 1'200);
        QCOMPARE(copied(prose), text);
    }
};

QV_TEST_CLASS(AnalysisProseTest)
#include "AnalysisProseTest.moc"

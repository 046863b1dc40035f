#include "TestRegistry.h"
#include "TwoDirections.h"

#include "AppAppearance.h"
#include "ReadingTestSupport.h"
#include "TwoDirections.h"

#include "ui/design/Vitrel.h"
#include "ui/reading/AnalysisProse.h"
#include "ui/reading/ReadingText.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace qv;
using namespace qv::test;

namespace {

QString sentences(int count)
{
    return QStringLiteral("The thread runs warm in the evenings and cooler during the working day. ").repeated(count);
}

QString copied(ReadingText& view)
{
    view.selectAll();
    view.copy();
    return QGuiApplication::clipboard()->text();
}

// `text` inserted whole in one go, in the blocks the break rule cuts it into, a line feed beginning a
// paragraph: what a plain text was before it was laid out a turn at a time.
std::unique_ptr<QTextDocument> insertedWhole(const ReadingText& view, const QString& text)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(view.document()->defaultFont());
    document->setDefaultTextOption(view.document()->defaultTextOption());
    QTextCursor cursor(document.get());
    cursor.setBlockFormat(view.blockFormat(0));
    cursor.setBlockCharFormat(view.baseFormat());
    BreakRule::Run run;
    const QList<ReadingText::Piece> pieces = ReadingText::laidOut({{text, view.baseFormat()}}, run);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(view.continuationFormat(cursor.block()), view.baseFormat());
        for (const ReadingText::Laid& run : pieces[i]) {
            const QStringList lines = run.text.split(QLatin1Char('\n'));
            for (qsizetype line = 0; line < lines.size(); ++line) {
                if (line > 0)
                    cursor.insertBlock(view.blockFormat(0), view.baseFormat());
                cursor.insertText(lines[line], run.format);
            }
        }
    }
    return document;
}

} // namespace

class ReadingTextTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppAppearance> appearance;

private Q_SLOTS:
    void initTestCase() { appearance = std::make_unique<AppAppearance>(); }

    // A layout asks for the height at a few widths in turn, again and again; the text is laid out
    // once for each, and the width it is shown at is left as it was.
    void laidOutOncePerWidth()
    {
        std::unique_ptr<ReadingText> text(
            ReadingText::plain(sentences(40), Vitrel::Typography::body(13.5), Vitrel::Palette::textShell, 4));
        text->resize(400, 100);
        text->show();
        QVERIFY(QTest::qWaitForWindowExposed(text.get(), qv::test::stateTimeoutMs));
        QCOMPARE(text->document()->textWidth(), 400.0);
        const QList<int> widths {400, 300, 520, 340};
        QList<int> heights;
        for (int width : widths)
            heights.append(text->heightForWidth(width));
        QVERIFY(heights[1] > heights[0] && heights[0] > heights[2]);
        QCOMPARE(text->document()->textWidth(), 400.0);

        QSignalSpy relaid(text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged);
        for (int round = 0; round < 3; ++round) {
            for (qsizetype i = 0; i < widths.size(); ++i)
                QCOMPARE(text->heightForWidth(widths[i]), heights[i]);
            QCOMPARE(text->sizeHint().height(), heights[0]);
        }
        QCOMPARE(relaid.count(), 0);
        QCOMPARE(text->document()->textWidth(), 400.0);
    }

    // A run with no place to break a line is laid out with a zero-width space after every
    // `longestUnbrokenRun` characters, counted across the runs of one paragraph; the text shown is
    // otherwise as given, and every ordinary text is left as it is.
    void longRunsGetABreak_data()
    {
        QTest::addColumn<bool>("prose");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("breaks");
        const qsizetype longest = ReadingText::longestUnbrokenRun;
        const QString url = QStringLiteral("https://example.com/") + QString(400, QLatin1Char('a'));
        for (const bool prose : {false, true}) {
            const char* view = prose ? "prose" : "plain";
            // The prose trims each paragraph; a plain text shows as given.
            const auto as = [prose](const QString& text) { return prose ? text.trimmed() : text; };
            QTest::addRow("%s: sentences", view) << prose << sentences(60) << as(sentences(60)) << 0;
            QTest::addRow("%s: a long address", view) << prose << url << url << 0;
            QTest::addRow("%s: a word as long as the longest run", view)
                << prose << QString(longest, QLatin1Char('x')) << QString(longest, QLatin1Char('x')) << 0;
            QTest::addRow("%s: one character more", view)
                << prose << QString(longest + 1, QLatin1Char('x')) << QString(longest + 1, QLatin1Char('x')) << 1;
            QTest::addRow("%s: a word of a hundred runs", view)
                << prose << QString(longest * 100, QLatin1Char('x')) << QString(longest * 100, QLatin1Char('x')) << 99;
            const QString glued = QString(QStringLiteral("x\u00a0")).repeated(int(longest));
            QTest::addRow("%s: non-breaking spaces break nothing", view) << prose << glued << as(glued) << 1;
            const QString spaced = (QString(longest - 1, QLatin1Char('x')) + QLatin1Char(' ')).repeated(5);
            QTest::addRow("%s: blanks end each run", view) << prose << spaced << as(spaced) << 0;
        }
        const QString half(longest / 2 + 1, QLatin1Char('x'));
        QTest::addRow("prose: a run across marks counts as one")
            << true << half + QStringLiteral("**") + half + QStringLiteral("**") << half + half << 1;
        QTest::addRow("prose: each paragraph runs alone")
            << true << half + QLatin1Char('\n') + half << half + QLatin1Char('\n') + half << 0;
    }

    void longRunsGetABreak()
    {
        QFETCH(bool, prose);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, breaks);
        std::unique_ptr<ReadingText> view;
        if (prose) {
            auto* analysis = new AnalysisProse;
            analysis->setText(text);
            view.reset(analysis);
        } else {
            view.reset(ReadingText::plain(text, Vitrel::Typography::body(13.5), Vitrel::Palette::textShell, 4));
        }
        // Raw, as laid out: the plain text would turn the non-breaking spaces into blanks.
        QString laidOut = view->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        QCOMPARE(laidOut.count(ReadingText::zeroWidthSpace), breaks);
        qsizetype run = 0;
        for (const QChar c : laidOut) {
            run = (c == ReadingText::zeroWidthSpace || (c.isSpace() && c != QChar(0x00A0))) ? 0 : run + 1;
            QVERIFY(run <= ReadingText::longestUnbrokenRun);
        }
        QCOMPARE(laidOut.remove(ReadingText::zeroWidthSpace), shown);
    }

    // Whatever the break rule puts in to lay a text out, a copy of it is the text as sent.
    void copyIsTheTextAsSent_data()
    {
        QTest::addColumn<QString>("text");
        const QString alternating = test::alternating(20'000);
        QTest::newRow("one script without a break") << QString(20'000, QLatin1Char('x'));
        QTest::newRow("two directions without a break") << alternating;
        QTest::newRow("joined emoji") << QString::fromUtf8("\U0001F468\u200D").repeated(2'000);
        QTest::newRow("combining marks") << QLatin1Char('a') + QString(5'000, QChar(0x0301));
        QTest::newRow("control characters") << QString::fromUcs4(U"\x01\x02\x7f\x9f").repeated(2'000);
        QTest::newRow("its own zero-width spaces and non-breaking spaces")
            << (QString(1'500, QLatin1Char('x')) + QChar(0x200B) + QChar(0x00A0)).repeated(3);
        QTest::newRow("sentences") << sentences(20);
    }

    void copyIsTheTextAsSent()
    {
        QFETCH(QString, text);
        std::unique_ptr<ReadingText> view(
            ReadingText::plain(text, Vitrel::Typography::body(13.5), Vitrel::Palette::textShell, 4));
        view->selectAll();
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // A plain text is laid out a bounded amount per turn of the window's thread, the first turn at
    // once: a sound reply whole in it, a long one over the turns after, while a copy of all of it is
    // already the whole text as sent. Held to a width, its height follows what is laid out, without
    // laying the whole text out again; it ends as the text inserted whole in one go would stand.
    void laidOutATurnAtATime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("waits");
        QTest::newRow("sentences") << sentences(40) << false;
        QTest::newRow("paragraphs of sentences") << (sentences(3) + QLatin1Char('\n')).repeated(600) << true;
        QTest::newRow("two directions without a break") << alternating(20'000) << true;
        QTest::newRow("two directions across line feeds")
            << (alternating(3'000) + QLatin1Char('\n')).repeated(4) << true;
        QTest::newRow("line feeds") << QStringLiteral("a\n").repeated(5'000) << true;
        QTest::newRow("combining marks") << (QLatin1Char('e') + QString(7, QChar(0x0301))).repeated(2'500) << true;
        QTest::newRow("joined emoji") << QString::fromUtf8("\U0001F469\u200D\U0001F467\u200D").repeated(3'000) << true;
        QTest::newRow("control characters") << QString::fromUcs4(U"\x01\x02\x7f\x9f").repeated(5'000) << true;
        QTest::newRow("carriage returns and paragraph separators")
            << QString::fromUtf8("one\rtwo three\u2029four\n").repeated(400) << true;
    }

    void laidOutATurnAtATime()
    {
        QFETCH(QString, text);
        QFETCH(bool, waits);
        const int width = 560;
        std::unique_ptr<ReadingText> view(
            ReadingText::plain(text, Vitrel::Typography::body(13.5), Vitrel::Palette::textShell, 4));
        QTextDocument* document = view->document();
        const std::unique_ptr<QTextDocument> whole = insertedWhole(*view, text);
        int longest = 0;
        for (QTextBlock block = whole->begin(); block.isValid(); block = block.next())
            longest = std::max(longest, block.length());
        const int mostAdded = int(ReadingText::unitsPerTurn) + longest + ReadingText::blocksPerTurn;

        // The first turn, made at once.
        QCOMPARE(!view->isLaidOut(), waits);
        QVERIFY(document->blockCount() <= ReadingText::blocksPerTurn);
        QVERIFY(document->characterCount() <= mostAdded);
        QCOMPARE(copied(*view), text);

        view->holdToWidth(width);
        const int layouts = view->layoutsDone();
        int blocks = document->blockCount();
        int turns = 0;
        int tooMuch = 0;
        int wrongHeights = 0;
        connect(document, &QTextDocument::contentsChange, view.get(), [&](int, int removed, int added) {
            tooMuch += removed > 0 || added > mostAdded || document->blockCount() - blocks > ReadingText::blocksPerTurn;
            blocks = document->blockCount();
        });
        connect(view.get(), &ReadingText::grown, view.get(), [&] {
            ++turns;
            wrongHeights += view->height() != view->heightForWidth(width);
        });
        QTRY_VERIFY(view->isLaidOut());
        QCOMPARE(turns > 0, waits);
        QCOMPARE(tooMuch, 0);
        QCOMPARE(wrongHeights, 0);
        QCOMPARE(view->layoutsDone(), layouts);
        QCOMPARE(copied(*view), text);

        QCOMPARE(document->blockCount(), whole->blockCount());
        for (QTextBlock shown = document->begin(), made = whole->begin(); made.isValid();
             shown = shown.next(), made = made.next()) {
            QCOMPARE(shown.text(), made.text());
            QVERIFY(shown.blockFormat() == made.blockFormat());
            QVERIFY(shown.charFormat() == made.charFormat());
        }
        whole->setTextWidth(width);
        QCOMPARE(view->height(), int(std::ceil(whole->size().height())));
        QCOMPARE(view->width(), width);
    }

    // A change of the text asks for new heights, once.
    void changedTextIsMeasuredAgain()
    {
        AnalysisProse prose;
        prose.resize(500, 100);
        prose.setText(QStringLiteral("One line."));
        const int one = prose.heightForWidth(500);
        prose.setText(QStringLiteral("One line.\n") + sentences(20));
        QVERIFY(prose.heightForWidth(500) > one);
        const int done = prose.layoutsDone();
        prose.heightForWidth(500);
        QCOMPARE(prose.layoutsDone(), done);
    }
};

QV_TEST_CLASS(ReadingTextTest)
#include "ReadingTextTest.moc"

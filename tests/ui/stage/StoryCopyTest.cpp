/*
 * Checks the text column of a story scene: which of the scene's texts it shows, how they are
 * worded and how they fit a given width. The early cases call static text rules on hand-built
 * scenes. The later ones prepare a read, put it behind a test::StageModel, build a StoryCopy on
 * that model and look up its child widgets by type or object name. Qt Test runs a _data slot
 * first, then the slot of the same name once for each row. Columns built on one model share its
 * settings, which the last case depends on.
 */
#include "TestRegistry.h"

#include "StageModelFixture.h"
#include "StageTestSupport.h"

#include "ui/design/BandChip.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/InterpretationDetails.h"
#include "ui/stage/InterpretationToggle.h"
#include "ui/stage/QuestionThread.h"
#include "ui/stage/StoryCopy.h"
#include "ui/stage/StoryHeadline.h"
#include "ui/stage/StoryPill.h"
#include "ui/stage/StoryTopline.h"
#include "ui/stage/UncertaintyNote.h"

#include <QTest>

using namespace qv;

namespace {

using Text = std::optional<QString>;

// Builds a read whose report holds exactly `scenes` and, when given, `question`.
test::PreparedRead readAsking(const Text& question, const QList<CinematicScene>& scenes)
{
    // The default shapes only give the prepared read the right number of scenes; the real ones
    // replace them on the next line.
    test::PreparedRead read = test::preparedRead(QList<test::SceneShape>(scenes.size(), test::SceneShape {}));
    read.presentation.report.scenes = scenes;
    // An absent question leaves the response as it was prepared, while a blank one such as " \n "
    // is still stored, so the two reach the widgets as different inputs.
    if (question)
        read.presentation.report.questionResponse = QuestionResponse {question, {}, {}, {}, {}};
    // The job holds a report of its own, so it is assigned last; any earlier and it would miss the
    // scenes or the question.
    read.job.report = read.presentation.report;
    return read;
}

// A scene with a headline, texts and a band, but no turning point, quotes, uncertainty note or
// whyItMatters, which the cases add when they need them. The "(contact)" in the voice-over is
// there to be replaced: wholeColumn() expects "they" in its place.
CinematicScene scene(const QString& id)
{
    CinematicScene s;
    s.id = id;
    s.headline = QStringLiteral("They stopped asking questions");
    s.subhead = QStringLiteral("Curiosity dropped after the move.");
    s.voiceover = QStringLiteral("In spring, (contact) asked you about your day almost every evening.");
    s.insight = QStringLiteral("Questions from them fell by half.");
    s.questionConnection = QStringLiteral("This is where the distance you felt begins.");
    s.confidenceBand = QStringLiteral("moderate");
    return s;
}

// The speaker is the same for each quote, so two calls with one text give a true duplicate, which
// a row of pills_data() uses.
SceneQuote quote(const QString& text)
{
    SceneQuote q;
    q.quote = text;
    q.speaker = QStringLiteral("Maya");
    return q;
}

} // namespace

class StoryCopyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In each row the insight is shown exactly once, either within the lead or on its own line.
    // Bare literals may fill the QString column, but the optional columns need Text(...), because
    // a value must have the very type its column was declared with.
    void leadAndInsight_data()
    {
        QTest::addColumn<Text>("voiceover");
        QTest::addColumn<Text>("insight");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<Text>("line");
        QTest::newRow("no voice-over: insight once")
            << Text() << Text(QStringLiteral("Replies slowed.")) << "Replies slowed." << Text();
        // The insight is the second of three sentences here, so being contained anywhere in the
        // voice-over is enough to drop its line.
        QTest::newRow("voice-over contains it")
            << Text(QStringLiteral("It changed in March. Replies slowed. Nobody asked why."))
            << Text(QStringLiteral("Replies slowed.")) << "It changed in March. Replies slowed. Nobody asked why."
            << Text();
        QTest::newRow("same text") << Text(QStringLiteral("Replies slowed.")) << Text(QStringLiteral("Replies slowed."))
                                   << "Replies slowed." << Text();
        QTest::newRow("voice-over differs")
            << Text(QStringLiteral("March was quiet.")) << Text(QStringLiteral("Replies slowed.")) << "March was quiet."
            << Text(QStringLiteral("Replies slowed."));
        // A voice-over of spaces is present, though it cleans to nothing: the lead stays empty
        // instead of falling back to the insight, which therefore keeps its own line.
        QTest::newRow("voice-over cleans to nothing")
            << Text(QStringLiteral("   ")) << Text(QStringLiteral("Replies slowed.")) << ""
            << Text(QStringLiteral("Replies slowed."));
    }

    void leadAndInsight()
    {
        QFETCH(Text, voiceover);
        QFETCH(Text, insight);
        QFETCH(QString, lead);
        QFETCH(Text, line);
        CinematicScene s;
        s.voiceover = voiceover;
        s.insight = insight;
        QCOMPARE(StoryCopy::leadText(s), lead);
        QCOMPARE(StoryCopy::insightLine(s), line);
    }

    // The size is 6.4 % of the column, held between 28 and 54: 300 gives 19.2 and is raised to 28,
    // 600 gives 38.4 and stays, 1000 gives 64 and is lowered to 54.
    void headlineSize_data()
    {
        QTest::addColumn<double>("column");
        QTest::addColumn<double>("size");
        QTest::newRow("narrow") << 300.0 << 28.0;
        QTest::newRow("6.4 %") << 600.0 << 38.4;
        QTest::newRow("wide") << 1000.0 << 54.0;
    }

    void headlineSize()
    {
        QFETCH(double, column);
        QFETCH(double, size);
        // Compared with a tolerance, since a product of doubles need not land on the exact value
        // written in the row.
        QVERIFY(qAbs(StoryHeadline::fontSize(column) - size) < 1e-9);
        // The text width follows the clamped size, not the column: at 600 it is 38.4 * 11.16 =
        // 428.544.
        QVERIFY(qAbs(StoryHeadline::maxTextWidth(column) - size * 11.16) < 1e-9);
    }

    // The pills keep one order: the label made from the scene's id, then the turning point, then
    // the receipts.
    void pills_data()
    {
        QTest::addColumn<CinematicScene>("s");
        QTest::addColumn<QStringList>("pills");
        CinematicScene plain;
        // Mixed case on purpose: underscores become spaces, and each word is capitalised with its
        // other letters lowered.
        plain.id = QStringLiteral("the_LONG_pause");
        QTest::newRow("label only") << plain << QStringList {QStringLiteral("The Long Pause")};
        CinematicScene emptyTurn = plain;
        // Set but without any text, so it must not earn a pill.
        emptyTurn.turningPoint = TurningPoint();
        QTest::newRow("empty turning point") << emptyTurn << QStringList {QStringLiteral("The Long Pause")};
        CinematicScene turn = plain;
        turn.turningPoint = TurningPoint();
        turn.turningPoint->verdict = QStringLiteral("Nothing was the same.");
        turn.evidence = {quote(QStringLiteral("One."))};
        QTest::newRow("turning point, one receipt")
            << turn
            << QStringList {QStringLiteral("The Long Pause"), QStringLiteral("Turning point window"),
                   QStringLiteral("1 anchored receipt")};
        // Six different quotes, yet the pill says 4: the count stops at four.
        CinematicScene six = plain;
        for (const char* t : {"a", "b", "c", "d", "e", "f"})
            six.evidence << quote(QString::fromLatin1(t));
        QTest::newRow("six quotes") << six
                                    << QStringList {
                                           QStringLiteral("The Long Pause"), QStringLiteral("4 anchored receipts")};
        // Quotes with the same text count once, and a count of one takes the singular "receipt".
        CinematicScene twice = plain;
        twice.evidence = {quote(QStringLiteral("Same.")), quote(QStringLiteral("Same."))};
        QTest::newRow("same quote twice")
            << twice << QStringList {QStringLiteral("The Long Pause"), QStringLiteral("1 anchored receipt")};
    }

    void pills()
    {
        QFETCH(CinematicScene, s);
        QFETCH(QStringList, pills);
        QCOMPARE(StoryTopline::pills(s), pills);
    }

    // The thread shows only when both the question and the scene's connection still hold something
    // after cleaning.
    void questionThread_data()
    {
        QTest::addColumn<Text>("question");
        QTest::addColumn<Text>("connection");
        QTest::addColumn<bool>("shows");
        QTest::newRow("both") << Text(QStringLiteral(" Why did we drift? ")) << Text(QStringLiteral("Here it starts."))
                              << true;
        QTest::newRow("blank question") << Text(QStringLiteral(" \n ")) << Text(QStringLiteral("Here it starts."))
                                        << false;
        QTest::newRow("no question") << Text() << Text(QStringLiteral("Here it starts.")) << false;
        QTest::newRow("connection cleans to nothing")
            << Text(QStringLiteral("Why?")) << Text(QStringLiteral("  ")) << false;
    }

    void questionThread()
    {
        QFETCH(Text, question);
        QFETCH(Text, connection);
        QFETCH(bool, shows);
        CinematicScene s = scene(QStringLiteral("first"));
        s.questionConnection = connection;
        test::StageModel reveal(readAsking(question, {s}));
        // The rule and the built column have to agree: shows() answers from the report and the
        // scene alone, and the child lookup proves that the column followed it.
        QCOMPARE(QuestionThread::shows(reveal.model->report(), s), shows);
        StoryCopy column(*reveal.model, s, 640);
        QCOMPARE(bool(column.findChild<QuestionThread*>()), shows);
    }

    // The first scene quotes the question in full, trimmed before the curly quotes go round it; a
    // later scene only refers to it in the title and has no "question" widget at all.
    void questionOnFirstAndLaterScenes()
    {
        const CinematicScene first = scene(QStringLiteral("first"));
        const CinematicScene second = scene(QStringLiteral("second"));
        test::StageModel reveal(readAsking(QStringLiteral("  Why did we drift?  "), {first, second}));
        {
            StoryCopy column(*reveal.model, first, 640);
            auto* thread = column.findChild<QuestionThread*>();
            QCOMPARE(thread->findChild<VitrelUI::SystemLabel*>(QStringLiteral("title"))->text(),
                QStringLiteral("What you wanted to understand"));
            QCOMPARE(thread->findChild<VitrelUI::WrappedText*>(QStringLiteral("question"))->text(),
                QStringLiteral("\u201CWhy did we drift?\u201D"));
        }
        // Moves the model on to the second scene before that scene's column is built. The first
        // column is already gone, destroyed at the end of the block above.
        reveal.model->jump(1);
        StoryCopy column(*reveal.model, second, 640);
        auto* thread = column.findChild<QuestionThread*>();
        QCOMPARE(thread->findChild<VitrelUI::SystemLabel*>(QStringLiteral("title"))->text(),
            QStringLiteral("Your question"));
        QVERIFY(!thread->findChild<QWidget*>(QStringLiteral("question")));
    }

    void wholeColumn()
    {
        CinematicScene s = scene(QStringLiteral("first_signs"));
        s.uncertaintyNote = QStringLiteral("Only 40 messages fall in this window.");
        test::StageModel reveal(readAsking(QStringLiteral("Why did we drift?"), {s}));
        StoryCopy column(*reveal.model, s, 640);
        QCOMPARE(column.findChild<VitrelUI::SystemLabel*>(QStringLiteral("position"))->text(),
            QStringLiteral("Insight 1 of 1"));
        // 640 * 0.064 = 40.96, within the limits of 28 and 54, so the headline is sized from the
        // column's full width.
        QCOMPARE(column.findChild<StoryHeadline*>()->size(), 40.96);
        QCOMPARE(column.findChild<VitrelUI::WrappedText*>(QStringLiteral("lead"))->text(),
            QStringLiteral("In spring, they asked you about your day almost every evening."));
        // The voice-over doesn't contain the insight, so the insight gets a line of its own.
        QVERIFY(column.findChild<QWidget*>(QStringLiteral("insightLine")));
        QVERIFY(column.findChild<VitrelUI::BandChip*>());
        QCOMPARE(column.findChild<UncertaintyNote*>()->text(), QStringLiteral("Only 40 messages fall in this window."));
        // Nobody has pressed the toggle, so the interpretation is closed and there are no details.
        QVERIFY(!column.details());
        QVERIFY(test::hasInk(test::layOutAndGrab(column, 640, QStringLiteral("story-copy"))));
    }

    // The row of labels over the headline wraps to the column: the column keeps the width its host
    // gives it, every label and the band chip stand inside it, and no paragraph is given fewer lines
    // than it needs.
    void toplineWrapsWithinTheColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("band");
        QTest::newRow("stacked at 720") << 464 << QStringLiteral("high");
        QTest::newRow("beside the chart at 960") << 380 << QStringLiteral("high");
        QTest::newRow("beside the chart at 1000") << 395 << QStringLiteral("high");
        QTest::newRow("narrowest") << 300 << QStringLiteral("high");
        // Twenty words joined to 179 characters, so the chip alone can't fit in 300 pixels and has
        // to give way itself.
        QTest::newRow("band longer than the column") << 300 << QStringLiteral("grounded ").repeated(20).trimmed();
        QTest::newRow("wide") << 640 << QStringLiteral("high");
    }

    void toplineWrapsWithinTheColumn()
    {
        QFETCH(int, width);
        QFETCH(QString, band);
        CinematicScene s = scene(QStringLiteral("fracture_point"));
        s.turningPoint = TurningPoint();
        s.turningPoint->verdict = QStringLiteral("Nothing was the same.");
        // Four different quotes and the verdict above bring the row to its full three pills:
        // label, turning point and receipts.
        for (const char* t : {"a", "b", "c", "d"})
            s.evidence << quote(QString::fromLatin1(t));
        s.confidenceBand = band;
        s.voiceover = QStringLiteral("After the move the evenings went quiet, and the questions stopped first.");
        s.insight = QStringLiteral("Once the replies slowed down, Maya kept writing and then Jordan went quiet.");
        test::StageModel reveal(readAsking({}, {s}));
        StoryCopy column(*reveal.model, s, width);
        // Positions and sizes mean nothing until the layout has run, so this comes before the
        // checks. Spaces in the row's tag become hyphens: "stacked at 720" is saved as
        // story-topline-stacked-at-720.
        test::layOutAndGrab(column, width,
            QStringLiteral("story-topline-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        // A widget can't be resized below its minimum size, so a row that refused to wrap would
        // leave the column wider than asked.
        QCOMPARE(column.width(), width);
        QCOMPARE(StoryTopline::pills(s).size(), 3);
        QList<QWidget*> marks;
        for (StoryPill* pill : column.findChildren<StoryPill*>())
            marks << pill;
        marks << column.findChild<VitrelUI::BandChip*>();
        QCOMPARE(marks.size(), 4);
        for (QWidget* mark : marks) {
            // QRect::right() is the last pixel inside, 299 in a column of 300, hence the strict
            // comparison. The check on paragraphs below maps the point just past the right edge,
            // which may equal the width.
            const QRect at(mark->mapTo(&column, QPoint()), mark->size());
            QVERIFY2(at.left() >= 0 && at.right() < width, qPrintable(mark->metaObject()->className()));
        }
        for (StoryPill* pill : column.findChildren<StoryPill*>())
            QVERIFY2(!pill->findChild<VitrelUI::SystemLabel*>()->isCut(), qPrintable(pill->text()));
        for (VitrelUI::WrappedText* text : column.findChildren<VitrelUI::WrappedText*>()) {
            QVERIFY2(text->mapTo(&column, QPoint(text->width(), 0)).x() <= width, qPrintable(text->objectName()));
            QVERIFY2(text->height() >= text->heightForWidth(text->width()), qPrintable(text->objectName()));
        }
    }

    // A note of nothing but white space is set, yet cleans to nothing, so no empty card may be
    // drawn for it.
    void blankUncertaintyLeavesNoCard()
    {
        CinematicScene s = scene(QStringLiteral("x"));
        s.uncertaintyNote = QStringLiteral(" \n\t ");
        test::StageModel reveal(readAsking({}, {s}));
        StoryCopy column(*reveal.model, s, 500);
        QVERIFY(!column.findChild<UncertaintyNote*>());
    }

    // The choice is kept in the settings behind the model, not in a column. A click in one column
    // therefore opens those already standing on that model, a column built later starts open, and
    // closing it there closes the earlier ones too.
    void interpretationChoiceIsRemembered()
    {
        const CinematicScene first = scene(QStringLiteral("first"));
        CinematicScene second = scene(QStringLiteral("second"));
        // Only the second scene has this text; the first column still gets its details when it is
        // opened.
        second.whyItMatters = QStringLiteral("It matters.");
        test::StageModel reveal(readAsking({}, {first, second}));
        QVERIFY(!reveal.settings.settings().interpretationOpen());
        StoryCopy column(*reveal.model, first, 640);
        QVERIFY(!column.details());
        StoryCopy other(*reveal.model, second, 640); // another window showing the reveal
        QTest::mouseClick(column.toggle(), Qt::LeftButton);
        QVERIFY(reveal.settings.settings().interpretationOpen());
        QVERIFY(column.details());
        QVERIFY(other.details());
        QVERIFY(other.toggle()->isOpen());
        // The next scene, or the window opened again, starts open.
        StoryCopy next(*reveal.model, second, 640);
        QVERIFY(next.details());
        QCOMPARE(next.toggle()->text(), QStringLiteral("Hide the full interpretation"));
        test::layOutAndGrab(next, 640, QStringLiteral("story-copy-open"));
        QTest::mouseClick(next.toggle(), Qt::LeftButton);
        QVERIFY(!reveal.settings.settings().interpretationOpen());
        QVERIFY(!column.details());
    }
};

// Q_OBJECT stands in a .cpp here, so the moc output has to be included after the class it
// describes.
QV_TEST_CLASS(StoryCopyTest)
#include "StoryCopyTest.moc"

/*
 * Checks a scene's interpretation at two levels. Static functions that choose receipts, beats,
 * titles and count lines are called directly with rows from data tables, while whole widgets are
 * built from a CinematicScene and searched for children by type or object name. A part with
 * nothing to say is expected to have no child widget at all, so names such as "callToAction" and
 * "evidenceCount" are a contract between the views and these tests. Small builders supply the
 * quotes and one richly filled scene that exercises most parts together.
 */
#include "TestRegistry.h"

#include "StageTestSupport.h"

#include "ui/design/SystemLabel.h"
#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/CausalBeats.h"
#include "ui/stage/InterpretationDetails.h"
#include "ui/stage/InterpretationToggle.h"
#include "ui/stage/QuoteLine.h"
#include "ui/stage/ReceiptList.h"
#include "ui/stage/SceneReadout.h"
#include "ui/stage/TurningPointBeam.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// The default speaker is "Maya", which is why so many expected keys below end in "::Maya". Leaving
// the argument out therefore does not mean an unnamed speaker: pass std::nullopt for that, as
// quoteLine() does.
SceneQuote quote(const QString& text, std::optional<QString> speaker = QStringLiteral("Maya"),
    std::optional<QString> when = std::nullopt)
{
    SceneQuote q;
    q.quote = text;
    q.speaker = std::move(speaker);
    q.whenLabel = std::move(when);
    return q;
}

// Builds the quotes in the order given, all from the default speaker and without a time label, so
// the resulting entries differ by their text alone.
QList<SceneQuote> quotes(const QStringList& texts)
{
    QList<SceneQuote> out;
    for (const QString& t : texts)
        out << quote(t);
    return out;
}

// A scene with most of its optional parts filled. Its numbers are tied to wholeInterpretation():
// two quotes in the turning point plus two in the evidence, less the "Ok." from "You" that is in
// both, make three receipts. Changing a quote or its speaker here can change that count.
CinematicScene richScene()
{
    CinematicScene s;
    s.id = QStringLiteral("the_long_pause");
    s.headline = QStringLiteral("The long pause");
    s.whyItMatters = QStringLiteral("Silence after a hard talk is where repair either starts or stalls.");
    TurningPoint turn;
    turn.windowLabel = QStringLiteral("Mar 14 – Mar 20");
    turn.verdict = QStringLiteral("After this week the replies never came back to their old pace.");
    turn.quotePair
        = {quote(QStringLiteral("I can't do this tonight."), QStringLiteral("Maya"), QStringLiteral("Mar 14, 23:10")),
            quote(QStringLiteral("Ok."), QStringLiteral("You"))};
    s.turningPoint = turn;
    s.whatChanged = QStringLiteral("Replies went from minutes to days.");
    s.whatItMeansNow = QStringLiteral("Watch who reaches out first after a quiet weekend.");
    // A marker text: wholeInterpretation() looks for this exact sentence and fails if it turns up
    // in the details.
    s.whatItCaused = QStringLiteral("Never shown here.");
    s.evidence = {quote(QStringLiteral("Ok."), QStringLiteral("You")), quote(QStringLiteral("Talk tomorrow?"))};
    s.cta = SceneCTA {QStringLiteral("Try this"), QStringLiteral("Name the pause out loud next time.")};
    // Three references, counted separately from the quotes. They feed the "3 evidence references"
    // line, and matching the number of receipts is a coincidence of this scene.
    s.evidenceRefs = {QStringLiteral("msg:1"), QStringLiteral("msg:2"), QStringLiteral("msg:3")};
    return s;
}

// Gathers the text of the WrappedText descendants first and the TextLine ones after them, so the
// list does not follow the order on screen. Use it to ask whether a text is present, not where it
// stands. The root's own text is not included, because findChildren looks at descendants.
QStringList texts(QWidget& root)
{
    QStringList out;
    for (auto* w : root.findChildren<VitrelUI::WrappedText*>())
        out << w->text();
    for (auto* w : root.findChildren<VitrelUI::TextLine*>())
        out << w->text();
    return out;
}

} // namespace

// Qt Test finds the private slots by name and runs a test slot once for each row that the slot
// with the same name plus "_data" has added. Renaming one of a pair without the other leaves
// QFETCH with no columns to read.
class InterpretationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Starts closed, opens on the first click and closes on the second. The label and the symbol
    // are checked in both states, since symbol() is static and takes the state as an argument
    // instead of reading it from the toggle.
    void toggleFlips()
    {
        InterpretationToggle toggle(false);
        QSignalSpy changed(&toggle, &InterpretationToggle::openChanged);
        QCOMPARE(toggle.text(), QStringLiteral("Read the full interpretation and linked evidence"));
        QCOMPARE(InterpretationToggle::symbol(false), QStringLiteral("chevron.right"));
        QCOMPARE(toggle.focusPolicy(), Qt::StrongFocus);
        // The click points below are worked out from the width and height, so the toggle first
        // takes its preferred size; no layout does it here.
        toggle.resize(toggle.sizeHint());
        // Two pixels inside the right edge at mid height; the second click lands near the top left
        // corner. Together they require the control to react out to its edges, beyond the words
        // themselves.
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 2, toggle.height() / 2));
        QVERIFY(toggle.isOpen());
        QCOMPARE(toggle.text(), QStringLiteral("Hide the full interpretation"));
        QCOMPARE(InterpretationToggle::symbol(true), QStringLiteral("chevron.down"));
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!toggle.isOpen());
        // One signal per click. The first one carries true, so the argument is the state after the
        // flip and not the one before it.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
    }

    // Expected keys have the form quote::speaker and are listed in display order, so a row fails
    // on a wrong order as well as on a missing or extra receipt.
    void receipts_data()
    {
        QTest::addColumn<CinematicScene>("scene");
        QTest::addColumn<QStringList>("keys");
        CinematicScene none;
        QTest::newRow("none") << none << QStringList {};
        CinematicScene one;
        one.evidence = quotes({QStringLiteral("Only one.")});
        QTest::newRow("one") << one << QStringList {QStringLiteral("Only one.::Maya")};
        // Four entries become two. The three from "Maya" share both quote and speaker and fold
        // into one, while the same words from "You" stay, because the speaker is part of what
        // makes a receipt distinct.
        CinematicScene repeated;
        repeated.evidence = quotes({QStringLiteral("Same."), QStringLiteral("Same."), QStringLiteral("Same.")});
        repeated.evidence << quote(QStringLiteral("Same."), QStringLiteral("You"));
        QTest::newRow("same quote, same and other speaker")
            << repeated << QStringList {QStringLiteral("Same.::Maya"), QStringLiteral("Same.::You")};
        // Neither case nor trailing space is evened out before comparing, so "Hi", "hi" and "Hi "
        // remain three receipts.
        CinematicScene spacing;
        spacing.evidence = quotes({QStringLiteral("Hi"), QStringLiteral("hi"), QStringLiteral("Hi ")});
        QTest::newRow("keys are exact") << spacing
                                        << QStringList {QStringLiteral("Hi::Maya"), QStringLiteral("hi::Maya"),
                                               QStringLiteral("Hi ::Maya")};
        // Seven distinct quotes leave nothing to fold, so this row isolates the limit: the first
        // four stay in their order and e, f and g are dropped.
        CinematicScene seven;
        seven.evidence = quotes({"a", "b", "c", "d", "e", "f", "g"});
        QTest::newRow("seven keep four") << seven << QStringList {"a::Maya", "b::Maya", "c::Maya", "d::Maya"};
        // Order, folding and limit together. The turning point gives t1 and t2, then the evidence
        // gives e1, t1, e2 and e3. The second t1 is folded away, leaving t1, t2, e1, e2, e3, and
        // the limit of four drops e3. Folding has to come before the limit: cutting the raw list
        // at four would keep t1, t2, e1, t1 and lose e2.
        CinematicScene turnFirst;
        TurningPoint turn;
        turn.quotePair = quotes({QStringLiteral("t1"), QStringLiteral("t2")});
        turnFirst.turningPoint = turn;
        turnFirst.evidence
            = quotes({QStringLiteral("e1"), QStringLiteral("t1"), QStringLiteral("e2"), QStringLiteral("e3")});
        // Without a speaker the key ends right after the colons, as in "e1::". The quote is still
        // a receipt.
        turnFirst.evidence.first().speaker.reset();
        QTest::newRow("turning point first") << turnFirst
                                             << QStringList {QStringLiteral("t1::Maya"), QStringLiteral("t2::Maya"),
                                                    QStringLiteral("e1::"), QStringLiteral("e2::Maya")};
    }

    // Builds the comparison keys here from the quotes that items() returns. A missing speaker and
    // an empty one give the same key.
    void receipts()
    {
        QFETCH(CinematicScene, scene);
        QFETCH(QStringList, keys);
        QStringList got;
        for (const SceneQuote& q : ReceiptList::items(scene))
            got << q.quote + QStringLiteral("::") + q.speaker.value_or(QString());
        QCOMPARE(got, keys);
    }

    // Covers the singular and the plural form; four is also the most receipts that the rows above
    // let through.
    void receiptHeader_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("line");
        QTest::newRow("one") << 1 << "1 anchored moment";
        QTest::newRow("four") << 4 << "4 anchored moments";
    }

    void receiptHeader()
    {
        QFETCH(int, n);
        QFETCH(QString, line);
        QCOMPARE(ReceiptList::countLine(n), line);
    }

    // With no references there is no line at all. The test slot turns a missing line into an empty
    // string, which is what the "none" row compares with.
    void evidenceLine_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << "1 evidence reference behind this insight";
        QTest::newRow("three") << 3 << "3 evidence references behind this insight";
    }

    void evidenceLine()
    {
        QFETCH(int, n);
        QFETCH(QString, line);
        QCOMPARE(InterpretationDetails::evidenceLine(n).value_or(QString()), line);
    }

    // Columns of optional strings let a row tell a missing text from a blank one; both leave out
    // the beat. The order of the titles counts too: the shift comes before what to watch next.
    void causalBeats_data()
    {
        QTest::addColumn<std::optional<QString>>("changed");
        QTest::addColumn<std::optional<QString>>("meansNow");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("both") << std::optional<QString>(QStringLiteral("Replies slowed."))
                              << std::optional<QString>(QStringLiteral("Watch the weekends."))
                              << QStringList {QStringLiteral("The shift"), QStringLiteral("What to watch next")};
        // Two spaces are a set value but hold no words, so "The shift" is left out just as if the
        // text were missing.
        QTest::newRow("only what to watch") << std::optional<QString>(QStringLiteral("  "))
                                            << std::optional<QString>(QStringLiteral("Watch the weekends."))
                                            << QStringList {QStringLiteral("What to watch next")};
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << QStringList {};
    }

    void causalBeats()
    {
        QFETCH(std::optional<QString>, changed);
        QFETCH(std::optional<QString>, meansNow);
        QFETCH(QStringList, titles);
        CinematicScene s;
        s.whatChanged = changed;
        s.whatItMeansNow = meansNow;
        // Set for every row, including "neither", which expects an empty list. A beat made from
        // this field would break all three rows.
        s.whatItCaused = QStringLiteral("Caused something.");
        QStringList got;
        for (const CausalBeats::Beat& b : CausalBeats::beats(s))
            got << b.title;
        QCOMPARE(got, titles);
    }

    // The window label alone decides the title. An empty label counts as no label, so both of
    // those rows fall back to "Turning point".
    void turningPointTitle_data()
    {
        QTest::addColumn<std::optional<QString>>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("with a window") << std::optional<QString>(QStringLiteral("Mar 14 – Mar 20"))
                                       << "Point of no return";
        QTest::newRow("empty window") << std::optional<QString>(QString()) << "Turning point";
        QTest::newRow("no window") << std::optional<QString>() << "Turning point";
    }

    void turningPointTitle()
    {
        QFETCH(std::optional<QString>, window);
        QFETCH(QString, title);
        TurningPoint turn;
        turn.windowLabel = window;
        QCOMPARE(TurningPointBeam::title(turn), title);
    }

    // The beam depends on the scene having a turning point, not on what is in it. A default one
    // has no window, verdict or quotes, so the plain title remains and the quote lines and verdict
    // are not created.
    void emptyTurningPointStillShowsItsBeam()
    {
        CinematicScene s;
        s.turningPoint = TurningPoint();
        InterpretationDetails details(s);
        auto* beam = details.findChild<TurningPointBeam*>();
        QVERIFY(beam);
        QCOMPARE(
            beam->findChild<VitrelUI::SystemLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Turning point"));
        QVERIFY(!beam->findChild<QuoteLine*>());
        QVERIFY(!beam->findChild<QWidget*>(QStringLiteral("verdict")));
    }

    // The block appears if the action has some text, and its label has a condition of its own: a
    // body alone shows the block without a "ctaLabel", while an action with two empty strings
    // counts as no action.
    void callToAction_data()
    {
        QTest::addColumn<std::optional<SceneCTA>>("cta");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("label");
        QTest::newRow("none") << std::optional<SceneCTA>() << false << false;
        QTest::newRow("both empty") << std::optional(SceneCTA {QString(), QString()}) << false << false;
        QTest::newRow("body alone") << std::optional(SceneCTA {QString(), QStringLiteral("Say it.")}) << true << false;
        QTest::newRow("label and body") << std::optional(SceneCTA {QStringLiteral("Try"), QStringLiteral("Say it.")})
                                        << true << true;
    }

    void callToAction()
    {
        QFETCH(std::optional<SceneCTA>, cta);
        QFETCH(bool, shown);
        QFETCH(bool, label);
        CinematicScene s;
        s.cta = cta;
        InterpretationDetails details(s);
        // Turning the pointer into a bool lets one comparison cover both the rows that expect the
        // child and those that expect none.
        QCOMPARE(bool(details.findChild<QWidget*>(QStringLiteral("callToAction"))), shown);
        QCOMPARE(bool(details.findChild<QWidget*>(QStringLiteral("ctaLabel"))), label);
    }

    // Speaker and time are separate optional children, absent when the quote lacks them. A present
    // speaker gets a dash in front and is otherwise written as it stands, so "(user)" keeps its
    // brackets.
    void quoteLine()
    {
        QuoteLine plain(quote(QStringLiteral("Talk tomorrow?"), std::nullopt), false);
        QVERIFY(!plain.findChild<QWidget*>(QStringLiteral("speaker")));
        QVERIFY(!plain.findChild<QWidget*>(QStringLiteral("when")));
        QuoteLine full(quote(QStringLiteral("Ok."), QStringLiteral("(user)"), QStringLiteral("Mar 14")), true);
        QCOMPARE(
            full.findChild<VitrelUI::WrappedText*>(QStringLiteral("speaker"))->text(), QStringLiteral("\u2014 (user)"));
        QVERIFY(full.findChild<QWidget*>(QStringLiteral("when")));
    }

    // Puts the parts together from richScene() and checks that they agree in one widget, where the
    // tests above look at them one at a time.
    void wholeInterpretation()
    {
        InterpretationDetails details(richScene());
        const QStringList shown = texts(details);
        QVERIFY(details.findChild<QWidget*>(QStringLiteral("whyItMatters")));
        QVERIFY(details.findChild<TurningPointBeam*>());
        QVERIFY(details.findChild<CausalBeats*>());
        // The list's contains() compares whole entries, so this looks for a label whose entire
        // text is the marker sentence.
        QVERIFY(!shown.contains(QStringLiteral("Never shown here.")));
        auto* receipts = details.findChild<ReceiptList*>();
        QVERIFY(receipts);
        // "Ok." from you is both in the turning point and in the evidence: one receipt.
        QCOMPARE(receipts->findChild<VitrelUI::TextLine*>(QStringLiteral("count"))->text(),
            QStringLiteral("3 anchored moments"));
        QCOMPARE(details.findChild<VitrelUI::WrappedText*>(QStringLiteral("evidenceCount"))->text(),
            QStringLiteral("3 evidence references behind this insight"));
        QVERIFY(!details.findChild<SceneReadout*>()); // no metrics
        // Finding children does not prove that something is painted, so the details are also laid
        // out 620 wide and the picture must have ink in it.
        QVERIFY(test::hasInk(test::layOutAndGrab(details, 620, QStringLiteral("interpretation-details"))));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output is included after it;
// without that include the meta-object code would be missing at link time.
QV_TEST_CLASS(InterpretationTest)
#include "InterpretationTest.moc"

/*
 * Checks the black reveal stage at three levels: the static size and timing arithmetic, the
 * painted pixels, and the reaction to the model's steps. The arithmetic tests are tables of inputs
 * and expected numbers that need no widget. The stage tests build a Rig, then a StageModel, then a
 * BlackoutStage on the model's clock; they move that clock by hand and read the result from
 * stage.frame() or from a grabbed image. The intro clip is a fake player whose state the Rig
 * shares with the test. The backdrop tests paint a CinematicBackdrop alone, without a model.
 */
#include "TestRegistry.h"

#include "../../core/reveal/HeldSleeper.h"
#include "StageModelFixture.h"
#include "StageTestSupport.h"

#include "ui/design/Vitrel.h"
#include "ui/stage/BlackoutFrameView.h"
#include "ui/stage/BlackoutLine.h"
#include "ui/stage/BlackoutLines.h"
#include "ui/stage/BlackoutStage.h"
#include "ui/stage/CinematicBackdrop.h"
#include "ui/stage/FindingExhibit.h"

#include <algorithm>
#include <cstdlib>

#include <QTest>

using namespace qv;
using Tone = BlackoutLine::Tone;
using Moment = BlackoutFrameView::Moment;

namespace {

// The brightest pixel of the middle third of an image (the glow alone stays far below it).
int brightestInMiddle(const QImage& image)
{
    // An image with no pixels leaves this at 0, so a caller that only checks an upper limit does
    // not learn that nothing was painted.
    int best = 0;
    // Rows come from the middle third, columns from the middle half: a 1200 x 800 image is read
    // from row 266 to 532 and column 300 to 899. A glow at the top edge stays outside that area at
    // its strongest.
    for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
        for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x)
            best = std::max(best, qGray(image.pixel(x, y)));
    return best;
}

// The stage on the stage's own black, as the report window shows it.
void onBlack(QWidget& stage)
{
    // palette() hands out the current palette, and a changed copy has to be set back. The auto
    // fill then lays the Window colour under whatever the stage paints, and the brightness limits
    // in the tests count on that black ground.
    QPalette palette = stage.palette();
    palette.setColor(QPalette::Window, Qt::black);
    stage.setPalette(palette);
    stage.setAutoFillBackground(true);
}

// A moment on the first beat's timing or on a later beat's. fadesOut stands for autoplay: without
// it the text stays once it is in.
Moment momentAt(double elapsedMs, bool firstBeat = true, bool fadesOut = false)
{
    Moment m;
    m.elapsedMs = elapsedMs;
    // Both clocks agree here, as in a beat that was never paused. The fade-in follows fadeInMs and
    // not elapsedMs, so the pause row below sets it apart.
    m.fadeInMs = elapsedMs;
    // In order: the lead before the first line, the length of its fade-in, and the length of the
    // whole beat, in milliseconds. The first beat is therefore fully in at 2200 + 2800 = 5000, a
    // later one at 400 + 1400 = 1800.
    m.timing
        = firstBeat ? RevealModel::BlackoutTiming {2200, 2800, 10000} : RevealModel::BlackoutTiming {400, 1400, 6000};
    m.fadesOut = fadesOut;
    return m;
}

} // namespace

// Qt Test runs each slot by itself, and a slot ending in _data fills the rows for the slot of the
// same name, which then runs once per row. Column names and types must match the QFETCH lines,
// because they are looked up at run time.
class BlackoutStageTest : public QObject
{
    Q_OBJECT

private:
    struct Rig
    {
        // Shared with the player factory, so a test can read what was played or stopped and can
        // end the clip from outside the stage.
        std::shared_ptr<test::FakeIntroPlayer::State> player = std::make_shared<test::FakeIntroPlayer::State>();
        test::HeldSleeper sleeper;
        // Passes the address of the sleeper member, so the Rig must stay where it is while a stage
        // uses these services. Two stages built from one Rig share the player state and the
        // sleeper.
        IntroVideo::Services services() { return {test::FakeIntroPlayer::factory(player), &sleeper}; }
        // A wait called off when its view went away ends on the next turn of the event loop.
        ~Rig()
        {
            // The body of a destructor runs before the members go, so the sleeper still exists
            // while these turns let a cancelled wait finish.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
    };

private Q_SLOTS:
    // The size is a share of the stage, held between a floor and a ceiling that depend on the
    // tone. At 1200 x 800 a hero line gets 43.2, which is 5.4 % of the height; the same share of a
    // height of 300 would be 16.2, so the floor of 23 applies.
    void fontSize_data()
    {
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QSizeF>("stage");
        QTest::addColumn<double>("size");
        QTest::newRow("hero, height decides") << Tone::hero << QSizeF(1200, 800) << 43.2;
        QTest::newRow("body") << Tone::body << QSizeF(1200, 800) << 24.0;
        QTest::newRow("hero at its ceiling") << Tone::hero << QSizeF(2000, 1400) << 56.0;
        QTest::newRow("hero at its floor") << Tone::hero << QSizeF(320, 300) << 23.0;
        // Here the stage is taller than it is wide, and the result is 3.5 % of the width: 800 x
        // 0.035 = 28.
        QTest::newRow("monologue, width decides") << Tone::monologue << QSizeF(800, 1000) << 28.0;
        QTest::newRow("finale hero") << Tone::finaleHero << QSizeF(1200, 800) << 28.8;
        QTest::newRow("finale body at its floor") << Tone::finaleBody << QSizeF(600, 400) << 16.0;
        // A stage not laid out yet can have no height; the size must still be usable, and it ends
        // at the body floor of 17.
        QTest::newRow("no height counts as 1") << Tone::body << QSizeF(1200, 0) << 17.0;
    }

    void fontSize()
    {
        QFETCH(Tone, tone);
        QFETCH(QSizeF, stage);
        QFETCH(double, size);
        QCOMPARE(BlackoutLine::fontSize(tone, stage), size);
    }

    // The width is a number of characters times the font size times 0.52, but never more than the
    // stage less 80. On the 400 wide stage even the smallest hero size would ask for 34 x 23 x
    // 0.52, about 407, so the limit of 320 wins.
    void wrapWidth_data()
    {
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QSizeF>("stage");
        QTest::addColumn<double>("width");
        QTest::newRow("serif: 34 x s x 0.52") << Tone::hero << QSizeF(1200, 800) << 34 * 43.2 * 0.52;
        QTest::newRow("plain: 46 x s x 0.52") << Tone::body << QSizeF(1200, 800) << 46 * 24 * 0.52;
        QTest::newRow("narrow stage: w - 80") << Tone::hero << QSizeF(400, 800) << 320.0;
    }

    void wrapWidth()
    {
        QFETCH(Tone, tone);
        QFETCH(QSizeF, stage);
        QFETCH(double, width);
        QCOMPARE(BlackoutLine::maxWidth(tone, stage), width);
        // Extra space inside a wrapped line, a tenth of the body size of 24; hero lines get none.
        // It does not depend on the row's data.
        QCOMPARE(BlackoutLine::lineSpacing(Tone::body, QSizeF(1200, 800)), 2.4);
        QCOMPARE(BlackoutLine::lineSpacing(Tone::hero, QSizeF(1200, 800)), 0.0);
    }

    // The tone follows from a line's place and from how many there are: a single line is a
    // monologue, otherwise the first is the hero and the rest are body. In the closing even a
    // single line is a hero.
    void tones_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("finale");
        QTest::addColumn<QList<Tone>>("tones");
        QTest::newRow("one line") << 1 << false << QList<Tone> {Tone::monologue};
        QTest::newRow("three lines") << 3 << false << QList<Tone> {Tone::hero, Tone::body, Tone::body};
        QTest::newRow("closing, one line") << 1 << true << QList<Tone> {Tone::finaleHero};
        QTest::newRow("closing, two lines") << 2 << true << QList<Tone> {Tone::finaleHero, Tone::finaleBody};
    }

    void tones()
    {
        QFETCH(int, count);
        QFETCH(bool, finale);
        QFETCH(QList<Tone>, tones);
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("Line %1.").arg(i + 1);
        QCOMPARE(BlackoutLines(lines, QSizeF(1200, 800), finale).tones(), tones);
    }

    // The gap between two separate lines, unlike BlackoutLine::lineSpacing, which is the space
    // within one. It is 1.4 % of the width held between 12 and 20: 600 would give 8.4 and becomes
    // 12, 2000 would give 28 and becomes 20.
    void lineSpacing_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("spacing");
        QTest::newRow("floor") << 600.0 << 12.0;
        QTest::newRow("1.4 %") << 1000.0 << 14.0;
        QTest::newRow("ceiling") << 2000.0 << 20.0;
    }

    void lineSpacing()
    {
        QFETCH(double, width);
        QFETCH(double, spacing);
        QCOMPARE(BlackoutLines::spacing(width), spacing);
    }

    void linesAreCentredOneUnderAnother()
    {
        const BlackoutLines group({QStringLiteral("It started with a question."), QStringLiteral("Who writes first?")},
            QSizeF(1200, 800), false);
        const QList<QRectF> boxes = group.textBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].center().x(), 600.0);
        // QRectF::bottom() is the true lower edge, top plus height, so the gap is exactly the
        // spacing, with no point to add as with QRect.
        QCOMPARE(boxes[1].top(), boxes[0].bottom() + BlackoutLines::spacing(1200));
        // The group is centred as a whole, not its first line: the middle between its outer edges
        // lies within a point of 800 / 2.
        QVERIFY(qAbs((boxes[0].top() + boxes[1].bottom()) / 2 - 400) < 1);
    }

    void visibility_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<int>("line");
        QTest::addColumn<double>("visible");
        QTest::newRow("first beat, in the lead") << momentAt(2199) << 0 << 0.0;
        QTest::newRow("first beat, lead over") << momentAt(2200) << 0 << 0.0;
        QTest::newRow("first beat, fully in") << momentAt(5000) << 0 << 1.0;
        QTest::newRow("second line starts 0.11 s later") << momentAt(2310) << 1 << 0.0;
        QTest::newRow("second line in at 5.11 s") << momentAt(5110) << 1 << 1.0;
        QTest::newRow("later beat, in the lead") << momentAt(399, false) << 0 << 0.0;
        QTest::newRow("later beat, fully in at 1.8 s") << momentAt(1800, false) << 0 << 1.0;
        // 9999 lies well inside the time of the fade-out, yet the line stays, since only fadesOut
        // lets it leave.
        QTest::newRow("held without autoplay") << momentAt(9999) << 0 << 1.0;
        QTest::newRow("autoplay, before the fade-out") << momentAt(7500, true, true) << 0 << 1.0;
        QTest::newRow("autoplay, halfway out") << momentAt(8750, true, true) << 0 << 0.5;
        QTest::newRow("autoplay, all lines leave together") << momentAt(8750, true, true) << 2 << 0.5;
        QTest::newRow("autoplay, at the end") << momentAt(10000, true, true) << 0 << 0.0;
        Moment reduced = momentAt(0, true, true);
        reduced.reduceMotion = true;
        QTest::newRow("reduced motion shows at once") << reduced << 3 << 1.0;
        Moment paused = momentAt(1000);
        paused.fadeInMs = 5000; // paused in the lead, 4 s ago
        QTest::newRow("a pause does not hold the fade-in") << paused << 0 << 1.0;
    }

    void visibility()
    {
        QFETCH(Moment, moment);
        QFETCH(int, line);
        QFETCH(double, visible);
        // QCOMPARE's tolerance for doubles is relative and vanishes at 0, so a fixed bound is
        // needed for the rows that expect 0.0.
        QVERIFY(qAbs(BlackoutFrameView::visibility(line, moment) - visible) < 1e-9);
    }

    void fadeInIsUnderway()
    {
        const double early = BlackoutFrameView::visibility(0, momentAt(2200 + 700));
        const double later = BlackoutFrameView::visibility(0, momentAt(2200 + 1400));
        // At 700 of 2800 ms a steady fade would stand at 0.25. More than 0.5 means that the text
        // comes in fast and then settles.
        QVERIFY(early > 0.5 && early < later && later < 1);
    }

    // The time until the picture next changes: 0 while something is moving, the wait until the
    // next fade otherwise. In the lead that is 2200 - 1000 = 1200; before the fade-out it is 7500
    // - 6000 = 1500.
    void nextChange_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<double>("next");
        QTest::newRow("waiting for the lead") << momentAt(1000) << 1200.0;
        QTest::newRow("fading in") << momentAt(3000) << 0.0;
        QTest::newRow("autoplay, waiting for the fade-out") << momentAt(6000, true, true) << 1500.0;
        QTest::newRow("autoplay, fading out") << momentAt(9000, true, true) << 0.0;
        QTest::newRow("held: nothing moves") << momentAt(6000) << -1.0;
    }

    void nextChange()
    {
        QFETCH(Moment, moment);
        QFETCH(double, next);
        const std::optional<double> got = BlackoutFrameView::nextChangeMs(2, moment);
        // No value means that nothing will change any more. It is mapped to -1 because 0 already
        // stands for a fade under way.
        QCOMPARE(got.value_or(-1), next);
    }

    // The stage offers its width less 80 and the card takes at most 780 of it. 860 is thus the
    // narrowest stage with a full card, and 600 leaves 520.
    void cardOffer_data()
    {
        QTest::addColumn<double>("stage");
        QTest::addColumn<int>("card");
        QTest::newRow("wide") << 1400.0 << 780;
        QTest::newRow("860 points") << 860.0 << 780;
        QTest::newRow("600 points") << 600.0 << 520;
        QTest::newRow("400 points") << 400.0 << 320;
    }

    void cardOffer()
    {
        QFETCH(double, stage);
        QFETCH(int, card);
        QCOMPARE(int(FindingExhibit::cardWidth(BlackoutFrameView::cardOffer(stage))), card);
    }

    void beatFadesInOnTheModelsClock()
    {
        Rig rig;
        test::StageModel reveal(test::preparedRead({{2, 3000, false}, {1, 3000, false}}));
        BlackoutStage stage(*reveal.model, reveal.clock, rig.services());
        stage.resize(1200, 800);
        onBlack(stage);
        // The key counts scene and beat from 0, while the text of the prepared read counts from 1.
        QCOMPARE(stage.frame()->frameKey(), QStringLiteral("0-0"));
        QCOMPARE(stage.frame()->lines().lines(), QStringList {QStringLiteral("Scene 1, beat 1.")});

        // The three images fall at 1 s, in the lead; at 3.5 s, inside the fade-in; and at 6.5 s,
        // after its end at 5 s. Only the clock moves between them, so a brighter middle comes from
        // the text.
        reveal.advanceSeconds(1);
        const int silent = brightestInMiddle(test::snapshot(stage, QStringLiteral("blackout-lead")));
        reveal.advanceSeconds(2.5);
        const int arriving = brightestInMiddle(test::snapshot(stage, QStringLiteral("blackout-arriving")));
        reveal.advanceSeconds(3);
        const int shown = brightestInMiddle(test::snapshot(stage, QStringLiteral("blackout-shown")));
        QVERIFY2(silent < 60, qPrintable(QString::number(silent)));
        QVERIFY(arriving > silent && shown > arriving);
        QVERIFY(shown > 200);
    }

    void pauseInTheLeadStillShowsTheText()
    {
        Rig rig;
        test::StageModel reveal(test::preparedRead({{1, 3000, false}}));
        BlackoutStage stage(*reveal.model, reveal.clock, rig.services());
        stage.resize(1000, 700);
        reveal.model->setAutoplay(true);
        reveal.advanceSeconds(1);
        reveal.model->togglePause();
        // The beat's own time stays at 1000 during the pause, but the fade-in goes on and is over
        // by now. Autoplay is on, yet fadesOut is false while paused, so the text cannot leave
        // before the reader resumes.
        reveal.advanceSeconds(6);
        const Moment m = stage.frame()->moment();
        QCOMPARE(m.elapsedMs, 1000.0);
        QVERIFY(!m.fadesOut);
        QCOMPARE(BlackoutFrameView::visibility(0, m), 1.0);
        reveal.model->togglePause(); // resumed: the fade-in is not set back
        QCOMPARE(BlackoutFrameView::visibility(0, stage.frame()->moment()), 1.0);
    }

    void findingSceneShowsItsCardOnly()
    {
        Rig rig;
        // The last argument is the scene to start in, counted from 0, so this opens on the second
        // one, the finding. The intro belongs to the first beat of the first scene and must not
        // appear here.
        test::StageModel reveal(test::preparedRead({{1, 3000, false}, {3, 3000, true}}), 1);
        BlackoutStage stage(*reveal.model, reveal.clock, rig.services());
        stage.resize(1200, 800);
        onBlack(stage);
        QVERIFY(stage.frame()->showsCard());
        QVERIFY(stage.frame()->lines().isEmpty());
        QVERIFY(!stage.intro());
        reveal.advanceSeconds(8);
        QVERIFY(brightestInMiddle(test::snapshot(stage, QStringLiteral("blackout-finding-card"))) > 200);
    }

    // A card taller than the stage (a reply's text of thousands of lines) is drawn only as far as the
    // stage shows it: its middle, centred, not an image of the whole card.
    void tallCardDrawsWhatTheStageShows_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("a third of the card") << 3;
        QTest::newRow("half the card") << 2;
    }

    void tallCardDrawsWhatTheStageShows()
    {
        QFETCH(int, height);
        Rig rig;
        test::StageModel reveal(test::preparedRead({{1, 3000, false}, {3, 3000, true}}), 1);
        BlackoutStage stage(*reveal.model, reveal.clock, rig.services());
        stage.resize(1200, 800);
        onBlack(stage);
        reveal.advanceSeconds(8);
        // The image returned is not needed; the call makes the stage paint, so that cardImage()
        // below holds the whole card.
        test::snapshot(stage, QStringLiteral("blackout-tall-card-whole"));
        const QImage whole = stage.frame()->cardImage();
        QVERIFY(!whole.isNull());
        // The card has to fit into the 800 high stage, or the reference for the comparison would
        // itself be cut.
        QVERIFY(whole.height() < 800);

        // Only the height shrinks, so the card keeps its layout. For a card 300 high and a divisor
        // of 3, the stage shows 100 rows, and the cut must equal rows 100 to 199 of the whole.
        const int shown = whole.height() / height;
        stage.resize(1200, shown);
        const QImage painted = test::snapshot(stage, QStringLiteral("blackout-tall-card-cut"));
        const QImage cut = stage.frame()->cardImage();
        QCOMPARE(cut.size(), QSize(whole.width(), shown));
        QCOMPARE(cut, whole.copy(0, (whole.height() - shown) / 2, whole.width(), shown));
        QVERIFY(brightestInMiddle(painted) > 200);
    }

    void resizedFrameDrawsWhatAFreshOneDraws_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<bool>("cardKept");
        QTest::newRow("card, narrow to wide") << true << QSize(720, 600) << QSize(1000, 760) << false;
        QTest::newRow("card, wide to narrow") << true << QSize(1000, 760) << QSize(720, 600) << false;
        QTest::newRow("card, taller") << true << QSize(960, 620) << QSize(960, 760) << true;
        QTest::newRow("card, shorter but whole") << true << QSize(960, 760) << QSize(960, 620) << true;
        // At a height of 150 the stage cuts the card, so the kept image no longer fits; the next
        // row goes the other way, where a cut image must not be reused for the whole card.
        QTest::newRow("card, shorter than the card") << true << QSize(960, 760) << QSize(960, 150) << false;
        QTest::newRow("card, taller than a cut card") << true << QSize(960, 150) << QSize(960, 760) << false;
        QTest::newRow("lines, narrow to wide") << false << QSize(720, 600) << QSize(1000, 760) << false;
        QTest::newRow("lines, taller") << false << QSize(960, 620) << QSize(960, 760) << false;
    }

    // A black screen resized after it painted draws what one made at the new size draws; its card is
    // drawn again only when the width changes or the stage cuts it, not when the height alone moves.
    void resizedFrameDrawsWhatAFreshOneDraws()
    {
        QFETCH(bool, card);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(bool, cardKept);
        Rig rig;
        test::StageModel reveal(test::preparedRead({{1, 3000, false}, {2, 3000, card}}), 1);
        BlackoutStage resized(*reveal.model, reveal.clock, rig.services());
        resized.resize(from);
        onBlack(resized);
        reveal.advanceSeconds(8);
        // The grab forces a painting at the old size. Without it nothing would be kept that the
        // new size could wrongly reuse.
        QVERIFY(!resized.grab().isNull());
        // Copies of a QImage share their cache key, and one painted anew gets another. The key
        // therefore tells a kept card from one redrawn with the same pixels.
        const qint64 before = resized.frame()->cardImage().cacheKey();
        resized.resize(to);
        const QImage image = resized.grab().toImage();

        // It uses the same model and clock, so both stages show the same moment and may differ
        // only by their history of sizes.
        BlackoutStage fresh(*reveal.model, reveal.clock, rig.services());
        fresh.resize(to);
        onBlack(fresh);
        QCOMPARE(resized.frame()->showsCard(), card);
        QCOMPARE(image, fresh.grab().toImage());
        QVERIFY(brightestInMiddle(image) > 200);
        if (card)
            QCOMPARE(resized.frame()->cardImage().cacheKey() == before, cardKept);
    }

    // The glow of a size the window had a moment ago is taken as it was, not painted again.
    void glowOfARecentSizeIsKept()
    {
        const QImage wide = BlackoutFrameView::topGlow(QSize(1000, 760), 1);
        const QImage narrow = BlackoutFrameView::topGlow(QSize(720, 600), 1);
        // The wide glow is asked for again after the narrow one was made, so more than the latest
        // size has to be kept.
        QCOMPARE(BlackoutFrameView::topGlow(QSize(1000, 760), 1).cacheKey(), wide.cacheKey());
        QCOMPARE(BlackoutFrameView::topGlow(QSize(720, 600), 1).cacheKey(), narrow.cacheKey());
        // The last argument is the device pixel ratio: the same 720 x 600 at 2 is an image of its
        // own, twice as large each way.
        QCOMPARE(BlackoutFrameView::topGlow(QSize(720, 600), 2).size(), QSize(1440, 1200));
        // The glow is stronger at the middle of the top edge than in the lower left corner.
        QVERIFY(wide.pixelColor(500, 0).alpha() > wide.pixelColor(0, 759).alpha());
    }

    void sceneWithoutCardOrBeatIsEmpty()
    {
        Rig rig;
        test::StageModel reveal(test::preparedRead({{1, 3000, false}, {0, 3000, false}}), 1);
        BlackoutStage stage(*reveal.model, reveal.clock, rig.services());
        stage.resize(900, 600);
        onBlack(stage);
        // Well past the 5 s a first beat needs, so a dark middle means that there is nothing to
        // show and not that it is still to come.
        reveal.advanceSeconds(8);
        QVERIFY(!stage.frame()->showsCard());
        QVERIFY(stage.frame()->lines().isEmpty());
        QVERIFY(brightestInMiddle(stage.grab().toImage()) < 60);
    }

    void clickMovesTheRevealOn()
    {
        Rig rig;
        test::StageModel reveal(test::preparedRead({{2, 3000, false}}));
        BlackoutStage stage(*reveal.model, reveal.clock, rig.services());
        stage.resize(800, 600);
        QTest::mouseClick(&stage, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(reveal.model->beatIndex(), 1);
        QCOMPARE(stage.frame()->frameKey(), QStringLiteral("0-1"));
        QCOMPARE(stage.accessibleDescription(), QStringLiteral("Continues the reveal"));
    }

    void introPlaysBehindTheFirstBeatUntilItEnds()
    {
        Rig rig;
        test::StageModel reveal(test::preparedRead({{2, 3000, false}}));
        BlackoutStage stage(*reveal.model, reveal.clock, rig.services());
        stage.resize(800, 600);
        QVERIFY(stage.intro());
        QCOMPARE(rig.player->played, IntroVideo::url());
        rig.player->live->finishClip();
        // The clip counts as done at once, while its view is still fading; the line below waits
        // for the view to go by running the event loop.
        QVERIFY(stage.introDone());
        QTRY_VERIFY(!stage.intro()); // faded away
        QVERIFY(rig.player->stopped);
        // Stepping back to the first beat in the same stage does not play it again.
        reveal.model->advance();
        // One step forward and one back in the same stage. The stage remembers that the clip
        // ended, so the first beat comes back without it.
        reveal.model->previous();
        QCOMPARE(reveal.model->beatIndex(), 0);
        QVERIFY(!stage.intro());
    }

    void leavingTheFirstBeatRemovesTheIntro()
    {
        Rig rig;
        test::StageModel reveal(test::preparedRead({{2, 3000, false}}));
        BlackoutStage stage(*reveal.model, reveal.clock, rig.services());
        QVERIFY(stage.intro());
        reveal.model->advance();
        QVERIFY(!stage.intro());
        // Leaving early takes the intro away at once but does not count as its end, which is why
        // the step back below starts it again.
        QVERIFY(!stage.introDone());
        QVERIFY(rig.player->stopped);
        QTRY_VERIFY(!rig.sleeper.isHolding());
        // Back on the first beat, the clip that never ended plays again.
        reveal.model->previous();
        QVERIFY(stage.intro());
    }

    void backdropGridAndDarkness()
    {
        QCOMPARE(CinematicBackdrop::gridLines(200), (QList<double> {0, 88, 176}));
        // The end is not included: a line at 176 would lie just outside a width of 176.
        QCOMPARE(CinematicBackdrop::gridLines(176), (QList<double> {0, 88}));
        CinematicBackdrop backdrop(false);
        backdrop.resize(600, 300);
        QCOMPARE(backdrop.darkness(), 0.0);
        backdrop.setDark(true); // not on screen: no animation to wait for
        QCOMPARE(backdrop.darkness(), 1.0);
        const QImage image = test::snapshot(backdrop, QStringLiteral("backdrop-dark"));
        // Between the strips the stage's black alone; a strip in the middle third shows the rule.
        QCOMPARE(image.pixelColor(44, 150), QColor(Vitrel::Palette::Stage::black.rgb()));
        QCOMPARE(image.pixelColor(300, 150), QColor(Vitrel::Palette::Stage::black.rgb()));
        // 264 is 3 x 88, a grid position in the middle of the 600 wide backdrop. The rule is one
        // pixel wide, so 265 is black again.
        QVERIFY(image.pixelColor(264, 150).lightness() > Vitrel::Palette::Stage::black.lightness());
        QCOMPARE(image.pixelColor(265, 150), QColor(Vitrel::Palette::Stage::black.rgb()));
    }

    void backdropFollowsItsSize_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<bool>("dark");
        QTest::newRow("wide to narrow, dark") << QSize(1000, 760) << QSize(720, 600) << true;
        QTest::newRow("narrow to wide, light") << QSize(720, 600) << QSize(1000, 760) << false;
        // Growing from 300 to 900 puts the middle and last rows that are checked, 450 and 899,
        // below all that was painted before.
        QTest::newRow("taller, same width") << QSize(960, 300) << QSize(960, 900) << true;
        QTest::newRow("shorter, same width") << QSize(960, 900) << QSize(960, 120) << false;
    }

    // The grid is kept per width and every column is one colour from top to bottom: a backdrop resized
    // after it painted paints what one made at the new size paints, down to its last row.
    void backdropFollowsItsSize()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(bool, dark);
        CinematicBackdrop resized(dark);
        resized.resize(from);
        QVERIFY(!resized.grab().isNull());
        resized.resize(to);
        // Both images are brought to one format without alpha, so the comparison is about colours
        // and not about how a grab stores them.
        const QImage image = resized.grab().toImage().convertToFormat(QImage::Format_RGB32);
        CinematicBackdrop fresh(dark);
        fresh.resize(to);
        QCOMPARE(image, fresh.grab().toImage().convertToFormat(QImage::Format_RGB32));
        const QColor ground = CinematicBackdrop::ground(dark ? 1 : 0);
        for (int x = 0; x < image.width(); ++x)
            for (int y : {0, image.height() / 2, image.height() - 1})
                QCOMPARE(image.pixel(x, y), image.pixel(x, 0));
        // The strips fade out towards both sides, and a strip in the middle shows the rule.
        QCOMPARE(image.pixelColor(0, 0), ground);
        // The whole-number division rounds down to a grid position: for a width of 720 it is 88 x
        // (360 / 88) = 88 x 4 = 352.
        const int middle = int(CinematicBackdrop::gridStep) * (to.width() / 2 / int(CinematicBackdrop::gridStep));
        QVERIFY(image.pixelColor(middle, to.height() - 1) != ground);
        QCOMPARE(image.pixelColor(middle + 1, to.height() - 1), ground);
    }

    void backdropGround_data()
    {
        QTest::addColumn<double>("darkness");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("light") << 0.0 << Vitrel::Palette::background;
        QTest::newRow("dark") << 1.0 << Vitrel::Palette::Stage::black;
        // Values outside 0 to 1 are held at the nearer end rather than carried on past the two
        // colours.
        QTest::newRow("below light") << -0.3 << Vitrel::Palette::background;
        QTest::newRow("beyond dark") << 1.4 << Vitrel::Palette::Stage::black;
    }

    void backdropGround()
    {
        QFETCH(double, darkness);
        QFETCH(QColor, expected);
        QCOMPARE(CinematicBackdrop::ground(darkness).rgb(), expected.rgb());
    }

    void backdropGroundMovesBetweenTheTwo()
    {
        const QColor light = Vitrel::Palette::background;
        const QColor dark = Vitrel::Palette::Stage::black;
        const QColor half = CinematicBackdrop::ground(0.5);
        for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
            QVERIFY((half.*channel)() >= std::min((light.*channel)(), (dark.*channel)()));
            QVERIFY((half.*channel)() <= std::max((light.*channel)(), (dark.*channel)()));
            // Doubling avoids the half a rounded mean can lose. For channels of 250 and 11 the
            // mean is 130.5: both 130 and 131 give a difference of 1 and pass, 129 gives 3 and
            // fails.
            QVERIFY(std::abs(2 * (half.*channel)() - (light.*channel)() - (dark.*channel)()) <= 1);
        }
        QCOMPARE(half.alpha(), 255);
    }
};

QV_TEST_CLASS(BlackoutStageTest)
#include "BlackoutStageTest.moc"

/*
 * Pins which sentences a scene shows during its blackout, and in what order. BlackoutScript::lines
 * chooses by scene index: scene 0 draws on the report first, later scenes on their own texts, with
 * a turning point's verdict in the lead. The texts are cleaned for display, blanks and repeats
 * drop out, a sentence measured from the scene's metrics joins at the end, and the expected lists
 * stop at three lines. finaleLines builds a separate closing list that may hold four. Most tests
 * start from filled fixtures and clear fields to expose the fallbacks.
 */
#include "StageFixtures.h"
#include "TestRegistry.h"

#include "core/stage/BlackoutScript.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// 70 of 100 messages give the 70% in kCarriedLine, and the exact flag lets the sentence do without
// a word such as roughly.
const QByteArray kCarried = R"({"schemaVersion": "x.v2", "provenance": {"exact": true},
    "balance": {"userCount": 70, "contactCount": 30}})";
const QString kCarriedLine = QStringLiteral("You carried 70% of this stretch, and they answered.");

// storyArc starts in lower case, so a test that expects "Easy" also proves that the line went
// through the display clean-up.
CinematicReport fullReport()
{
    CinematicReport report;
    report.storyArc = QStringLiteral("easy, then stretched.");
    report.hardTruth = QStringLiteral("The fight was the loop.");
    report.projection = QStringLiteral("The next rupture is smaller.");
    report.globalThesis = QStringLiteral("One expensive loop.");
    report.secondaryInsight = QStringLiteral("Repairs come later.");
    return report;
}

// turningPoint and sceneMetrics stay unset; a test that needs a verdict or a measured sentence
// adds it.
CinematicScene richScene()
{
    CinematicScene scene;
    scene.headline = QStringLiteral("It started easy.");
    scene.subhead = QStringLiteral("March: plans.");
    scene.insight = QStringLiteral("Both of you asked.");
    scene.whyItMatters = QStringLiteral("Warmth was even.");
    scene.whatItMeansNow = QStringLiteral("It can come back.");
    return scene;
}

TurningPoint verdict(const QString& text)
{
    TurningPoint point;
    point.verdict = text;
    return point;
}

} // namespace

class BlackoutScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingSceneSpeaksForTheReport()
    {
        CinematicScene scene = richScene();
        // A verdict does not lead in scene 0: "It broke." is absent from the expected lines.
        scene.turningPoint = verdict(QStringLiteral("It broke."));
        const QStringList expected {"Easy, then stretched.", "The fight was the loop.", "The next rupture is smaller."};
        QCOMPARE(BlackoutScript::lines(scene, 0, fullReport()), expected);

        // The measured sentence comes last and is cut with the rest.
        scene.sceneMetrics = json(kCarried);
        QCOMPARE(BlackoutScript::lines(scene, 0, fullReport()), expected);
        CinematicReport shorter = fullReport();
        // projection, secondaryInsight and whyItMatters are cleared together, which leaves the
        // third place to the measured sentence. The globalThesis still set in the report does not
        // step in.
        shorter.projection.reset();
        shorter.secondaryInsight.reset();
        scene.whyItMatters.reset();
        QCOMPARE(BlackoutScript::lines(scene, 0, shorter),
            (QStringList {"Easy, then stretched.", "The fight was the loop.", kCarriedLine}));
    }

    void openingSceneFallsBack()
    {
        CinematicReport report;
        CinematicScene scene = richScene();
        // Without report texts: subhead, insight, why it matters.
        QCOMPARE(BlackoutScript::lines(scene, 0, report),
            (QStringList {"March: plans.", "Both of you asked.", "Warmth was even."}));
        // A missing subhead hands the first place to the headline.
        scene.subhead.reset();
        QCOMPARE(BlackoutScript::lines(scene, 0, report).first(), QStringLiteral("It started easy."));
        // A present but blank subhead does not fall back; it drops out.
        scene.subhead = QStringLiteral("  ");
        QCOMPARE(BlackoutScript::lines(scene, 0, report), (QStringList {"Both of you asked.", "Warmth was even."}));
        scene.subhead.reset();
        // With subhead and headline both gone the first place is dropped, and the other two lines
        // move up.
        scene.headline = QString();
        QCOMPARE(BlackoutScript::lines(scene, 0, report), (QStringList {"Both of you asked.", "Warmth was even."}));
    }

    void laterScenes_data()
    {
        QTest::addColumn<bool>("hasTurningPoint");
        QTest::addColumn<QString>("verdictText");
        QTest::addColumn<QStringList>("lines");
        // The verdict leads, whatItMeansNow comes before whyItMatters, and the lower-case "it" is
        // raised.
        QTest::newRow("with a verdict") << true << "it broke open."
                                        << QStringList {"It broke open.", "It can come back.", "Warmth was even."};
        // An empty verdict must not claim the first line, so the order is that of a scene without
        // a turning point: insight, whyItMatters, subhead.
        QTest::newRow("empty verdict reads as none")
            << true << "" << QStringList {"Both of you asked.", "Warmth was even.", "March: plans."};
        QTest::newRow("no turning point")
            << false << "" << QStringList {"Both of you asked.", "Warmth was even.", "March: plans."};
    }

    void laterScenes()
    {
        QFETCH(bool, hasTurningPoint);
        QFETCH(QString, verdictText);
        QFETCH(QStringList, lines);
        CinematicScene scene = richScene();
        if (hasTurningPoint)
            scene.turningPoint = verdict(verdictText);
        // Index 3 is a scene after the opening. The full report is passed, yet its texts stay out
        // while the scene fills three lines by itself.
        QCOMPARE(BlackoutScript::lines(scene, 3, fullReport()), lines);
    }

    void verdictWithoutMeaningUsesInsight()
    {
        CinematicScene scene = richScene();
        scene.turningPoint = verdict(QStringLiteral("It broke."));
        // With whatItMeansNow missing, the insight takes the second place and whyItMatters stays
        // third.
        scene.whatItMeansNow.reset();
        QCOMPARE(BlackoutScript::lines(scene, 1, fullReport()),
            (QStringList {"It broke.", "Both of you asked.", "Warmth was even."}));
    }

    void widerListAndLastResort()
    {
        CinematicScene scene;
        scene.headline = QStringLiteral("Headline only");
        // Display removes a placeholder that names no participant, so this insight counts as blank
        // and the scene has just its headline to offer.
        scene.insight = QStringLiteral(" {{first_name}} ");
        // The list widens to the headline, then hardTruth and globalThesis. storyArc is set in the
        // report as well but is not used here.
        QCOMPARE(BlackoutScript::lines(scene, 2, fullReport()),
            (QStringList {"Headline only", "The fight was the loop.", "One expensive loop."}));
        scene.headline = QString();
        // With no scene or report text left, a fixed sentence keeps the list from being empty.
        QCOMPARE(BlackoutScript::lines(scene, 2, CinematicReport()), QStringList {"Read in order, start to finish."});
        // The last resort still takes the measured sentence.
        scene.sceneMetrics = json(kCarried);
        QCOMPARE(BlackoutScript::lines(scene, 2, CinematicReport()),
            (QStringList {"Read in order, start to finish.", kCarriedLine}));
    }

    void repeatsShowOnce()
    {
        CinematicScene scene;
        scene.insight = QStringLiteral("The loop is weaker.");
        // Repeats are found without regard to case, and the first spelling is the one that stays.
        scene.whyItMatters = QStringLiteral("THE LOOP IS WEAKER.");
        // Once its first letter is raised this equals the measured sentence, so both count as one
        // line and the list ends with two entries.
        scene.subhead = QStringLiteral("you carried 70% of this stretch, and they answered.");
        scene.sceneMetrics = json(kCarried);
        QCOMPARE(BlackoutScript::lines(scene, 1, CinematicReport()),
            (QStringList {"The loop is weaker.", "You carried 70% of this stretch, and they answered."}));
    }

    void finaleLines()
    {
        CinematicScene last = richScene();
        // Four lines pass here, one more than lines() gives, and the last scene adds nothing while
        // the report has all four texts.
        QCOMPARE(BlackoutScript::finaleLines(fullReport(), last),
            (QStringList {"One expensive loop.", "The fight was the loop.", "Repairs come later.",
                "The next rupture is smaller."}));
        CinematicReport report;
        report.globalThesis = QStringLiteral("Same.");
        report.hardTruth = QStringLiteral("same.");
        report.projection = QStringLiteral(" ");
        // "Same." and "same." merge, the blank projection drops out, and with secondaryInsight
        // unset the last scene's whyItMatters comes in.
        QCOMPARE(BlackoutScript::finaleLines(report, last), (QStringList {"Same.", "Warmth was even."}));
        // Unlike lines(), the finale has no fixed last resort: the list is empty whether the last
        // scene is absent or merely blank.
        QCOMPARE(BlackoutScript::finaleLines(CinematicReport(), std::nullopt), QStringList());
        QCOMPARE(BlackoutScript::finaleLines(CinematicReport(), CinematicScene()), QStringList());
    }
};

QV_TEST_CLASS(BlackoutScriptTest)
#include "BlackoutScriptTest.moc"

/*
 * Pins how long a scene's insight and the finale stay on screen: a base time, plus extra for words
 * beyond a free allowance, up to a limit. insightMs counts words across the scene's story texts
 * and its turning point and adds time for evidence quotes, while finaleMs counts the words of the
 * lines it is given.
 */
#include "TestRegistry.h"

#include "core/stage/CinematicPacing.h"

#include <QTest>

using namespace qv;

namespace {

QString words(int count)
{
    return QStringList(count, QStringLiteral("word")).join(u' ');
}

} // namespace

class CinematicPacingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insightMs_data()
    {
        QTest::addColumn<int>("headlineWords");
        QTest::addColumn<int>("quoteWords");
        QTest::addColumn<int>("evidence");
        QTest::addColumn<double>("ms");
        QTest::newRow("36 words, no evidence") << 30 << 6 << 0 << 11200.0;
        // 4 words over the free 36 add 4 * 60 = 240 ms, and two evidence quotes add 2 * 320 = 640
        // ms.
        QTest::newRow("40 words, two quotes") << 30 << 10 << 2 << 11200.0 + 240 + 640;
        // 44 * 60 + 5 * 320 on top of 11200 would make 15440 ms, so this row shows that the extra
        // time is limited.
        QTest::newRow("80 words, five quotes") << 70 << 10 << 5 << 14760.0;
        QTest::newRow("nothing to read") << 0 << 0 << 0 << 11200.0;
    }

    void insightMs()
    {
        QFETCH(int, headlineWords);
        QFETCH(int, quoteWords);
        QFETCH(int, evidence);
        QFETCH(double, ms);
        CinematicScene scene;
        scene.headline = words(headlineWords);
        // Counted only inside the turning point; the voice-over and the call to action are not read.
        TurningPoint point;
        point.quotePair.append(SceneQuote {words(quoteWords), std::nullopt, std::nullopt, std::nullopt});
        scene.turningPoint = point;
        scene.voiceover = words(50);
        scene.cta = SceneCTA {words(20), words(20)};
        // The 30 words inside an evidence quote are not counted as reading; the number of quotes
        // is what adds time.
        for (int i = 0; i < evidence; ++i)
            scene.evidence.append(SceneQuote {words(30), std::nullopt, std::nullopt, std::nullopt});
        QCOMPARE(CinematicPacing::insightMs(scene), ms);
    }

    void insightCountsEveryStoryText()
    {
        CinematicScene scene;
        scene.headline = words(6);
        scene.subhead = words(6);
        scene.insight = words(6);
        scene.whyItMatters = words(6);
        scene.whatChanged = words(6);
        scene.whatItCaused = words(6);
        scene.whatItMeansNow = words(6);
        TurningPoint point;
        point.windowLabel = words(2);
        point.verdict = words(2);
        scene.turningPoint = point;
        // Seven texts of 6 words and two of 2 make 46. A field left out of the count would shorten
        // the result by 360 or 120 ms.
        QCOMPARE(CinematicPacing::insightMs(scene), 11200.0 + (46 - 36) * 60);
    }

    void finaleMs_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("ms");
        QTest::newRow("no lines") << QStringList {} << 13600.0;
        QTest::newRow("24 words") << QStringList {words(12), words(12)} << 13600.0;
        // 16 words over the free 24 add 16 * 36 = 576 ms. In the next row 176 extra words would
        // add 6336 ms but are held to 1200.
        QTest::newRow("40 words") << QStringList {words(20), words(20)} << 14176.0;
        QTest::newRow("many words") << QStringList {words(200)} << 14800.0;
    }

    void finaleMs()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, ms);
        QCOMPARE(CinematicPacing::finaleMs(lines), ms);
    }
};

QV_TEST_CLASS(CinematicPacingTest)
#include "CinematicPacingTest.moc"

/*
 * Checks how a scene's measurements become sentences, figures and bars. Most tests write a
 * fragment of JSON, turn it into a SceneMeasurement with measured(), and then either call
 * SceneReadout's static functions or build the widget and look for its children. Number texts
 * follow the default locale, so the class installs US English for its whole run and one test
 * replaces it for the length of a row. VolumeStrip is tested on its own with entries made by hand.
 */
#include "DefaultLocale.h"
#include "TestRegistry.h"

#include "../../core/stage/StageFixtures.h"
#include "StageTestSupport.h"

#include "ui/design/Figure.h"
#include "ui/design/SplitBar.h"
#include "ui/design/TextLine.h"
#include "ui/stage/AdaptiveGrid.h"
#include "ui/stage/SceneReadout.h"
#include "ui/stage/VolumeStrip.h"

#include <memory>

#include <QTest>

using namespace qv;

namespace {

// Takes the members of a JSON object without the outer braces and adds the schema version in
// front. A comma follows the version, so parts must hold at least one member. The fragments are
// plain text, which lets a row close one object and open another.
SceneMeasurement measured(const QByteArray& parts)
{
    const std::optional<SceneMeasurement> m
        = SceneMeasurement::read(test::json(R"({"schemaVersion": "scene.v2", )" + parts + "}"));
    // Stops the whole run, so a mistyped fixture is not mistaken for a wrong expectation, and the
    // value read below does exist.
    if (!m)
        qFatal("fixture is not a measurement");
    return *m;
}

// The counts agree with each other: 812 and 392 make 1204, and the series adds up to the same two
// numbers. The share does not follow from them: 812 of 1204 is about 67 percent, while
// userSharePct says 62.5. A readout that shows 63% must therefore have used the given share.
const QByteArray fullReading = R"(
    "balance": {"userCount": 812, "contactCount": 392, "totalCount": 1204, "userSharePct": 62.5,
                "shiftPct": -3.4, "exact": true},
    "window": {"roleLabel": "Turning window", "label": "Mar 2 – Apr 18, 2024", "role": "focus"},
    "peak": {"label": "Mar 14", "totalCount": 96},
    "low": {"label": "Apr 2", "totalCount": 3},
    "critical": {"label": "Mar 20", "direction": "decline", "insideWindow": true},
    "headToHead": {"label": "Reply time", "userDisplay": "4m", "contactDisplay": "2h", "userValue": 4,
                   "contactValue": 120},
    "series": [{"label": "Mar", "user": 300, "contact": 120}, {"user": 280, "contact": 150},
               {"label": "Apr", "user": 232, "contact": 122}])";

} // namespace

class SceneReadoutTest : public QObject
{
    Q_OBJECT

private:
    // The texts below are written in US English unless a test says otherwise.
    std::unique_ptr<test::DefaultLocale> m_locale;

private Q_SLOTS:
    // Qt Test calls this once before the first test and cleanupTestCase() once after the last, so
    // the locale covers all the rows in between.
    void initTestCase() { m_locale = std::make_unique<test::DefaultLocale>(test::DefaultLocale::usEnglish()); }
    void cleanupTestCase() { m_locale.reset(); }

    // Grouping follows the locale, with a point in German where US English has a comma. The k form
    // has no separator at this size, so 12345 reads "12k".
    void countInTheUsersLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("US English") << test::DefaultLocale::usEnglish() << 9999.0 << "9,999";
        QTest::newRow("German") << test::DefaultLocale::german() << 9999.0 << "9.999";
        QTest::newRow("German, k form") << test::DefaultLocale::german() << 12345.0 << "12k";
    }

    void countInTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        // Replaces the locale of the class until the end of this slot, so it has to be a named
        // variable; a temporary would be gone before the comparisons.
        const test::DefaultLocale user(locale);
        QCOMPARE(SceneReadout::count(value), text);
        QCOMPARE(SceneReadout::barCount(value), text);
        // With false as the second argument the figure gets a "~" in front of the same text that
        // count() gives. This is the mark of a count that is not exact.
        QCOMPARE(SceneReadout::figure(value, false), QStringLiteral("~") + text);
    }

    // The switch to the k form is decided on the value before rounding. 9999.6 is below 10000, so
    // it is rounded and grouped as "10,000", while 10000 itself becomes "10k". Within the k form
    // halves go up: 12500 is 12.5 thousand and reads "13k".
    void count_data()
    {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << std::optional<double>() << QStringLiteral("\u2014");
        QTest::newRow("small") << std::optional<double>(7.4) << "7";
        // Rounding to even would give 2 here.
        QTest::newRow("half away from zero") << std::optional<double>(2.5) << "3";
        QTest::newRow("grouped") << std::optional<double>(1234) << "1,234";
        QTest::newRow("just under the k form") << std::optional<double>(9999) << "9,999";
        QTest::newRow("rounds up to 10,000") << std::optional<double>(9999.6) << "10,000";
        QTest::newRow("k form") << std::optional<double>(10000) << "10k";
        QTest::newRow("k form rounded") << std::optional<double>(12345) << "12k";
        QTest::newRow("k form half up") << std::optional<double>(12500) << "13k";
    }

    void count()
    {
        QFETCH(std::optional<double>, value);
        QFETCH(QString, text);
        QCOMPARE(SceneReadout::count(value), text);
    }

    // The size of the shift decides whether there is a sentence, its sign picks "less" or "more",
    // and the number is written rounded and without the sign: -3.4 gives "3 points less" and 7.5
    // gives "8 points more". At 2.9 there is no sentence, although it would round to 3, so the
    // limit applies before rounding.
    void shift_data()
    {
        QTest::addColumn<QByteArray>("balance");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("too small") << QByteArray(R"("shiftPct": 2.9)") << QString();
        QTest::newRow("less") << QByteArray(R"("shiftPct": -3.4)")
                              << "You are carrying 3 points less of this window than of the whole thread.";
        QTest::newRow("more") << QByteArray(R"("shiftPct": 7.5)")
                              << "You are carrying 8 points more of this window than of the whole thread.";
        // This fragment closes the balance object itself and opens a window object, which the
        // brace added in shift() then closes. The result is a shift of 9 in a window whose role is
        // "full", where comparing the window with the whole thread says nothing, so no sentence is
        // expected.
        QTest::newRow("the whole thread") << QByteArray(R"("shiftPct": 9}, "window": {"role": "full")") << QString();
        QTest::newRow("no shift") << QByteArray(R"("userSharePct": 50)") << QString();
    }

    void shift()
    {
        QFETCH(QByteArray, balance);
        QFETCH(QString, sentence);
        const SceneMeasurement m = measured(R"("balance": {"totalCount": 10, )" + balance + "}");
        QCOMPARE(SceneReadout::shiftSentence(m).value_or(QString()), sentence);
    }

    // The facts come in a fixed order, loudest, quietest, break, and those without data are left
    // out. The detail is optional: a peak without a count keeps its label and has none.
    void facts_data()
    {
        QTest::addColumn<QByteArray>("parts");
        QTest::addColumn<QList<SceneReadout::Fact>>("facts");
        const auto fact = [](const char* title, const char* value, std::optional<QString> detail) {
            return SceneReadout::Fact {QString::fromUtf8(title), QString::fromUtf8(value), std::move(detail)};
        };
        QTest::newRow("none") << QByteArray(R"("balance": {"totalCount": 4})") << QList<SceneReadout::Fact> {};
        QTest::newRow("loudest without a count")
            << QByteArray(R"("peak": {"label": "Mar 14"})") << QList {fact("Loudest", "Mar 14", std::nullopt)};
        // The details use the same short form as the figures, so 12000 messages read "12k
        // messages".
        QTest::newRow("all three") << QByteArray(
            R"("peak": {"label": "Mar 14", "totalCount": 12000}, "low": {"label": "Apr 2",
                "totalCount": 3}, "critical": {"label": "Mar 20", "direction": "recovery"})")
                                   << QList {fact("Loudest", "Mar 14", QStringLiteral("12k messages")),
                                          fact("Quietest", "Apr 2", QStringLiteral("3 messages")),
                                          fact(
                                              "Measured break", "Mar 20", QStringLiteral("The thread recovered here"))};
        // Being inside the window changes the title to "Break, in window". The direction
        // "Decline", with a capital, gets the same sentence as the next row, which has no
        // direction at all.
        QTest::newRow("break in the window, direction case differs")
            << QByteArray(R"("peak": {"label": "x"}, "critical": {"label": "Mar 20", "direction": "Decline",
                "insideWindow": true})")
            << QList {fact("Loudest", "x", std::nullopt),
                   fact("Break, in window", "Mar 20", QStringLiteral("The thread reorganised here"))};
        QTest::newRow("break without direction")
            << QByteArray(R"("peak": {"label": "x"}, "critical": {"label": "Mar 20"})")
            << QList {fact("Loudest", "x", std::nullopt),
                   fact("Measured break", "Mar 20", QStringLiteral("The thread reorganised here"))};
    }

    void facts()
    {
        QFETCH(QByteArray, parts);
        QFETCH(QList<SceneReadout::Fact>, facts);
        QCOMPARE(SceneReadout::facts(measured(parts)), facts);
    }

    // The total decides alone: a user count, or the peak that the test adds, does not make the
    // readout appear when the total is missing, zero or negative.
    void nothingWithoutAPositiveTotal_data()
    {
        QTest::addColumn<QByteArray>("balance");
        QTest::newRow("missing") << QByteArray(R"({"userCount": 4, "contactCount": 2})");
        QTest::newRow("zero") << QByteArray(R"({"userCount": 4, "totalCount": 0})");
        QTest::newRow("negative") << QByteArray(R"({"userCount": 4, "totalCount": -3})");
    }

    void nothingWithoutAPositiveTotal()
    {
        QFETCH(QByteArray, balance);
        const SceneMeasurement m = measured(R"("balance": )" + balance + R"(, "peak": {"label": "Mar 14"})");
        QVERIFY(!SceneReadout::shows(m));
        SceneReadout readout(m);
        QVERIFY(readout.isHidden());
        // A refused reading has no figures built at all, as opposed to figures that are built and
        // then hidden.
        QVERIFY(!readout.findChild<VitrelUI::Figure*>());
    }

    void fullReadout()
    {
        SceneReadout readout(measured(fullReading));
        QCOMPARE(readout.findChild<VitrelUI::Figure*>(QStringLiteral("youFigure"))->text(), QStringLiteral("812"));
        // 62.5 rounds to 63 and the other side's 37.5 to 38. Each share is rounded by itself, so
        // the two add up to 101; taking 63 from 100 would give 37 and fail the next check.
        QCOMPARE(readout.findChild<VitrelUI::TextLine*>(QStringLiteral("youShare"))->text(),
            QStringLiteral("63% of this window"));
        QCOMPARE(readout.findChild<VitrelUI::TextLine*>(QStringLiteral("themShare"))->text(),
            QStringLiteral("38% of this window"));
        QVERIFY(readout.findChild<VitrelUI::SplitBar*>());
        QVERIFY(readout.findChild<QWidget*>(QStringLiteral("shift")));
        QVERIFY(readout.findChild<VolumeStrip*>());
        // Peak, low and critical each give one fact.
        QCOMPARE(readout.findChild<AdaptiveGrid*>(QStringLiteral("facts"))->count(), 3);
        QCOMPARE(
            readout.findChild<VitrelUI::TextLine*>(QStringLiteral("headToHeadYou"))->text(), QStringLiteral("You 4m"));
        QVERIFY(!readout.findChild<QWidget*>(QStringLiteral("caveat"))); // exact counts
        QVERIFY(test::hasInk(test::layOutAndGrab(readout, 560, QStringLiteral("scene-readout"))));
    }

    // The reading does not say it is exact, so the figures carry a "~", even in front of the dash
    // for the missing count, and the caveat appears. Without your count and share there is nothing
    // to split, so the bar and the share line are absent, and with no facts there is no grid.
    void sampledReadingMissingYourCount()
    {
        SceneReadout readout(measured(R"("balance": {"contactCount": 392, "totalCount": 1204})"));
        QCOMPARE(readout.findChild<VitrelUI::Figure*>(QStringLiteral("youFigure"))->text(), QStringLiteral("~\u2014"));
        QCOMPARE(readout.findChild<VitrelUI::Figure*>(QStringLiteral("themFigure"))->text(), QStringLiteral("~392"));
        QVERIFY(!readout.findChild<VitrelUI::SplitBar*>());
        QVERIFY(!readout.findChild<QWidget*>(QStringLiteral("youShare")));
        QVERIFY(readout.findChild<QWidget*>(QStringLiteral("caveat")));
        QVERIFY(!readout.findChild<AdaptiveGrid*>());
        // The picture is not examined; this takes the sparse readout through layout and painting
        // at a narrower width.
        test::layOutAndGrab(readout, 420, QStringLiteral("scene-readout-sampled"));
    }

    // Drawing and end labels are independent answers. A single entry is both first and last, so it
    // has end labels, yet one bar is too few to draw. Two entries of zero are labelled but have no
    // volume to draw.
    void volumeStrip_data()
    {
        QTest::addColumn<QList<VolumeStrip::Entry>>("series");
        QTest::addColumn<bool>("draws");
        QTest::addColumn<bool>("endLabels");
        using E = VolumeStrip::Entry;
        QTest::newRow("one entry") << QList {E {QStringLiteral("Mar"), 4, 2}} << false << true;
        QTest::newRow("all zero") << QList {E {QStringLiteral("Mar"), 0, 0}, E {QStringLiteral("Apr"), 0, 0}} << false
                                  << true;
        QTest::newRow("labelled ends") << QList {E {QStringLiteral("Mar"), 4, 2}, E {QStringLiteral("Apr"), 1, 0}}
                                       << true << true;
        QTest::newRow("last unlabelled") << QList {E {QStringLiteral("Mar"), 4, 2}, E {std::nullopt, 1, 0}} << true
                                         << false;
    }

    void volumeStrip()
    {
        QFETCH(QList<VolumeStrip::Entry>, series);
        QFETCH(bool, draws);
        QFETCH(bool, endLabels);
        QCOMPARE(VolumeStrip::draws(series), draws);
        QCOMPARE(VolumeStrip::hasEndLabels(series), endLabels);
        VolumeStrip strip(series);
        // A strip with nothing to draw asks for no height, so it leaves no gap in a layout.
        QCOMPARE(strip.sizeHint().height() > 0, draws);
        // 44 is the height of the tallest bar, so anything above it is room for the labels. This
        // is asked of drawn strips alone, because the first two rows have end labels but no
        // height.
        if (draws)
            QCOMPARE(strip.sizeHint().height() > 44, endLabels);
    }

    // Bars scale with the peak, so 5 of 10 gives half of 44, which is 22. An empty entry still
    // gets a bar 2 high and keeps its place visible. The peak does not go below zero, even when
    // the entries are negative.
    void barHeights()
    {
        QCOMPARE(VolumeStrip::barHeight(0, 10), 2.0);
        QCOMPARE(VolumeStrip::barHeight(10, 10), 44.0);
        QCOMPARE(VolumeStrip::barHeight(5, 10), 22.0);
        QCOMPARE(VolumeStrip::peak({{std::nullopt, -3, -1}}), 0.0);
    }
};

QV_TEST_CLASS(SceneReadoutTest)
#include "SceneReadoutTest.moc"

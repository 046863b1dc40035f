/*
 * Checks the geometry and text of the measured bars and the signal legend, partly through their
 * own accessors and partly by rendering them and sampling pixels. Values may be negative, above
 * one, zero on both sides or not a number, and the expected results pin down what is shown in
 * those cases. The data rows carry the expected widths, and their names state the rule they stand
 * for.
 */
#include "TestRegistry.h"

#include "DesignTestSupport.h"

#include "ui/design/ConfidenceBar.h"
#include "ui/design/SignalLegend.h"
#include "ui/design/SplitBar.h"
#include "ui/design/Vitrel.h"

#include <limits>

#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

class MeasuredBarsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void confidenceFill_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("fill");
        QTest::newRow("0.62 of 200 points") << 0.62 << 124.0;
        QTest::newRow("negative shows the bare track") << -0.3 << 0.0;
        QTest::newRow("above one fills the track") << 1.4 << 200.0;
        QTest::newRow("not a number shows the bare track") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void confidenceFill()
    {
        QFETCH(double, value);
        QFETCH(double, fill);
        ConfidenceBar bar(value);
        bar.resize(200, bar.sizeHint().height());
        // An absolute tolerance suits the rows that expect 0, where Qt's relative fuzzy comparison
        // would accept nothing but an exact zero.
        QVERIFY(std::abs(bar.fillRect().width() - fill) < 1e-9);
        QCOMPARE(bar.barRect().height(), 3.0);
    }

    void confidenceHeader()
    {
        ConfidenceBar bare(0.5);
        QVERIFY(!bare.hasHeader());
        QCOMPARE(bare.sizeHint().height(), 3);
        QCOMPARE(bare.barRect().top(), 0.0);

        ConfidenceBar trailing(0.5, std::nullopt, Vitrel::Palette::accent, QStringLiteral("62%"));
        QVERIFY(trailing.hasHeader());
        // The trailing text adds a header above the bar, so the track no longer starts at 0 as it
        // does in the bare form.
        QVERIFY(trailing.barRect().top() >= 7);
        const QImage image = test::layOutAndGrab(trailing, 200, QStringLiteral("confidence-bar"));
        QCOMPARE(image.size(), QSize(200, trailing.sizeHint().height()));
        QVERIFY(test::hasInk(image));
    }

    void splitWidths_data()
    {
        QTest::addColumn<double>("you");
        QTest::addColumn<double>("them");
        QTest::addColumn<double>("mine");
        QTest::addColumn<double>("theirs");
        // One of the 401 points goes to neither part, leaving 400 to share: 3 / (3 + 1) gives 300
        // and 100. When neither value is positive there is no ratio to take, and the whole 400
        // goes to the second part.
        QTest::newRow("3 to 1 in 401 points") << 3.0 << 1.0 << 300.0 << 100.0;
        QTest::newRow("both zero is all theirs") << 0.0 << 0.0 << 0.0 << 400.0;
        QTest::newRow("both negative is all theirs") << -2.0 << -5.0 << 0.0 << 400.0;
        QTest::newRow("all mine") << 7.0 << 0.0 << 400.0 << 0.0;
    }
    void splitWidths()
    {
        QFETCH(double, you);
        QFETCH(double, them);
        QFETCH(double, mine);
        QFETCH(double, theirs);
        const auto [a, b] = SplitBar::partWidths(you, them, 401);
        QVERIFY(std::abs(a - mine) < 1e-9);
        QVERIFY(std::abs(b - theirs) < 1e-9);
    }

    void splitLegendFigures()
    {
        SplitBar defaults(1234, 2.5);
        QCOMPARE(defaults.youFigure(), QStringLiteral("1,234"));
        QCOMPARE(defaults.themFigure(), QStringLiteral("2.5"));
        SplitBar missing(std::numeric_limits<double>::quiet_NaN(), 0);
        QCOMPARE(missing.youFigure(), QStringLiteral("\u2014"));
        // A formatter passed in replaces the default figures, so 0.75 reads as 75%.
        SplitBar own(0.25, 0.75, QStringLiteral("Maya"), QStringLiteral("Sam"),
            [](double v) { return QString::number(v * 100) + QLatin1Char('%'); });
        QCOMPARE(own.themFigure(), QStringLiteral("75%"));
        const QImage image = test::layOutAndGrab(own, 401, QStringLiteral("split-bar"));
        // At 401 points the parts are 100 and 300 wide, so x = 10 falls in the first and x = 390
        // in the second.
        QCOMPARE(image.pixelColor(10, 2).name(), Vitrel::Palette::you.name());
        QCOMPARE(image.pixelColor(390, 2).name(), Vitrel::Palette::them.name());
    }

    void signalLegend()
    {
        SignalLegend legend;
        QCOMPARE(legend.youLabel(), QStringLiteral("You"));
        QCOMPARE(legend.themLabel(), QStringLiteral("Them"));
        const QImage image = test::layOutAndGrab(legend, legend.sizeHint().width());
        QCOMPARE(image.pixelColor(5, image.height() / 2).name(), Vitrel::Palette::you.name());
    }
};

QV_TEST_CLASS(MeasuredBarsTest)
#include "MeasuredBarsTest.moc"

/*
 * Checks that frames built up by RibbonLayers, which keeps parts of earlier drawings between
 * calls, come out pixel for pixel as RibbonPainter draws them in one go. The tests make a jagged
 * playback with scene(), pass painters at changing progress, size, ratio, data or trend to one
 * RibbonLayers object, and compare each result with whole(). Because the layers object carries
 * state from one frame to the next, the order of the calls is part of what is tested. The last
 * test runs the same comparison on the canvas of a real SignalRibbonChart.
 */
#include "TestRegistry.h"

#include "ChartsFixtures.h"
#include "ScratchSettings.h"
#include "ui/charts/RibbonLayers.h"
#include "ui/charts/RibbonPainter.h"
#include "ui/charts/SignalRibbonChart.h"

#include <cmath>

#include <QAbstractButton>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QTest>

using namespace qv;
using namespace qv::test;

using Owner = SignalRibbon::Owner;

namespace {

// Four ribbons of jagged readings with gaps (one at the same point in all), over dated points with a
// band, so lines cross, break and dash.
SceneSignalPlayback scene(int points = 90, double lift = 0)
{
    QList<SignalRibbon> ribbons;
    for (int r = 0; r < 4; ++r) {
        Values values;
        for (int i = 0; i < points; ++i) {
            // The gap of three points moves with r: the first one starts at point 0 for ribbon 0,
            // 9 for ribbon 1, 18 for ribbon 2 and 4 for ribbon 3. With 90 points, the shared gap
            // is point 45, which the modulo alone would leave filled in all four.
            const bool missing = (i + r * 37) % 23 < 3 || i == points / 2;
            values.append(
                missing ? std::nullopt : std::optional<double>(lift + 50 + 30 * std::sin(i / 7.0 + r) + (i * 7 % 11)));
        }
        ribbons.append(ribbon(r % 2 ? Owner::them : Owner::you, values, r / 2, r / 2 ? "Repair" : "Warmth"));
    }
    SceneSignalPlayback p = playback(points, ribbons);
    p.bands = {{QStringLiteral("Early weeks"), utcDay(0), utcDay(points / 3), SignalBand::Tone::strength}};
    return p;
}

// The painter's whole drawing of a frame on a clear image.
QImage whole(const RibbonPainter& painter, const QSizeF& size, double ratio)
{
    // The ratio has to be set before the painter is opened, so that draw() can work in logical
    // units: 720 by 260 at 1.5 becomes 1080 by 390 pixels. The fill is needed because a new QImage
    // holds uninitialised pixels.
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter on(&image);
    painter.draw(on, size);
    return image;
}

} // namespace

class RibbonLayersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The scene plays forward, is scrubbed back, starts again and settles: each frame, kept columns and
    // all, is the painter's whole drawing pixel for pixel.
    void everyFrameIsTheWholeDrawing_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("trend");
        QTest::newRow("1x raw") << 1.0 << false;
        QTest::newRow("1x trend") << 1.0 << true;
        QTest::newRow("2x raw") << 2.0 << false;
        QTest::newRow("1.5x trend") << 1.5 << true;
    }
    void everyFrameIsTheWholeDrawing()
    {
        QFETCH(double, ratio);
        QFETCH(bool, trend);
        const SceneSignalPlayback p = scene();
        const QSizeF size(720, 260);
        RibbonLayers layers;
        // One layers object serves the whole list, so each frame starts from what the one before
        // left. The list mixes small steps (0.1 to 0.104), jumps, steps back (0.36 to 0.3) and a
        // return to 0.
        const QList<double> progresses {0, 0.05, 0.1, 0.104, 0.2, 0.36, 0.3, 0.31, 0.6, 0.72, 0.9, 0.12, 0, 0.4};
        int narrow = 0;
        for (const double progress : progresses) {
            const RibbonPainter painter(p, progress, trend);
            const QImage frame = layers.frame(painter, size, ratio);
            QCOMPARE(frame, whole(painter, size, ratio));
            QCOMPARE(frame.devicePixelRatio(), ratio);
            if (layers.redrawnTo() - layers.redrawnFrom() < frame.width() / 4)
                ++narrow;
        }
        // Moving on a little draws only a strip around the head.
        QVERIFY(narrow >= 3);
    }

    // Whatever the still layers were drawn for changes: the next frame is drawn afresh with it.
    void aChangeRedrawsTheStillLayers_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<SceneSignalPlayback>("data");
        QTest::addColumn<bool>("trend");
        QTest::newRow("nothing changes") << QSizeF(640, 240) << 1.0 << scene() << false;
        QTest::newRow("wider") << QSizeF(700, 240) << 1.0 << scene() << false;
        QTest::newRow("taller") << QSizeF(640, 300) << 1.0 << scene() << false;
        QTest::newRow("pixel ratio") << QSizeF(640, 240) << 2.0 << scene() << false;
        QTest::newRow("other readings") << QSizeF(640, 240) << 1.0 << scene(90, -20) << false;
        QTest::newRow("fewer points") << QSizeF(640, 240) << 1.0 << scene(60) << false;
        QTest::newRow("trend on") << QSizeF(640, 240) << 1.0 << scene() << true;
    }
    void aChangeRedrawsTheStillLayers()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, ratio);
        QFETCH(SceneSignalPlayback, data);
        QFETCH(bool, trend);
        const SceneSignalPlayback first = scene();
        RibbonLayers layers;
        // Fills the layers at 640 by 240, ratio 1, without trend, so the frame under test has
        // something to reuse or discard.
        for (const double progress : {0.2, 0.25})
            layers.frame(RibbonPainter(first, progress, false), QSizeF(640, 240), 1);
        const QImage before = whole(RibbonPainter(first, 0.3, false), QSizeF(640, 240), 1);

        const RibbonPainter painter(data, 0.3, trend);
        const QImage frame = layers.frame(painter, size, ratio);
        // Data is compared by value, so the first row, a second equal scene(), has to reuse the
        // still layers.
        const bool changed = size != QSizeF(640, 240) || ratio != 1 || trend || !(data == first);
        QCOMPARE(layers.rebuiltStill(), changed);
        QCOMPARE(frame, whole(painter, size, ratio));
        // Proves that each changed row really looks different; otherwise a stale frame could pass
        // the comparison above.
        QCOMPARE(frame == before, !changed);
    }

    // A playback of one reading has too few points for a line, so the frame must stay transparent
    // throughout.
    void aBlankPlaybackDrawsNothing()
    {
        RibbonLayers layers;
        const QImage frame
            = layers.frame(RibbonPainter(playback(1, {ribbon(Owner::you, {40})}), 0.5, false), QSizeF(300, 200), 1);
        QImage clear(frame.size(), QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        QCOMPARE(frame, clear);
    }

    // The chart's canvas follows the stored trend switch at once.
    void theCanvasRedrawsWhenTheTrendSwitches()
    {
        ScratchSettings settings;
        const SceneSignalPlayback p = scene();
        SignalRibbonChart chart(p, 0.4);
        chart.resize(720, chart.sizeHint().height());
        // The chart is not shown, so the layout is activated by hand to give the canvas its width
        // before it is measured and rendered.
        chart.layout()->activate();
        QWidget* canvas = chart.canvas();
        QCOMPARE(canvas->width(), 720);
        // Rendering with DrawChildren alone leaves out the window background, so the canvas lands
        // on clear pixels just as in whole().
        auto grab = [&] {
            QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            canvas->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        auto expected = [&](bool trend) { return whole(RibbonPainter(p, 0.4, trend), canvas->size(), 1); };
        QVERIFY(chart.drawsTrend());
        QCOMPARE(grab(), expected(true));
        chart.trendButton()->click();
        QCOMPARE(grab(), expected(false));
        // The switch stays off when the progress moves on.
        chart.setProgress(0.5);
        QCOMPARE(grab(), whole(RibbonPainter(p, 0.5, false), canvas->size(), 1));
    }
};

QV_TEST_CLASS(RibbonLayersTest)
#include "RibbonLayersTest.moc"

/*
 * Clips sets of polylines to a fixed rectangle and compares the pieces that remain. The tables
 * spell lines as nested lists, which are packed into the flat Polylines form for the clipper and
 * unpacked again for the comparison. That way a row checks both the points and where one piece
 * ends and the next begins.
 */
#include "TestRegistry.h"

#include "core/design/PolylineClip.h"

#include <QTest>

using namespace qv;

namespace {

Polylines polylines(const QList<QList<QPointF>>& lines)
{
    Polylines out;
    for (const QList<QPointF>& line : lines) {
        // The start is the index of the line's first point, so it is recorded before the points
        // are appended.
        out.starts.push_back(int(out.points.size()));
        out.points.insert(out.points.end(), line.cbegin(), line.cend());
    }
    return out;
}

QList<QList<QPointF>> listOf(const Polylines& in)
{
    QList<QList<QPointF>> out;
    for (int s = 0; s < in.segmentCount(); ++s)
        out.append(QList<QPointF>(in.segment(s), in.segment(s) + in.segmentSize(s)));
    return out;
}

} // namespace

class PolylineClipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsWhatLiesInside_data()
    {
        using Lines = QList<QList<QPointF>>;
        QTest::addColumn<Lines>("in");
        QTest::addColumn<Lines>("out");
        // The rectangle is (0, 0) to (100, 50).
        QTest::newRow("inside, unchanged")
            << Lines {{{10, 10}, {50, 40}, {90, 20}}} << Lines {{{10, 10}, {50, 40}, {90, 20}}};
        QTest::newRow("wholly outside") << Lines {{{10, 60}, {90, 70}}} << Lines {};
        // The first step falls 40 over 20 across, so it meets y = 0 at x = 10; the way back up
        // meets it at x = 30. The part above is dropped, and the two cuts must not be joined along
        // the edge.
        QTest::newRow("swings above and comes back: two parts") << Lines {
            {{0, 20}, {20, -20}, {40, 20}, {60, 20}}} << Lines {{{0, 20}, {10, 0}}, {{30, 0}, {40, 20}, {60, 20}}};
        // The line drops one for each unit across, so from (80, 40) it reaches the bottom, y = 50,
        // at x = 90.
        QTest::newRow("leaves below the bottom") << Lines {{{80, 40}, {100, 60}}} << Lines {{{80, 40}, {90, 50}}};
        QTest::newRow("enters from the left") << Lines {{{-20, 10}, {20, 10}}} << Lines {{{0, 10}, {20, 10}}};
        QTest::newRow("crosses right through") << Lines {{{50, -10}, {50, 60}}} << Lines {{{50, 0}, {50, 50}}};
        QTest::newRow("a lone point inside stays, outside goes") << Lines {{{5, 5}}, {{5, 500}}} << Lines {{{5, 5}}};
        QTest::newRow("runs stay apart") << Lines {{{0, 10}, {10, 10}}, {{20, 10}, {30, 10}}}
                                         << Lines {{{0, 10}, {10, 10}}, {{20, 10}, {30, 10}}};
    }
    void keepsWhatLiesInside()
    {
        QFETCH(QList<QList<QPointF>>, in);
        QFETCH(QList<QList<QPointF>>, out);
        Polylines clipped;
        PolylineClip::clip(polylines(in), QRectF(0, 0, 100, 50), clipped);
        QCOMPARE(listOf(clipped), out);
    }
};

QV_TEST_CLASS(PolylineClipTest)
#include "PolylineClipTest.moc"

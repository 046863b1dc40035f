/*
 * Checks labels, plates and a plate grid by what their getters report and by the pixels they draw.
 * Widgets whose drawing matters pass through layOutAndGrab at a chosen width; renderTransparent
 * then gives an image that keeps alpha, so a clear corner can be told from a painted one. A test
 * with a _data slot runs once per row. The grid is also filled with a thousand counting cells,
 * which puts a limit on the work a long list may cost.
 */
#include "TestRegistry.h"

#include "CountedCell.h"
#include "DesignTestSupport.h"

#include "ui/design/Figure.h"
#include "ui/design/Plate.h"
#include "ui/design/PlateGrid.h"
#include "ui/design/Section.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/WrappedText.h"

#include <algorithm>

#include <QBoxLayout>
#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;
using qv::test::CountedCell;

class ReportLabelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("tracking");
        // Tracking is 0.04 of the size: 11 gives 0.44, and 10 gives 0.4. A text all in capitals is
        // shown with only its first character left as a capital.
        QTest::newRow("capitals at the default size") << "CONFIDENCE" << 11.0 << "Confidence" << 0.44;
        QTest::newRow("already mixed case") << "Confidence" << 11.0 << "Confidence" << 0.44;
        // One lower-case letter is enough for the text to be left exactly as it came.
        QTest::newRow("one lower-case letter") << "cONFIDENCE" << 11.0 << "cONFIDENCE" << 0.44;
        QTest::newRow("no letters at size 10") << "- 12" << 10.0 << "- 12" << 0.4;
        // The first character is an angle bracket, which has no capital form, so every letter ends
        // up lower-case.
        QTest::newRow("markup-like text stays plain") << "<B>HIGH</B>" << 11.0 << "<b>high</b>" << 0.44;
    }
    void systemLabel()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(QString, shown);
        QFETCH(double, tracking);
        SystemLabel label(text, Vitrel::Palette::textTertiary, size);
        // text() gives back the string passed in; only shownText() carries the changed case.
        QCOMPARE(label.text(), text);
        QCOMPARE(label.shownText(), shown);
        QCOMPARE(label.textFont().weight(), QFont::DemiBold);
        // QFont keeps letter spacing in steps of 1/64, so 0.44 comes back as 28/64 = 0.4375 and an
        // exact comparison would fail.
        QVERIFY(std::abs(label.textFont().letterSpacing() - tracking) < 1.0 / 64);
        // pixelSize() is a whole number and the target is not: size 11 aims at 12.5, so both 12
        // and 13 pass.
        QVERIFY(std::abs(QFontInfo(label.textFont()).pixelSize() - (size + 1.5)) <= 1);
        QCOMPARE(label.minimumScale(), 0.8);
        QVERIFY(test::hasInk(test::layOutAndGrab(label, label.sizeHint().width())));
    }

    void fixedLabelKeepsItsWidth()
    {
        SystemLabel loose(QStringLiteral("RESPONSE LATENCY ACROSS ALL WINDOWS"));
        // The last argument pins the label: its minimum equals its preferred size, so a layout
        // can't squeeze it, while the loose label may be given less width than it asks for.
        SystemLabel fixed(
            QStringLiteral("RESPONSE LATENCY ACROSS ALL WINDOWS"), Vitrel::Palette::textTertiary, 11, true);
        QCOMPARE(fixed.minimumSizeHint(), fixed.sizeHint());
        QVERIFY(loose.minimumSizeHint().width() < loose.sizeHint().width());
        QCOMPARE(fixed.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }

    void figure()
    {
        Figure figure(QStringLiteral("4h 12m"), 27);
        // A figure is tracked tighter, by -0.02 of its size: 27 gives -0.54, hence the plus sign.
        QVERIFY(std::abs(figure.textFont().letterSpacing() + 0.54) < 1.0 / 64);
        QCOMPARE(figure.minimumScale(), 0.6);
        QCOMPARE(figure.shownText(), QStringLiteral("4h 12m"));
        QCOMPARE(Figure(QStringLiteral("1")).color(), Vitrel::Palette::textPrimary);
    }

    void tickedLabelColour()
    {
        TickedLabel byDefault(QStringLiteral("RECIPROCITY"));
        QCOMPARE(byDefault.color(), Vitrel::Palette::cool);
        QCOMPARE(byDefault.size(), 12.0);
        QCOMPARE(byDefault.shownText(), QStringLiteral("Reciprocity"));
        QCOMPARE(TickedLabel(QStringLiteral("x"), Vitrel::Palette::caution).color(), Vitrel::Palette::caution);
    }

    void section()
    {
        Section bare(QStringLiteral("WHO STARTS"), std::nullopt, new QWidget);
        // Without a note there is no label for it, so a caller has to test noteText() for null.
        QVERIFY(bare.noteText() == nullptr);
        QCOMPARE(bare.titleLabel()->color(), Vitrel::Palette::cool);
        QCOMPARE(bare.layout()->spacing(), 16);

        Section noted(QStringLiteral("WHO STARTS"),
            QStringLiteral("Measured over 412 days with at least one message from either of you, "
                           "which is long enough to wrap at this width."),
            new QWidget);
        QVERIFY(noted.noteText() != nullptr);
        // If the note stayed on one line, both heights would be equal and this strict comparison
        // would fail.
        QVERIFY(noted.noteText()->heightForWidth(200) > noted.noteText()->heightForWidth(2000));
        QVERIFY(test::hasInk(test::layOutAndGrab(noted, 300, QStringLiteral("section"))));
    }

    void plateDefaults()
    {
        Plate plate(new QWidget);
        QCOMPARE(plate.padding(), 18.0);
        QCOMPARE(plate.layout()->contentsMargins(), QMargins(18, 18, 18, 18));
        QVERIFY(!plate.isTicked());
        QVERIFY(!plate.edge());
        QCOMPARE(test::layOutAndGrab(plate, 300, QStringLiteral("plate")).width(), 300);
        // Pixel (1, 1) is about 29 points from (22, 22), the centre of the corner's arc, and so
        // outside it. The middle is read at x = 150, half of the width the plate was just laid out
        // at.
        const QImage image = test::renderTransparent(plate);
        // The corner lies outside the 22-point rounding; the middle is the surface.
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
        QCOMPARE(image.pixelColor(150, image.height() / 2).name(), Vitrel::Palette::surface.name());
    }

    void plateStripeKeepsToTheRoundedShape()
    {
        Plate plate(new QWidget, Vitrel::Palette::surface, false, QColor(Qt::red));
        auto* content = plate.content();
        // Padding alone comes to 36 points, less than two 22-point corners, which would leave no
        // straight edge to sample. With 120 of content the plate is 156 high and 112 of its edge
        // is straight.
        content->setMinimumHeight(120);
        test::layOutAndGrab(plate, 300, QStringLiteral("plate-stripe"));
        const QImage image = test::renderTransparent(plate);
        const auto red = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return c.red() > 200 && c.green() < 80 && c.alpha() > 200;
        };
        // Down the straight part of the leading edge the stripe shows; in the rounded corners, outside
        // the card, nothing does.
        QVERIFY(red(0, image.height() / 2));
        QVERIFY(red(1, image.height() / 2));
        // The points pair up about the middle: row 2 matches height - 3, since rows count from 0.
        // No alpha at all is allowed, so a stripe drawn as a plain rectangle would fail here.
        for (const QPoint corner :
            {QPoint(0, 0), QPoint(1, 2), QPoint(0, image.height() - 1), QPoint(1, image.height() - 3)})
            QVERIFY2(
                qAlpha(image.pixel(corner)) == 0, qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    }

    void tickedPlateMarksTwoCorners()
    {
        // The clear pixel at top-right shows that the surface doesn't reach this close to a
        // corner, so ink at the other two corners has to come from the ticks.
        Plate plate(new QWidget, Vitrel::Palette::surface, true);
        test::layOutAndGrab(plate, 200);
        const QImage image = test::renderTransparent(plate);
        QVERIFY(qAlpha(image.pixel(1, 5)) > 0); // top-left tick, left leg
        QVERIFY(qAlpha(image.pixel(image.width() - 2, image.height() - 5)) > 0); // bottom-right tick
        QCOMPARE(qAlpha(image.pixel(image.width() - 2, 5)), 0); // none at top-right
    }

    void plateGrid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cellWidth");
        // Each column gets (500 - 12) / 2 = 244. At 483 two columns would have only 235.5 each,
        // and a single one takes the full width instead.
        QTest::newRow("500 points: two columns of 244") << 500 << 2 << 244;
        QTest::newRow("483 points: one column") << 483 << 1 << 483;
    }
    void plateGrid()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cellWidth);
        PlateGrid grid;
        for (int i = 0; i < 3; ++i) {
            auto* cell = new QWidget;
            cell->setMinimumHeight(40 + i * 10);
            grid.addItem(cell);
        }
        test::layOutAndGrab(grid, width);
        QCOMPARE(grid.columnCount(), columns);
        // Direct children only, so that a widget inside a cell is never taken for a cell.
        const auto cells = grid.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(cells.first()->width(), cellWidth);
        if (columns == 2)
            QCOMPARE(cells.at(1)->x(), 256);
    }

    // Filling a grid with a long list measures each plate a few times, not once for every plate added
    // after it, whether the grid is on screen or not yet.
    void plateGridMeasuresEachPlateAFewTimes_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("filled before it is shown") << false;
        QTest::newRow("filled on screen") << true;
    }
    void plateGridMeasuresEachPlateAFewTimes()
    {
        QFETCH(bool, shown);
        QWidget page;
        // The page goes through showing and layout as usual, but no window appears on the screen.
        page.setAttribute(Qt::WA_DontShowOnScreen);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* grid = new PlateGrid;
        column->addWidget(grid);
        column->addStretch(1);
        page.resize(500, 400);
        if (shown)
            page.show();
        constexpr int count = 1000;
        const auto heightOf = [](int i) { return 40 + i % 3 * 10; };
        int measured = 0;
        QList<QWidget*> plates;
        for (int i = 0; i < count; ++i) {
            plates.append(new CountedCell(measured, heightOf(i)));
            grid->addItem(plates.last());
        }
        // Changes nothing if the page is already shown. The posted layout requests are then
        // delivered and activate() settles what is left, so the geometry read below is final.
        page.show();
        QCoreApplication::processEvents();
        column->activate();
        QCOMPARE(grid->count(), count);
        // The limit is 10,000. Measuring every plate again at each addition would come to 1 + 2 +
        // ... + 1000 = 500,500.
        QVERIFY2(measured <= 10 * count, qPrintable(QStringLiteral("measured %1 times").arg(measured)));
        // Two columns of 244 at 500 points, 12 apart; each row as tall as its taller plate.
        QCOMPARE(grid->width(), 500);
        // Heights run 40, 50, 60, 40 and so on: the first row is 50 tall, so the second starts at
        // 62, and its 60 puts the third at 134. A shorter plate keeps its own height within the
        // row.
        int top = 0;
        for (int i = 0; i < count; i += 2) {
            QCOMPARE(plates[i]->geometry(), QRect(0, top, 244, heightOf(i)));
            QCOMPARE(plates[i + 1]->geometry(), QRect(256, top, 244, heightOf(i + 1)));
            top += std::max(heightOf(i), heightOf(i + 1)) + 12;
        }
        // The loop added a gap after the last row as well, which the grid's height leaves out.
        QCOMPARE(grid->heightForWidth(500), top - 12);
    }

    void emptyPlateGridHasNoHeight()
    {
        PlateGrid grid;
        // Counting a gap per row and taking one off would give -12 with no rows, so an empty grid
        // is a case of its own.
        QCOMPARE(grid.heightForWidth(500), 0);
        QCOMPARE(grid.count(), 0);
    }
};

// The class has Q_OBJECT in a .cpp, so moc's output has to be included after it.
QV_TEST_CLASS(ReportLabelsTest)
#include "ReportLabelsTest.moc"

/*
 * Checks small controls one at a time: a button with a title and an optional symbol, a thin
 * progress bar, a tab chip, a framed text field and a drop target. State is set through setters
 * and read back as colours and rectangles, images are sampled for ink, and a signal spy counts
 * clicks. The button also counts how often it measured, cut and shaped its title, and the test
 * compares those counts with what the widths shown call for. Drift and real keyboard focus need a
 * shown widget, so those tests show one and wait for the effect.
 */
#include "TestRegistry.h"

#include "DesignTestSupport.h"
#include "TwoDirections.h"

#include "ui/design/FieldChrome.h"
#include "ui/design/RowButton.h"
#include "ui/design/RowProgress.h"
#include "ui/design/TabChip.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <limits>

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

class RowControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowButtonKinds_data()
    {
        // The kind travels as an int, so the enum needs no metatype of its own; the test casts it
        // back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::newRow("lead") << int(RowButton::Kind::Lead) << int(QFont::DemiBold) << Vitrel::Palette::accentInk
                              << Vitrel::Palette::accent << QColor(Qt::transparent);
        QTest::newRow("quiet") << int(RowButton::Kind::Quiet) << int(QFont::Medium) << Vitrel::Palette::textPrimary
                               << colorFromLabHex(0xFFFFFF, 0.06) << Vitrel::Palette::stroke;
        QTest::newRow("danger") << int(RowButton::Kind::Danger) << int(QFont::Medium) << Vitrel::Palette::caution
                                << colorFromLabHex(0xFFFFFF, 0.06) << withOpacity(Vitrel::Palette::caution, 0.35);
    }
    void rowButtonKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, weight);
        QFETCH(QColor, foreground);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        RowButton button(QStringLiteral("Export data"), RowButton::Kind(kind));
        QCOMPARE(int(button.font().weight()), weight);
        QCOMPARE(button.foreground(), foreground);
        QCOMPARE(button.fill(), fill);
        // Only the opacity is compared. Qt::transparent is black at alpha 0, so comparing whole
        // colours could tell apart two borders that both draw nothing.
        QCOMPARE(button.border().alpha(), border.alpha());
        QCOMPARE(button.pressedScale(), 0.97);
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        const QImage image = test::layOutAndGrab(button, button.sizeHint().width());
        QCOMPARE(image.size(), button.sizeHint());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void rowButtonSymbolWidensIt()
    {
        RowButton plain(QStringLiteral("Open"));
        RowButton withSymbol(QStringLiteral("Open"), RowButton::Kind::Quiet, QStringLiteral("arrow.right"));
        // The difference is 15 only while both titles use the same font: a DemiBold title, as Lead
        // has, would differ in width by itself.
        QCOMPARE(withSymbol.sizeHint().width() - plain.sizeHint().width(), 15); // 10-point symbol, 5 apart
        QVERIFY(plain.symbol().isEmpty());
    }

    void rowButtonSymbolsAreDrawn_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("export") << QStringLiteral("square.and.arrow.down");
        QTest::newRow("delete") << QStringLiteral("trash");
        QTest::newRow("check for updates") << QStringLiteral("arrow.down.circle");
        QTest::newRow("what's new") << QStringLiteral("doc.text");
        QTest::newRow("sign out") << QStringLiteral("rectangle.portrait.and.arrow.right");
    }
    void rowButtonSymbolsAreDrawn()
    {
        QFETCH(QString, symbol);
        QVERIFY(VitrelPaint::hasSymbol(symbol));
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The 2-point margin around the symbol leaves room for its 1.6-point stroke. The return
        // value tells whether the name was known and drawn; the count below shows that something
        // visible came of it.
        QVERIFY(VitrelPaint::symbol(p, symbol, QRectF(2, 2, 20, 20), Qt::white, 1.6));
        p.end();
        int inked = 0;
        // Only pixels more than half opaque count, so a faint antialiased trace can't pass for a
        // symbol.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        QVERIFY2(inked > 20, qPrintable(QStringLiteral("%1 inked pixels").arg(inked)));
    }

    void rowButtonReservesNoRoomForAnUnknownSymbol()
    {
        RowButton plain(QStringLiteral("Open"));
        RowButton unknown(QStringLiteral("Open"), RowButton::Kind::Quiet, QStringLiteral("no.such.symbol"));
        // The whole size is compared, so a name that can't be drawn may leave behind neither the
        // symbol's 10 points nor the gap of 5.
        QCOMPARE(unknown.sizeHint(), plain.sizeHint());
    }

    // A title of any length is measured once, cut once per width and shaped once per line it shows,
    // however often the button is painted, pressed and asked its size; a long title draws what its
    // start draws.
    void rowButtonMeasuresItsTitleOnce_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("fittings");
        QTest::addColumn<int>("shapings");
        // Each round adds three UTF-16 units, a surrogate pair and a joiner, for 15,000 in all.
        // The joiners tie the emoji together, so there is hardly a place to cut the text.
        QString joined;
        for (int i = 0; i < 5'000; ++i)
            joined += QStringLiteral("\U0001F469\u200D");
        // This title fits whole at both widths, so one cut and one shaping serve all paints. The
        // long ones are cut differently at 320 and at 240, which makes two of each.
        QTest::newRow("ordinary") << QStringLiteral("What changed after the move?") << 1 << 1;
        QTest::newRow("100,000 letters") << QString(100'000, QLatin1Char('m')) << 2 << 2;
        QTest::newRow("Latin and Hebrew letters in turn") << test::alternating(100'000) << 2 << 2;
        QTest::newRow("joined emoji") << joined << 2 << 2;
    }

    void rowButtonMeasuresItsTitleOnce()
    {
        QFETCH(QString, title);
        QFETCH(int, fittings);
        QFETCH(int, shapings);
        RowButton button(title);
        // Far more than either width can show, so both buttons have to draw the same. For the
        // joined emoji, 600 units are exactly 200 rounds of three, so the cut doesn't split a
        // surrogate pair.
        RowButton start(title.left(600));
        for (const int width : {320, 240}) {
            // A short title keeps its preferred width instead of being stretched to 320, so its
            // size stays the same in both rounds.
            const int shown = std::min(button.sizeHint().width(), width);
            button.resize(shown, button.sizeHint().height());
            // The size is taken from the button under test, as the shorter title may ask for
            // another width and the images could then not be equal.
            start.resize(button.size());
            for (int paint = 0; paint < 3; ++paint) {
                QCOMPARE(button.sizeHint().height(), start.sizeHint().height());
                QCOMPARE(button.grab().toImage(), start.grab().toImage());
            }
        }
        test::saveSnapshot(button.grab().toImage(),
            QStringLiteral("row-button-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        // The snapshot above painted the button once more at the same width, and that must not
        // raise the counts either.
        QCOMPARE(button.measurings(), 1);
        QCOMPARE(button.fittings(), fittings);
        QCOMPARE(button.shapings(), shapings);
        // A new title makes the kept measurement stale; exactly one more is allowed.
        button.setText(QStringLiteral("Ask again"));
        button.grab();
        QCOMPARE(button.measurings(), 2);
    }

    void progressFill_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("fill");
        QTest::newRow("half of 96") << 0.5 << 48.0;
        QTest::newRow("negative draws only the track") << -0.2 << 0.0;
        QTest::newRow("above one fills the track") << 1.7 << 96.0;
        // Comparisons with NaN are false, so limiting the value to 0 and 1 by comparison alone
        // would let it through into the width.
        QTest::newRow("not a number draws only the track") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void progressFill()
    {
        QFETCH(double, value);
        QFETCH(double, fill);
        RowProgress progress(value);
        QCOMPARE(progress.size(), QSize(96, 2));
        QCOMPARE(progress.fillRect().width(), fill);
        QVERIFY(!progress.isDrifting());
    }

    void indeterminateProgressDrifts()
    {
        RowProgress progress;
        // The drifting piece is 0.32 of the track: 96 * 0.32 = 30.72.
        QCOMPARE(progress.fillRect().width(), 30.72);
        QCOMPARE(progress.fillRect().left(), 0.0);
        QVERIFY(!progress.isDrifting()); // only while it is shown
        progress.show();
        QVERIFY(progress.isDrifting());
        // The drift is driven by time, so the test keeps the event loop running until the piece
        // has moved.
        QTRY_VERIFY(progress.fillRect().left() > 5);
        // The piece stays whole inside the track, so its left edge goes no further than 96 - 30.72
        // = 65.28. The 1e-9 covers rounding when left and width are added.
        QVERIFY(progress.fillRect().right() <= 96.0 + 1e-9);
        // A known value ends the drift at once and puts the fill back at the left edge: 96 * 0.3 =
        // 28.8.
        progress.setValue(0.3);
        QVERIFY(!progress.isDrifting());
        QCOMPARE(progress.fillRect(), QRectF(0, 0, 28.8, 2));
    }

    void tabChip()
    {
        TabChip chip(QStringLiteral("Week"));
        QVERIFY(!chip.isActive());
        chip.setActive(true);
        const QImage image = test::layOutAndGrab(chip, chip.sizeHint().width());
        // Sampled near the top edge, in the middle, where the chip's fill shows rather than its
        // title.
        QCOMPARE(image.pixelColor(image.width() / 2, 2).name(), Vitrel::Palette::accent.name());
        QSignalSpy clicks(&chip, &QAbstractButton::clicked);
        QTest::mouseClick(&chip, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void fieldChromeFollowsFocus()
    {
        auto* edit = new QLineEdit;
        FieldChrome chrome(edit);
        QCOMPARE(chrome.borderColor(), withOpacity(Vitrel::Palette::rim, FieldChrome::idleRimOpacity));
        QCOMPARE(chrome.layout()->contentsMargins(), QMargins(11, 8, 11, 8));
        chrome.setFocused(true);
        QCOMPARE(chrome.borderColor(), withOpacity(Vitrel::Palette::cool, 0.5));
        // Cleared again so that the focus seen below can only come from the line edit itself.
        chrome.setFocused(false);
        chrome.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chrome, qv::test::stateTimeoutMs));
        // A widget gets keyboard focus only in the active window, so the chrome has to be exposed
        // and activated before setFocus() can take effect.
        chrome.activateWindow();
        edit->setFocus();
        QTRY_VERIFY(chrome.isFocused());
        QVERIFY(test::hasInk(test::layOutAndGrab(chrome, 240)));
    }

    void dropPlate()
    {
        DropPlate plate;
        QCOMPARE(plate.fillColor(), Vitrel::Palette::surface);
        QCOMPARE(plate.borderColor(), Vitrel::Palette::rim);
        plate.setTargeted(true);
        QCOMPARE(plate.fillColor(), Vitrel::Palette::accentSoft);
        QCOMPARE(plate.borderColor(), Vitrel::Palette::accent);
        // The plate was neither shown nor laid out, so it needs a size before it is rendered.
        plate.resize(200, 80);
        QVERIFY(test::hasInk(test::renderTransparent(plate)));
    }
};

QV_TEST_CLASS(RowControlsTest)
#include "RowControlsTest.moc"

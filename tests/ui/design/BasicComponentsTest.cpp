/*
 * Checks small design widgets: labels, a date range rule, buttons, the brand mark, a hairline, a
 * chip and a line of text that shrinks or is cut to fit. Simple ones are built, laid out and
 * grabbed, then compared by size, colour or the mere presence of ink. Buttons are driven with
 * mouse events, with and without reduced motion. The text line gets the closest look: it is
 * painted, changed in one way and painted again, and the result must equal what VitrelPaint draws
 * from scratch.
 */
#include "TestRegistry.h"

#include "DesignTestSupport.h"
#include "ScratchSettings.h"
#include "TwoDirections.h"

#include "core/design/MotionSettings.h"
#include "ui/design/BrandMark.h"
#include "ui/design/Chip.h"
#include "ui/design/DateRangeRule.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/Hairline.h"
#include "ui/design/Mono.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/SecondaryButton.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>
#include <utility>

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace qv;
using namespace qv::VitrelUI;

// What a test changes on a line that has painted already.
enum class Change { text, font, minimumScale, fixed, width, widgetFont, style, palette, pixelRatio };

class BasicComponentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eyebrowAndMonoTracking()
    {
        Eyebrow eyebrow(QStringLiteral("CONVERSATION"));
        QCOMPARE(eyebrow.color(), Vitrel::Palette::cool);
        // QFont keeps letter spacing in steps of 1/64, so 0.48, which is 30.72 steps, cannot come
        // back exactly. A tolerance of one step covers the rounding.
        QVERIFY(std::abs(eyebrow.textFont().letterSpacing() - 0.48) < 1.0 / 64);
        QCOMPARE(eyebrow.textFont().weight(), QFont::DemiBold);
        QCOMPARE(eyebrow.shownText(), QStringLiteral("CONVERSATION")); // shown verbatim, no sentence case

        Mono mono(QStringLiteral("Mar 4, 2025"));
        QCOMPARE(mono.color(), Vitrel::Palette::textTertiary);
        QVERIFY(std::abs(mono.textFont().letterSpacing() - 0.23) < 1.0 / 64);
        const QImage image = test::layOutAndGrab(mono, mono.sizeHint().width());
        // Grabbed at the hinted width, the image has to have the hinted height as well, so the
        // hint leaves nothing for the layout to add.
        QCOMPARE(image.size(), mono.sizeHint());
        QVERIFY(test::hasInk(image));
    }

    void dateRangeRule_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("two dates") << "Mar 2024"
                                   << "Nov 2025"
                                   << "Analysis dates: Mar 2024 to Nov 2025";
        // An empty label leaves its place in the spoken text empty; the words around it stay, with
        // their spaces.
        QTest::newRow("empty end") << "Mar 2024"
                                   << ""
                                   << "Analysis dates: Mar 2024 to ";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Analysis dates:  to ";
    }
    void dateRangeRule()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, spoken);
        DateRangeRule rule(start, end);
        QCOMPARE(rule.accessibleName(), spoken);
        QCOMPARE(rule.start(), start);
        const QImage image = test::layOutAndGrab(rule, 320, QStringLiteral("date-range-rule"));
        // The rule is drawn whatever the labels say: the accent tick sits at its leading end, the
        // stroke runs on to the end label.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        // Looks for one pixel of exactly the accent colour; both loops stop at the first hit.
        // toRgb() is needed because QColor compares the colour model along with the values.
        bool accent = false;
        for (int y = 0; y < argb.height() && !accent; ++y)
            for (int x = 0; x < argb.width() && !accent; ++x)
                accent = QColor(argb.pixel(x, y)) == Vitrel::Palette::accent.toRgb();
        QVERIFY(accent);
    }

    void primarySymbolPlacement_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("leads");
        QTest::addColumn<bool>("trails");
        // Only arrow.right goes behind the title; another symbol goes in front and an empty one on
        // neither side. Busy overrides this, as the last row shows with the same arrow.
        QTest::newRow("default arrow trails") << "arrow.right" << false << false << true;
        QTest::newRow("other symbol leads") << "checkmark" << false << true << false;
        QTest::newRow("empty symbol shows none") << "" << false << false << false;
        QTest::newRow("busy shows the spinner and no symbol") << "arrow.right" << true << false << false;
    }
    void primarySymbolPlacement()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, busy);
        QFETCH(bool, leads);
        QFETCH(bool, trails);
        PrimaryButton button(QStringLiteral("Sign in"), symbol, busy);
        QCOMPARE(button.symbolLeads(), leads);
        QCOMPARE(button.symbolTrails(), trails);
    }

    void primaryBusyAndDisabled_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("clickable");
        QTest::addColumn<double>("opacity");
        // A click counts only when the button is enabled and not busy. The face fades only when it
        // is disabled and not busy, so busy wins for the colour even in the last row.
        QTest::newRow("ready") << false << true << true << 1.0;
        QTest::newRow("busy keeps its colour") << true << true << false << 1.0;
        QTest::newRow("not enabled fades") << false << false << false << 0.45;
        QTest::newRow("busy and not enabled keeps its colour") << true << false << false << 1.0;
    }
    void primaryBusyAndDisabled()
    {
        QFETCH(bool, busy);
        QFETCH(bool, enabled);
        QFETCH(bool, clickable);
        QFETCH(double, opacity);
        PrimaryButton button(QStringLiteral("Analyze"), QStringLiteral("arrow.right"), busy, enabled);
        // The click is aimed at the centre of the widget, so the button gets a real size first.
        button.resize(320, button.sizeHint().height());
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.count(), clickable ? 1 : 0);
        QCOMPARE(button.faceOpacity(), opacity);
    }

    void primaryDrawsAccentFace()
    {
        PrimaryButton button(QStringLiteral("Open the full report of a very long conversation indeed"));
        const QImage image = test::layOutAndGrab(button, 240);
        // The title is far longer than 240 pixels allow, yet the button keeps the width it was
        // given and stays one hint high.
        QCOMPARE(image.size(), QSize(240, button.sizeHint().height()));
        // Sampled in the middle but only 4 pixels from the top, to meet the face and not the
        // title.
        QCOMPARE(image.pixelColor(120, 4).name(), Vitrel::Palette::accent.name());
    }

    void pressShrinksAtOnceWithReducedMotion()
    {
        // A global switch, so it is set back at the end; tests that follow would otherwise see no
        // animation.
        Vitrel::Motion::setReduceMotion(true);
        SecondaryButton button(QStringLiteral("Choose another file"));
        button.resize(300, button.sizeHint().height());
        QCOMPARE(button.pressedScale(), 0.97);
        QTest::mousePress(&button, Qt::LeftButton);
        // Read straight after the press with no event loop in between, so the amount has to jump
        // from 0 to 1 in the handler itself.
        QCOMPARE(button.pressAmount(), 1.0);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(button.pressAmount(), 0.0);
        Vitrel::Motion::setReduceMotion(false);
    }

    void pressAnimatesWithTheControlSpring()
    {
        Vitrel::Motion::setReduceMotion(false);
        PrimaryButton button(QStringLiteral("Sign in"));
        button.resize(300, button.sizeHint().height());
        QTest::mousePress(&button, Qt::LeftButton);
        // The animation moves only while events are processed, which QTRY_VERIFY does between its
        // attempts. Halfway is enough to show that the press is under way.
        QTRY_VERIFY(button.pressAmount() > 0.5);
        QTest::mouseRelease(&button, Qt::LeftButton);
        // The absolute value matters because a spring can swing past zero before it settles.
        QTRY_VERIFY(std::abs(button.pressAmount()) < 0.01);
    }

    void brandMarkGeometry_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("slit");
        QTest::addColumn<double>("dot");
        // Size 40 has a slit of 3.0, or 0.075 of the size. The same share of 10 would be 0.75, so
        // the minimum of 1.6 takes over. The dot is 0.22 of the size in both rows.
        QTest::newRow("size 10 uses the minimum slit") << 10.0 << 1.6 << 2.2;
        QTest::newRow("size 40") << 40.0 << 3.0 << 8.8;
    }
    void brandMarkGeometry()
    {
        QFETCH(double, size);
        QFETCH(double, slit);
        QFETCH(double, dot);
        QVERIFY(qFuzzyCompare(BrandMark::slitWidth(size), slit));
        QVERIFY(qFuzzyCompare(BrandMark::apertureDiameter(size), dot));
        BrandMark mark(size);
        const QImage image = mark.grab().toImage();
        // A size with a fraction is rounded up to whole pixels, so that the mark is not clipped.
        QCOMPARE(image.size(), QSize(int(std::ceil(size)), int(std::ceil(size))));
        QVERIFY(test::hasInk(image));
    }

    void hairlineAndChip()
    {
        Hairline line;
        QCOMPARE(test::layOutAndGrab(line, 200).size(), QSize(200, 1));
        Chip chip(QStringLiteral("Phase 2"));
        QCOMPARE(chip.text(), QStringLiteral("Phase 2"));
        const QImage image = test::layOutAndGrab(chip, chip.sizeHint().width());
        QVERIFY(test::hasInk(image));
        QVERIFY(chip.sizeHint().width() > 22);
    }

    void cutLineOffersItsWholeText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("wide enough") << 400 << false;
        QTest::newRow("too narrow") << 60 << true;
    }
    void cutLineOffersItsWholeText()
    {
        QFETCH(int, width);
        QFETCH(bool, cut);
        const QString text = QStringLiteral("A conversation with a rather long name");
        TextLine line(text);
        line.setTextFont(Vitrel::Typography::body(13));
        line.resize(width, line.sizeHint().height());
        QCOMPARE(line.isCut(), cut);
        // Sent by hand, so the test need not hover and wait for the tooltip delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), QPoint(4, 4));
        QApplication::sendEvent(&line, &help);
        // The tooltip has to appear with the full text when the line is cut and must not appear
        // when everything is readable.
        QCOMPARE(QToolTip::isVisible() && QToolTip::text() == text, cut);
        QToolTip::hideText();
    }

    // A line shows a start of its text however long the text: past what any screen shows on one
    // line, a longer text is measured and drawn as the same start.
    void longLineIsMeasuredByItsStart_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("letters") << QStringLiteral("n");
        // This character takes two UTF-16 units, so a limit counted in units can fall inside a
        // pair.
        QTest::newRow("pairs of units") << QString::fromUtf8("😀");
    }
    void longLineIsMeasuredByItsStart()
    {
        QFETCH(QString, unit);
        TextLine longer(unit.repeated(1'000'000));
        // One repetition more than the limit is enough to go past it, so both lines should be
        // reduced to the same start.
        TextLine shorter(unit.repeated(TextLine::drawnLimit + 1));
        for (TextLine* line : {&longer, &shorter})
            line->setTextFont(Vitrel::Typography::body(13));
        QCOMPARE(longer.sizeHint(), shorter.sizeHint());
        // At most the limit rather than exactly the limit, since a start that must not split a
        // pair can be one unit shorter.
        QVERIFY(longer.drawnText().size() <= TextLine::drawnLimit);
        longer.resize(400, longer.sizeHint().height());
        QVERIFY(longer.isCut());
        const QImage painted = longer.grab().toImage();
        // grab() returns device pixels, so the logical size is multiplied by the ratio of the
        // screen.
        QCOMPARE(painted.size(), QSize(400, longer.sizeHint().height()) * painted.devicePixelRatio());
    }

    // A line keeps what it measured and fitted until something it draws from changes: after each change
    // it sizes and paints exactly what a line working everything out afresh does.
    void lineFollowsEveryChange_data()
    {
        // The enum travels through the table as an int and is cast back in the test. Nine changes
        // with two texts each make 18 rows.
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("text");
        const QString ordinary = QStringLiteral("Sam asking for reassurance late at night");
        const QString twoDirections = test::alternating(3'000);
        const std::pair<const char*, Change> changes[]
            = {{"text", Change::text}, {"font", Change::font}, {"minimum scale", Change::minimumScale},
                {"fixed", Change::fixed}, {"width", Change::width}, {"widget font", Change::widgetFont},
                {"style", Change::style}, {"palette", Change::palette}, {"pixel ratio", Change::pixelRatio}};
        for (const auto& [name, change] : changes) {
            QTest::addRow("%s, ordinary", name) << int(change) << ordinary;
            QTest::addRow("%s, two directions", name) << int(change) << twoDirections;
        }
    }
    void lineFollowsEveryChange()
    {
        QFETCH(int, change);
        QFETCH(QString, text);
        TextLine line(text);
        line.setTextFont(Vitrel::Typography::body(13));
        line.setColor(Vitrel::Palette::textPrimary);
        line.setMinimumScale(0.8);
        line.resize(140, line.sizeHint().height());
        // Paints once before the change, so that the line has results to keep. Without this it
        // would work everything out for the first time below, and a stale result could not show.
        QVERIFY(!paintedLike(line, 1).isNull());

        double pixelRatio = 1;
        switch (Change(change)) {
        case Change::text:
            // Drops the first character and takes the next 25: the ordinary text becomes "am
            // asking for reassurance then more".
            line.setText(text.mid(1, 25) + QStringLiteral(" then more"));
            break;
        case Change::font:
            line.setTextFont(Vitrel::Typography::mono(9));
            break;
        case Change::minimumScale:
            line.setMinimumScale(0.4);
            break;
        case Change::fixed:
            line.setFixed(true);
            break;
        case Change::width:
            line.resize(220, line.height());
            break;
        case Change::widgetFont:
            line.setFont(Vitrel::Typography::display(30));
            break;
        case Change::style: {
            // The event is sent without a new style behind it, so the line has to come out the
            // same after handling it.
            QEvent styleChange(QEvent::StyleChange);
            QApplication::sendEvent(&line, &styleChange);
            break;
        }
        case Change::palette: {
            QPalette palette = line.palette();
            // The expected image takes its colour from line.color(), so red may show in the line
            // only if color() reports it.
            palette.setColor(QPalette::WindowText, Qt::red);
            line.setPalette(palette);
            break;
        }
        case Change::pixelRatio:
            // Nothing on the line itself changes here; it is only rendered for a denser image, and
            // what it fitted for ratio 1 must not be reused blindly.
            pixelRatio = 2;
            break;
        }

        const QString drawn = line.drawnText();
        const QFont font = line.textFont();
        // A fixed line may not shrink, which is the same as a smallest scale of 1.
        const double scale = line.isFixed() ? 1.0 : line.minimumScale();
        // The order matters: the font is shrunk first, down to the scale at most, and only what
        // still does not fit at that size is cut with an ellipsis.
        const QFont fitted = VitrelPaint::fitFont(font, drawn, line.width(), scale);
        QCOMPARE(line.fittedText(), QFontMetricsF(fitted).elidedText(drawn, Qt::ElideRight, line.width()));
        const QFontMetricsF metrics(font);
        // The hint uses the font before fitting, so it asks for the width at which nothing has to
        // shrink. An advance of 200.3 gives 201 and one more, so 202.
        QCOMPARE(line.sizeHint(),
            QSize(int(std::ceil(metrics.horizontalAdvance(drawn))) + 1, int(std::ceil(metrics.height()))));

        // Same format, ratio and transparent ground as in paintedLike(), because the images are
        // compared for equality with no tolerance.
        QImage expected(line.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(pixelRatio);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::TextAntialiasing);
            VitrelPaint::fittedText(p, QRectF(line.rect()), drawn, font, line.color(), scale);
        }
        QCOMPARE(paintedLike(line, pixelRatio), expected);
    }

private:
    // Renders the line as it stands, keeping whatever it has already worked out. Size and ratio
    // follow the line: 140 wide at ratio 2 gives 280 pixels.
    static QImage paintedLike(TextLine& line, double pixelRatio)
    {
        QImage image(line.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        // The flags leave out DrawWindowBackground, which render() sets by default. The ground
        // stays transparent and only the line's own painting is compared.
        line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // A member rather than a local, so all tests of this class share one set of settings for as
    // long as the test object lives.
    test::ScratchSettings settings_;
};

QV_TEST_CLASS(BasicComponentsTest)
#include "BasicComponentsTest.moc"

/*
 * Checks the pieces a report is built from: metric plates, quotes, ledgers, chips and empty notes.
 * Most tests make a widget from plain strings, then read back its shown text, its children or its
 * pixels. Children are found by object name or class, so renaming one fails a test just as
 * dropping it does. Where geometry or ink matters, the widget is first laid out at a given width
 * and grabbed. The tables pin how directions and bands map to colours, and the long-text test
 * compares pictures and then counts the work behind them.
 */
#include "TestRegistry.h"

#include "DesignTestSupport.h"
#include "TwoDirections.h"

#include "ui/design/BandChip.h"
#include "ui/design/Chip.h"
#include "ui/design/EmptyNote.h"
#include "ui/design/EvidenceQuote.h"
#include "ui/design/Hairline.h"
#include "ui/design/Ledger.h"
#include "ui/design/MetricPlate.h"
#include "ui/design/Mono.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/WrappedText.h"

#include <memory>
#include <utility>

#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

class ReportCardsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metricPlateNameAndValueOnly()
    {
        MetricPlate::Content content;
        content.name = QStringLiteral("MESSAGES SENT");
        content.value = QStringLiteral("6,912");
        content.direction = MetricPlate::Direction::Down; // no delta: the direction shows nothing
        MetricPlate plate(content);
        QCOMPARE(plate.padding(), 16.0);
        QVERIFY(!plate.isTicked());
        QVERIFY(!plate.findChild<QWidget*>(QStringLiteral("delta")));
        QVERIFY(!plate.findChild<QWidget*>(QStringLiteral("confidence")));
        QVERIFY(!plate.findChild<QWidget*>(QStringLiteral("index")));
        // The unit and confidence captions are SystemLabels too, so a single label means that
        // neither was made for an empty field.
        const auto labels = plate.findChildren<SystemLabel*>();
        QCOMPARE(labels.size(), 1);
        // Names given in capitals are shown in sentence case: "MESSAGES SENT" becomes "Messages
        // sent".
        QCOMPARE(labels.first()->shownText(), QStringLiteral("Messages sent"));
        auto* value = plate.findChild<TextLine*>(QStringLiteral("value"));
        QVERIFY(value);
        QCOMPARE(value->text(), QStringLiteral("6,912"));
        // Layout comes last, so the checks above hold for a plate as constructed, before it has
        // been given a width.
        QVERIFY(test::hasInk(test::layOutAndGrab(plate, 260, QStringLiteral("metric-plate"))));
    }

    // With the optional fields filled in, each gets a child under its own object name. Unit and
    // confidence are recased like the name, while the note keeps its text as given.
    void metricPlateFullContent()
    {
        MetricPlate::Content content;
        content.name = QStringLiteral("Warmth");
        content.index = QStringLiteral("07");
        content.value = QStringLiteral("0.71");
        content.unit = QStringLiteral("INDEX");
        content.delta = QStringLiteral("+0.04");
        content.direction = MetricPlate::Direction::Up;
        content.confidence = QStringLiteral("GROUNDED");
        content.note = QStringLiteral("Warmth rose after March.");
        MetricPlate plate(content);
        auto* index = plate.findChild<Mono*>(QStringLiteral("index"));
        QVERIFY(index);
        QCOMPARE(index->color(), Vitrel::Palette::accent);
        QVERIFY(plate.findChild<QWidget*>(QStringLiteral("delta")));
        QCOMPARE(plate.findChild<SystemLabel*>(QStringLiteral("confidence"))->shownText(), QStringLiteral("Grounded"));
        QCOMPARE(plate.findChild<SystemLabel*>(QStringLiteral("unit"))->shownText(), QStringLiteral("Index"));
        QCOMPARE(
            plate.findChild<WrappedText*>(QStringLiteral("note"))->text(), QStringLiteral("Warmth rose after March."));
        // One hairline in all, however many of the optional fields are present.
        QCOMPARE(plate.findChildren<Hairline*>().size(), 1);
    }

    void directions_data()
    {
        // The enum travels through the table as an int and is cast back in the test, so it needs
        // no metatype of its own.
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("color");
        QTest::newRow("up") << int(MetricPlate::Direction::Up) << "arrow.up" << Vitrel::Palette::positive;
        QTest::newRow("down") << int(MetricPlate::Direction::Down) << "arrow.down" << Vitrel::Palette::caution;
        // Flat still has a symbol and a colour of its own; it is not treated as a missing
        // direction.
        QTest::newRow("flat") << int(MetricPlate::Direction::Flat) << "minus" << Vitrel::Palette::textTertiary;
    }
    void directions()
    {
        QFETCH(int, direction);
        QFETCH(QString, symbol);
        QFETCH(QColor, color);
        QCOMPARE(MetricPlate::symbol(MetricPlate::Direction(direction)), symbol);
        QCOMPARE(MetricPlate::color(MetricPlate::Direction(direction)), color);
    }

    void evidenceQuote()
    {
        // The quotation marks are part of the text passed in, and text() gives them back
        // unchanged, with no second pair added.
        EvidenceQuote bare(QStringLiteral("\u201COk.\u201D"));
        QVERIFY(!bare.hasFooter());
        QCOMPARE(bare.text(), QStringLiteral("\u201COk.\u201D"));

        // A reference alone is enough for a footer; the middle argument left empty makes no "meta"
        // child.
        EvidenceQuote referenced(QStringLiteral("<i>Can we talk</i>"), std::nullopt, QStringLiteral("msg 88"));
        QVERIFY(referenced.hasFooter());
        QVERIFY(!referenced.findChild<QWidget*>(QStringLiteral("meta")));
        QCOMPARE(referenced.text(), QStringLiteral("<i>Can we talk</i>")); // shown as written, never as markup
        test::layOutAndGrab(referenced, 400, QStringLiteral("evidence-quote"));
        auto* reference = referenced.findChild<QWidget*>(QStringLiteral("reference"));
        QVERIFY(reference->geometry().right() > 300); // pushed to the trailing edge
        const QImage image = test::renderTransparent(referenced);
        // One pixel at the left edge, halfway down, must be the signal colour; the next, near the
        // top, must be the raised background. Exact colours can be compared only where no letter
        // is drawn, so moving the text or padding may mean moving these points. name() leaves out
        // alpha, so only red, green and blue are compared.
        QCOMPARE(image.pixelColor(1, image.height() / 2).name(), Vitrel::Palette::Obverse::signal.name());
        QCOMPARE(image.pixelColor(200, 6).name(), Vitrel::Palette::Obverse::raised.name());
    }

    void ledger()
    {
        Ledger ledger({{QStringLiteral("E-MAIL"), QStringLiteral("MAYA@EXAMPLE.ORG")},
            {QStringLiteral("Member since"), QStringLiteral("March 2024")},
            {QStringLiteral("Reads"), QStringLiteral("14")}});
        QCOMPARE(ledger.rowCount(), 3);
        // Hairlines stand between rows, not around them: three rows give two.
        QCOMPARE(ledger.hairlineCount(), 2);
        const auto texts = ledger.findChildren<WrappedText*>();
        // The list follows the order the children were made in: first the label of row one, then
        // its value. Labels are recased, so "E-MAIL" reads "E-mail". Making the children in
        // another order would shift these indexes.
        QCOMPARE(texts.at(0)->text(), QStringLiteral("E-mail"));
        QCOMPARE(texts.at(1)->text(), QStringLiteral("MAYA@EXAMPLE.ORG")); // values unaltered
        // The label column already has its width of 150 before any layout has run.
        QCOMPARE(texts.at(0)->width(), 150);
        QVERIFY(test::hasInk(test::layOutAndGrab(ledger, 420, QStringLiteral("ledger"))));

        // With no rows the ledger also caps its maximum height at 0, so a layout cannot stretch it
        // into a blank gap.
        Ledger empty({});
        QCOMPARE(empty.sizeHint().height(), 0);
        QCOMPARE(empty.maximumHeight(), 0);
    }

    // Bands are matched by the words found inside them, whatever their case, and the order of
    // matching decides when two are found: "high-low" is positive. A match need not be a whole
    // word, so "within range" is caution through "thin". A band that matches nothing takes the
    // accent.
    void bandTint_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("high") << "HIGH" << Vitrel::Palette::positive;
        QTest::newRow("strong") << "strong" << Vitrel::Palette::positive;
        QTest::newRow("grounded") << "Grounded" << Vitrel::Palette::positive;
        QTest::newRow("high comes before low") << "high-low" << Vitrel::Palette::positive;
        QTest::newRow("low") << "LOW" << Vitrel::Palette::caution;
        QTest::newRow("weak") << "weak" << Vitrel::Palette::caution;
        QTest::newRow("within contains thin") << "within range" << Vitrel::Palette::caution;
        QTest::newRow("unknown") << "unknown" << Vitrel::Palette::textTertiary;
        QTest::newRow("insufficient") << "Insufficient data" << Vitrel::Palette::textTertiary;
        QTest::newRow("anything else") << "moderate" << Vitrel::Palette::accent;
    }
    void bandTint()
    {
        QFETCH(QString, band);
        QFETCH(QColor, tint);
        QCOMPARE(BandChip::tint(band), tint);
    }

    void bandChipText()
    {
        // A band alone is recased, "LOW" to "Low"; behind a caption it keeps the capitals it came
        // with.
        QCOMPARE(BandChip(QStringLiteral("LOW")).shownText(), QStringLiteral("Low"));
        QCOMPARE(
            BandChip(QStringLiteral("LOW"), QStringLiteral("Signal")).shownText(), QStringLiteral("Signal \u00B7 LOW"));
        // The caption never chooses the tint.
        BandChip chip(QStringLiteral("moderate"), QStringLiteral("HIGH signal"));
        const QImage image = test::layOutAndGrab(chip, chip.sizeHint().width(), QStringLiteral("band-chip"));
        QVERIFY(test::hasInk(image));
    }

    // A chip's text of any length is measured once and cut once per width it is painted at, and a long
    // text draws what its start draws.
    void chipsMeasureALongTextByItsStartOnce_data()
    {
        QTest::addColumn<bool>("band");
        QTest::addColumn<QString>("text");
        QTest::newRow("chip, 100,000 letters") << false << QString(100'000, QLatin1Char('m'));
        // Letters that change direction at each step split the text into very many short runs, a
        // much heavier case for text layout than one repeated letter.
        QTest::newRow("chip, Latin and Hebrew letters in turn") << false << test::alternating(100'000);
        QTest::newRow("band chip, 100,000 letters") << true << QString(100'000, QLatin1Char('m'));
        QTest::newRow("band chip, Latin and Hebrew letters in turn") << true << test::alternating(100'000);
    }

    void chipsMeasureALongTextByItsStartOnce()
    {
        QFETCH(bool, band);
        QFETCH(QString, text);
        // Both chip kinds come back as QWidget, so one body serves all four rows; the band flag
        // must pick the same type again in the casts below.
        const auto make = [band](const QString& text) -> QWidget* {
            if (band)
                return new BandChip(text);
            return new Chip(text);
        };
        std::unique_ptr<QWidget> chip(make(text));
        // 600 letters are far more than fit in 300 pixels, so what is cut off beyond them must
        // make no difference to the picture.
        std::unique_ptr<QWidget> start(make(text.left(600)));
        for (const int width : {300, 200}) {
            chip->resize(width, chip->sizeHint().height());
            // Both chips get the same size, as images of different sizes would never compare
            // equal.
            start->resize(chip->size());
            // Painting three times at one width shows whether a repeated paint reuses the earlier
            // cut.
            for (int paint = 0; paint < 3; ++paint)
                QCOMPARE(chip->grab().toImage(), start->grab().toImage());
        }
        const auto counts = [&chip, band] {
            if (band)
                return std::pair {
                    static_cast<BandChip*>(chip.get())->measurings(), static_cast<BandChip*>(chip.get())->fittings()};
            return std::pair {static_cast<Chip*>(chip.get())->measurings(), static_cast<Chip*>(chip.get())->fittings()};
        };
        // One measuring in all and one fitting for each of the two widths: (1, 2), though the chip
        // was painted six times and asked twice for its size hint. A cache dropped on resize or
        // repaint would raise these numbers.
        QCOMPARE(counts(), std::pair(1, 2));
    }

    void emptyNoteWraps()
    {
        EmptyNote note(QStringLiteral("No evidence was quoted for this pattern. The service found too few messages in "
                                      "the window to quote one fairly."));
        // Text that wraps needs more lines at 220 than at 900, so its height must be strictly
        // greater.
        QVERIFY(note.heightForWidth(220) > note.heightForWidth(900));
        QVERIFY(test::hasInk(test::layOutAndGrab(note, 260, QStringLiteral("empty-note"))));
    }
};

QV_TEST_CLASS(ReportCardsTest)
#include "ReportCardsTest.moc"

/*
 * Checks the painting helpers: symbols drawn by name, the view that shows one symbol, and the
 * fitting of a line of text to a width. The symbol tests run over one list of names and paint
 * through paintedInk, which draws into a transparent image and counts the pixels that hold ink
 * inside and outside the box. The text test needs no image: it compares the fitted font and text
 * with those got by measuring and eliding the whole text.
 */
#include "TestRegistry.h"

#include "ui/design/SymbolView.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

using namespace qv;

namespace {

// Every symbol a view asks for by name.
const QStringList& usedSymbols()
{
    // The order counts: this list is compared as a whole with VitrelPaint::symbolNames, so a new
    // name has to stand at the same place in both.
    static const QStringList names {"arrow.clockwise", "arrow.counterclockwise", "arrow.down", "arrow.down.circle",
        "arrow.right", "arrow.up", "arrow.up.right", "arrow.uturn.left", "bubble.left.and.text.bubble.right",
        "chart.xyaxis.line", "checkmark", "checkmark.circle", "checkmark.seal", "chevron.down", "chevron.left",
        "chevron.right", "circle.dotted", "doc.on.doc", "doc.text", "exclamationmark.triangle",
        "exclamationmark.triangle.fill", "eye", "heart", "house", "keyboard", "magnifyingglass", "minus", "pause.fill",
        "person.2", "play.fill", "plus", "quote.opening", "rectangle.portrait.and.arrow.right", "sparkles",
        "square.and.arrow.down", "text.alignleft", "trash", "wifi.exclamationmark", "xmark", "xmark.circle"};
    return names;
}

struct Ink
{
    int inside = 0;
    int outside = 0;
};

// Paints `name` in a 16-point box inside a 24-point image at `ratio` and counts the inked device
// pixels inside the box and beyond it (a line may pass the box's edge by half its width, no more).
Ink paintedInk(const QString& name, double ratio, double lineWidth, bool* drawn)
{
    const QRectF box(4, 4, 16, 16);
    QImage image(QSize(24, 24) * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in points: at 2x the image has 48 by 48 pixels, yet
    // the box stays at 4, 4.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    *drawn = VitrelPaint::symbol(p, name, box, Qt::white, lineWidth);
    p.end();
    // For a line width of 1.6 the margin is 0.8 + 0.5 = 1.3, so ink may lie between 2.7 and 21.3
    // points on both axes.
    const QRectF allowed
        = box.adjusted(-lineWidth / 2 - 0.5, -lineWidth / 2 - 0.5, lineWidth / 2 + 0.5, lineWidth / 2 + 0.5);
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Pixels less than about a quarter opaque do not count as ink, which leaves out the
            // faint rim of smoothed edges.
            if (qAlpha(image.pixel(x, y)) < 64)
                continue;
            // A pixel is judged by its centre, turned back into points. At 2x, pixel 5 lies at
            // 2.75 and is within the 2.7 margin, while pixel 4 lies at 2.25 and is not.
            const QPointF at((x + 0.5) / ratio, (y + 0.5) / ratio);
            (allowed.contains(at) ? ink.inside : ink.outside) += 1;
        }
    return ink;
}

} // namespace

// The design's one symbol painter: every symbol a view names is drawn, inside its box, at 1x and 2x.
class VitrelPaintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyUsedSymbolIsKnown()
    {
        // Equality works both ways: a symbol the painter knows but the list lacks fails here just
        // as a missing one does.
        QCOMPARE(VitrelPaint::symbolNames(), usedSymbols());
        for (const QString& name : usedSymbols())
            QVERIFY2(VitrelPaint::hasSymbol(name), qPrintable(name));
    }

    void symbolPaintsInsideItsBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("ratio");
        for (const QString& name : usedSymbols()) {
            for (const double ratio : {1.0, 2.0})
                QTest::addRow("%s@%dx", qPrintable(name), int(ratio)) << name << ratio;
        }
    }
    void symbolPaintsInsideItsBox()
    {
        QFETCH(QString, name);
        QFETCH(double, ratio);
        bool drawn = false;
        const Ink ink = paintedInk(name, ratio, 1.6, &drawn);
        QVERIFY(drawn);
        // At least a few points of ink, scaled to the device pixels.
        QVERIFY2(ink.inside >= 12 * ratio * ratio, qPrintable(QString::number(ink.inside)));
        QCOMPARE(ink.outside, 0);
    }

    void unknownNameDrawsNothing()
    {
        QVERIFY(!VitrelPaint::hasSymbol(QStringLiteral("no.such.symbol")));
        // Starts as true, so that the false checked below must come from the painter.
        bool drawn = true;
        const Ink ink = paintedInk(QStringLiteral("no.such.symbol"), 1, 1.6, &drawn);
        QVERIFY(!drawn);
        QCOMPARE(ink.inside + ink.outside, 0);
    }

    void symbolViewShowsItsSymbol()
    {
        VitrelUI::SymbolView view(QStringLiteral("quote.opening"), 10, Vitrel::Palette::accent, true);
        QCOMPARE(view.sizeHint(), QSize(12, 12));
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        view.resize(view.sizeHint());
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves the view's background out, so the
        // opaque pixels counted below are the symbol's.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        QVERIFY(inked > 10);
    }

    // A line fitted to a width shows what eliding its whole text shows, however long the text and
    // wherever the width falls in it.
    void fitLineShowsWhatTheWholeTextElidesTo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        const auto repeated = [](const QString& piece, int times) { return piece.repeated(times); };
        QTest::newRow("a short text that fits") << QStringLiteral("Repair readiness") << 300.0;
        QTest::newRow("a long text") << repeated(QStringLiteral("warmth "), 400) << 300.0;
        // Latin and Hebrew letters take turns, so the writing direction changes at every letter.
        QTest::newRow("a letter a direction") << repeated(QStringLiteral("a\u05d0"), 1500) << 300.0;
        QTest::newRow("narrow letters first, wide after")
            << repeated(QStringLiteral("i"), 300) + repeated(QStringLiteral("W"), 2000) << 900.0;
        // The pair takes UTF-16 units 255 and 256, so a cut after 256 units would split it.
        QTest::newRow("a pair of surrogates across the start")
            << repeated(QStringLiteral("a"), 255) + QStringLiteral("\U0001F600") + repeated(QStringLiteral("b"), 600)
            << 500.0;
        QTest::newRow("wider than its start") << repeated(QStringLiteral("ab "), 1000) << 4000.0;
    }
    void fitLineShowsWhatTheWholeTextElidesTo()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        const QFont font = Vitrel::Typography::body(13);
        // A scale of 1.0 leaves the font no room to shrink; 0.8 lets it shrink before the text is
        // elided.
        for (const double minimumScale : {1.0, 0.8}) {
            // The natural width is measured in the unscaled font, and fitLine and fitFont get the
            // same number, so their fonts can be compared.
            const double natural = QFontMetricsF(font).horizontalAdvance(text);
            const VitrelPaint::FittedLine fitted = VitrelPaint::fitLine(font, text, natural, width, minimumScale);
            QCOMPARE(fitted.font, VitrelPaint::fitFont(font, natural, width, minimumScale));
            // The expected text is elided in the font fitLine chose, since a smaller font leaves
            // room for more letters.
            QCOMPARE(fitted.text, QFontMetricsF(fitted.font).elidedText(text, Qt::ElideRight, width));
        }
    }
};

QV_TEST_CLASS(VitrelPaintTest)
#include "VitrelPaintTest.moc"

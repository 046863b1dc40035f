/*
 * Compares a line drawn from a kept shaping with the same line drawn by QPainter, and counts how
 * often shaping was done. Both drawings go through drawn(), which sets up equal blank images and
 * painters, so a differing pixel can only come from the draw call. The second test works one level
 * up: it paints a TextLine widget through grab() while changing its width, text and font, and
 * checks the total against the number of distinct lines shown.
 */
#include "TestRegistry.h"
#include "TwoDirections.h"

#include "ui/design/ShapedLine.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace qv;
using VitrelUI::ShapedLine;
using VitrelUI::TextLine;

namespace {

// `draw` run on a fresh image of `size` at `ratio`, in the text colour, `font` and `direction`.
template <typename Draw>
QImage drawn(QSize size, double ratio, const QFont& font, Qt::LayoutDirection direction, Draw draw)
{
    // The image is sized in device pixels and then told its ratio, so callers draw in points: 328
    // by 24 at ratio 2 is 656 by 48 pixels. The ratio has to be set before the painter starts.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels; without this, two equal drawings could compare as
    // different.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Vitrel::Palette::textPrimary);
    p.setFont(font);
    p.setLayoutDirection(direction);
    draw(p);
    return image;
}

QImage painted(QWidget& widget)
{
    return widget.grab().toImage();
}

} // namespace

// A kept shaping draws what QPainter::drawText draws, pixel for pixel, and a line is shaped once per
// text, font and width however often it is painted.
class ShapedLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsWhatDrawTextDraws_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("ratio");
        const QFont body = Vitrel::Typography::body(13);
        const QFont label = Vitrel::Typography::label(13, QFont::DemiBold);
        const int line = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        const QString ordinary = QStringLiteral("Sam asking for reassurance late at night");
        QTest::newRow("ordinary") << ordinary << body << line << QSizeF(320, 20) << 1.0;
        QTest::newRow("ordinary at 2x") << ordinary << body << line << QSizeF(320, 20) << 2.0;
        // Neighbouring letters run in opposite directions, so the line breaks into as many pieces
        // as it has letters, a hard case for placing each piece where drawText does.
        QTest::newRow("a run changing direction at every letter")
            << test::alternating(300) << body << line << QSizeF(320, 20) << 1.0;
        QTest::newRow("a run changing direction at 2x")
            << test::alternating(300) << label << line << QSizeF(320, 20) << 2.0;
        QTest::newRow("words of two scripts") << QStringLiteral("Jordan wrote \u05e9\u05dc\u05d5\u05dd then left")
                                              << body << line << QSizeF(320, 20) << 1.0;
        QTest::newRow("a run starting right to left, centred")
            << QStringLiteral("\u05e9\u05dc\u05d5\u05dd Jordan ") << body << int(Qt::AlignCenter) << QSizeF(320, 20)
            << 1.0;
        QTest::newRow("right") << ordinary << body << int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine)
                               << QSizeF(320, 20) << 1.0;
        QTest::newRow("centred") << ordinary << label << int(Qt::AlignCenter) << QSizeF(301.5, 33) << 1.0;
        QTest::newRow("lower than the text") << ordinary << body << line << QSizeF(320, 9) << 1.0;
        QTest::newRow("narrower than the text") << ordinary << body << line << QSizeF(90, 20) << 2.0;
        // Qt::TextSingleLine makes drawText treat line feeds as spaces. The row after this leaves
        // the flag out, so the text breaks into lines, and 40 points are too few for all four.
        QTest::newRow("line feeds on one line")
            << QStringLiteral("one\ntwo\r\nthree") << body << line << QSizeF(320, 20) << 1.0;
        QTest::newRow("line feeds on lines, cut at the foot")
            << QStringLiteral("one\ntwo\nthree\nfour") << body << int(Qt::AlignLeft | Qt::AlignTop) << QSizeF(320, 40)
            << 1.0;
        // "drawn apart" in a row's name is read by the test: it expects no kept shaping for that
        // row. Renaming the row changes what is checked.
        QTest::newRow("a tab, drawn apart") << QStringLiteral("one\ttwo") << body << line << QSizeF(320, 20) << 1.0;
        QFont underlined = body;
        underlined.setUnderline(true);
        QTest::newRow("underlined, drawn apart") << ordinary << underlined << line << QSizeF(320, 20) << 1.0;
    }

    void drawsWhatDrawTextDraws()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(int, flags);
        QFETCH(QSizeF, size);
        QFETCH(double, ratio);
        // The rectangle starts at half a point, so positions have to be rounded as drawText rounds
        // them. The image is 8 wider and 4 higher than the rectangle, so ink that strays outside
        // it is compared too.
        const QRectF rect(QPointF(3.5, 2), size);
        const QSize image = (rect.size() + QSizeF(8, 4)).toSize();
        // As a widget's painter lays text out, as an image's does (in the text's own direction), and
        // right to left.
        for (const auto direction : {Qt::LeftToRight, Qt::LayoutDirectionAuto, Qt::RightToLeft}) {
            const QImage expected
                = drawn(image, ratio, font, direction, [&](QPainter& p) { p.drawText(rect, flags, text); });
            // A fresh line for each direction, so its count starts at 0. The first paint shapes
            // the text and the second has to reuse that, and both are compared with drawText.
            ShapedLine line;
            for (int paint = 0; paint < 2; ++paint) {
                const QImage actual
                    = drawn(image, ratio, font, direction, [&](QPainter& p) { line.draw(p, rect, flags, text); });
                QCOMPARE(actual, expected);
            }
            // Cases that are drawn without a kept shaping. Right alignment is one of them only
            // when the direction is left to the text: the "right" row expects 1 left to right, but
            // 0 in the other two directions.
            const bool apart = QByteArray(QTest::currentDataTag()).contains("drawn apart")
                || direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && (flags & Qt::AlignRight));
            QCOMPARE(line.shapings(), apart ? 0 : 1);
        }
    }

    // Painted again and again, a line is shaped once per text, font and width it shows.
    void textLineIsShapedOncePerTextFontAndWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QString>("setText");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("shapings");
        const QString fits = QStringLiteral("Sam asking for reassurance");
        const QString run = test::alternating(100'000);
        // An empty setText and a point size of 0 mean that the step is skipped.
        QTest::newRow("one width") << fits << QList<int> {320} << QString() << 0 << 1;
        QTest::newRow("a run changing direction, one width") << run << QList<int> {320} << QString() << 0 << 1;
        // At each width the run is cut at another place, so three different lines are shown: nine
        // paints, three shapings.
        QTest::newRow("a run changing direction, three widths")
            << run << QList<int> {300, 360, 420} << QString() << 0 << 3;
        // The whole text is shown at all three widths, so a resize alone must not cause a new
        // shaping.
        QTest::newRow("a text that fits every width") << fits << QList<int> {320, 321, 400} << QString() << 0 << 1;
        QTest::newRow("text set again") << fits << QList<int> {320} << QStringLiteral("Jordan went quiet") << 0 << 2;
        QTest::newRow("another font") << fits << QList<int> {320} << QString() << 15 << 2;
    }

    void textLineIsShapedOncePerTextFontAndWidth()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, widths);
        QFETCH(QString, setText);
        QFETCH(int, pointSize);
        QFETCH(int, shapings);
        TextLine line(text);
        line.setTextFont(Vitrel::Typography::body(13));
        line.setMinimumScale(0.8);
        // Taken once, before the font can change, so the row with size 15 is still painted at the
        // height of size 13.
        const int height = line.sizeHint().height();
        for (const int width : widths) {
            line.resize(width, height);
            for (int paint = 0; paint < 3; ++paint)
                painted(line);
        }
        // Painted twice after the change: the first paint may shape the new text, the second must
        // not. The font change below follows the same pattern.
        if (!setText.isEmpty()) {
            line.setText(setText);
            painted(line);
            painted(line);
        }
        if (pointSize > 0) {
            line.setTextFont(Vitrel::Typography::body(pointSize));
            painted(line);
            painted(line);
        }
        // The count covers the widget's whole life, so the rows that change text or font expect 2:
        // one shaping before the change and one after.
        QCOMPARE(line.shapings(), shapings);
    }
};

QV_TEST_CLASS(ShapedLineTest)
#include "ShapedLineTest.moc"

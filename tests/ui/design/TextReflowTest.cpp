/*
 * Checks that text broken into lines again, at a new width, comes out as if it had been laid out
 * from nothing. One test drives two QTextLayouts through layOut, one reused across all widths and
 * one made new for each, and compares both their line data and their drawn pixels. The other asks
 * long-lived text views for several widths in turn and compares their answers with those of views
 * built for that one question.
 */
#include "TestRegistry.h"

#include "ui/design/TextReflow.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/ClampedText.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace qv;

namespace {

// The measure of one layout. Equality is by member, so two layouts match only if they break at the
// same letters, with the same natural widths and the same total height.
struct Lines
{
    QList<int> starts;
    QList<int> lengths;
    QList<double> widths;
    double height = 0;
    bool operator==(const Lines&) const = default;
};

// Breaks `layout` at `width`, with Qt's own line loop when `fresh` is set and with TextReflow
// otherwise. Both ways share `place`, so a difference in the result comes from the breaking and
// not from the placing.
Lines layOut(QTextLayout& layout, double width, bool fresh)
{
    Lines lines;
    double y = 0;
    const auto place = [&](QTextLine& line) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Each line starts 3 points below the one before it, and the last line adds its gap to the
        // height too.
        y += line.height() + 3;
        lines.starts << line.textStart();
        lines.lengths << line.textLength();
        lines.widths << line.naturalTextWidth();
    };
    if (fresh) {
        layout.beginLayout();
        // createLine returns an invalid line once the text is used up, which ends the loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            place(line);
        layout.endLayout();
    } else {
        TextReflow::breakLines(layout, place);
    }
    lines.height = y;
    return lines;
}

QImage drawn(const QTextLayout& layout)
{
    // Lines past 420 by 600 are cut off in both pictures; there the comparison of Lines has to
    // find a difference.
    QImage image(420, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::white);
    layout.draw(&p, QPointF(0, 0));
    return image;
}

void prepare(QTextLayout& layout)
{
    QTextOption option;
    // A word wider than the line is broken inside, so even a width of 1 point gives a layout.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Without the cache QTextLayout drops most of its layout data at endLayout, and a later
    // breaking could not start from it.
    layout.setCacheEnabled(true);
}

} // namespace

class TextReflowTest : public QObject
{
    Q_OBJECT

private slots:
    void reflowBreaksAsAFreshLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("prose") << QStringLiteral(
            "In March, affection made up a larger share of the messages than at any other time, and both said so.");
        QTest::newRow("one long word") << QStringLiteral("Supercalifragilisticexpialidociousandmorewithoutbreaks then");
        QTest::newRow("runs of spaces and a tab") << QStringLiteral("Trailing   spaces    and\ttabs here  ");
        QTest::newRow("punctuation") << QStringLiteral(
            "3,110 COUNTED MESSAGES \u00B7 17 WINDOWS \u2014 \u201Cquoted\u201D");
        QTest::newRow("one letter") << QStringLiteral("a");
    }

    // Lines made again for another width, from the glyphs of the first layout, are the lines and the
    // pixels a layout made afresh at that width has.
    void reflowBreaksAsAFreshLayout()
    {
        QFETCH(QString, text);
        const QFont font = Vitrel::Typography::body(16);
        QTextLayout reflowed(text, font);
        prepare(reflowed);
        // Breaks the text once before the loop, so that even the first width below is a second
        // breaking of the same layout.
        layOut(reflowed, 500, false);
        // The widths go up and then drop from 2000 back to 40, so lines are both joined and split
        // again, and 40 must give the same result whatever came before it.
        for (const double width : {1.0, 40.0, 133.5, 260.25, 333.0, 2000.0, 40.0}) {
            QTextLayout fresh(text, font);
            prepare(fresh);
            const Lines expected = layOut(fresh, width, true);
            QCOMPARE(layOut(reflowed, width, false), expected);
            QCOMPARE(drawn(reflowed), drawn(fresh));
        }
    }

    // A wrapped text and a clamped text asked for other widths in between answer as new ones do.
    void textViewsAnswerEveryWidthAsNewOnes()
    {
        const QString text
            = QStringLiteral("Both of you escalated within nine minutes, and both of you came back to it.");
        const QFont font = Vitrel::Typography::body(16);
        VitrelUI::WrappedText wrapped(text, font, Qt::white, 6);
        ClampedText clamped(text, font, Qt::white, 2);
        // 300 and 90 come up again after other widths, so an answer left over from the width
        // before would show.
        for (const int width : {300, 90, 560, 300, 41, 90}) {
            QCOMPARE(
                wrapped.heightForWidth(width), VitrelUI::WrappedText(text, font, Qt::white, 6).heightForWidth(width));
            QCOMPARE(clamped.linesAt(width), ClampedText(text, font, Qt::white, 2).linesAt(width));
        }
    }
};

QV_TEST_CLASS(TextReflowTest)
#include "TextReflowTest.moc"

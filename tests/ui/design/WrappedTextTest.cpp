#include "Snapshot.h"
#include "TestRegistry.h"
#include "TwoDirections.h"

#include "ui/design/LazyRows.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using VitrelUI::WrappedText;

namespace {

QString repeatedTo(const QString& piece, qsizetype characters)
{
    QString out;
    out.reserve(characters);
    while (out.size() < characters)
        out += piece;
    out.truncate(characters);
    return out;
}

QImage drawn(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A text of the card faces at `width`, laid out at that width and the height it asks for there; a
// long text the break rule changes, whose height is an estimate until it is painted, is painted once
// and placed again at the height it then knows.
void place(WrappedText& text, int width)
{
    text.resize(width, std::max(1, text.heightForWidth(width)));
    if (text.isEstimated()) {
        drawn(text);
        text.resize(width, std::max(1, text.heightForWidth(width)));
    }
}

} // namespace

// A text held to a card's lines lays out a start of the text long enough for them, ends in "…" when
// the text goes on and shows the whole text on demand; a text that fits is drawn as it always was.
class WrappedTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longTextLaysOutTheLinesShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        constexpr qsizetype characters = 100'000;
        QTest::newRow("words") << repeatedTo(QStringLiteral("and then the whole week went quiet again, "), characters)
                               << 300;
        QTest::newRow("no spaces") << repeatedTo(QStringLiteral("andthenthewholeweek"), characters) << 300;
        QTest::newRow("narrow letters") << repeatedTo(QStringLiteral("il"), characters) << 300;
        QTest::newRow("a line each") << repeatedTo(QStringLiteral("one\n"), characters) << 300;
        QTest::newRow("pairs of surrogates") << repeatedTo(QStringLiteral("\U0001F600 \U0001F62E"), characters) << 300;
        QTest::newRow("wide column") << repeatedTo(QStringLiteral("and then the whole week went quiet "), characters)
                                     << 1400;
        QTest::newRow("one point wide") << repeatedTo(QStringLiteral("quiet "), characters) << 1;
    }

    void longTextLaysOutTheLinesShown()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        WrappedText wrapped(text, Vitrel::Typography::body(Vitrel::Typography::prose), Qt::white, 4);
        wrapped.setMaximumLines(WrappedText::cardLines);
        place(wrapped, width);
        QVERIFY(wrapped.isCut());
        // One line past those shown, over a start of the text, never the whole of it.
        QVERIFY2(
            wrapped.laidOutLines() <= WrappedText::cardLines + 1, qPrintable(QString::number(wrapped.laidOutLines())));
        QVERIFY2(wrapped.laidOutLength() <= 12'000, qPrintable(QString::number(wrapped.laidOutLength())));
        const QString shown = wrapped.shownText();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(text.startsWith(shown.chopped(1).trimmed()));
        // A surrogate pair is never parted.
        QVERIFY(!shown.chopped(1).endsWith(QChar(0xD83D)));
        // The height is the shown lines' alone.
        const double line = QFontMetricsF(Vitrel::Typography::body(Vitrel::Typography::prose)).height();
        QVERIFY(wrapped.heightForWidth(width) <= WrappedText::cardLines * (2 * line + 4));
        QVERIFY(!drawn(wrapped).isNull());
    }

    // Text Qt lays out slowly or cannot break goes through the break rule: the whole of it wraps at
    // the width, and the text, the lines a card shows and what it says it shows are the text as sent.
    void hardTextWrapsAsSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("breaksIntoLines");
        const QString alternating = test::alternating(20'000);
        QTest::newRow("one script without a break") << QString(20'000, QLatin1Char('x')) << true;
        QTest::newRow("two directions without a break") << alternating << true;
        QTest::newRow("joined emoji") << QString::fromUtf8("\U0001F468\u200D").repeated(2'000) << true;
        QTest::newRow("control characters") << QString::fromUcs4(U"\x01\x02\x7f\x9f").repeated(2'000) << false;
        QTest::newRow("combining marks") << QLatin1Char('a') + QString(5'000, QChar(0x0301)) << false;
    }

    void hardTextWrapsAsSent()
    {
        QFETCH(QString, text);
        QFETCH(bool, breaksIntoLines);
        const QFont font = Vitrel::Typography::body(Vitrel::Typography::prose);
        WrappedText whole(text, font, Qt::white, 4);
        place(whole, 300);
        QCOMPARE(whole.text(), text);
        QCOMPARE(whole.laidOutLength(), text.size());
        QCOMPARE(whole.shownText(), text);
        if (breaksIntoLines)
            QVERIFY2(whole.laidOutLines() > 3, qPrintable(QString::number(whole.laidOutLines())));
        const QImage picture = drawn(whole);
        QVERIFY(!picture.isNull());
        test::saveSnapshot(picture.copy(0, 0, 300, std::min(picture.height(), 400)),
            QStringLiteral("wrapped-hard-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

        WrappedText card(text, font, Qt::white, 4);
        card.setMaximumLines(WrappedText::cardLines);
        place(card, 300);
        if (card.isCut()) {
            const QString shown = card.shownText();
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QVERIFY(text.startsWith(shown.chopped(1)));
        } else {
            QCOMPARE(card.shownText(), text);
        }
    }

    // A paragraph of runs that change direction at every letter is laid out in the break rule's pieces,
    // so that breaking and painting a line costs its piece; its lines hold the whole text in order. A
    // sound paragraph, in two scripts or one, stays one piece.
    void twoDirectionParagraphIsLaidOutInPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pieced");
        QTest::newRow("two directions, the longest text a report carries") << test::alternating(10'000) << true;
        QTest::newRow("two directions from a right-to-left letter") << test::alternating(10'001).mid(1) << true;
        QTest::newRow("two directions over lines") << (test::alternating(3'000) + u'\n').repeated(3) << true;
        QTest::newRow("words in two scripts")
            << repeatedTo(QStringLiteral("\u05e9\u05dc\u05d5\u05dd Jordan \u05d5 Sam \u05d4\u05d9\u05d5 "), 10'000)
            << false;
        QTest::newRow("words") << repeatedTo(QStringLiteral("and then the whole week went quiet again, "), 10'000)
                               << false;
    }

    void twoDirectionParagraphIsLaidOutInPieces()
    {
        QFETCH(QString, text);
        QFETCH(bool, pieced);
        WrappedText wrapped(text, Vitrel::Typography::body(Vitrel::Typography::proseSm), Qt::white, 4);
        place(wrapped, 320);
        QCOMPARE(wrapped.laidOutPieces() > 1, pieced);
        QString joined = wrapped.lineTexts().join(QString());
        joined.remove(QChar(0x200B));
        joined.replace(QChar::LineSeparator, QLatin1Char('\n'));
        QCOMPARE(joined, text);
        QCOMPARE(wrapped.shownText(), text);
        const QImage picture = drawn(wrapped);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
        test::saveSnapshot(picture.copy(0, 0, 320, 300), QStringLiteral("wrapped-pieces-start-") + name);
        test::saveSnapshot(
            picture.copy(0, picture.height() - 300, 320, 300), QStringLiteral("wrapped-pieces-end-") + name);
        // Each line keeps to the width: at least as many lines as the text's width over the column's.
        const double textWidth
            = QFontMetricsF(Vitrel::Typography::body(Vitrel::Typography::proseSm)).horizontalAdvance(text.left(2'000));
        QVERIFY(wrapped.laidOutLines() >= int(textWidth / 320));
        place(wrapped, 200);
        QVERIFY(wrapped.laidOutLines() > int(textWidth / 200));
    }

    // A paint draws the lines it uncovers and nothing else: a part of a long text painted alone is the
    // same part of the text painted whole.
    void paintOfAPartIsThatPartOfTheWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two directions") << test::alternating(10'000);
        QTest::newRow("words") << repeatedTo(QStringLiteral("and then the whole week went quiet again, "), 10'000);
    }

    void paintOfAPartIsThatPartOfTheWhole()
    {
        QFETCH(QString, text);
        WrappedText wrapped(text, Vitrel::Typography::body(Vitrel::Typography::proseSm), Qt::white, 4);
        place(wrapped, 320);
        const QImage whole = drawn(wrapped);
        for (const int top : {0, wrapped.height() / 2 + 7, wrapped.height() - 150}) {
            const QRect part(0, top, wrapped.width(), 150);
            QImage alone(part.size(), QImage::Format_ARGB32_Premultiplied);
            alone.fill(Qt::black);
            wrapped.render(&alone, QPoint(), QRegion(part), QWidget::DrawChildren);
            QCOMPARE(alone, whole.copy(part));
        }
    }

    // A click on a cut text shows the whole of it; the text then asks for the height of every line.
    void clickShowsTheWhole()
    {
        const QString text = repeatedTo(QStringLiteral("and then the whole week went quiet again, "), 10'000);
        WrappedText wrapped(text, Vitrel::Typography::body(Vitrel::Typography::prose), Qt::white, 4);
        wrapped.setMaximumLines(WrappedText::cardLines);
        place(wrapped, 300);
        const int cut = wrapped.heightForWidth(300);
        QCOMPARE(wrapped.cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy opened(&wrapped, &WrappedText::shownWhole);
        QTest::mouseClick(&wrapped, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(opened.count(), 1);
        QVERIFY(!wrapped.isCut());
        QCOMPARE(wrapped.maximumLines(), 0);
        QCOMPARE(wrapped.shownText(), text);
        QCOMPARE(wrapped.laidOutLength(), text.size());
        QVERIFY(wrapped.heightForWidth(300) > 10 * cut);
        QCOMPARE(wrapped.cursor().shape(), Qt::ArrowCursor);
    }

    // A text within the card's lines is laid out and drawn exactly as a text with no limit. Each row
    // fits the card's lines at half its width too, where its height is also asked for.
    void textThatFitsIsUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("one line") << QStringLiteral("Asking harder when the other goes quiet.") << 400;
        QTest::newRow("a paragraph at a narrow column")
            << QStringLiteral("Over four months and 3,110 messages, Sam and Jordan went from easy warmth to a sharp "
                              "rupture on 3 May and back to something close to where they started.")
            << 360;
        QTest::newRow("lines of their own") << QStringLiteral("One\nTwo\n\nFour") << 300;
        QTest::newRow("empty") << QString() << 300;
    }

    void textThatFitsIsUnchanged()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        const QFont font = Vitrel::Typography::body(Vitrel::Typography::proseSm);
        WrappedText held(text, font, Qt::white, 3);
        held.setMaximumLines(WrappedText::cardLines);
        WrappedText free(text, font, Qt::white, 3);
        for (const int w : {width, width / 2, width})
            QCOMPARE(held.heightForWidth(w), free.heightForWidth(w));
        QCOMPARE(held.sizeHint(), free.sizeHint());
        place(held, width);
        place(free, width);
        QVERIFY(!held.isCut());
        QCOMPARE(held.shownText(), text);
        QCOMPARE(drawn(held), drawn(free));
    }

    // A layout asks a text's height at many widths in turn, again on every resize, and again when the
    // view holding it is made anew: each width of a text is broken into lines once, whichever view of
    // it asks, and a width wider than one that held the whole text on one line is not broken at all.
    // Every height is the one a text asked that width alone gives.
    void eachWidthIsBrokenOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("breaks");
        const QList<int> probed {560, 1958, 200, 12, 848, 340, 100};
        QTest::newRow("a run changing direction at every letter")
            << repeatedTo(QStringLiteral("a\u05d0"), 480) << probed << int(probed.size());
        QTest::newRow("words") << repeatedTo(QStringLiteral("the week went quiet again "), 480) << probed
                               << int(probed.size());
        QTest::newRow("one line, asked ever wider")
            << QStringLiteral("Asking harder when the other goes quiet, then wider.")
            << QList<int> {400, 3635, 26023, 560} << 1;
        QTest::newRow("more widths than a text keeps") << repeatedTo(QStringLiteral("a\u05d0 "), 300) << [] {
            QList<int> many;
            for (int w = 100; many.size() < WrappedText::keptHeights; w += 10)
                many << w;
            return many;
        }() << WrappedText::keptHeights;
    }

    void eachWidthIsBrokenOnce()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, widths);
        QFETCH(int, breaks);
        const QFont font = Vitrel::Typography::body(Vitrel::Typography::proseSm);
        QHash<int, int> alone;
        for (const int width : widths)
            alone[width] = WrappedText(text, font, Qt::white, 3).heightForWidth(width);

        // The same text in a view made again is not broken at all.
        WrappedText again(text, font, Qt::white, 3);
        // In another spacing it is broken once per width, however often the widths are asked.
        WrappedText spaced(text, font, Qt::white, 7);
        for (int round = 0; round < 3; ++round) {
            for (const int width : widths) {
                QCOMPARE(again.heightForWidth(width), alone[width]);
                spaced.heightForWidth(width);
            }
        }
        QCOMPARE(again.breaks(), 0);
        QCOMPARE(spaced.breaks(), breaks);
        if (breaks == 1) {
            for (const int width : widths)
                QCOMPARE(spaced.heightForWidth(width), alone[width]);
        }
    }

    // The shared heights are keyed by the text's hashes, taken once per text however many widths are
    // asked of it: widths past those a text keeps, a card of a long text, a text set again.
    void eachTextIsHashedOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximumLines");
        QTest::addColumn<QString>("setAgain");
        QTest::newRow("words") << repeatedTo(QStringLiteral("the week went quiet again "), 480) << 0 << QString();
        QTest::newRow("a card of a long run changing direction")
            << test::alternating(100'000) << WrappedText::cardLines << QString();
        QTest::newRow("a text set again")
            << repeatedTo(QStringLiteral("a\u05d0 "), 300) << 0 << repeatedTo(QStringLiteral("quiet "), 300);
    }

    void eachTextIsHashedOnce()
    {
        QFETCH(QString, text);
        QFETCH(int, maximumLines);
        QFETCH(QString, setAgain);
        WrappedText wrapped(text, Vitrel::Typography::body(Vitrel::Typography::proseSm), Qt::white, 3);
        wrapped.setMaximumLines(maximumLines);
        const auto askMoreWidthsThanKept = [&wrapped] {
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < 2 * WrappedText::keptHeights; ++i)
                    wrapped.heightForWidth(120 + 7 * i);
            }
        };
        askMoreWidthsThanKept();
        QCOMPARE(wrapped.hashes(), 1);
        if (!setAgain.isEmpty()) {
            wrapped.setText(setAgain);
            askMoreWidthsThanKept();
            QCOMPARE(wrapped.hashes(), 1);
        }
    }

    // Exactly a card's lines stand whole; one line more is cut to them, its last line ending in "…".
    void cutAtTheLineLimit()
    {
        const QFont font = Vitrel::Typography::body(Vitrel::Typography::proseSm);
        QStringList lines;
        for (int i = 0; i < WrappedText::cardLines; ++i)
            lines.append(QStringLiteral("Line %1").arg(i + 1));
        WrappedText exact(lines.join(QLatin1Char('\n')), font, Qt::white);
        exact.setMaximumLines(WrappedText::cardLines);
        place(exact, 300);
        QVERIFY(!exact.isCut());
        WrappedText over(lines.join(QLatin1Char('\n')) + QStringLiteral("\nOne more"), font, Qt::white);
        over.setMaximumLines(WrappedText::cardLines);
        place(over, 300);
        QVERIFY(over.isCut());
        QCOMPARE(over.heightForWidth(300), exact.heightForWidth(300));
        QCOMPARE(over.shownText().section(QLatin1Char('\n'), -1),
            QStringLiteral("Line %1\u2026").arg(WrappedText::cardLines));
    }

    // A long text the break rule changes takes an estimated height until it is painted, and is then
    // laid out once at that width; a sound text of any length is measured as it is asked.
    void longRoughTextIsMeasuredWhenPainted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximumLines");
        QTest::addColumn<bool>("estimated");
        QTest::newRow("two directions") << test::alternating(6'000) << 0 << true;
        QTest::newRow("two directions on a card") << test::alternating(6'000) << WrappedText::cardLines << true;
        QTest::newRow("two directions, a paragraph") << test::alternating(WrappedText::measuredAtOnce) << 0 << false;
        QTest::newRow("one script without a break") << QString(20'000, QLatin1Char('x')) << 0 << true;
        QTest::newRow("words") << repeatedTo(QStringLiteral("and then the whole week went quiet again, "), 20'000) << 0
                               << false;
    }

    void longRoughTextIsMeasuredWhenPainted()
    {
        QFETCH(QString, text);
        QFETCH(int, maximumLines);
        QFETCH(bool, estimated);
        // Odd spacing keeps the heights other tests found for the same texts out of this one.
        WrappedText wrapped(text, Vitrel::Typography::body(Vitrel::Typography::proseSm), Qt::white, 2.5);
        wrapped.setMaximumLines(maximumLines);
        wrapped.resize(330, std::max(1, wrapped.heightForWidth(330)));
        wrapped.sizeHint();
        QCOMPARE(wrapped.isEstimated(), estimated);
        // A sound text was broken at its width and its natural width; a rough one not at all.
        QCOMPARE(wrapped.breaks() == 0, estimated);
        drawn(wrapped);
        QVERIFY(!wrapped.isEstimated());
        const int measured = wrapped.heightForWidth(330);
        const int breaks = wrapped.breaks();
        if (estimated)
            QCOMPARE(breaks, 1);
        drawn(wrapped);
        QCOMPARE(wrapped.heightForWidth(330), measured);
        QCOMPARE(wrapped.breaks(), breaks);
        QCOMPARE(wrapped.isCut(), maximumLines > 0);
    }

    // A page of many long texts lays out those on screen; each moves what follows by what it turned
    // out to take.
    void pageOfLongTextsLaysOutThoseShown()
    {
        constexpr int count = 60;
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        QList<WrappedText*> texts;
        for (int i = 0; i < count; ++i) {
            texts << new WrappedText(
                test::alternating(6'000 + 2 * i), Vitrel::Typography::body(Vitrel::Typography::prose), Qt::white, 4);
            column->addWidget(texts.last());
        }
        area.setWidget(page);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, qv::test::stateTimeoutMs));
        QTRY_VERIFY(!texts.first()->isEstimated()
            && texts.first()->height() == texts.first()->heightForWidth(texts.first()->width()));
        const auto laidOut = std::count_if(texts.begin(), texts.end(), [](WrappedText* t) { return t->breaks() > 0; });
        QVERIFY2(laidOut > 0 && laidOut < 4, qPrintable(QString::number(laidOut)));
        QVERIFY(texts.last()->isEstimated());
        QCOMPARE(texts.last()->breaks(), 0);
        QScrollBar* bar = area.verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(!texts.last()->isEstimated());
        QVERIFY(texts.at(count / 2)->breaks() == 0);
    }

    // A row of a lazy list whose text the user opened stays made far from the screen; the others are
    // let go.
    void openedRowIsKept()
    {
        constexpr int count = 400;
        const QString text = repeatedTo(QStringLiteral("and then the whole week went quiet again, "), 3'000);
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        VitrelUI::LazyRows* rows = VitrelUI::LazyRows::alike(count, 8, [&text](size_t) -> QWidget* {
            auto* row = new WrappedText(text, Vitrel::Typography::body(Vitrel::Typography::prose), Qt::white);
            row->setMaximumLines(3);
            return row;
        });
        rows->releaseFarCells(0);
        column->addWidget(rows);
        area.setWidget(page);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, qv::test::stateTimeoutMs));
        QTRY_VERIFY(rows->cell(0));
        auto* first = static_cast<WrappedText*>(rows->cell(0));
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!first->isCut());
        QScrollBar* bar = area.verticalScrollBar();
        QTRY_VERIFY([&] {
            bar->setValue(bar->maximum());
            return rows->cell(count - 1) != nullptr && !rows->isMaking();
        }());
        QCOMPARE(rows->cell(0), first);
        QVERIFY(!rows->cell(count / 2));
        QVERIFY2(rows->builtCount() < 80, qPrintable(QString::number(rows->builtCount())));
    }

    // A text asks for its natural width up to the widest a text asks for, wherever in the text it
    // reaches that width.
    void naturalWidthUpToTheWidest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("Who starts after the pause");
        QTest::newRow("narrow, under the widest") << repeatedTo(QStringLiteral("i"), 150);
        QTest::newRow("narrow start, wide after") << repeatedTo(QStringLiteral("i"), 130) + repeatedTo("W", 40);
        QTest::newRow("wide from the start") << repeatedTo(QStringLiteral("Warmth "), 1500);
        QTest::newRow("a letter a direction") << repeatedTo(QStringLiteral("a\u05d0"), 1800);
    }
    void naturalWidthUpToTheWidest()
    {
        QFETCH(QString, text);
        const QFont font = Vitrel::Typography::body(13);
        const WrappedText wrapped(text, font, Qt::white);
        const double natural = QFontMetricsF(font).horizontalAdvance(text.left(1024));
        QCOMPARE(wrapped.sizeHint().width(), int(std::ceil(std::min(natural + 1, 560.0))));
    }
};

QV_TEST_CLASS(WrappedTextTest)
#include "WrappedTextTest.moc"

#include "TestRegistry.h"

#include "AppAppearance.h"
#include "ReadingTestSupport.h"

#include "ui/design/Vitrel.h"
#include "ui/reading/AnalysisProse.h"
#include "ui/reading/ReadingText.h"

#include <memory>

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

QString sentences(int count)
{
    return QStringLiteral("The thread runs warm in the evenings and cooler during the working day. ").repeated(count);
}

} // namespace

class ReadingTextTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppAppearance> appearance;

private Q_SLOTS:
    void initTestCase() { appearance = std::make_unique<AppAppearance>(); }

    // A layout asks for the height at a few widths in turn, again and again; the text is laid out
    // once for each, and the width it is shown at is left as it was.
    void laidOutOncePerWidth()
    {
        std::unique_ptr<ReadingText> text(
            ReadingText::plain(sentences(40), Vitrel::Typography::body(13.5), Vitrel::Palette::textShell, 4));
        text->resize(400, 100);
        text->show();
        QVERIFY(QTest::qWaitForWindowExposed(text.get()));
        QCOMPARE(text->document()->textWidth(), 400.0);
        const QList<int> widths {400, 300, 520, 340};
        QList<int> heights;
        for (int width : widths)
            heights.append(text->heightForWidth(width));
        QVERIFY(heights[1] > heights[0] && heights[0] > heights[2]);
        QCOMPARE(text->document()->textWidth(), 400.0);

        QSignalSpy relaid(text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged);
        for (int round = 0; round < 3; ++round) {
            for (qsizetype i = 0; i < widths.size(); ++i)
                QCOMPARE(text->heightForWidth(widths[i]), heights[i]);
            QCOMPARE(text->sizeHint().height(), heights[0]);
        }
        QCOMPARE(relaid.count(), 0);
        QCOMPARE(text->document()->textWidth(), 400.0);
    }

    // A change of the text asks for new heights, once.
    void changedTextIsMeasuredAgain()
    {
        AnalysisProse prose;
        prose.resize(500, 100);
        prose.setText(QStringLiteral("One line."));
        const int one = prose.heightForWidth(500);
        prose.setText(QStringLiteral("One line.\n") + sentences(20));
        QVERIFY(prose.heightForWidth(500) > one);
        const int done = prose.layoutsDone();
        prose.heightForWidth(500);
        QCOMPARE(prose.layoutsDone(), done);
    }
};

QV_TEST_CLASS(ReadingTextTest)
#include "ReadingTextTest.moc"

#include "TestRegistry.h"

#include "core/report/SceneParts.h"
#include "core/stage/CinematicCopy.h"
#include "core/stage/StageText.h"
#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/BlackoutLine.h"
#include "ui/stage/StoryHeadline.h"
#include "ui/stage/TurningPointBeam.h"

#include <QTest>

using namespace qv;

namespace {

QString grown(bool words)
{
    const QString unit = words ? QStringLiteral("grown words of a reply ") : QStringLiteral("grownwordsofareply");
    return unit.repeated(100000 / unit.size() + 1).left(100000);
}

// `shown` is a start of `sent` no longer than `most`, closed by "…" when something was left out.
void checkCut(const QString& shown, const QString& sent, qsizetype most)
{
    QVERIFY2(shown.size() <= most, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(sent.startsWith(shown.chopped(1)));
}

} // namespace

class StageTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A text of 100,000 characters reaches each view of the stage cut, before it is shaped, to a start
    // long enough for the lines the view shows of it, then "…".
    void longTextsAreCutBeforeTheyAreShaped_data()
    {
        QTest::addColumn<bool>("words");
        QTest::newRow("words") << true;
        QTest::newRow("solid") << false;
    }
    void longTextsAreCutBeforeTheyAreShaped()
    {
        QFETCH(bool, words);
        const QString sent = grown(words);

        const StoryHeadline headline(sent, 600);
        checkCut(headline.text(), sent, StageText::paragraphLength);
        if (QTest::currentTestFailed())
            return;

        TurningPoint turn;
        turn.windowLabel = sent;
        turn.verdict = sent;
        const TurningPointBeam beam(turn);
        const auto* verdict = beam.findChild<VitrelUI::WrappedText*>(QStringLiteral("verdict"));
        const auto* window = beam.findChild<VitrelUI::TextLine*>(QStringLiteral("windowLabel"));
        QVERIFY(verdict && window);
        checkCut(verdict->text(), CinematicCopy::display(sent), StageText::paragraphLength);
        checkCut(window->text(), sent, StageText::labelLength);

        // A black screen's line shapes no more than its bound, on a screen's worth of lines.
        const BlackoutLine line(sent, BlackoutLine::Tone::hero, QSizeF(1600, 1000));
        const QStringList lines = line.wrapped();
        QVERIFY2(lines.size() <= 16, qPrintable(QString::number(lines.size())));
        QVERIFY(lines.join(QString()).size() <= StageText::blackoutLength);
    }

    // A sound report's texts show as they were sent.
    void soundTextsShowAsSent()
    {
        const QString sent = QStringLiteral("The rupture: Sam sent 71% of 257 messages.");
        QCOMPARE(StoryHeadline(sent, 600).text(), sent);
        TurningPoint turn;
        turn.windowLabel = QStringLiteral("The rupture");
        turn.verdict = sent;
        const TurningPointBeam beam(turn);
        QCOMPARE(beam.findChild<VitrelUI::WrappedText*>(QStringLiteral("verdict"))->text(), sent);
        QCOMPARE(beam.findChild<VitrelUI::TextLine*>(QStringLiteral("windowLabel"))->text(), *turn.windowLabel);
        QCOMPARE(
            BlackoutLine(sent, BlackoutLine::Tone::hero, QSizeF(1600, 1000)).wrapped().join(QLatin1Char(' ')), sent);
    }
};

QV_TEST_CLASS(StageTextTest)
#include "StageTextTest.moc"

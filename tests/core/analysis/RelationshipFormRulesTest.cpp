#include "TestRegistry.h"

#include "core/analysis/ChipFlow.h"
#include "core/analysis/GoalText.h"

#include <limits>

#include <QTest>

using namespace qv;

class RelationshipFormRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void chipFlow_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<QList<QPointF>>("origins");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("no chips") << QList<QSizeF> {} << 300.0 << QList<QPointF> {} << 0.0 << 0.0;
        QTest::newRow("one line") << QList<QSizeF> {{100, 30}, {80, 30}} << 300.0 << QList<QPointF> {{0, 0}, {106, 0}}
                                  << 186.0 << 30.0;
        QTest::newRow("wraps below the tallest chip") << QList<QSizeF> {{100, 30}, {80, 34}, {150, 30}} << 300.0
                                                      << QList<QPointF> {{0, 0}, {106, 0}, {0, 40}} << 186.0 << 70.0;
        QTest::newRow("exactly fitting stays on the line")
            << QList<QSizeF> {{100, 30}, {94, 30}} << 200.0 << QList<QPointF> {{0, 0}, {106, 0}} << 200.0 << 30.0;
        QTest::newRow("a chip wider than the line keeps a line of its own")
            << QList<QSizeF> {{400, 30}, {50, 30}} << 300.0 << QList<QPointF> {{0, 0}, {0, 36}} << 400.0 << 66.0;
        QTest::newRow("no width limit") << QList<QSizeF> {{100, 30}, {100, 30}, {100, 30}}
                                        << std::numeric_limits<double>::infinity()
                                        << QList<QPointF> {{0, 0}, {106, 0}, {212, 0}} << 312.0 << 30.0;
    }

    void chipFlow()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(double, maxWidth);
        QFETCH(QList<QPointF>, origins);
        QFETCH(double, width);
        QFETCH(double, height);
        const ChipFlow::Arrangement arrangement = ChipFlow::arrange(sizes, maxWidth);
        QCOMPARE(arrangement.origins, origins);
        QCOMPARE(arrangement.width, width);
        QCOMPARE(arrangement.height, height);
    }

    void goalClamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString exact(2000, QLatin1Char('a'));
        QTest::newRow("short text untouched")
            << QStringLiteral("Why did we stop talking?") << QStringLiteral("Why did we stop talking?");
        QTest::newRow("exactly the limit untouched") << exact << exact;
        QTest::newRow("longer text cut to the limit") << exact + QStringLiteral("bcd") << exact;
        const QString emoji = QStringLiteral("\U0001F642");
        QTest::newRow("emoji count once and are never split") << emoji.repeated(2001) << emoji.repeated(2000);
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("combined accents count once")
            << accented.repeated(1500) + exact << accented.repeated(1500) + QString(500, QLatin1Char('a'));
    }

    void goalClamp()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(GoalText::clamped(text), expected);
    }
};

QV_TEST_CLASS(RelationshipFormRulesTest)
#include "RelationshipFormRulesTest.moc"

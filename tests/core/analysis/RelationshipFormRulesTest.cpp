/*
 * Checks that GoalText::clamped cuts a text to 2000 characters as a reader counts them, not as
 * UTF-16 stores them.
 */
#include "TestRegistry.h"

#include "core/analysis/GoalText.h"

#include <QTest>

using namespace qv;

class RelationshipFormRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void goalClamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString exact(2000, QLatin1Char('a'));
        QTest::newRow("short text untouched")
            << QStringLiteral("Why did we stop talking?") << QStringLiteral("Why did we stop talking?");
        QTest::newRow("exactly the limit untouched") << exact << exact;
        QTest::newRow("longer text cut to the limit") << exact + QStringLiteral("bcd") << exact;
        // This emoji takes two UTF-16 units, so 2000 of them are 4000 units long; a cut by QString
        // length would keep only half.
        const QString emoji = QStringLiteral("\U0001F642");
        QTest::newRow("emoji count once and are never split") << emoji.repeated(2001) << emoji.repeated(2000);
        // A letter and its combining accent are two code points but count once: 1500 of them leave
        // room for 500 plain letters.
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

/*
 * Turns text in capitals into sentence case and compares the result with a table. Text that
 * already holds a lower-case letter, or no letters at all, has to come back unchanged.
 */
#include "TestRegistry.h"

#include "core/design/SentenceCase.h"

#include <QTest>

using namespace qv;

class SentenceCaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sentenceCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all capitals") << "AVERAGE REPLY TIME"
                                      << "Average reply time";
        // The digit takes the first position, so no letter keeps its capital: the H after it is
        // lowered too.
        QTest::newRow("leading digit stays first") << "24H WINDOW"
                                                   << "24h window";
        QTest::newRow("already sentence case") << "Reply time"
                                               << "Reply time";
        // The single lower-case c marks the text as already cased, so the capitals after it stay.
        QTest::newRow("any lower-case letter keeps it") << "cONFIDENCE"
                                                        << "cONFIDENCE";
        QTest::newRow("no letters") << "42 / 7"
                                    << "42 / 7";
        QTest::newRow("sign and number") << "- 12"
                                         << "- 12";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one capital") << "A"
                                     << "A";
        // Lowering and keeping capitals must work beyond ASCII: É stays as the first letter.
        QTest::newRow("accented capitals") << "ÉCOUTE ACTIVE"
                                           << "Écoute active";
        // The dot does not start a new sentence, so the L of LOW is lowered.
        QTest::newRow("middle dot joined text") << "SIGNAL · LOW"
                                                << "Signal · low";
    }
    void sentenceCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Vitrel::sentenceCase(text), expected);
    }
};

QV_TEST_CLASS(SentenceCaseTest)
#include "SentenceCaseTest.moc"

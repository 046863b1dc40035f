/*
 * Pins the sample tables' row counts, their zero-padded numbering and the special punctuation in
 * their text, so an edit that drops a row or flattens a character fails here.
 */
#include "TestRegistry.h"

#include "core/shell/SampleContent.h"

#include <QTest>

using namespace qv;

class SampleContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sampleTablesKeepTheirRowsAndTypography()
    {
        QCOMPARE(SampleContent::signalRows().size(), 6);
        QCOMPARE(SampleContent::pipeline().size(), 5);
        QCOMPARE(SampleContent::signalRows().first().num, QStringLiteral("01"));
        QCOMPARE(SampleContent::pipeline().last().number, QStringLiteral("05"));
        // Checked by code point, the middle dot here and the em dash below, whatever the encoding
        // of this source.
        QVERIFY(SampleContent::signalRows().first().metric.contains(QChar(0x00b7)));
        QVERIFY(SampleContent::signalRows()[1].sub.contains(QChar(0x2014)));
        QCOMPARE(SampleContent::sceneChips().size(), 7);
        QVERIFY(!AppEnvironment::isPrototype);
    }
};

QV_TEST_CLASS(SampleContentTest)
#include "SampleContentTest.moc"

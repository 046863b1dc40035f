/*
 * Checks the shortening of long text to a maximum size by cutting out the middle and putting an
 * ellipsis there. Sizes are in UTF-16 units, as QString counts them, but cuts must respect whole
 * graphemes, so a result may be shorter than the maximum. Each data row goes through both the
 * plain and the optional overload.
 */
#include "TestRegistry.h"

#include "core/util/TextBound.h"

#include <QTest>

using namespace qv;

namespace {

// One UTF-16 unit, so it takes exactly one place from the maximum.
const QChar ellipsis(0x2026);

QString repeated(const char* part, qsizetype times)
{
    return QString::fromUtf8(part).repeated(times);
}

} // namespace

class TextBoundTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A bound of 9 leaves 4 units for the start and 4 for the end around "…".
    void boundedInMiddleKeepsBothEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("expected");

        QTest::newRow("short") << QStringLiteral("ada@x.io") << 9 << QStringLiteral("ada@x.io");
        QTest::newRow("exact") << QStringLiteral("adam@x.io") << 9 << QStringLiteral("adam@x.io");
        QTest::newRow("one over") << QStringLiteral("adams@x.io") << 9 << QStringLiteral("adam") + ellipsis + "x.io";
        // Of 25 units one is the ellipsis, leaving 12 for each end, and "@example.com" is exactly
        // 12 long.
        QTest::newRow("long address keeps its domain")
            << repeated("a", 1000) + "@example.com" << 25 << repeated("a", 12) + ellipsis + "@example.com";
        const QString domain = QStringLiteral("@example.com");
        // With 320 the ellipsis leaves 319, an odd number, and the spare unit goes to the start:
        // 160 in front and 159 behind.
        QTest::newRow("4 MiB address") << repeated("a", 4 * 1024 * 1024 - domain.size()) + domain << 320
                                       << repeated("a", 160) + ellipsis + repeated("a", 159 - domain.size()) + domain;
        // Each end starts or stops on a grapheme boundary, never inside a character the user sees.
        QTest::newRow("accent at the start's cut")
            << QString::fromUtf8("abce\u0301fghijklmnop") << 9 << QStringLiteral("abc") + ellipsis + "mnop";
        // The last 4 units would be the combining accent and "xyz". The accent belongs to the "e"
        // before it, so the end shrinks to "xyz".
        QTest::newRow("accent at the end's cut")
            << QString::fromUtf8("abcdefghije\u0301xyz") << 9 << QStringLiteral("abcd") + ellipsis + "xyz";
        QTest::newRow("surrogate pair at the end's cut")
            << QString::fromUtf8("abcdefghij\U0001F600xyz") << 9 << QStringLiteral("abcd") + ellipsis + "xyz";
        // A flag is two regional indicators of 2 units each. The last 4 units would hold its
        // second half and "yz", so the whole flag is dropped.
        QTest::newRow("flag at the end's cut")
            << QString::fromUtf8("abcdefghij\U0001F1EB\U0001F1F7yz") << 9 << QStringLiteral("abcd") + ellipsis + "yz";
        QTest::newRow("flag whole at the end")
            << QString::fromUtf8("abcdefghijk\U0001F1EB\U0001F1F7") << 9
            << QStringLiteral("abcd") + ellipsis + QString::fromUtf8("\U0001F1EB\U0001F1F7");
        QTest::newRow("joined emoji at the end's cut") << QString::fromUtf8("abcdefghij\U0001F469\u200D\U0001F467z")
                                                       << 9 << QStringLiteral("abcd") + ellipsis + "z";
        QTest::newRow("line break at the end's cut")
            << QStringLiteral("abcdefghij\r\nxyz") << 9 << QStringLiteral("abcd") + ellipsis + "xyz";
        // The final "e" with its six accents is 7 units, so no grapheme boundary falls within the
        // last 4. The end then keeps its 4 raw units instead of becoming empty.
        QTest::newRow("one grapheme longer than the end's room") << QStringLiteral("abcdefghije")
                + QString(6, QChar(0x0301)) << 9 << QStringLiteral("abcd") + ellipsis + QString(4, QChar(0x0301));
        // After the ellipsis a single unit is left, and it goes to the start.
        QTest::newRow("no room for an end") << QStringLiteral("abcdef") << 2 << QStringLiteral("a") + ellipsis;
    }

    void boundedInMiddleKeepsBothEnds()
    {
        QFETCH(QString, text);
        QFETCH(int, maximum);
        QFETCH(QString, expected);
        const QString kept = TextBound::boundedInMiddle(text, maximum);
        QCOMPARE(kept, expected);
        QVERIFY(kept.size() <= maximum);
        QCOMPARE(TextBound::boundedInMiddle(std::optional<QString>(text), maximum), std::optional<QString>(expected));
    }

    void boundedInMiddleKeepsAbsentAbsent()
    {
        QCOMPARE(TextBound::boundedInMiddle(std::optional<QString>(), 9), std::optional<QString>());
    }
};

QV_TEST_CLASS(TextBoundTest)
#include "TextBoundTest.moc"

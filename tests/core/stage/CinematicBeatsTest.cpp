/*
 * Pins how a list of texts is cut into beats, the groups of lines shown together, and how long a
 * beat stays up. CinematicCopy::beats cleans the texts for display, splits what is too long by
 * sentence, then by clause, then by word runs, and packs the pieces in order until a limit on
 * lines, words or characters is reached. The rows state lines and words per beat, and grouping()
 * also checks that the stored word count and duration agree with wordCount and beatDuration.
 */
#include "TestRegistry.h"

#include "core/stage/CinematicCopy.h"

#include <QTest>

using namespace qv;

namespace {

using Beat = CinematicCopy::Beat;

// `count` distinct words without sentence marks or joining words: "w1 w2 w3 ...".
QString words(int count, const QString& prefix = QStringLiteral("w"))
{
    // Numbering starts at 1, so the last word carries the count: words(31) ends in w31.
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(prefix + QString::number(i));
    return list.join(u' ');
}

QList<int> wordsPerBeat(const QList<Beat>& beats)
{
    QList<int> result;
    for (const Beat& beat : beats)
        result.append(beat.words);
    return result;
}

QList<int> linesPerBeat(const QList<Beat>& beats)
{
    QList<int> result;
    // size() returns qsizetype; the cast yields the int lists that the rows hold.
    for (const Beat& beat : beats)
        result.append(int(beat.lines.size()));
    return result;
}

} // namespace

class CinematicBeatsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingToShowGivesNoBeats()
    {
        QVERIFY(CinematicCopy::beats({}).isEmpty());
        // None of the three survives display: a null string, white space, and a placeholder that
        // names no participant.
        QVERIFY(CinematicCopy::beats({QString(), QStringLiteral("  \n"), QStringLiteral("{{first_name}}")}).isEmpty());
    }

    void shortLinesShareABeat()
    {
        const QList<Beat> beats = CinematicCopy::beats({QStringLiteral("we talked every single day"),
            QStringLiteral("{{user}} asked about the work."), QStringLiteral("they answered within the hour")});
        // Three lines of 5 words make 15, and 1150 + 15 * 380 = 6850 ms. The lines stay separate
        // inside the beat and are capitalised one by one.
        const QList<Beat> expected {
            Beat {{QStringLiteral("We talked every single day"), QStringLiteral("You asked about the work."),
                      QStringLiteral("They answered within the hour")},
                15, 6850}};
        QCOMPARE(beats, expected);
    }

    void grouping_data()
    {
        QTest::addColumn<QStringList>("lines");
        // beatLines and beatWords run in parallel, one entry per beat, so their length also fixes
        // the number of beats.
        QTest::addColumn<QList<int>>("beatLines");
        QTest::addColumn<QList<int>>("beatWords");
        const QString five = words(5);
        // A fifth line would bring the beat to 25 words, still within the limit of 30, so it is
        // the cap of four lines that opens the second beat.
        QTest::newRow("five short lines: four, then one")
            << QStringList {five, five, five, five, five} << QList<int> {4, 1} << QList<int> {20, 5};
        QTest::newRow("two lines of 20 words")
            << QStringList {words(20), words(20)} << QList<int> {1, 1} << QList<int> {20, 20};
        // With no sentence mark, comma or joining word to cut at, the line falls back to runs of
        // at most 30 words.
        QTest::newRow("31 words cut by word runs")
            << QStringList {words(31)} << QList<int> {1, 1} << QList<int> {30, 1};
        // The space between the lines counts: 150 + 1 + 40 = 191 is over the limit, while 149 + 1
        // + 30 = 180 in the next row shares one beat.
        QTest::newRow("150 and 40 characters make 191")
            << QStringList {QString(150, u'a'), QString(40, u'b')} << QList<int> {1, 1} << QList<int> {1, 1};
        QTest::newRow("149 and 30 characters fit")
            << QStringList {QString(149, u'a'), QString(30, u'b')} << QList<int> {2} << QList<int> {2};
        // A single word is not cut, even when it exceeds the character limit by itself.
        QTest::newRow("a 200-character word stands alone")
            << QStringList {QString(200, u'x')} << QList<int> {1} << QList<int> {1};
        QTest::newRow("long line split into sentences")
            << QStringList {words(20, "a") + QStringLiteral(". ") + words(20, "b") + u'.'} << QList<int> {1, 1}
            << QList<int> {20, 20};
        // Three clauses of 10 words reach exactly 30 and are joined into one line; the fourth
        // would make 40.
        QTest::newRow("long sentence packed from clauses") << QStringList {words(10, "a") + QStringLiteral(", ")
            + words(10, "b") + QStringLiteral(", ") + words(10, "c") + QStringLiteral(", ") + words(10, "d")}
                                                           << QList<int> {1, 1} << QList<int> {30, 10};
        // The 40-word clause is cut into 30 and 10. The opening 3 words cannot join the 30, but
        // the remaining 10 take the closing 3 as a second line, which gives 13.
        QTest::newRow("a long clause between short ones") << QStringList {words(3, "a") + QStringLiteral(", ")
            + words(40, "b") + QStringLiteral(", ") + words(3, "c")}
                                                          << QList<int> {1, 1, 2} << QList<int> {3, 30, 13};
        // 17 words of 9 accented letters and 16 spaces are 169 characters, though QString holds
        // them in 322 code units because the accents are stored separately. Counting units would
        // split the line.
        QTest::newRow("characters are graphemes")
            << QStringList {QStringList(17, QString(QStringLiteral("e\u0301")).repeated(9)).join(u' ')}
            << QList<int> {1} << QList<int> {17};
    }

    void grouping()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, beatLines);
        QFETCH(QList<int>, beatWords);
        const QList<Beat> beats = CinematicCopy::beats(lines);
        QCOMPARE(linesPerBeat(beats), beatLines);
        QCOMPARE(wordsPerBeat(beats), beatWords);
        for (const Beat& beat : beats) {
            QVERIFY(beat.lines.size() <= CinematicCopy::maxLinesPerBeat);
            // Joining with a space keeps the last word of one line from merging with the first
            // word of the next.
            QCOMPARE(beat.words, CinematicCopy::wordCount(beat.lines.join(u' ')));
            QCOMPARE(beat.durationMs, CinematicCopy::beatDuration(beat.words));
        }
    }

    void wordRunsKeepTheirWords()
    {
        const QList<Beat> beats = CinematicCopy::beats({words(31)});
        // mid(3) skips the lower-case "w1" and its space. The capital is given to the text before
        // it is cut, so w31 stays lower case at the start of the second beat.
        QCOMPARE(beats[0].lines, QStringList {QStringLiteral("W1 ") + words(30).mid(3)});
        QCOMPARE(beats[1].lines, QStringList {QStringLiteral("w31")});
        QCOMPARE(beats[1].durationMs, 2600.0);
    }

    void beatDuration_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<double>("ms");
        // The time is 1150 ms plus 380 per word, held between 2600 and 9000: 3 words would give
        // 2290 and are raised, 4 give 2670, and 21 would give 9130 and are cut.
        QTest::newRow("none") << 0 << 2600.0;
        QTest::newRow("negative") << -4 << 2600.0;
        QTest::newRow("three") << 3 << 2600.0;
        QTest::newRow("four") << 4 << 2670.0;
        QTest::newRow("ten") << 10 << 4950.0;
        QTest::newRow("twenty") << 20 << 8750.0;
        QTest::newRow("twenty-one") << 21 << 9000.0;
        QTest::newRow("a hundred") << 100 << 9000.0;
    }

    void beatDuration()
    {
        QFETCH(int, words);
        QFETCH(double, ms);
        QCOMPARE(CinematicCopy::beatDuration(words), ms);
    }
};

QV_TEST_CLASS(CinematicBeatsTest)
#include "CinematicBeatsTest.moc"

/*
 * Checks the text, symbols and tones that the dossier formatter produces, by comparing them with
 * literal expected values. Most cases are table driven: Qt Test calls a function ending in _data
 * to fill rows, then calls the function of the same base name once per row, where QFETCH reads the
 * columns back by name and type. Values with no sensible text, such as infinity, are expected as a
 * dash. The expected strings are US English, so the default locale has to be set before the first
 * row runs.
 */
#include "TestRegistry.h"

#include "core/insights/DossierFormat.h"

#include <cmath>
#include <limits>

#include <QLocale>
#include <QTest>

using namespace qv;

namespace {
// Infinity stands in for unusable input throughout the tables, where the text becomes the dash
// while symbol and tone may still be decided by the sign or size.
constexpr double inf = std::numeric_limits<double>::infinity();
const QString dash = QStringLiteral("\u2014");
} // namespace

class DossierFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the other tests. Expected strings such as "12,345" and
    // "Mar 4, 2025" depend on US English, and without this default the result could follow the
    // machine's own settings. The default is process-wide and nothing here restores it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // At most two adjacent units are shown, and a zero smaller unit is dropped. From one hour up
    // the smaller unit is minutes, and from one day up it is hours, so seconds appear only below
    // an hour.
    void durations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("hour and a half") << 5400.0 << "1h 30m";
        QTest::newRow("day and an hour") << 90000.0 << "1d 1h";
        QTest::newRow("seconds only") << 45.0 << "45s";
        QTest::newRow("just under an hour stays in minutes") << 3599.0 << "59m 59s";
        QTest::newRow("whole hour drops the zero minutes") << 3600.0 << "1h";
        QTest::newRow("whole day drops the zero hours") << 172800.0 << "2d";
        QTest::newRow("whole minutes drop the zero seconds") << 120.0 << "2m";
        QTest::newRow("nothing reads as zero seconds") << 0.0 << "0s";
        // 5429.9 seconds is 1h 30m and 29.9 seconds; the rest is under half a minute, so it rounds
        // away.
        QTest::newRow("fractions round to the smaller unit") << 5429.9 << "1h 30m";
        // 7199 seconds is 119.98 minutes, which rounds to 120. Rounding has to happen before the
        // split into hours and minutes, otherwise this would read "1h 60m" or "1h 59m".
        QTest::newRow("rounding carries into the larger unit") << 7199.0 << "2h";
        // 23 days take 1,987,200 seconds, leaving 12,800, or about 3.56 hours, which rounds to 4.
        QTest::newRow("many days") << 2'000'000.0 << "23d 4h";
        QTest::newRow("infinite") << inf << dash;
        QTest::newRow("not a number") << std::nan("") << dash;
        // Finite, yet still a dash: testing for infinity alone would not be enough, as the value
        // does not fit an integer count.
        QTest::newRow("beyond any count") << 1e300 << dash;
    }
    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(DossierFormat::duration(seconds), text);
    }

    // The magnitude picks the style: up to and including one it is a fraction shown as a
    // percentage with one decimal, above one it is a plain figure. The amount carries no sign, so
    // the arrow and tone are what tell a rise from a fall. Values streamed into a row must follow
    // the order of the addColumn calls.
    void deltas_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("tone");
        QTest::newRow("small rise") << 0.123 << "12.3%"
                                    << "arrow.up" << int(DossierTone::positive);
        QTest::newRow("exactly one") << 1.0 << "100.0%"
                                     << "arrow.up" << int(DossierTone::positive);
        QTest::newRow("zero") << 0.0 << "0.0%"
                              << "minus" << int(DossierTone::textTertiary);
        QTest::newRow("half a fall") << -0.5 << "50.0%"
                                     << "arrow.down" << int(DossierTone::caution);
        QTest::newRow("above one is a figure") << 1.5 << "1.5"
                                               << "arrow.up" << int(DossierTone::positive);
        QTest::newRow("large fall") << -3.0 << "3"
                                    << "arrow.down" << int(DossierTone::caution);
        QTest::newRow("grouped figure") << 12345.0 << "12,345"
                                        << "arrow.up" << int(DossierTone::positive);
        // The amount cannot be printed, but the sign is still known, so arrow and tone remain
        // those of a fall.
        QTest::newRow("infinite") << -inf << dash << "arrow.down" << int(DossierTone::caution);
    }
    void deltas()
    {
        QFETCH(double, value);
        QFETCH(QString, amount);
        QFETCH(QString, symbol);
        QFETCH(int, tone);
        QCOMPARE(DossierFormat::deltaAmount(value), amount);
        QCOMPARE(DossierFormat::deltaSymbol(value), symbol);
        // Tones travel through the table as int, which QFETCH handles without DossierTone being
        // registered as a metatype.
        QCOMPARE(int(DossierFormat::deltaTone(value)), tone);
    }

    // Whether a side gets a percent sign depends on both sides together: their sum must come close
    // to 100. The rows put 99.4 outside that tolerance and 99.6 inside it.
    void pairs_data()
    {
        QTest::addColumn<double>("you");
        QTest::addColumn<double>("them");
        QTest::addColumn<QString>("youText");
        QTest::addColumn<QString>("themText");
        QTest::newRow("shares of a whole") << 62.0 << 38.0 << "62%"
                                           << "38%";
        QTest::newRow("sum 99.4 is not a whole") << 60.0 << 39.4 << "60"
                                                 << "39.4";
        // 60.2 + 39.4 = 99.6 counts as a whole, so both sides lose their decimals; rounded
        // separately they print 60% and 39%, which need not add up to 100.
        QTest::newRow("sum 99.6 is a whole") << 60.2 << 39.4 << "60%"
                                             << "39%";
        QTest::newRow("counts") << 1200.0 << 800.0 << "1,200"
                                << "800";
        QTest::newRow("infinite side") << inf << 3.0 << dash << "3";
    }
    void pairs()
    {
        QFETCH(double, you);
        QFETCH(double, them);
        QFETCH(QString, youText);
        QFETCH(QString, themText);
        // pairFormat looks at both values once and returns a callable, so the two sides are
        // printed in the same style. Formatting them independently could mix percentages with
        // plain figures.
        const auto format = DossierFormat::pairFormat({you, them});
        QCOMPARE(format(you), youText);
        QCOMPARE(format(them), themText);
    }

    void health_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<int>("tone");
        QTest::newRow("fraction") << 0.62 << "62" << int(DossierTone::accent);
        QTest::newRow("one is a hundred") << 1.0 << "100" << int(DossierTone::positive);
        // The figure rounds to 40 while the tone is taken from 39.6, so a score can print the same
        // number as another and have a different tone.
        QTest::newRow("tone follows the unrounded value") << 39.6 << "40" << int(DossierTone::caution);
        QTest::newRow("already out of 100") << 65.0 << "65" << int(DossierTone::positive);
        // Scores up to one are scaled by 100, and larger ones are taken as already out of 100. So
        // 1.0 gives 100, but 1.5 stays 1.5, prints as 2 and gets the low tone.
        QTest::newRow("above one stays") << 1.5 << "2" << int(DossierTone::caution);
        QTest::newRow("infinite") << inf << dash << int(DossierTone::positive);
    }
    void health()
    {
        QFETCH(double, score);
        QFETCH(QString, figure);
        QFETCH(int, tone);
        // Normalise first, then pass the same unrounded result to both calls; giving healthTone
        // the raw 0.62 would judge it as 0.62 out of 100.
        const double s = DossierFormat::healthOutOf100(score);
        QCOMPARE(DossierFormat::whole(s), figure);
        QCOMPARE(int(DossierFormat::healthTone(s)), tone);
    }

    // Zero to one reads as a percentage, while a score above one is printed as it stands, without
    // a percent sign.
    void signalScores_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0%";
        QTest::newRow("one") << 1.0 << "100%";
        QTest::newRow("above one") << 1.5 << "1.5";
        QTest::newRow("whole") << 72.0 << "72";
        QTest::newRow("infinite") << inf << dash;
        QTest::newRow("not a number") << std::nan("") << dash;
    }
    void signalScores()
    {
        QFETCH(double, score);
        QFETCH(QString, text);
        QCOMPARE(DossierFormat::signalScore(score), text);
    }

    // Unlike deltas and signal scores, the input here is a fraction at any size, so 1.3 becomes
    // 130% instead of a plain figure.
    void percentages_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << 0.72 << 0 << "72%";
        QTest::newRow("above one") << 1.3 << 0 << "130%";
        // -0.001 is -0.1%, which rounds to negative zero; the sign has to be dropped or the text
        // would be "-0%".
        QTest::newRow("tiny negative is not minus zero") << -0.001 << 0 << "0%";
        QTest::newRow("grouped") << 123.45 << 0 << "12,345%";
        QTest::newRow("huge") << 1e200 << 0 << dash;
        QTest::newRow("infinite") << inf << 1 << dash;
    }
    void percentages()
    {
        QFETCH(double, fraction);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(DossierFormat::percent(fraction, digits), text);
    }

    // One word can get different tones from the two lookups: "Improving" is positive for a run but
    // neutral for a signal, and "decreasing" is accent for a run but caution for a signal.
    // Matching ignores case and needs the whole text. Unmatched words fall back to accent for runs
    // and textTertiary for signals.
    void directions_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("runTone");
        QTest::addColumn<int>("signalTone");
        QTest::newRow("Improving") << "Improving" << int(DossierTone::positive) << int(DossierTone::textTertiary);
        QTest::newRow("WORSENING") << "WORSENING" << int(DossierTone::caution) << int(DossierTone::textTertiary);
        QTest::newRow("Rising") << "Rising" << int(DossierTone::positive) << int(DossierTone::positive);
        QTest::newRow("decreasing") << "decreasing" << int(DossierTone::accent) << int(DossierTone::caution);
        QTest::newRow("flat") << "flat" << int(DossierTone::accent) << int(DossierTone::textTertiary);
        QTest::newRow("a phrase is not a word")
            << "slowly improving" << int(DossierTone::accent) << int(DossierTone::textTertiary);
    }
    void directions()
    {
        QFETCH(QString, word);
        QFETCH(int, runTone);
        QFETCH(int, signalTone);
        QCOMPARE(int(DossierFormat::directionTone(word)), runTone);
        QCOMPARE(int(DossierFormat::signalDirectionTone(word)), signalTone);
    }

    void countsAndPositions()
    {
        QCOMPARE(DossierFormat::grouped(12345), QStringLiteral("12,345"));
        QCOMPARE(DossierFormat::plain(1200), QStringLiteral("1200"));
        // Positions are padded to at least two digits, so 1 gives "01" while 100 is not cut.
        QCOMPARE(DossierFormat::position(1), QStringLiteral("01"));
        QCOMPARE(DossierFormat::position(100), QStringLiteral("100"));
        QCOMPARE(DossierFormat::runDate(QDateTime(QDate(2025, 3, 4), QTime(12, 0))), QStringLiteral("Mar 4, 2025"));
        // A missing direction gets the same accent tone as an unrecognised word.
        QCOMPARE(int(DossierFormat::directionTone(std::nullopt)), int(DossierTone::accent));
    }
};

// The Q_OBJECT class is defined in a source file, so the moc output is included after it for the
// meta-object code to see the full class.
QV_TEST_CLASS(DossierFormatTest)
#include "DossierFormatTest.moc"

/*
 * Checks how SignalRun turns JSON with base64 samples into series, and how a series is read
 * between its samples. decode() treats two kinds of bad input differently: a wrong structure
 * empties the whole run, source included, while bad sample data costs only the series that holds
 * it. The tests start from short literal inputs whose bytes can be worked out by hand, and the
 * last one looks at the run bundled with the program.
 */
#include "TestRegistry.h"

#include "core/signallab/SignalRun.h"

#include <QTest>

using namespace qv;
using Side = SignalRun::Series::Side;

namespace {

// Keeps the order and any repeats of the decoded series, since both are part of what decodes()
// compares.
QStringList keys(const SignalRun& run)
{
    QStringList result;
    for (const auto& series : run.series)
        result.append(series.key);
    return result;
}

} // namespace

class SignalRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("keys");
        // "AP8=" is the bytes 0 and 255; "AID/" 0, 128, 255; "AAAA" three zeros; "AAAAAA==" four.
        QTest::newRow("without order: keys sorted")
            << QByteArray(R"({"source": "lab", "series": {"b": {"you": "AP8=", "them": "AP8="},
                                                         "a": {"you": "AID/", "them": "AID/"}}})")
            << "lab" << QStringList {"a", "b"};
        QTest::newRow("order decides; a key without series is passed over")
            << QByteArray(R"({"source": "lab", "order": ["b", "x", "a"],
                              "series": {"a": {"you": "AP8=", "them": "AP8="}, "b": {"you": "AP8=", "them": "AP8="}}})")
            << "lab" << QStringList {"b", "a"};
        QTest::newRow("a key named twice comes twice")
            << QByteArray(R"({"source": "lab", "order": ["a", "a"], "series": {"a": {"you": "AP8=", "them": "AP8="}}})")
            << "lab" << QStringList {"a", "a"};
        // An empty list is an order that names nothing, so no series is left, but the run stays
        // valid and keeps its source. The null in the next row counts as no order at all.
        QTest::newRow("empty order: no series")
            << QByteArray(R"({"source": "lab", "order": [], "series": {"a": {"you": "AP8=", "them": "AP8="}}})")
            << "lab" << QStringList {};
        QTest::newRow("null order counts as none")
            << QByteArray(R"({"source": "lab", "order": null, "series": {"a": {"you": "AP8=", "them": "AP8="}}})")
            << "lab" << QStringList {"a"};
        // The lengths are 3 and 4 bytes; the series is dropped whole, not cut to the shorter side.
        QTest::newRow("unequal lengths dropped")
            << QByteArray(R"({"source": "lab", "series": {"a": {"you": "AAAA", "them": "AAAAAA=="},
                                                         "b": {"you": "AP8=", "them": "AP8="}}})")
            << "lab" << QStringList {"b"};
        // Equal lengths are not enough: a series needs at least two samples on each side.
        QTest::newRow("one sample each dropped")
            << QByteArray(R"({"source": "lab", "series": {"a": {"you": "AA==", "them": "/w=="}}})") << "lab"
            << QStringList {};
        // Each of the first four series has one fault: missing padding, a character outside the
        // alphabet, a line break, and padding in the middle. In the raw string \n reaches the JSON
        // parser as an escape, so the decoded text does contain a line break.
        QTest::newRow("malformed base64 drops that series only")
            << QByteArray(R"({"source": "lab", "series": {"a": {"you": "AP8", "them": "AP8="},
                                                         "b": {"you": "AP8=", "them": "AP*="},
                                                         "c": {"you": "AP\n8=", "them": "AP8="},
                                                         "d": {"you": "A=P8", "them": "AP8="},
                                                         "e": {"you": "AP8=", "them": "AP8="}}})")
            << "lab" << QStringList {"e"};
        // Series b is well formed here, yet it goes too, and so does the source: a missing field
        // is a fault of structure, not of data.
        QTest::newRow("a missing them empties the run") << QByteArray(
            R"({"source": "lab", "series": {"a": {"you": "AP8="}, "b": {"you": "AP8=", "them": "AP8="}}})")
                                                        << "" << QStringList {};
        QTest::newRow("a series that is not an object empties the run")
            << QByteArray(R"({"source": "lab", "series": {"a": "AP8=", "b": {"you": "AP8=", "them": "AP8="}}})") << ""
            << QStringList {};
        QTest::newRow("order with a number empties the run")
            << QByteArray(R"({"source": "lab", "order": ["a", 1], "series": {"a": {"you": "AP8=", "them": "AP8="}}})")
            << "" << QStringList {};
        QTest::newRow("no source") << QByteArray(R"({"series": {"a": {"you": "AP8=", "them": "AP8="}}})") << ""
                                   << QStringList {};
        QTest::newRow("a number for the source")
            << QByteArray(R"({"source": 3, "series": {"a": {"you": "AP8=", "them": "AP8="}}})") << "" << QStringList {};
        QTest::newRow("not JSON") << QByteArray("{\"source\"") << "" << QStringList {};
        QTest::newRow("a list") << QByteArray("[]") << "" << QStringList {};
    }

    void decodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, source);
        QFETCH(QStringList, keys);
        const SignalRun run = SignalRun::decode(json);
        QCOMPARE(run.source, source);
        // The fetched variable hides the helper of the same name, so the helper is called through
        // the global scope.
        QCOMPARE(::keys(run), keys);
    }

    void bytesBecomeSamples()
    {
        const SignalRun run = SignalRun::decode(R"({"source": "s", "series": {"a": {"you": "AID/", "them": "/4AA"}}})");
        QCOMPARE(run.series.size(), 1);
        // A byte is divided by 255, so 0, 128 and 255 become 0, about 0.502 and 1. The other side
        // holds the same bytes in reverse.
        QCOMPARE(run.series[0].you, QList<double>({0.0, 128.0 / 255, 1.0}));
        QCOMPARE(run.series[0].them, QList<double>({1.0, 128.0 / 255, 0.0}));
        QCOMPARE(run.points(), 3);
        // A run without series has no length to report and gives 0.
        QCOMPARE(SignalRun {}.points(), 0);
    }

    void sampling_data()
    {
        QTest::addColumn<QList<double>>("samples");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("value");
        // With samples 0 and 1 the result is the blend curve itself, with no scaling.
        const QList<double> ramp {0, 1};
        QTest::newRow("middle") << ramp << 0.5 << 0.5;
        // A straight line would give 0.25. The expected value fits 3t² - 2t³, which is 0.1875 -
        // 0.03125 = 0.15625, so the curve is flat at each sample; halfway it agrees with the line.
        QTest::newRow("quarter") << ramp << 0.25 << 0.15625;
        QTest::newRow("before the start") << ramp << -3.0 << 0.0;
        QTest::newRow("after the end") << ramp << 7.0 << 1.0;
        QTest::newRow("whole position") << QList<double> {0.2, 0.9, 0.4} << 1.0 << 0.9;
        // The position counts in samples: 1.5 is halfway between the second and third, (0.9 + 0.4)
        // / 2 = 0.65.
        QTest::newRow("between later samples") << QList<double> {0.2, 0.9, 0.4} << 1.5 << 0.65;
        QTest::newRow("infinity") << ramp << qInf() << 1.0;
        // NaN compares false with everything, so an ordinary range check would let it through to
        // the index.
        QTest::newRow("not a number reads as the start") << ramp << qQNaN() << 0.0;
        QTest::newRow("one sample") << QList<double> {0.3} << 4.0 << 0.3;
        QTest::newRow("no samples") << QList<double> {} << 0.0 << 0.0;
    }

    void sampling()
    {
        QFETCH(QList<double>, samples);
        QFETCH(double, t);
        QFETCH(double, value);
        const SignalRun::Series series {"a", samples, {}};
        QCOMPARE(series.value(Side::you, t), value);
        // The other side has no samples and reads 0 at each position in the table, infinity and
        // NaN among them.
        QCOMPARE(series.value(Side::them, t), 0.0);
    }

    void bundledRunLoads()
    {
        const SignalRun& run = SignalRun::bundled();
        QVERIFY(!run.source.isEmpty());
        QVERIFY(run.series.size() >= 10);
        QVERIFY(run.points() >= 2);
        for (const auto& series : run.series) {
            // All series share one length on both sides, so a position that is valid for one is
            // valid for the rest. The cast gives both arguments the same type.
            QCOMPARE(series.you.size(), qsizetype(run.points()));
            QCOMPARE(series.them.size(), series.you.size());
        }
        // Comparing addresses shows that a second call returns the same object, not a newly
        // decoded copy.
        QCOMPARE(&SignalRun::bundled(), &run);
    }
};

QV_TEST_CLASS(SignalRunTest)
#include "SignalRunTest.moc"

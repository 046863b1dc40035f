/*
 * Checks how SampleReport::load joins a report file and a chart-data file into one value, and how
 * charts() picks the charts that go with a section id. Apart from the bundled sample and one
 * report filled by hand, the tests write small JSON texts to a temporary folder through Resources
 * and load them from there. The expected percentages are worked out from the counts and shares in
 * kProgression, so those numbers have to change together.
 */
#include "TestRegistry.h"

#include "core/signallab/SampleReport.h"
#include "core/signallab/SignalLabMath.h"

#include <numeric>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Three measured days; the user sent 10, 0 and 5 messages.
const QByteArray kProgression = R"({
    "x": ["2024-03-01", "2024-03-02", "2024-03-03"],
    "labels": [{"label": "Affection"}],
    "sender_message_counts": {"you": [10, 0, 5], "partner": [2, 2, 2]},
    "by_sender_counts": {"you": {"Affection": [2, 0, 1]}, "partner": {"Affection": [1, 1, 0]}},
    "by_sender": {"you": {"Affection": [0.2, 0.5, null, 0.1]}, "partner": {"Affection": [0.5, 0.5, 0]}}
})";

// The escalation series mixes a number, a null and a numeric string, while the repair series ends
// in a true zero, so one load covers both missing readings and a reading of nothing.
const QByteArray kChartData = R"({"progression": )" + kProgression + R"(,
    "participantLabels": {"you": "Nora", "partner": "Eli"},
    "timeSeries": {"escalation_density_per_100": [1.5, null, "2"], "repair_rate": [0.5, 0.25, 0]}})";

const QByteArray kReport = R"({"title": "Nora and Eli", "disclosure": "Not real.", "limitations": "Only text.",
    "messageCount": 57.9, "days": 3,
    "sections": [{"id": "green-lights", "title": "Green lights", "paragraphs": ["One.", "Two."]}]})";

// Writes the two resources into a fresh folder and loads them from there.
class Resources
{
public:
    // Both files are written before the load, so one object can be loaded again with other texts;
    // the later pair replaces the earlier one.
    std::optional<SampleReport> load(const QByteArray& report, const QByteArray& chartData)
    {
        write(QStringLiteral("public-sample-report.json"), report);
        write(QStringLiteral("public-sample-chart-data.json"), chartData);
        return SampleReport::load(m_dir.path());
    }

    // Truncate drops the old contents, so a shorter text leaves no tail of a longer one behind it.
    // Called alone, this leaves the folder with only one of the two files.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    QString path() const { return m_dir.path(); }

private:
    // QTemporaryDir deletes the folder and its files when this object goes, so a path taken from
    // path() is good only while the Resources object lives.
    QTemporaryDir m_dir;
};

// Takes the whole member, key included, and not just its value. An empty argument leaves out the
// comma as well, so the text stays valid JSON and only the member is absent. There is no
// timeSeries in the result.
QByteArray withLabels(const QByteArray& labels)
{
    return R"({"progression": )" + kProgression + (labels.isEmpty() ? QByteArray() : ", " + labels) + "}";
}

} // namespace

class SampleReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBothResources()
    {
        Resources resources;
        const auto report = resources.load(kReport, kChartData);
        QVERIFY(report);
        QCOMPARE(report->title, QStringLiteral("Nora and Eli"));
        QCOMPARE(report->disclosure, QStringLiteral("Not real."));
        QCOMPARE(report->limitations, QStringLiteral("Only text."));
        // The fixture says 57.9: the fraction is cut off, where rounding would give 58.
        QCOMPARE(report->messageCount, 57);
        QCOMPARE(report->days, 3);
        QCOMPARE(report->sections, QList<SampleReport::Section>({{"green-lights", "Green lights", {"One.", "Two."}}}));
        QCOMPARE(report->youLabel, QStringLiteral("Nora"));
        QCOMPARE(report->themLabel, QStringLiteral("Eli"));
        QCOMPARE(report->lab.youLabel(), QStringLiteral("Nora"));
        QVERIFY(report->lab.turningPoints().isEmpty());
        // The chart dates are the lab's own timestamps, so index i means the same day in the
        // report's charts and in the lab.
        QCOMPARE(report->chartDates, report->lab.timestamps());
        QCOMPARE(report->chartDates.size(), 3);
        // The null and the string "2" both become gaps. They keep their places in the list, or
        // later values would slide onto the wrong day.
        QCOMPARE(report->escalation, QList<std::optional<double>>({1.5, std::nullopt, std::nullopt}));
        // The closing 0 is a reading and stays 0.0; only a value that is not a number turns into a
        // gap.
        QCOMPARE(report->repair, QList<std::optional<double>>({0.5, 0.25, 0.0}));
        // Shares [0.2, 0.5, null, 0.1] over counts [10, 0, 5]: the second day had no message, the
        // third no share, the fourth no count.
        QCOMPARE(report->affectionYou, QList<std::optional<double>>({20.0, std::nullopt, std::nullopt, std::nullopt}));
        // The partner sent 2 messages on each day, so no day is a gap: the shares 0.5, 0.5 and 0
        // become 50, 50 and 0 percent. Compare the user's second day, where a share of 0.5 is
        // dropped because the count is 0.
        QCOMPARE(report->affectionThem, QList<std::optional<double>>({50.0, 50.0, 0.0}));
    }

    // Each row spoils one of the two texts and keeps the other loadable, so the refusal can be put
    // down to the defect the row names. The missing timeSeries in the withLabels rows is not that
    // defect, as defaults() loads without one.
    void refuses_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("chartData");
        QTest::newRow("no participant labels") << kReport << withLabels({});
        // One label of the wrong type refuses the whole load. It does not fall back to "Them",
        // which is kept for a label that is absent.
        QTest::newRow("a number among the participant labels")
            << kReport << withLabels(R"("participantLabels": {"you": "Nora", "partner": 7})");
        QTest::newRow("participant labels a list") << kReport << withLabels(R"("participantLabels": ["Nora"])");
        QTest::newRow("no progression") << kReport << QByteArray(R"({"participantLabels": {}})");
        // An empty participantLabels object is accepted in defaults(), so here it is the empty
        // progression that is refused.
        QTest::newRow("a progression without a data set")
            << kReport << QByteArray(R"({"progression": {"x": []}, "participantLabels": {}})");
        // This text breaks off after the key and cannot be parsed, while the "[]" in the next rows
        // parses well but has a list where an object is needed.
        QTest::newRow("report not JSON") << QByteArray("{\"title\": ") << kChartData;
        QTest::newRow("report a list") << QByteArray("[]") << kChartData;
        QTest::newRow("chart data a list") << kReport << QByteArray("[]");
    }

    void refuses()
    {
        QFETCH(QByteArray, report);
        QFETCH(QByteArray, chartData);
        Resources resources;
        QVERIFY(!resources.load(report, chartData));
    }

    // Only the report is written, so the chart data is the missing file; a good report alone is
    // not enough.
    void aMissingFileGivesNothing()
    {
        Resources resources;
        resources.write(QStringLiteral("public-sample-report.json"), kReport);
        QVERIFY(!SampleReport::load(resources.path()));
    }

    // Fields that are absent or of the wrong type fall back one by one and do not refuse the
    // report. The string "57" is not converted and counts as 0. The 1e300 is a number but lies far
    // outside the range of int, where a plain C++ cast has no defined result, so it must also come
    // out as 0.
    void defaults()
    {
        Resources resources;
        const auto report = resources.load(
            R"({"messageCount": "57", "days": 1e300, "sections": "none"})", withLabels(R"("participantLabels": {})"));
        QVERIFY(report);
        QCOMPARE(report->title, QStringLiteral("Sample report"));
        QCOMPARE(report->disclosure, QString());
        QCOMPARE(report->limitations, QString());
        QCOMPARE(report->messageCount, 0);
        QCOMPARE(report->days, 0);
        QVERIFY(report->sections.isEmpty());
        QCOMPARE(report->youLabel, QStringLiteral("You"));
        QCOMPARE(report->themLabel, QStringLiteral("Them"));
        QVERIFY(report->escalation.isEmpty());
        QVERIFY(report->repair.isEmpty());
        // The fallback name also reaches the chart, since the ribbon's label is made from the
        // participant's label.
        QCOMPARE(report->charts(u"green-lights")[0].ribbons[0].label, QStringLiteral("You · Affection"));
    }

    // Each row gives the ids expected to survive, in order, and the number of paragraphs summed
    // over those sections.
    void sections_data()
    {
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("paragraphs");
        // Sections "a" and "c" stay, the first with no paragraphs and the second with a string in
        // their place, which counts as none. The others lack an id or a title, or have a number as
        // id.
        QTest::newRow("sections without an id or a title are passed over")
            << QByteArray(R"([{"id": "a", "title": "A"}, {"title": "B"}, {"id": "c", "title": "C", "paragraphs": "x"},
                             {"id": "d"}, {"id": 4, "title": "D"}])")
            << QStringList {"a", "c"} << 0;
        // One number in the list discards all its paragraphs, so "x" goes too, but the section
        // itself stays.
        QTest::newRow("paragraphs with a number are none") << QByteArray(R"([{"id": "a", "title": "A",
                                                                           "paragraphs": ["x", 1]}])")
                                                           << QStringList {"a"} << 0;
        // The stray "b" costs the good section "a" its place as well: the list is taken whole or
        // not at all.
        QTest::newRow("a list with anything but objects is no list")
            << QByteArray(R"([{"id": "a", "title": "A", "paragraphs": ["x"]}, "b"])") << QStringList {} << 0;
        QTest::newRow("paragraphs kept") << QByteArray(R"([{"id": "a", "title": "A", "paragraphs": ["x", "y"]}])")
                                         << QStringList {"a"} << 2;
    }

    void sections()
    {
        QFETCH(QByteArray, sections);
        QFETCH(QStringList, ids);
        QFETCH(int, paragraphs);
        Resources resources;
        // The chart data is the good fixture in each row and the load must succeed, so faulty
        // sections thin out the report without refusing it.
        const auto report = resources.load(R"({"sections": )" + sections + "}", kChartData);
        QVERIFY(report);
        QStringList actual;
        int paragraphCount = 0;
        for (const auto& section : report->sections) {
            actual.append(section.id);
            paragraphCount += int(section.paragraphs.size());
        }
        QCOMPARE(actual, ids);
        QCOMPARE(paragraphCount, paragraphs);
    }

    void withoutBySenderTheWarmthChartIsEmpty()
    {
        Resources resources;
        QByteArray progression = kProgression;
        // The key is renamed, not cut out, which keeps the JSON valid. The pattern includes the
        // closing quote and colon, so by_sender_counts is left alone and the lab still has its
        // counts.
        progression.replace(R"("by_sender": {)", R"("by_sender_elsewhere": {)");
        const auto report = resources.load(
            kReport, R"({"progression": )" + progression + R"(, "participantLabels": {"you": "Nora"}})");
        QVERIFY(report);
        QVERIFY(report->affectionYou.isEmpty());
        QVERIFY(report->affectionThem.isEmpty());
        // Each side falls back separately: "you" is named in this text and "partner" is not.
        QCOMPARE(report->themLabel, QStringLiteral("Them"));
    }

    void chartsAfterSections()
    {
        Resources resources;
        const auto report = resources.load(kReport, kChartData);
        QVERIFY(report);

        // The fixture's only section is green-lights, yet this id gives a chart: charts() goes by
        // the id it is handed and does not need a section with that id in the report.
        const auto heat = report->charts(u"nora-and-eli");
        QCOMPARE(heat.size(), 1);
        QCOMPARE(heat[0].title, QStringLiteral("When the conversation heats up"));
        QCOMPARE(heat[0].note, QStringLiteral("Escalation readings across every measured day."));
        QCOMPARE(heat[0].ribbons, QList<SampleReport::Ribbon>({{"Escalation", 0xD9A35F, report->escalation}}));

        const auto repair = report->charts(u"emotional-dynamics-warm-fast-and-poorly-cooled");
        QCOMPARE(repair.size(), 1);
        QCOMPARE(repair[0].title, QStringLiteral("Repair across the whole relationship"));
        QCOMPARE(repair[0].note,
            QStringLiteral("All 3 measured days from the saved report. The chart builder below uses the same data."));
        QCOMPARE(repair[0].ribbons, QList<SampleReport::Ribbon>({{"Repair", 0x8FCBD0, report->repair}}));

        const auto warmth = report->charts(u"green-lights");
        QCOMPARE(warmth.size(), 1);
        QCOMPARE(warmth[0].title, QStringLiteral("Who brings the warmth?"));
        QCOMPARE(warmth[0].note,
            QStringLiteral("Affection signals as a share of each person’s messages that day. Gaps mean that person "
                           "sent no messages."));
        QCOMPARE(warmth[0].ribbons,
            QList<SampleReport::Ribbon>({{"Nora · Affection", 0x52D6E6, report->affectionYou},
                {"Eli · Affection", 0xE9A654, report->affectionThem}}));

        // Ids are matched with regard to case, and an unknown or empty id gives an empty list.
        QVERIFY(report->charts(u"Green-lights").isEmpty());
        QVERIFY(report->charts(u"").isEmpty());
    }

    // The report is filled by hand with 412 dates and nothing else, which shows that the number in
    // the note comes from the size of chartDates.
    void repairNoteCountsTheMeasuredDays()
    {
        SampleReport report;
        report.chartDates = QList<double>(412, 0.0);
        QCOMPARE(report.charts(u"emotional-dynamics-warm-fast-and-poorly-cooled")[0].note,
            QStringLiteral("All 412 measured days from the saved report. The chart builder below uses the same data."));
    }

    // The application's own sample: the page's three charts, and the lab's two initial signals with
    // counts on both sides.
    void bundledSample()
    {
        const auto report = SampleReport::load();
        QVERIFY(report);
        QVERIFY(!report->title.isEmpty());
        QVERIFY(!report->disclosure.isEmpty());
        QVERIFY(!report->limitations.isEmpty());
        // These are lower bounds and not exact figures, so the bundled text and data can be
        // replaced without touching the test as long as they stay large enough.
        QVERIFY(report->messageCount > 1000);
        QVERIFY(report->days >= report->chartDates.size());
        QVERIFY(report->sections.size() >= 3);
        const qsizetype n = report->chartDates.size();
        QVERIFY(n > 300);
        // Values are matched to dates by index, so each series needs exactly one entry per chart
        // date, gaps included.
        QCOMPARE(report->escalation.size(), n);
        QCOMPARE(report->repair.size(), n);
        QCOMPARE(report->affectionYou.size(), n);
        QCOMPARE(report->affectionThem.size(), n);

        // Counting through the report's own section ids proves that the three charts can be
        // reached. Renaming a section in the bundled file would lose its chart and fail here.
        int charts = 0;
        for (const auto& section : report->sections) {
            for (const auto& chart : report->charts(section.id)) {
                ++charts;
                for (const auto& ribbon : chart.ribbons) {
                    QCOMPARE(ribbon.values.size(), n);
                    // Fewer than a quarter of the days may be gaps; with 400 days that means at
                    // most 99.
                    QVERIFY(std::count(ribbon.values.cbegin(), ribbon.values.cend(), std::nullopt) < n / 4);
                }
            }
        }
        QCOMPARE(charts, 3);

        for (const QString& label : {QStringLiteral("Affection"), QStringLiteral("Repair")}) {
            const auto signal = report->lab.signal(label);
            QVERIFY(signal);
            QCOMPARE(signal->family, QStringLiteral("report_signals"));
            const auto source = report->lab.sources().value(label);
            // The qint64 start value sets the type of the sum, since std::accumulate adds in the
            // type of its third argument.
            QVERIFY(std::accumulate(source.countsYou.cbegin(), source.countsYou.cend(), qint64(0)) > 100);
            QVERIFY(std::accumulate(source.countsThem.cbegin(), source.countsThem.cend(), qint64(0)) > 100);
        }
        // Silences show in the lab.
        QVERIFY(!SignalLabMath::silences(report->lab.timestamps(), 14).isEmpty());
    }
};

QV_TEST_CLASS(SampleReportTest)
#include "SampleReportTest.moc"

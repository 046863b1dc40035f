/*
 * Starts from one bundled sample report, has a largereport function grow a single part of it, and
 * checks the resulting bytes. The data-driven shapes test first has ReportPayload::parse accept
 * the bytes, then reads them again as plain JSON beside the untouched sample, so both the grown
 * list and its neighbours can be compared. The scene and long-text tests look at the parsed
 * JobReport instead, since they are about what the reader hands on. Nothing is shared between
 * tests: each one reads the sample afresh.
 */
#include "LargeReport.h"
#include "TestRegistry.h"

#include "core/report/JobReport.h"
#include "core/report/ReportPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace qv;

namespace {

QByteArray sample()
{
    const std::optional<QByteArray> bytes = ReportPayload::readSample();
    // Stops the whole run, since every test here starts from these bytes; past this point the
    // optional is known to hold a value.
    if (!bytes)
        qFatal("The sample report is not among the resources.");
    return *bytes;
}

// Follows `path` one object key at a time; an empty path gives `value` back. A missing key, or a
// step into something that isn't an object, ends as an undefined value rather than an error, which
// toArray() then turns into an empty list. Keys can't step into arrays, so callers pick the entry
// themselves and start again from it.
QJsonValue member(QJsonValue value, const QStringList& path)
{
    for (const QString& key : path)
        value = value.toObject().value(key);
    return value;
}

// The shared start of several paths; a caller appends the keys below it.
const QStringList taxonomy {"results", "metrics", "taxonomy_142", "data"};

// How many different values `key` takes across the entries of `list`.
qsizetype distinct(const QJsonArray& list, const QString& key)
{
    // An entry whose key is missing or not a string counts as the empty string, so all such
    // entries together add one value: "a", "a" and a missing one give 2.
    QSet<QString> seen;
    for (const QJsonValue& entry : list)
        seen.insert(entry.toObject().value(key).toString());
    return seen.size();
}

} // namespace

// The large report tool's shapes of one list grown over another: each reads as a report, carries
// the counts it was asked for where the reply keeps them, and leaves the rest of the sample alone.
class LargeReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shapes_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("count");
        // One entry is the edge where first and last are the same; 300 goes well past the 43
        // different labels checked below. The names must match the strings compared in shapes().
        for (const char* shape : {"repeated labels", "older taxonomy", "loops and episodes", "evidence", "signal names",
                 "timeline buckets"}) {
            QTest::addRow("%s 1", shape) << shape << 1;
            QTest::addRow("%s 300", shape) << shape << 300;
        }
    }

    void shapes()
    {
        QFETCH(QString, shape);
        QFETCH(int, count);
        const QByteArray original = sample();
        const QJsonValue before = QJsonDocument::fromJson(original).object();
        QByteArray bytes;
        // The last branch here builds the timeline buckets, while the last branch of the checks
        // below is for the signal names, so a new shape needs its own branch in both.
        if (shape == QLatin1String("repeated labels"))
            bytes = largereport::withRepeatedLabels(original, count);
        else if (shape == QLatin1String("older taxonomy"))
            bytes = largereport::withOlderTaxonomy(original, count, count / 3 + 1);
        else if (shape == QLatin1String("loops and episodes"))
            bytes = largereport::withLoopsAndEpisodes(original, count);
        else if (shape == QLatin1String("evidence"))
            bytes = largereport::withLongEvidence(original, count);
        else if (shape == QLatin1String("signal names"))
            bytes = largereport::withSignalNames(original, count);
        else
            bytes = largereport::withTimelineBuckets(original, count);
        // Only acceptance matters here; the checks that follow read the JSON itself, so they see
        // what was sent rather than what the reader keeps.
        QVERIFY(ReportPayload::parse(bytes).has_value());
        const QJsonValue reply = QJsonDocument::fromJson(bytes).object();
        // The narrated report stays the sample's.
        QCOMPARE(member(reply, {"results", "cinematic"}), member(before, {"results", "cinematic"}));

        if (shape == QLatin1String("repeated labels")) {
            const QJsonValue progression = member(reply, taxonomy + QStringList {"label_progression_v1"});
            const QJsonArray x = member(progression, {"x"}).toArray();
            QCOMPARE(x.size(), count);
            QCOMPARE(x.first(), member(before, taxonomy + QStringList {"label_progression_v1", "x"}).toArray().first());
            // One entry a day: a count of 1 ends on 2025-03-03, a count of 300 is 299 days later,
            // on 2025-12-27.
            QCOMPARE(x.last().toString(), QDate(2025, 3, 3).addDays(count - 1).toString(Qt::ISODate));
            const QJsonArray labels = member(progression, {"labels"}).toArray();
            QCOMPARE(labels.size(), count);
            // Labels start to repeat after 43 different ones: 1 entry gives 1, 300 entries give
            // 43.
            QCOMPARE(distinct(labels, "label"), std::min<qsizetype>(count, 43));
            // The series stay as sent.
            QCOMPARE(member(progression, {"series"}),
                member(before, taxonomy + QStringList {"label_progression_v1", "series"}));
        } else if (shape == QLatin1String("older taxonomy")) {
            const QJsonValue data = member(reply, taxonomy);
            QVERIFY(!data.toObject().contains("label_progression_v1"));
            const QJsonArray buckets = member(data, {"canonical_timeline"}).toArray();
            QCOMPARE(buckets.size(), count);
            QCOMPARE(buckets.last(), QJsonValue(QJsonObject()));
            const QJsonArray top = member(data, {"top_labels"}).toArray();
            // The same sum as in the call above: 1 label for a count of 1, 101 for 300, so at 300
            // the two lists differ in length.
            QCOMPARE(top.size(), count / 3 + 1);
            QCOMPARE(distinct(top, "label"), 1);
        } else if (shape == QLatin1String("loops and episodes")) {
            const QJsonArray loops = member(reply, {"results", "patternMemory", "dominant_loops"}).toArray();
            const QJsonArray episodes = member(reply, {"results", "episodePatterns"}).toArray();
            QCOMPARE(loops.size(), count);
            QCOMPARE(episodes.size(), count);
            QCOMPARE(distinct(loops, "loop_type"), 1);
            QCOMPARE(distinct(episodes, "recurrence_type"), 1);
            // Each list holds a single value throughout, so comparing the first entries shows that
            // loops and episodes share it.
            QCOMPARE(loops.first().toObject().value("loop_type"), episodes.first().toObject().value("recurrence_type"));
            QCOMPARE(loops.last().toObject().value("count").toInt(), 2);
        } else if (shape == QLatin1String("evidence")) {
            const QJsonArray evidence
                = member(reply, {"results", "metrics", "gottman_ratio", "data", "evidence"}).toArray();
            QCOMPARE(evidence.size(), count);
            // Ids must stay unique however long the list grows; entries without one would collapse
            // into a single value.
            QCOMPARE(distinct(evidence, "id"), count);
        } else if (shape == QLatin1String("timeline buckets")) {
            const QJsonArray buckets = member(reply, {"results", "timeline", "buckets"}).toArray();
            QCOMPARE(buckets.size(), count);
            QCOMPARE(buckets.first(), QJsonValue(QJsonObject()));
            QCOMPARE(buckets.last(), QJsonValue(QJsonObject()));
            // The taxonomy's own timeline stays the sample's.
            QCOMPARE(member(reply, taxonomy + QStringList {"canonical_timeline"}),
                member(before, taxonomy + QStringList {"canonical_timeline"}));
        } else {
            const QJsonArray buckets = member(reply, {"results", "timeline", "buckets"}).toArray();
            const QJsonObject sent = member(buckets.first(), {"participant_signals", "sent"}).toObject();
            const QJsonObject sampleSent = member(
                member(before, {"results", "timeline", "buckets"}).toArray().first(), {"participant_signals", "sent"})
                                               .toObject();
            // Names are added to the sample's own and none are removed, so a count below the
            // sample's number leaves that number standing.
            QCOMPARE(sent.size(), std::max<qsizetype>(count, sampleSent.size()));
            for (auto it = sampleSent.constBegin(); it != sampleSent.constEnd(); ++it)
                QCOMPARE(sent.value(it.key()), it.value());
            // Only the first bucket grows.
            QCOMPARE(buckets.last(), member(before, {"results", "timeline", "buckets"}).toArray().last());
        }
    }

    // Many scenes of one line each: the report narrates every one, and only a headline each.
    void oneLineScenes()
    {
        const QByteArray bytes = largereport::withOneLineScenes(sample(), 200);
        const std::optional<JobReport> job = ReportPayload::parse(bytes);
        // A failed check returns from the test, which is what makes the dereferences below valid.
        QVERIFY(job && job->report);
        QCOMPARE(job->report->scenes.size(), 200);
        // With the size checked above, the last headline shows that the scenes are numbered from
        // the sent order up to 200.
        QCOMPARE(job->report->scenes.last().headline, QStringLiteral("Week 200"));
        QVERIFY(!job->report->scenes.first().insight);
        QVERIFY(!job->report->scenes.first().subhead);
    }

    // Fifteen long texts across the dossier's lists, in words or unbroken, each as long as asked (the
    // reader then holds each to the report's text bound).
    void longListTexts_data()
    {
        QTest::addColumn<bool>("spaces");
        QTest::newRow("words") << true;
        QTest::newRow("unbroken") << false;
    }

    void longListTexts()
    {
        QFETCH(bool, spaces);
        constexpr qsizetype characters = 2'000;
        const QByteArray bytes = largereport::withLongListTexts(sample(), characters, spaces);
        const std::optional<JobReport> job = ReportPayload::parse(bytes);
        QVERIFY(job && job->dossier.intelligence);
        const RelationshipIntelligence& intelligence = *job->dossier.intelligence;
        QStringList texts;
        // A signal without a summary becomes an empty text, which the length check below skips.
        for (const IntelligenceSignal& signal : intelligence.signalList)
            texts.append(signal.summary.value_or(QString()));
        for (const EvidenceItem& item : intelligence.evidence)
            texts.append(item.text);
        texts += intelligence.uncertaintyNotes;
        texts += intelligence.storyBeats;
        for (const EvidenceItem& item : job->dossier.excerpts)
            texts.append(item.text);
        qsizetype grown = 0;
        for (const QString& text : texts) {
            // Shorter texts are passed over as not grown.
            if (text.size() < characters)
                continue;
            ++grown;
            // Looks at the last 2,000 characters alone, so spaces in any wording ahead of them
            // don't count against the unbroken case.
            QCOMPARE(text.right(characters).contains(QLatin1Char(' ')), spaces);
        }
        // The exact total fails if a list was missed, or if the reader dropped a text or cut it
        // below 2,000 characters.
        QCOMPARE(grown, 15);
    }
};

QV_TEST_CLASS(LargeReportTest)
#include "LargeReportTest.moc"

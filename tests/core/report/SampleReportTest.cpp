/*
 * Reads the sample report once in initTestCase, keeps the decoded job in one shared member and
 * lets the later slots look at it from different sides. If initTestCase fails, Qt Test runs none
 * of those slots, so they can take a decoded job for granted. Figures that reach the report by
 * separate routes, such as timeline buckets, participant stats, label windows and pattern-layer
 * points, are held against the same message count. Changing a count in one section of the sample
 * therefore means changing the sections that restate it.
 */
#include "TestRegistry.h"

#include "core/report/ReportPayload.h"

#include <QLocale>
#include <QTest>

using namespace qv;

// The built-in sample report, read from the resources the application ships, decoded end to end.
// Later views build exhibits and charts from it, so every section must be there and its figures
// must agree with each other.
class SampleReportTest : public QObject
{
    Q_OBJECT

private:
    JobReport m_job;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before anything is decoded, so that whatever goes through the default locale comes
        // out the same on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QString error;
        const std::optional<QByteArray> bytes = ReportPayload::readSample(&error);
        // QVERIFY2 returns from the slot when it fails, so the dereference in the next step is
        // reached only with a value, and the reader's own error text is printed.
        QVERIFY2(bytes, qPrintable(error));
        std::optional<JobReport> job = ReportPayload::parse(*bytes, &error);
        QVERIFY2(job, qPrintable(error));
        m_job = std::move(*job);
    }

    void jobFields()
    {
        QCOMPARE(m_job.jobId, QStringLiteral("sample"));
        QCOMPARE(m_job.status, JobStatus::completed);
        // The left side of && guards the dereference; later slots compare their sums with this
        // same count.
        QVERIFY(m_job.messageCount && *m_job.messageCount > 1000);
        QCOMPARE(m_job.totalMessages, m_job.messageCount);
        QVERIFY(!m_job.needsFullFetch());
        QVERIFY(m_job.serverMessage);
        QVERIFY(m_job.route);
    }

    void narratedReport()
    {
        QVERIFY(m_job.report);
        const CinematicReport& report = *m_job.report;
        QCOMPARE(report.scenes.size(), 10);
        // The total the report states for itself has to match the list that was decoded, so the
        // two cannot drift apart.
        QCOMPARE(report.declaredTotal(), 10);
        QVERIFY(report.globalThesis && report.hardTruth && report.questionResponse);
        QVERIFY(!report.actionPlan.isEmpty());
        // Scenes refer to metrics and signals by name only. Each name is looked up in the job's
        // metrics or timeline, so a renamed or misspelled one fails here with its own text as the
        // message.
        for (const CinematicScene& scene : report.scenes) {
            QVERIFY2(!scene.headline.isEmpty(), qPrintable(scene.id));
            QVERIFY2(scene.sceneMetrics, qPrintable(scene.id));
            for (const QString& metric : scene.metricBindings)
                QVERIFY2(m_job.metrics.names().contains(metric), qPrintable(metric));
            for (const QString& signal : scene.signalKeys)
                QVERIFY2(m_job.timeline->signalNames().contains(signal), qPrintable(signal));
        }
        // These parts are optional in a scene, so one scene having each is enough, and it need not
        // be the same scene for the four checks.
        const auto any = [&](auto has) { return std::any_of(report.scenes.begin(), report.scenes.end(), has); };
        QVERIFY(any([](const CinematicScene& s) { return s.turningPoint && !s.turningPoint->quotePair.isEmpty(); }));
        QVERIFY(any([](const CinematicScene& s) { return s.cta.has_value(); }));
        QVERIFY(any([](const CinematicScene& s) { return s.evidence.size() >= 2; }));
        QVERIFY(any([](const CinematicScene& s) { return s.hasUncertainty(); }));
    }

    void timelineAgreesWithTheCounts()
    {
        QVERIFY(m_job.timeline);
        const TimelineSeries& timeline = *m_job.timeline;
        QCOMPARE(timeline.buckets.size(), 17);
        // Sent and received together must give the whole message count, so no message may be
        // missing from the buckets or counted twice.
        QCOMPARE(timeline.totalSent() + timeline.totalReceived(), *m_job.messageCount);
        // The stats are read from the raw results, a source apart from the timeline: Sam's
        // messages are the sent side and Jordan's the received side.
        const JSONValue stats = *m_job.results[u"stats"];
        const JSONValue byPerson = *stats[u"messagesByParticipant"];
        QCOMPARE(timeline.totalSent(), *byPerson.integer({ u"Sam" }));
        QCOMPARE(timeline.totalReceived(), *byPerson.integer({ u"Jordan" }));
        QVERIFY(timeline.hasTimestamps());
        // A signal that is missing or flat has no range, so this also shows that warmth varies
        // over the timeline.
        QVERIFY(timeline.range(QStringLiteral("warmth")));
    }

    void labelProgressionAgreesWithItself()
    {
        // This section is walked as raw JSON, and a missing step in the path would leave an
        // optional without a value.
        const JSONValue taxonomy = *(*m_job.results[u"metrics"])[u"taxonomy_142"];
        const JSONValue progression = *(*taxonomy.member(u"data")).member(u"label_progression_v1");
        // The length of x fixes the length that each label's series must have further down.
        const qsizetype days = progression.member(u"x")->size();
        QCOMPARE(days, 119);
        qint64 windowTotal = 0;
        const QList<JSONValue> windowCounts = *progression.member(u"window_message_counts")->arrayValue();
        for (const JSONValue& count : windowCounts)
            windowTotal += *count.intValue();
        QCOMPARE(windowTotal, *m_job.messageCount);
        for (const auto& [label, series] : progression.member(u"series")->members())
            QCOMPARE(series.size(), days);
        const QList<JSONValue> labels = *progression.member(u"labels")->arrayValue();
        // A label's name is the key to its list under counts, and that list must add up to the
        // label's support total: counts of 2, 0 and 3 would need a total of 5.
        for (const JSONValue& item : labels) {
            const QString label = item.member(u"label")->rawString();
            qint64 sum = 0;
            const QList<JSONValue> counts = *progression.member(u"counts")->member(label)->arrayValue();
            for (const JSONValue& count : counts)
                sum += *count.intValue();
            QCOMPARE(sum, *item.member(u"support")->integer({ u"total" }));
        }
    }

    void metricsAndAnalyzers()
    {
        QVERIFY(m_job.metrics.names().size() >= 20);
        // The timeline's total is an integer and is cast so that both sides of the comparison are
        // doubles.
        QCOMPARE(m_job.metrics.pair(QStringLiteral("turn_taking"))->first, double(m_job.timeline->totalSent()));
        QVERIFY(m_job.metrics.summary(QStringLiteral("repair_attempts")));
        // Only the number of analyzers is matched with the number of metrics here; the loop then
        // names the analyzer that fails by its key.
        QCOMPARE(m_job.dossier.analyzers.size(), m_job.metrics.names().size());
        for (const AnalyzerResult& analyzer : m_job.dossier.analyzers)
            QVERIFY2(analyzer.isHealthy() && analyzer.headline, qPrintable(analyzer.key));
    }

    void dossierHasEverySection()
    {
        const ReportDossier& dossier = m_job.dossier;
        QVERIFY(dossier.healthScore && dossier.verdictLabel && dossier.summaryText && dossier.summarySourceLabel);
        QVERIFY(!dossier.takeaways.isEmpty());
        QVERIFY(dossier.intelligence);
        QVERIFY(dossier.intelligence->headline);
        QCOMPARE(dossier.intelligence->signalList.size(), 6);
        QVERIFY(!dossier.intelligence->evidence.isEmpty());
        QVERIFY(dossier.intelligence->nextMoveReasoning);
        QCOMPARE(dossier.messageCount, m_job.messageCount);
        QVERIFY(dossier.completedAt);
        QCOMPARE(dossier.excerpts.size(), 24);
        // The key must stay listed as unmapped; patternLayerIsComplete reads the same section
        // straight from the raw results.
        QVERIFY(dossier.unmapped.contains(QStringLiteral("episodePatterns")));
    }

    void patternLayerIsComplete()
    {
        const RelationshipOS& os = m_job.dossier.os;
        QVERIFY(os.identity);
        QCOMPARE(os.identity->traits().size(), 3);
        QVERIFY(os.timeline && !os.timeline->isFirstRun());
        QCOMPARE(os.timeline->points.size(), 5);
        // The five points split the conversation between them, so their counts add up to the job's
        // message count, while the current run alone carries the full count.
        qint64 pointMessages = 0;
        for (const TimelinePoint& point : os.timeline->points)
            pointMessages += point.messageCount;
        QCOMPARE(pointMessages, *m_job.messageCount);
        QCOMPARE(os.timeline->currentRun->messageCount, m_job.messageCount);
        QCOMPARE(os.loopAlerts.size(), 2);
        QCOMPARE(os.triggerPatterns.size(), 3);
        QVERIFY(os.forecast);
        QCOMPARE(os.forecast->horizons.size(), 2);
        QVERIFY(os.gapInsights && os.gapInsights->medianGap && os.gapInsights->longestGap);
        QVERIFY(os.patternMemory);
        // Each loop stores a share of the episodes, not a count. Rounding undoes floating-point
        // loss before the integer sum: a share of 0.29 of 100 episodes multiplies out just under
        // 29 and would be cut to 28. The loops together must cover every episode once.
        qint64 episodes = 0;
        for (const PatternRow& loop : os.patternMemory->dominantLoops)
            episodes += qRound(loop.share * m_job.results[u"episodePatterns"]->size());
        QCOMPARE(episodes, m_job.results[u"episodePatterns"]->size());
    }
};

// The .moc file is included after the class because a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same translation unit.
QV_TEST_CLASS(SampleReportTest)
#include "SampleReportTest.moc"

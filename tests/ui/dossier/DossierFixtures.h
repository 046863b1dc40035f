#pragma once

// Reports made to order for the dossier's tests, gallery and benchmarks: the built-in sample, a
// sparse read with most sections missing, an empty one, and a huge one (thousands of analyzers and
// a results tree of many megabytes). Header only and free of QtTest.

#include "core/report/JobReport.h"
#include "core/report/ReportAPI.h"
#include "core/report/ReportPayload.h"
#include "core/reveal/RevealModel.h"
#include "core/reveal/RevealPresentation.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace qv::test {

// A finished job whose results are `results`.
inline JobReport jobWithResults(const QJsonObject& results, const QString& jobId = QStringLiteral("job-1"))
{
    const QJsonObject reply {{"jobId", jobId}, {"status", "completed"}, {"results", results}};
    return ReportAPI::parse(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// A read with a health score, two analyzers (one failed), one excerpt and nothing else.
inline QJsonObject sparseResults()
{
    return QJsonDocument::fromJson(R"({
        "healthScore": 0.38,
        "metrics": {
            "reply_rate": {"success": true, "confidence": 0.7, "data": {"you": 62, "them": 38,
                "summary": "You answer more of the messages."}},
            "tone_drift": {"success": false, "error": "The analyzer ran out of time.", "data": {}}
        },
        "messageExcerpts": [{"id": "m7", "text": "<b>Sorry</b> about last night.", "sender": "Them"}]
    })")
        .object();
}

// `count` analyzers, every seventh failed, some with pairs, warnings and long headlines.
inline QJsonObject manyAnalyzers(int count)
{
    QJsonObject metrics;
    for (int i = 0; i < count; ++i) {
        QJsonObject data {{"summary",
            QStringLiteral("Analyzer %1 found a steady rhythm across the thread, with a "
                           "dip in the middle weeks and a late recovery.")
                .arg(i)}};
        if (i % 3 == 0) {
            data.insert("you", 40 + i % 20);
            data.insert("them", 60 - i % 20);
        } else {
            data.insert("score", (i % 100) / 100.0);
        }
        QJsonObject metric {{"success", i % 7 != 0}, {"confidence", (i % 10) / 10.0}, {"data", data}};
        if (i % 7 == 0)
            metric.insert("error", "The analyzer could not read the thread.");
        if (i % 11 == 0)
            metric.insert("warnings", QJsonArray {"thin data"});
        metrics.insert(QStringLiteral("analyzer_%1_%2").arg(i % 97).arg(i), metric);
    }
    return metrics;
}

// A results tree of about `megabytes` MB: a top level of a few keys, one holding a long array of
// message-like objects.
inline QJsonObject hugeTree(int megabytes)
{
    QJsonArray messages;
    const QString text = QStringLiteral("A message of ordinary length, with a few words in it to wrap. ");
    qint64 bytes = 0;
    for (int i = 0; bytes < qint64(megabytes) * 1024 * 1024; ++i) {
        QJsonObject message {{"id", QStringLiteral("m%1").arg(i)}, {"text", text + QString::number(i)},
            {"sender", i % 2 ? "OWNER" : "COUNTERPARTY"},
            {"scores", QJsonObject {{"warmth", (i % 10) / 10.0}, {"tension", (i % 7) / 7.0}}}};
        messages.append(message);
        bytes += 160;
    }
    return QJsonObject {{"messages", messages}, {"version", 3}, {"source", "export"},
        {"stats", QJsonObject {{"count", messages.size()}}}};
}

// The built-in sample whose first timeline bucket names `count` more signals for the user, each
// with a value of its own: what a reply that tracks thousands of measurements sends.
inline JobReport sampleWithSignalNames(int count)
{
    QJsonObject reply = QJsonDocument::fromJson(ReportPayload::readSample().value_or(QByteArray())).object();
    QJsonObject results = reply.value("results").toObject();
    QJsonObject timeline = results.value("timeline").toObject();
    QJsonArray buckets = timeline.value("buckets").toArray();
    QJsonObject first = buckets.at(0).toObject();
    QJsonObject perSide = first.value("participant_signals").toObject();
    QJsonObject sent = perSide.value("sent").toObject();
    for (int i = 0; i < count; ++i)
        sent.insert(QStringLiteral("tracked_signal_%1").arg(i, 5, 10, QLatin1Char('0')), (i % 100) / 100.0);
    perSide.insert("sent", sent);
    first.insert("participant_signals", perSide);
    buckets.replace(0, first);
    timeline.insert("buckets", buckets);
    results.insert("timeline", timeline);
    reply.insert("results", results);
    return ReportAPI::parse(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// A model presenting `job`, as the reveal holds it once loaded.
inline RevealModel* presentedModel(const JobReport& job, const QString& jobId, QObject* parent = nullptr)
{
    auto* model = new RevealModel(jobId, ReportAPI(), Clock::system(), Sleeper::system(), Settings::shared(), parent);
    model->present(job, RevealPresentation::prepare(job.report.value_or(CinematicReport {}), job.metrics), 0);
    return model;
}

} // namespace qv::test

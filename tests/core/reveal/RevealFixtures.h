#pragma once

// Reports and prepared presentations made to order for the reveal's tests: scenes with a chosen
// number of black-screen beats or a finding card, so the step machine and the clock are checked
// apart from how copy is cut into beats.

#include "core/report/JobReport.h"
#include "core/report/ReportPayload.h"
#include "core/reveal/RevealPresentation.h"

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::test {

// One scene's black screen: `beats` beats of `beatMs` each, or a finding card instead.
struct SceneShape
{
    int beats = 1;
    double beatMs = 3000;
    bool finding = false;
};

inline CinematicCopy::Beat beatOf(double durationMs, const QString& line = QStringLiteral("A line."))
{
    CinematicCopy::Beat beat;
    beat.lines = {line};
    beat.words = 2;
    beat.durationMs = durationMs;
    return beat;
}

inline FindingFrame findingOf(const QString& heroLabel, const QString& insight)
{
    FindingFrame finding;
    finding.roleLabel = QStringLiteral("Analysis window");
    finding.heroValue = QStringLiteral("60% / 40%");
    finding.heroLabel = heroLabel;
    finding.insight = insight;
    finding.startLabel = QStringLiteral("Mar 5, 2024");
    finding.endLabel = QStringLiteral("Mar 9, 2024");
    return finding;
}

inline CinematicScene sceneWithId(const QString& id)
{
    CinematicScene scene;
    scene.id = id;
    scene.headline = QStringLiteral("Headline of ") + id;
    scene.insight = QStringLiteral("A short insight.");
    return scene;
}

// A completed job whose narrated report has one scene per shape, and its presentation.
struct PreparedRead
{
    JobReport job;
    RevealPresentation presentation;
};

inline PreparedRead preparedRead(const QList<SceneShape>& shapes)
{
    PreparedRead read;
    CinematicReport report;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        report.scenes.append(sceneWithId(QStringLiteral("scene_%1").arg(i + 1)));
        const SceneShape& shape = shapes.at(i);
        QList<CinematicCopy::Beat> beats;
        for (int b = 0; b < shape.beats; ++b)
            beats.append(beatOf(shape.beatMs, QStringLiteral("Scene %1, beat %2.").arg(i + 1).arg(b + 1)));
        read.presentation.blackoutBeats.append(beats);
        read.presentation.findings.append(shape.finding
                ? std::optional(findingOf(QStringLiteral("Your share"), QStringLiteral("You wrote more.")))
                : std::nullopt);
        read.presentation.signalPlaybacks.append(std::nullopt);
    }
    read.presentation.report = report;
    read.presentation.finaleLines = {QStringLiteral("The end.")};
    read.job.jobId = QStringLiteral("job-1");
    read.job.status = JobStatus::completed;
    read.job.report = report;
    return read;
}

inline QByteArray sampleReportBytes()
{
    const std::optional<QByteArray> bytes = ReportPayload::readSample();
    if (!bytes)
        qFatal("The sample report is not among the resources.");
    return *bytes;
}

} // namespace qv::test

#pragma once

// The bytes of a job reply turned into a complete job report, and the built-in sample report read
// from the application's resources. One JSON parse feeds both the typed decoding and the lenient
// results tree, so a large report is parsed once. Pure functions: safe on any thread.

#include "core/report/JobReport.h"
#include "core/report/TimelineSeries.h"

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace qv {

class ReportPayload
{
public:
    // The resource that holds the sample report, a raw DEFLATE stream of one job reply.
    static const QString sampleResourcePath;

    // Decodes a job reply and completes it from its raw results: route, metrics, a timeline derived
    // from the metrics when the reply has none, the lenient tree and the dossier. Every text is
    // bounded first (ReportTextBound), so every part of the report holds bounded texts. None, with
    // the parser's reason in `error`, when the bytes are not JSON or the top level is not an object.
    // The bytes are let go as soon as they are parsed: a caller that moves them in holds none of
    // them while the report is built.
    static std::optional<JobReport> parse(QByteArray bytes, QString* error = nullptr);

    // The behaviour taxonomy's canonical timeline in the metrics, read with the bucket rules; none
    // when there is no such list or it is empty.
    static std::optional<TimelineSeries> timelineFromMetrics(const QJsonObject& metrics);

    // The inflated sample reply; none, with the reason in `error`, when the resource is missing,
    // unreadable or does not inflate.
    static std::optional<QByteArray> readSample(QString* error = nullptr);

    // Inflates a raw DEFLATE stream (no zlib header or trailer); none when it is damaged,
    // truncated or would inflate beyond `limit` bytes.
    static std::optional<QByteArray> inflateRaw(const QByteArray& compressed, qsizetype limit = 512 << 20);
};

} // namespace qv

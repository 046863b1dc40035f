/*
 * Feeds stored byte files to the readers of service replies, one data row per file, and picks the
 * reader by the row's target. Much of the check is that a reader gets through the input at all; a
 * few rules on the results are asserted as well. For two targets the leading bytes are not content
 * but choose parameters, so the same file replays the same way each time.
 */
#include "Fixtures.h"
#include "FuzzReplays.h"
#include "TestRegistry.h"

#include "core/api/QuorvelAPIError.h"
#include "core/api/ServerFailure.h"
#include "core/exhibits/CinematicExhibits.h"
#include "core/jobs/EventStreamFrameReader.h"
#include "core/report/ReportPayload.h"

#include <QFile>
#include <QTest>

using namespace qv;

// Replays what the fuzz targets of the service's replies found (fixtures/crashers/<target>/) and
// their seed inputs (fuzz/corpus/<target>/) through the same readers, under the sanitizers of the
// normal tests.
class ServiceFuzzCrashersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replays_data()
    {
        // A name added here needs its own branch in replays(), or its files are read as error_body
        // by the final else.
        test::addFuzzReplayRows(QV_FIXTURE("fixtures/crashers"), QV_FIXTURE("../../../fuzz/corpus"),
            {"report_payload", "event_stream", "error_body"});
    }

    void replays()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (target == QLatin1String("report_payload")) {
            if (const std::optional<JobReport> report = ReportPayload::parse(bytes)) {
                const CinematicExhibits exhibits = CinematicExhibits::build(report->results);
                // Exhibits are built whole or not at all: no scenes, or exactly ten.
                QVERIFY(exhibits.scenes.empty() || exhibits.scenes.size() == 10);
            }
        } else if (target == QLatin1String("event_stream")) {
            if (bytes.isEmpty())
                return;
            // The first byte sets the chunk size, from 1 to 64 UTF-16 units: a byte of 65 gives 1
            // + 65 % 64 = 2. Small chunks split lines and frames at arbitrary places.
            const qsizetype step = 1 + uchar(bytes[0]) % 64;
            const QString text = QString::fromUtf8(bytes.mid(1));
            EventStreamFrameReader reader;
            for (qsizetype at = 0; at < text.size() && !reader.hasOverflowed(); at += step)
                reader.append(QStringView(text).mid(at, step));
            if (!reader.hasOverflowed())
                reader.finish();
        } else {
            if (bytes.size() < 2)
                return;
            // Two bytes, high one first, map to a status from 300 to 599: 0x01 0x90 is 400, and
            // 300 + 400 % 300 is 400.
            const int status = 300 + (uchar(bytes[0]) << 8 | uchar(bytes[1])) % 300;
            const QByteArray body = bytes.mid(2);
            const QuorvelAPIError error
                = QuorvelAPIError::fromStatus(status, ServerFailure::fromBody(body), {{"Retry-After", body.left(16)}});
            QVERIFY(!error.errorDescription().trimmed().isEmpty());
        }
    }
};

QV_TEST_CLASS(ServiceFuzzCrashersTest)
#include "ServiceFuzzCrashersTest.moc"

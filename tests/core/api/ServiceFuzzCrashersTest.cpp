#include "Fixtures.h"
#include "TestRegistry.h"

#include "core/api/QuorvelAPIError.h"
#include "core/api/ServerFailure.h"
#include "core/exhibits/CinematicExhibits.h"
#include "core/jobs/EventStreamFrameReader.h"
#include "core/report/ReportPayload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        const QString crashers = QV_FIXTURE("fixtures/crashers");
        const QString seeds = QV_FIXTURE("../../../fuzz/corpus");
        QVERIFY(QFileInfo(crashers).isDir());
        QVERIFY(QFileInfo(seeds).isDir());
        for (const QString target : {"report_payload", "event_stream", "error_body"}) {
            for (const QString& folder : {crashers, seeds}) {
                const QDir dir(folder + QLatin1Char('/') + target);
                for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
                    const QString row = target + QLatin1Char('/') + name;
                    QTest::newRow(qPrintable(row)) << target << dir.filePath(name);
                }
            }
        }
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
                QVERIFY(exhibits.scenes.empty() || exhibits.scenes.size() == 10);
            }
        } else if (target == QLatin1String("event_stream")) {
            if (bytes.isEmpty())
                return;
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

#include "TestRegistry.h"

#include "FailingDevice.h"
#include "HeldPool.h"
#include "RunTask.h"
#include "core/shell/ExportFile.h"
#include "core/util/FileError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

constexpr qsizetype piece = ExportFile::pieceBytes;

// Bytes that differ from one position to the next, so a piece written twice or out of place shows.
QByteArray numbered(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A device that takes everything and cancels the export once it has taken `after` bytes, as a quit
// arriving while a piece is written.
class CancellingDevice : public QBuffer
{
public:
    CancellingDevice(CancellationSource& source, qint64 after)
        : m_source(source)
        , m_after(after)
    {
    }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 taken = QBuffer::writeData(data, size);
        if (QBuffer::size() >= m_after)
            m_source.cancel();
        return taken;
    }

private:
    CancellationSource& m_source;
    qint64 m_after;
};

} // namespace

class ExportFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesEveryByteInOrder_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        QTest::newRow("a byte short of a piece") << piece - 1;
        QTest::newRow("one piece") << piece;
        QTest::newRow("two pieces and a bit") << 2 * piece + 3;
    }
    void writesEveryByteInOrder()
    {
        QFETCH(qsizetype, size);
        const QByteArray bytes = numbered(size);
        QBuffer device;
        QVERIFY(device.open(QIODevice::WriteOnly));
        QVERIFY(ExportFile::write(device, bytes));
        QCOMPARE(device.data(), bytes);
    }

    // A full disk: the write says so, and stops at the first piece the device did not take whole.
    void aFullDiskIsReported_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::newRow("nothing fits") << qint64(0);
        QTest::newRow("part of the first piece") << qint64(10);
        QTest::newRow("the first piece exactly") << qint64(piece);
        QTest::newRow("into the second piece") << qint64(piece + 5);
    }
    void aFullDiskIsReported()
    {
        QFETCH(qint64, capacity);
        const QByteArray bytes = numbered(2 * piece + 3);
        FailingDevice device(capacity);
        QVERIFY(device.open(QIODevice::WriteOnly));
        QVERIFY(!ExportFile::write(device, bytes));
        QCOMPARE(device.written(), bytes.left(capacity));
    }

    void aCancelledWriteStopsBetweenPieces()
    {
        const QByteArray bytes = numbered(3 * piece);
        CancellationSource source;
        CancellingDevice device(source, 1);
        QVERIFY(device.open(QIODevice::WriteOnly));
        QVERIFY_THROWS_EXCEPTION(Cancelled, ExportFile::write(device, bytes, source.token()));
        QCOMPARE(device.data(), bytes.left(piece));
    }

    // The file is written on a pool thread: while the pool is held, the caller's thread goes on and
    // nothing is there yet; then the file holds the bytes exactly, readable by its owner alone.
    void savesOnThePoolWithTheSameBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quorvel-export.json"));
        const QByteArray bytes = numbered(piece + 17);
        bool done = false;
        std::exception_ptr error;
        auto saving = [](QString path, QByteArray bytes, bool& done, std::exception_ptr& error) -> QCoro::Task<void> {
            try {
                co_await ExportFile::save(path, bytes);
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        {
            HeldPool held;
            QCoro::Task<void> task = saving(path, bytes, done, error);
            QCoreApplication::processEvents();
            QVERIFY(!done);
            QVERIFY(!QFile::exists(path));
            held.release();
            QVERIFY(QTest::qWaitFor([&] { return done; }, stateTimeoutMs));
        }
        QVERIFY(!error);
        QCOMPARE(contents(path), bytes);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    }

    // A folder that cannot be written and a cancelled save both leave the chosen file as it was and
    // no temporary file beside it.
    void aFailedOrCancelledSaveLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("a missing folder") << false;
        QTest::newRow("cancelled") << true;
    }
    void aFailedOrCancelledSaveLeavesTheOldFile()
    {
        QFETCH(bool, cancelled);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("quorvel-export.json"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous export");
        old.close();
        if (!cancelled)
            path = dir.filePath(QStringLiteral("missing/quorvel-export.json"));
        CancellationSource source;
        if (cancelled)
            source.cancel();
        const std::exception_ptr error = runTaskForError(ExportFile::save(path, numbered(2 * piece), source.token()));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const Cancelled&) {
            QVERIFY(cancelled);
        } catch (const FileError&) {
            QVERIFY(!cancelled);
        }
        QCOMPARE(contents(dir.filePath(QStringLiteral("quorvel-export.json"))), QByteArray("previous export"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("quorvel-export.json")});
    }
};

QV_TEST_CLASS(ExportFileTest)
#include "ExportFileTest.moc"

/*
 * Checks a key-value settings store backed by a file: its defaults, how it parses stored text,
 * what survives reopening, and whom it notifies. Most tests open a Settings on a path inside their
 * own temporary folder, so no values pass between them. Writes go in through typed setters or a
 * hand-written file, and are seen again through getters, a second Settings on the same path, or
 * change signals. The last test covers the process-wide shared store.
 */
#include "TestRegistry.h"

#include "ScratchSettings.h"
#include "core/util/Settings.h"

#include <optional>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

// Lets QVariant, and with it the test data table, carry this optional type as a column.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// A settings file as it lies on disk, in the store's own format.
void writeFile(const QString& path, const QByteArray& body)
{
    QFile file(path);
    // On failure QVERIFY returns from this helper alone; the calling test carries on and fails
    // later on the missing value.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\n" + body + "\n");
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWhenNothingIsStored()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        QVERIFY(settings.chartTrend());
        QVERIFY(!settings.interpretationOpen());
        QVERIFY(!settings.reduceMotion());
        // A missing scene is nullopt rather than 0, because 0 is itself a valid stored scene.
        QCOMPARE(settings.resumeScene(QStringLiteral("abc")), std::nullopt);
        QCOMPARE(Settings::resumeSceneKey(QStringLiteral("abc")), QStringLiteral("qv.reveal.scene.abc"));
    }

    void storedTextReads_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<std::optional<qint64>>("integer");
        QTest::addColumn<int>("boolean"); // -1: the fallback

        QTest::newRow("whole number") << QByteArray("7") << std::optional<qint64>(7) << -1;
        QTest::newRow("negative") << QByteArray("-2") << std::optional<qint64>(-2) << -1;
        // Only 0 and 1 read both as an integer and as a boolean; 7 and -2 are integers but leave
        // the boolean at its fallback.
        QTest::newRow("zero") << QByteArray("0") << std::optional<qint64>(0) << 0;
        QTest::newRow("one") << QByteArray("1") << std::optional<qint64>(1) << 1;
        QTest::newRow("fraction") << QByteArray("3.5") << std::optional<qint64>() << -1;
        // The inner quotes belong to the file format and keep the leading blank in the value,
        // which must then be refused as a number.
        QTest::newRow("blank around") << QByteArray("\" 4\"") << std::optional<qint64>() << -1;
        QTest::newRow("trailing letters") << QByteArray("12abc") << std::optional<qint64>() << -1;
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999") << std::optional<qint64>() << -1;
        QTest::newRow("text") << QByteArray("later") << std::optional<qint64>() << -1;
        QTest::newRow("true") << QByteArray("true") << std::optional<qint64>() << 1;
        QTest::newRow("FALSE") << QByteArray("FALSE") << std::optional<qint64>() << 0;
        QTest::newRow("empty") << QByteArray("") << std::optional<qint64>() << -1;
    }

    void storedTextReads()
    {
        QFETCH(QByteArray, stored);
        QFETCH(std::optional<qint64>, integer);
        QFETCH(int, boolean);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        writeFile(path, "qv.reveal.scene.abc=" + stored);
        Settings settings(path);
        QCOMPARE(settings.resumeScene(QStringLiteral("abc")), integer);
        const QString key = Settings::resumeSceneKey(QStringLiteral("abc"));
        // Both fallbacks are tried so that a parsed value can be told from a returned one. The row
        // "7" has -1 and must give true here and false below, while "1" must give true both times.
        QCOMPARE(settings.boolean(key, true), boolean == -1 ? true : boolean == 1);
        QCOMPARE(settings.boolean(key, false), boolean == -1 ? false : boolean == 1);
    }

    void valuesOutliveTheStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        const QDateTime checked(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);
        {
            Settings settings(path);
            settings.setChartTrend(false);
            settings.setInterpretationOpen(true);
            settings.setResumeScene(QStringLiteral("sample"), 4);
            settings.setDateTime(QStringLiteral("updates/lastChecked"), checked);
        }
        // The first store has been destroyed by now, so these values can only come from the file.
        Settings again(path);
        QVERIFY(!again.chartTrend());
        QVERIFY(again.interpretationOpen());
        QCOMPARE(again.resumeScene(QStringLiteral("sample")), std::optional<qint64>(4));
        QCOMPARE(again.dateTime(QStringLiteral("updates/lastChecked")), std::optional(checked));
    }

    void everyFollowerOfAKeyHearsOneChange()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        QObject first;
        QObject second;
        int firstCalls = 0;
        int secondCalls = 0;
        settings.follow(Settings::chartTrendKey, &first, [&] { ++firstCalls; });
        settings.follow(Settings::chartTrendKey, &second, [&] { ++secondCalls; });
        // Listens to the store as a whole, while the two followers above hear one key.
        QSignalSpy any(&settings, &Settings::changed);

        // The default is true, so storing false is a real change even though nothing was stored
        // before.
        settings.setChartTrend(false);
        QCOMPARE(firstCalls, 1);
        QCOMPARE(secondCalls, 1);
        QCOMPARE(any.count(), 1);
        QCOMPARE(any.first().first().toString(), QStringLiteral("qv.reveal.chartTrend"));

        // Writing false again must stay silent, and the other key's change must reach the general
        // signal alone. That takes the total from 1 to 2 and leaves the followers at 1.
        settings.setChartTrend(false);
        settings.setInterpretationOpen(true);
        QCOMPARE(firstCalls, 1);
        QCOMPARE(any.count(), 2);

        settings.setChartTrend(true);
        QCOMPARE(firstCalls, 2);
        QCOMPARE(secondCalls, 2);
    }

    void writesNotifyOnlyOnRealChange()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        // The notifier belongs to the single key for "j1", so the later write for "j2" must not be
        // counted.
        QSignalSpy resume(settings.notifier(Settings::resumeSceneKey(QStringLiteral("j1"))), &SettingNotifier::changed);
        settings.setResumeScene(QStringLiteral("j1"), 2);
        settings.setResumeScene(QStringLiteral("j1"), 2);
        QCOMPARE(resume.count(), 1);
        settings.setResumeScene(QStringLiteral("j2"), 2);
        QCOMPARE(resume.count(), 1);
        settings.removeResumeScene(QStringLiteral("j1"));
        settings.removeResumeScene(QStringLiteral("j1"));
        // One count comes from the first write and one from the first removal. The repeated write
        // and the repeated removal change nothing and add none.
        QCOMPARE(resume.count(), 2);
        QVERIFY(!settings.contains(Settings::resumeSceneKey(QStringLiteral("j1"))));
        QCOMPARE(settings.resumeScene(QStringLiteral("j2")), std::optional<qint64>(2));
    }

    void anEmptyKeyTouchesNothing()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        settings.setReduceMotion(true);
        // QSettings takes an empty key in remove to mean everything in the current group, so
        // passing it straight through would wipe the value stored above.
        settings.remove(QString());
        settings.setBoolean(QString(), false);
        QVERIFY(settings.reduceMotion());
        QVERIFY(!settings.contains(QString()));
    }

    void theSharedStoreFollowsAScratchFile()
    {
        QString path;
        {
            // While this object lives, the shared store works on its scratch file.
            test::ScratchSettings scratch;
            path = scratch.filePath();
            Settings::shared().setInterpretationOpen(true);
            QCOMPARE(Settings::shared().fileName(), path);
            // A second store on the same path must see the value while the shared one is still
            // open.
            QVERIFY(Settings(path).interpretationOpen());
        }
        // The end of the scope must detach the shared store from the scratch file, so later tests
        // do not write there.
        QVERIFY(Settings::shared().fileName() != path);
    }
};

QV_TEST_CLASS(SettingsTest)
#include "SettingsTest.moc"

/*
 * Verifies that reduced motion starts off, switches on and back, reaches the settings file and
 * signals each change.
 */
#include "TestRegistry.h"

#include "ScratchSettings.h"
#include "core/design/MotionSettings.h"
#include "core/util/Settings.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;

class MotionSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offUntilTheUserTurnsItOn()
    {
        test::ScratchSettings scratch;
        QSignalSpy changed(Settings::shared().notifier(Settings::reduceMotionKey), &SettingNotifier::changed);
        QVERIFY(!Vitrel::Motion::reduceMotion());
        Vitrel::Motion::setReduceMotion(true);
        QVERIFY(Vitrel::Motion::reduceMotion());
        // A separate Settings object reads the scratch file with false as its default, so a write
        // that never arrived fails here.
        QVERIFY(Settings(scratch.filePath()).boolean(QStringLiteral("qv.reduceMotion"), false));
        Vitrel::Motion::setReduceMotion(false);
        QVERIFY(!Vitrel::Motion::reduceMotion());
        // One signal for switching on and one for switching off.
        QCOMPARE(changed.count(), 2);
    }
};

QV_TEST_CLASS(MotionSettingsTest)
#include "MotionSettingsTest.moc"

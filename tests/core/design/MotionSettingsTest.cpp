#include "TestRegistry.h"

#include "core/design/MotionSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class MotionSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    }

    void offUntilTheUserTurnsItOn()
    {
        QSettings().remove(QLatin1String(Vitrel::Motion::reduceMotionKey));
        QVERIFY(!Vitrel::Motion::reduceMotion());
        Vitrel::Motion::setReduceMotion(true);
        QVERIFY(Vitrel::Motion::reduceMotion());
        QCOMPARE(QSettings().value(QStringLiteral("qv.reduceMotion")).toBool(), true);
        Vitrel::Motion::setReduceMotion(false);
        QVERIFY(!Vitrel::Motion::reduceMotion());
    }

private:
    QTemporaryDir dir_;
};

QV_TEST_CLASS(MotionSettingsTest)
#include "MotionSettingsTest.moc"

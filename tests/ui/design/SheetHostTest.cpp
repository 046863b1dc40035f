#include "TestRegistry.h"

#include "ui/design/SheetHost.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

// Content that takes focus and ignores every key, as a sheet without a default action does. It
// counts what reaches it; past a few deliveries it accepts, so a key sent back and forth between it
// and its sheet ends in a failed comparison rather than a stack overflow.
class IgnoringContent : public QWidget
{
public:
    static constexpr int deliveriesBeforeAccepting = 3;

    IgnoringContent() { setFocusPolicy(Qt::StrongFocus); }

    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++presses;
        if (presses < deliveriesBeforeAccepting)
            event->ignore();
    }
};

} // namespace

class SheetHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aKeyTheContentIgnoresReachesItOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("dismissals");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 0;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0;
        QTest::newRow("Escape dismisses") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 0;
    }

    void aKeyTheContentIgnoresReachesItOnce()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, dismissals);
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* content = new IgnoringContent;
        int dismissed = 0;
        QPointer<SheetHost> host = SheetHost::present(&window, content, QSize(400, 300), [&] { ++dismissed; });
        QVERIFY(QTest::qWaitForWindowActive(host, qv::test::stateTimeoutMs));
        content->setFocus();
        QTest::keyClick(content, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(content->presses, 1);
        QCOMPARE(dismissed, dismissals);
        // The sheet stays up: only its presenter ends it.
        QVERIFY(host && host->isVisible());
        delete host.data();
    }
};

QV_TEST_CLASS(SheetHostTest)
#include "SheetHostTest.moc"

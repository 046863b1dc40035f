#include "TestRegistry.h"

#include "StateTimeout.h"
#include "TabChain.h"
#include "ui/design/Alert.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Opener.h"
#include "ui/design/SheetHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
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

    // A sheet or an alert opened from a control by the keyboard gives the keyboard back to that control
    // as it ends, marked, with its window in front again; a control made again meanwhile is found by
    // its name. A window its last action opened keeps the front, the control waiting for its own.
    void theControlThatOpenedItHasTheKeyboardBack_data()
    {
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("remade");
        QTest::addColumn<bool>("opensAWindow");
        QTest::newRow("sheet") << false << false << false;
        QTest::newRow("sheet that opened a window") << false << false << true;
        QTest::newRow("alert") << true << false << false;
        QTest::newRow("sheet, control made again") << false << true << false;
        QTest::newRow("alert, control made again") << true << true << false;
    }
    void theControlThatOpenedItHasTheKeyboardBack()
    {
        QFETCH(bool, alert);
        QFETCH(bool, remade);
        QFETCH(bool, opensAWindow);
        QWidget window;
        window.resize(600, 400);
        const auto button = [&window](const QString& text, int x) {
            auto* made = new QPushButton(text, &window);
            FocusMark::install(made, 4);
            made->setGeometry(x, 20, 120, 32);
            made->show();
            return made;
        };
        button(QStringLiteral("First"), 20);
        QPointer<QPushButton> opener = button(QStringLiteral("Open"), 160);
        button(QStringLiteral("Last"), 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
        QVERIFY(qv::test::tabTo(&window, QStringLiteral("Open")));

        QPointer<QDialog> dialog;
        if (alert) {
            auto* box = new Alert(QStringLiteral("Sure?"), QString(), &window);
            box->addButton(QStringLiteral("Cancel"), Alert::Role::cancel);
            box->setAttribute(Qt::WA_DeleteOnClose);
            dialog = box;
            box->open();
        } else {
            dialog = SheetHost::present(&window, new QWidget, QSize(300, 200));
        }
        QVERIFY(QTest::qWaitForWindowActive(dialog, qv::test::stateTimeoutMs));
        if (remade) {
            delete opener.data();
            opener = button(QStringLiteral("Open"), 160);
        }
        dialog->close();
        std::unique_ptr<QWidget> opened;
        if (opensAWindow) {
            opened = std::make_unique<QWidget>();
            opened->resize(200, 100);
            opened->show();
            opened->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(opened.get(), qv::test::stateTimeoutMs));
        }
        QTRY_COMPARE(window.focusWidget(), opener.data());
        if (opensAWindow) {
            QCoreApplication::processEvents();
            QVERIFY(opened->isActiveWindow());
            QApplication::setActiveWindow(&window);
        }
        QTRY_VERIFY(window.isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), opener.data());
        QVERIFY(FocusMark::shows(opener));
    }

    // The control that opened something went for good, with the sheet it sat in or alone, and nothing
    // named like it is left: the keyboard goes on from the control the window that remains holds as
    // its focus now (where it went meanwhile), marked as the opener was.
    void aControlGoneForGoodLeavesTheKeyboardWhereItWent_data()
    {
        QTest::addColumn<bool>("inASheet");
        QTest::addColumn<bool>("marked");
        QTest::newRow("in a sheet, by key") << true << true;
        QTest::newRow("in a sheet, by a click") << true << false;
        QTest::newRow("in the window, by key") << false << true;
    }
    void aControlGoneForGoodLeavesTheKeyboardWhereItWent()
    {
        QFETCH(bool, inASheet);
        QFETCH(bool, marked);
        QWidget window;
        window.resize(600, 400);
        const auto button = [](const QString& text, QWidget* parent, int x) {
            auto* made = new QPushButton(text, parent);
            FocusMark::install(made, 4);
            made->setGeometry(x, 20, 120, 32);
            made->show();
            return made;
        };
        QPointer<QPushButton> first = button(QStringLiteral("First"), &window, 20);
        button(QStringLiteral("Last"), &window, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));

        QPointer<QDialog> sheet;
        QWidget* holder = &window;
        if (inASheet) {
            sheet = SheetHost::present(&window, new QWidget, QSize(300, 200));
            QVERIFY(QTest::qWaitForWindowActive(sheet, qv::test::stateTimeoutMs));
            holder = sheet;
        }
        QPointer<QPushButton> opener = button(QStringLiteral("Open report"), holder, 160);
        FocusMark::giveFocus(opener, marked);
        QTRY_COMPARE(QApplication::focusWidget(), opener.data());
        const Opener made(opener);
        QCOMPARE(made.isMarked(), marked);

        // The window under it had the keyboard put back on its own control, without the mark.
        delete opener.data();
        if (sheet)
            delete sheet.data();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
        FocusMark::giveFocus(first, false);
        QVERIFY(!FocusMark::shows(first));
        made.giveBack(Opener::Window::toFront);
        QCOMPARE(QApplication::focusWidget(), first.data());
        QCOMPARE(FocusMark::shows(first), marked);
    }
};

QV_TEST_CLASS(SheetHostTest)
#include "SheetHostTest.moc"

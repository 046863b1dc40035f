#include "TestRegistry.h"
#include "UsageEventSink.h"

#include "Snapshot.h"
#include "StandInAccounts.h"
#include "StandInReads.h"
#include "StandInService.h"
#include "StateTimeout.h"
#include "TabChain.h"
#include "core/api/QuorvelAPI.h"
#include "core/report/ReportPayload.h"
#include "core/util/Broadcasts.h"
#include "ui/design/DarkAppearance.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/SheetHost.h"
#include "ui/reveal/FadeOverlay.h"
#include "ui/reveal/RevealButton.h"
#include "ui/reveal/RevealControls.h"
#include "ui/reveal/RevealFailure.h"
#include "ui/reveal/RevealTextButton.h"
#include "ui/reveal/RevealView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ReportWindows.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/SignInView.h"

#include <atomic>
#include <memory>

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The application's windows over the stand-in's accounts; each new account has a finished read,
// "standin-ready-" followed by its id (from 1 up), whose report is the sample's.
struct Rig
{
    standin::StandInReads reads {
        ReportPayload::readSample().value_or(QByteArray("{}")), standin::StandInReads::Timings::fast()};
    standin::StandInAccounts accounts {reads};
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<ReportWindows> windows;

    Rig()
    {
        accounts.install(service);
        RootView::Environment environment;
        environment.api = &api;
        main = std::make_unique<MainWindow>(environment);
        ReportWindow::Services services;
        services.api = &api;
        // No intro clip: the sound server it opens keeps its state for the life of the process.
        services.reveal.intro.makePlayer = {};
        windows = std::make_unique<ReportWindows>(std::function<void(QWidget*)>(), services);
        windows->follow(*main->rootView());
        main->show();
    }

    ~Rig()
    {
        // The windows read through the client; they go first, and no load of the list is left in
        // flight when the client goes.
        windows.reset();
        [[maybe_unused]] const bool settled
            = QTest::qWaitFor([this] { return !root().history().isLoading(); }, stateTimeoutMs);
        main.reset();
    }

    RootView& root() { return *main->rootView(); }

    void signUp(const QString& email)
    {
        QTRY_VERIFY_WITH_TIMEOUT(root().currentScreen() == root().signInView(), stateTimeoutMs);
        SignInView& form = *root().signInView();
        if (form.mode() != SignInView::Mode::create)
            form.switchMode();
        form.emailField()->setText(email);
        form.passwordField()->setText(QStringLiteral("Str0ng!pass"));
        form.submit();
        QTRY_VERIFY_WITH_TIMEOUT(root().model().screen() == RootModel::Screen::signedIn, stateTimeoutMs);
    }
};

} // namespace

class ReportWindowsTest : public QObject
{
    Q_OBJECT

    // Usage events go to a stand-in of this test's own, not to the real service.
    std::unique_ptr<test::UsageEventSink> m_events;

private Q_SLOTS:
    void initTestCase()
    {
        applyDarkAppearance(*qApp);
        m_events = std::make_unique<test::UsageEventSink>();
    }

    void cleanupTestCase() { m_events.reset(); }

    void aReadOpensOnceAndComesForward()
    {
        Rig rig;
        rig.signUp(QStringLiteral("a@example.com"));
        Q_EMIT Broadcasts::instance().openRead(QStringLiteral("standin-ready-1"));
        ReportWindow* window = rig.windows->read(QStringLiteral("standin-ready-1"));
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->jobId(), QStringLiteral("standin-ready-1"));
        Q_EMIT Broadcasts::instance().openRead(QStringLiteral("standin-ready-1"));
        QCOMPARE(rig.windows->reads(), QList<ReportWindow*> {window});
        QCOMPARE(rig.windows->open(QString()), nullptr);
        QCOMPARE(rig.windows->reads().size(), 1);
    }

    // A report window opened by the keyboard gives it back as it closes: the control that opened it
    // has the focus again, marked, in the main window brought back to the front (not the window's
    // first control, from where counted Tabs reach something else).
    void aClosedWindowGivesTheKeyboardBackToItsOpener_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("opener");
        QTest::newRow("the sample from the sign-in form") << false << QStringLiteral("See a sample report");
    }
    void aClosedWindowGivesTheKeyboardBackToItsOpener()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, opener);
        Rig rig;
        if (signedIn) {
            rig.signUp(QStringLiteral("a@example.com"));
            rig.root().model().setTab(RootModel::Tab::reads);
            QTRY_VERIFY_WITH_TIMEOUT(rig.main->findChild<QWidget*>(QStringLiteral("currentPlate")), stateTimeoutMs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(rig.root().currentScreen() == rig.root().signInView(), stateTimeoutMs);
        }
        QApplication::setActiveWindow(rig.main.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.main.get(), stateTimeoutMs));
        QVERIFY(tabTo(rig.main.get(), opener));
        QWidget* control = QApplication::focusWidget();
        QTest::keyClick(control, Qt::Key_Return);
        QPointer<ReportWindow> window
            = signedIn ? rig.windows->read(QStringLiteral("standin-ready-1")) : rig.windows->sample();
        QVERIFY(window && window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window.data(), stateTimeoutMs));

        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(rig.main->isActiveWindow(), stateTimeoutMs);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        QVERIFY(VitrelUI::FocusMark::shows(control));
    }

    // A new report window has the keyboard where Return goes on, never on a close: the player's
    // Continue, or the failure's "Try again". Marked when the window was opened by key.
    void aNewWindowStartsOnWhatGoesOn_data()
    {
        QTest::addColumn<QString>("jobId");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("fails");
        QTest::newRow("the sample, opened by key") << QString() << true << false;
        QTest::newRow("the sample, opened by a click") << QString() << false << false;
        QTest::newRow("a read, opened by key") << QStringLiteral("standin-ready-1") << true << false;
        QTest::newRow("a read that cannot load, opened by key") << QStringLiteral("standin-gone") << true << true;
    }
    void aNewWindowStartsOnWhatGoesOn()
    {
        QFETCH(QString, jobId);
        QFETCH(bool, byKey);
        QFETCH(bool, fails);
        Rig rig;
        if (jobId.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(rig.root().currentScreen() == rig.root().signInView(), stateTimeoutMs);
        else
            rig.signUp(QStringLiteral("a@example.com"));
        QApplication::setActiveWindow(rig.main.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.main.get(), stateTimeoutMs));
        QPointer<ReportWindow> window;
        if (jobId.isEmpty()) {
            QVERIFY(tabTo(rig.main.get(), QStringLiteral("See a sample report")));
            QWidget* control = QApplication::focusWidget();
            if (byKey) {
                QTest::keyClick(control, Qt::Key_Return);
            } else {
                control->clearFocus();
                QTest::mouseClick(control, Qt::LeftButton);
            }
            window = rig.windows->sample();
        } else {
            // From whatever control the keyboard is on.
            QTest::keyClick(rig.main.get(), Qt::Key_Tab);
            QVERIFY(VitrelUI::FocusMark::shows(QApplication::focusWidget()));
            window = rig.windows->open(jobId);
        }
        QVERIFY(window && window->isVisible());
        const RevealView::Screen screen = fails ? RevealView::Screen::failure : RevealView::Screen::player;
        QTRY_VERIFY_WITH_TIMEOUT(window->view()->screen() == screen, stateTimeoutMs);
        QVERIFY(QTest::qWaitForWindowActive(window.data(), stateTimeoutMs));

        QWidget* goesOn = fails ? static_cast<QWidget*>(window->view()->failure()->tryAgainButton())
                                : window->view()->controls()->continueButton();
        QTRY_COMPARE(QApplication::focusWidget(), goesOn);
        QCOMPARE(VitrelUI::FocusMark::shows(goesOn), byKey);
        // The opening screen has faded out.
        QTRY_VERIFY_WITH_TIMEOUT(window->view()->findChildren<FadeOverlay*>().isEmpty(), stateTimeoutMs);
        snapshot(*window, QStringLiteral("report-window-keyboard-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // The whole road by key: a sheet over the main window, opened from a control there, ends with a
    // button that closes it and opens a read's window, which starts on Continue. Once that window
    // closes, the control under the sheet has the keyboard again, marked, in the main window brought
    // back to the front, though the button that opened the window went with its sheet.
    void aWindowOpenedFromASheetGivesTheKeyboardBackUnderIt()
    {
        Rig rig;
        rig.signUp(QStringLiteral("a@example.com"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.root().history().isLoading(), stateTimeoutMs);
        QApplication::setActiveWindow(rig.main.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.main.get(), stateTimeoutMs));
        QTest::keyClick(rig.main.get(), Qt::Key_Tab);
        QPointer<QWidget> under = QApplication::focusWidget();
        QVERIFY(under && VitrelUI::FocusMark::shows(under));

        auto* content = new QWidget;
        auto* open = new VitrelUI::PrimaryButton(QStringLiteral("Open report"));
        (new QVBoxLayout(content))->addWidget(open);
        // As a finished analysis does: its content goes, then the read opens.
        connect(open, &QAbstractButton::clicked, content, [&rig, content] {
            content->deleteLater();
            rig.windows->open(QStringLiteral("standin-ready-1"));
        });
        QPointer<VitrelUI::SheetHost> sheet = VitrelUI::SheetHost::present(rig.main.get(), content, QSize(400, 300));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isAncestorOf(QApplication::focusWidget()), stateTimeoutMs);
        QVERIFY(tabTo(sheet, QStringLiteral("Open report")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QPointer<ReportWindow> window = rig.windows->read(QStringLiteral("standin-ready-1"));
        QVERIFY(window && window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, stateTimeoutMs);
        // The new window has the front, as the window manager gives it.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window.data(), stateTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(window->view()->screen() == RevealView::Screen::player, stateTimeoutMs);
        QWidget* goesOn = window->view()->controls()->continueButton();
        QTRY_COMPARE(QApplication::focusWidget(), goesOn);
        QVERIFY(VitrelUI::FocusMark::shows(goesOn));

        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(rig.main->isActiveWindow(), stateTimeoutMs);
        QTRY_COMPARE(QApplication::focusWidget(), under.data());
        QVERIFY(VitrelUI::FocusMark::shows(under));
        snapshot(*rig.main, QStringLiteral("main-window-after-a-report-from-a-sheet"));
    }

    // A read's window shows the account's data (its report, and inside it the chat, the deep
    // analysis and the memory lane): whichever way the account ends, the window closes with it.
    // The sample shows no account's data and stays.
    void theReadsWindowsCloseWithTheAccount_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the sidebar's sign-out") << QStringLiteral("sidebar");
        QTest::newRow("the account page's sign-out") << QStringLiteral("account");
        QTest::newRow("the session ended by the service") << QStringLiteral("expired");
    }
    void theReadsWindowsCloseWithTheAccount()
    {
        QFETCH(QString, way);
        Rig rig;
        rig.signUp(QStringLiteral("a@example.com"));
        Q_EMIT Broadcasts::instance().openRead(QStringLiteral("standin-ready-1"));
        QPointer<ReportWindow> read = rig.windows->read(QStringLiteral("standin-ready-1"));
        QPointer<ReportWindow> sample = rig.windows->openSample();
        QVERIFY(read && read->isVisible() && sample->isVisible());
        // The report has come, so the window holds the account's data.
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.service.count("GET", QStringLiteral("/quorvel/job/standin-ready-1")) >= 1, stateTimeoutMs);

        if (way == QLatin1String("sidebar")) {
            rig.root().sidebar()->findChild<QPushButton*>(QStringLiteral("signOut"))->click();
        } else if (way == QLatin1String("account")) {
            rig.root().model().setTab(RootModel::Tab::account);
            QWidget* page = rig.root().tabPage(RootModel::Tab::account);
            qobject_cast<QAbstractButton*>(page->findChild<QWidget*>(QStringLiteral("signOut")))->click();
        } else {
            Q_EMIT Broadcasts::instance().sessionExpired();
        }
        // At once, before the service has answered a sign-out.
        QVERIFY(!read || !read->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(read.isNull(), stateTimeoutMs);
        QVERIFY(rig.windows->reads().isEmpty());
        QVERIFY(sample && sample->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(rig.root().currentScreen() == rig.root().signInView(), stateTimeoutMs);

        // The next account's read opens in a window of its own.
        rig.signUp(QStringLiteral("b@example.com"));
        Q_EMIT Broadcasts::instance().openRead(QStringLiteral("standin-ready-2"));
        QCOMPARE(rig.windows->reads().size(), 1);
        QCOMPARE(rig.windows->reads().constFirst()->jobId(), QStringLiteral("standin-ready-2"));
    }

    // The service is slow to answer a sign-out. The account ends on this computer at once all the
    // same: its windows close and the form shows, before the answer. The next account signs in
    // meanwhile, and the late answer leaves it signed in, with its own reads.
    void aSlowSignOutEndsTheAccountAtOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the sidebar's sign-out") << QStringLiteral("sidebar");
        QTest::newRow("the account page's sign-out") << QStringLiteral("account");
    }
    void aSlowSignOutEndsTheAccountAtOnce()
    {
        QFETCH(QString, way);
        Rig rig;
        // The answer is let go at the latest when the test ends, before the service waits on it.
        struct Held
        {
            QSemaphore gate;
            std::atomic<bool> arrived = false;
        };
        const auto held = std::make_shared<Held>();
        const auto letGo = qScopeGuard([held] { held->gate.release(1000); });
        rig.accounts.holdLogouts([held] {
            held->arrived = true;
            held->gate.acquire();
        });
        rig.signUp(QStringLiteral("a@example.com"));
        Q_EMIT Broadcasts::instance().openRead(QStringLiteral("standin-ready-1"));
        QPointer<ReportWindow> read = rig.windows->read(QStringLiteral("standin-ready-1"));
        QVERIFY(read && read->isVisible());

        if (way == QLatin1String("sidebar")) {
            rig.root().sidebar()->findChild<QPushButton*>(QStringLiteral("signOut"))->click();
        } else {
            rig.root().model().setTab(RootModel::Tab::account);
            QWidget* page = rig.root().tabPage(RootModel::Tab::account);
            qobject_cast<QAbstractButton*>(page->findChild<QWidget*>(QStringLiteral("signOut")))->click();
        }
        QVERIFY(!rig.root().session().isSignedIn());
        QCOMPARE(rig.root().currentScreen(), rig.root().signInView());
        QVERIFY(!read || !read->isVisible());
        QVERIFY(rig.root().tabPage(rig.root().model().tab()) == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(held->arrived, stateTimeoutMs);
        QCOMPARE(rig.service.count("POST", QStringLiteral("/logout")), 1);

        rig.signUp(QStringLiteral("b@example.com"));
        held->gate.release(1000);
        // Once the late answer is in, the next account is still signed in and the service still
        // knows its session: its list of reads loads.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.root().history().isLoading(), stateTimeoutMs);
        rig.root().model().reload();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.root().history().isLoading(), stateTimeoutMs);
        QVERIFY(rig.root().session().isSignedIn());
        QCOMPARE(rig.root().session().email(), std::optional<QString>(QStringLiteral("b@example.com")));
        QVERIFY(!rig.root().history().failure().has_value());
        QVERIFY(!rig.root().history().jobs().isEmpty());
        for (const JobSummary& job : rig.root().history().jobs())
            QVERIFY2(job.jobId.endsWith(QLatin1String("-2")), qPrintable(job.jobId));
    }
};

QV_TEST_CLASS(ReportWindowsTest)
#include "ReportWindowsTest.moc"

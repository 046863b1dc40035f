#include "TestRegistry.h"
#include "UsageEventSink.h"

#include "ScratchHome.h"
#include "Snapshot.h"
#include "StandInAccounts.h"
#include "StandInReads.h"
#include "StandInService.h"
#include "StateTimeout.h"
#include "TabChain.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/SessionStore.h"
#include "core/library/HistoryModel.h"
#include "core/shell/AppAnalytics.h"
#include "core/util/Broadcasts.h"
#include "ui/analysis/FileImportView.h"
#include "ui/design/DarkAppearance.h"
#include "ui/design/FocusMark.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/Vitrel.h"
#include "ui/library/HistoryView.h"
#include "ui/library/PermissionView.h"
#include "ui/shell/AboutDialog.h"
#include "ui/shell/AccountView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ReportWindow.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/SignInView.h"

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::test;

namespace {

// Builds the body of a list reply from pairs of id and status: the pair "a", "processing" becomes
// one object with that jobId and status, inside the array under "jobs". createdAt is the present
// time in UTC to the second, so the rows of one list nearly always carry the same time, and a test
// should not count on them being ordered by it.
QByteArray jobs(const QList<std::pair<QString, QString>>& rows)
{
    QJsonArray list;
    for (const auto& [id, status] : rows)
        list.append(QJsonObject {{QStringLiteral("jobId"), id}, {QStringLiteral("status"), status},
            {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    return QJsonDocument(QJsonObject {{QStringLiteral("jobs"), list}}).toJson(QJsonDocument::Compact);
}

// The main window over replies fixed when the rig is built: `session` answers who is signed in,
// `jobList` which reads there are. The order of the members matters. The client needs the
// service's address, and the window holds a pointer to the client, so they are built in that order
// and go in the reverse one.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    std::unique_ptr<MainWindow> window;

    // The replies are set before the window is built, so that no start-up request comes before its
    // answer. A test may add routes afterwards for what it does later, such as a sign-up or
    // opening a read. Without `jobList` the account has a list that loads and is empty.
    explicit Rig(const QByteArray& session, const QByteArray& jobList = R"({"jobs":[]})")
    {
        service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
        service.on("GET", QStringLiteral("/auth/session"), StandInReply::json(200, session));
        service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(200, jobList));
        service.on("GET", QStringLiteral("/quorvel/active-jobs"), StandInReply::json(200, R"({"jobs":[]})"));
        service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
        RootView::Environment environment;
        environment.api = &api;
        window = std::make_unique<MainWindow>(environment);
        window->show();
    }

    // No load of the list is left in flight when the client goes: a reply is read on a worker, so
    // the last one may still be on its way when a test has seen what it looks for.
    ~Rig()
    {
        // qWaitFor keeps the event loop turning, so a reply that is still on its way can reach the
        // model. The result goes unused: if the load has not ended by the timeout, the teardown
        // goes on all the same.
        [[maybe_unused]] const bool settled
            = QTest::qWaitFor([this] { return !root().history().isLoading(); }, stateTimeoutMs);
        window.reset();
    }

    RootView& root() { return *window->rootView(); }
};

// The session reply of a signed-in user. signedInShowsEachTab expects this very address in the
// sidebar, so the two change together.
const QByteArray signedIn = R"({"authenticated":true,"user":{"email":"sam.rivera@example.com"}})";

// The main window over the stand-in's accounts, each with a finished read and one waiting on who is
// who ("standin-ready-" and "standin-question-" followed by the account's id, from 1 up).
struct AccountsRig
{
    // The body given for a report is an empty object, enough here because the tests over this rig
    // look at the list of reads and never show a report. accounts is built from reads and so has
    // to stay below it.
    standin::StandInReads reads {QByteArray("{}"), standin::StandInReads::Timings::fast()};
    standin::StandInAccounts accounts {reads};
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    std::unique_ptr<MainWindow> window;

    AccountsRig()
    {
        // Puts the accounts' replies on the service before the window exists, for the same reason
        // as in the other rig.
        accounts.install(service);
        RootView::Environment environment;
        environment.api = &api;
        window = std::make_unique<MainWindow>(environment);
        window->show();
    }

    // As the other rig: the last load of the list (a sign-in starts one) ends before the client goes.
    ~AccountsRig()
    {
        [[maybe_unused]] const bool settled
            = QTest::qWaitFor([this] { return !root().history().isLoading(); }, stateTimeoutMs);
        window.reset();
    }

    RootView& root() { return *window->rootView(); }

    // Through the form, as a new user does; returns once the first list of reads has come back.
    void signUp(const QString& email)
    {
        // The form must be on its way or already shown, so a test that has signed in has to sign
        // out before it calls this again. When a check in here fails, it leaves this function
        // alone: the test is marked as failed, but its next lines still run.
        QTRY_VERIFY_WITH_TIMEOUT(root().currentScreen() == root().signInView(), stateTimeoutMs);
        SignInView& form = *root().signInView();
        // switchMode() goes back and forth between the two modes, so it is called only when the
        // form is not in create mode yet. An unconditional call would turn a form already there
        // back to signing in.
        if (form.mode() != SignInView::Mode::create)
            form.switchMode();
        form.emailField()->setText(email);
        form.passwordField()->setText(QStringLiteral("Str0ng!pass"));
        // Asked before submitting, so that an address or a password the form refuses fails here,
        // and not as a timeout further down.
        QVERIFY(form.canSubmit());
        form.submit();
        QTRY_VERIFY_WITH_TIMEOUT(root().model().screen() == RootModel::Screen::signedIn, stateTimeoutMs);
        // The screen changes before the list is in, hence a second wait. It ends when the load
        // does, with or without success, so a test whose list fails gets past it too and can look
        // at the failure.
        QTRY_VERIFY_WITH_TIMEOUT(!root().history().isLoading(), stateTimeoutMs);
    }

    // Presses the sidebar's own button, so the account must be signed in and the sidebar shown. It
    // returns once the form is back and does not wait for the service to answer the sign-out.
    void signOut()
    {
        QTest::mouseClick(root().sidebar()->findChild<QPushButton*>(QStringLiteral("signOut")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(root().currentScreen() == root().signInView(), stateTimeoutMs);
    }
};

// The stops Tab goes round from the top of `window`, after checking that Shift+Tab goes round the same
// stops the other way; empty when either never comes back round.
QStringList tabsBothWays(QWidget* window)
{
    // Both walks need `window` to be the active one, since the application's focus widget is
    // always in the active window. The callers see to that first.
    const TabWalk walk = walkTabs(window);
    const TabWalk back = walkTabs(window, true);
    if (!walk.cameRound || !back.cameRound)
        return {};
    QStringList reversed(back.stops.rbegin(), back.stops.rend());
    // The two walks need not begin at the same stop, so the reversed one is turned until its first
    // stop matches. With A, B, C forward and A, C, B backward, the reversed list is B, C, A;
    // moving the first stop to the end gives C, A, B and then A, B, C. The count of turns ends the
    // loop when the forward walk's first stop is not in the list at all.
    for (qsizetype turn = 0; turn < reversed.size() && reversed.front() != walk.stops.front(); ++turn)
        reversed.move(0, reversed.size() - 1);
    // When the orders differ, the result starts with "Shift+Tab:" and goes on with the backward
    // stops as they were met. A caller that compares it with the expected list then prints the
    // order that differed.
    return reversed == walk.stops ? walk.stops : QStringList {QStringLiteral("Shift+Tab:")} + back.stops;
}

// Keeps the order and any duplicates, so comparing two results compares the rows one by one and
// not just as sets.
QStringList idsOf(const QList<JobSummary>& jobs)
{
    QStringList ids;
    for (const JobSummary& job : jobs)
        ids << job.jobId;
    return ids;
}

} // namespace

// The tests share the dark appearance and the sink for usage events, both set up once. A test that
// needs the main window builds a rig of its own, so no session or list passes from one to the
// next. A slot whose name ends in _data fills the rows for the test of the same name.
class RootViewTest : public QObject
{
    Q_OBJECT

    // Usage events go to a stand-in of this test's own, not to the real service.
    std::unique_ptr<test::UsageEventSink> m_events;

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the appearance is in place before any
    // window is built and the sink is there before any usage event can be sent.
    void initTestCase()
    {
        applyDarkAppearance(*qApp);
        m_events = std::make_unique<test::UsageEventSink>();
    }

    void cleanupTestCase() { m_events.reset(); }

    void signedOutShowsTheForm()
    {
        Rig rig(R"({"authenticated":false})");
        QTRY_VERIFY(rig.root().currentScreen() == rig.root().signInView());
        snapshot(*rig.window, QStringLiteral("main-signed-out"));
        // The whole window by the keyboard: Tab and Shift+Tab go round the same stops, either way.
        rig.window->show();
        // Focus can be followed only in the active window, so the walk with Tab has to wait until
        // this one is active.
        QApplication::setActiveWindow(rig.window.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), stateTimeoutMs));
        const QStringList stops = tabsBothWays(rig.window.get());
        QVERIFY(stops.contains(QStringLiteral("Privacy")));
    }

    // A sign-up leaves the form in its create mode with the e-mail typed; whichever way the session
    // then ends, the form comes back fresh: signing in, both fields empty.
    void theFormComesBackFreshAfterASignUp_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::newRow("signed out") << false;
        QTest::newRow("session expired") << true;
    }

    void theFormComesBackFreshAfterASignUp()
    {
        QFETCH(bool, expired);
        Rig rig(R"({"authenticated":false})");
        // The rig's session reply goes on saying that nobody is signed in, so the account comes
        // from the answer to the sign-up alone. The fixed replies hold no route for a sign-up or a
        // sign-out, which is why both are added here.
        rig.service.on("POST", QStringLiteral("/register"),
            StandInReply::json(200, R"({"user":{"email":"new.user@example.com"}})"));
        rig.service.on("POST", QStringLiteral("/logout"), StandInReply::json(204, {}));
        QTRY_VERIFY(rig.root().currentScreen() == rig.root().signInView());
        SignInView& form = *rig.root().signInView();
        form.switchMode();
        form.emailField()->setText(QStringLiteral("new.user@example.com"));
        form.passwordField()->setText(QStringLiteral("Str0ng!pass"));
        QVERIFY(form.canSubmit());
        form.submit();
        QTRY_VERIFY(rig.root().currentScreen() != rig.root().signInView());
        // The form is still as the sign-up left it. The fresh form checked below is therefore the
        // work of the session's end, and not of the sign-up.
        QCOMPARE(form.mode(), SignInView::Mode::create);
        // The sign-up loads the history; it ends before the session does.
        QTRY_VERIFY(rig.root().history().loadedAt().has_value());

        // The two ways come in by different doors, a broadcast heard by the whole application and
        // a call on the model, and both have to end in the same reset of the form.
        if (expired)
            Q_EMIT Broadcasts::instance().sessionExpired();
        else
            rig.root().model().signOut();
        QTRY_VERIFY(rig.root().currentScreen() == rig.root().signInView());
        QCOMPARE(form.mode(), SignInView::Mode::signIn);
        QCOMPARE(form.emailField()->text(), QString());
        QCOMPARE(form.passwordField()->text(), QString());
        // The label is checked apart from the mode, so that a form which went back to signing in
        // but kept the button of the create mode fails.
        QCOMPARE(form.submitButton()->title(), QStringLiteral("Sign in"));
        // An expired session still says why the form is back.
        QCOMPARE(form.failureText().isEmpty(), !expired);
        rig.window->show();
        QApplication::setActiveWindow(rig.window.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), stateTimeoutMs));
        // By the keyboard, the form is the whole window again.
        QCOMPARE(tabsBothWays(rig.window.get()),
            (QStringList {QStringLiteral("Email"), QStringLiteral("Password"),
                QStringLiteral("New here? Create an account"), QStringLiteral("See a sample report"),
                QStringLiteral("Forgot password?"), QStringLiteral("Privacy"), QStringLiteral("Terms"),
                QStringLiteral("Support")}));
    }

    void signedInShowsEachTab_data()
    {
        // A title serves three times: as the name of the row, as the way to choose the tab and as
        // part of the snapshot's name.
        QTest::addColumn<QString>("title");
        for (const char* title : {"Messages", "Email", "Upload a file", "Command Center", "Sample report", "Account"})
            QTest::newRow(title) << QString::fromLatin1(title);
    }

    void signedInShowsEachTab()
    {
        QFETCH(QString, title);
        Rig rig(signedIn,
            jobs({{QStringLiteral("a"), QStringLiteral("processing")},
                {QStringLiteral("b"), QStringLiteral("processing")}}));
        // Two running reads can come only from the loaded list. This one wait therefore covers
        // both the session and the list, and the sidebar and the pages can be read straight after
        // it.
        QTRY_COMPARE(rig.root().model().runningCount(), 2);
        rig.root().model().showTab(title);
        // The title went in as text and has to come back from the tab it chose, so a title that
        // leads to another tab fails here.
        QCOMPARE(RootModel::title(rig.root().model().tab()), title);
        QWidget* page = rig.root().tabPage(rig.root().model().tab());
        QVERIFY(page->isVisible());
        QCOMPARE(rig.root().sidebar()->emailText(), QStringLiteral("sam.rivera@example.com"));
        // With two reads running and none waiting on the user, the badge counts the running ones.
        QCOMPARE(rig.root().sidebar()->badgeText(), QStringLiteral("2"));
        QVERIFY(rig.root().sidebar()->badgeIsRunning());
        QCOMPARE(rig.root().sidebar()->badgeHelp(), QStringLiteral("2 reads are still running"));
        // The title becomes part of a file name: "Command Center" gives "main-tab-command-center".
        snapshot(
            *rig.window, QStringLiteral("main-tab-") + title.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    // The sidebar shortens a long address in the middle, so its end shows, however long the service
    // sent it.
    void theSidebarShowsTheEndOfALongAddress_data()
    {
        QTest::addColumn<QString>("address");
        // Whether the sidebar is expected to cut the address. The short one has to come through
        // without an ellipsis.
        QTest::addColumn<bool>("shortened");
        const QString domain = QStringLiteral("@example.com");
        QTest::newRow("short") << QStringLiteral("sam.rivera") + domain << false;
        // The domain with its @ has 12 characters, so 308 times "s" goes before it to make 320.
        // The row below does the same for 4194304 characters, which shows that the sidebar copes
        // with a text far longer than any it could draw.
        QTest::newRow("longest an account may hold")
            << QStringLiteral("s").repeated(320 - domain.size()) + domain << true;
        QTest::newRow("4 MiB") << QStringLiteral("s").repeated(4 * 1024 * 1024 - domain.size()) + domain << true;
    }

    void theSidebarShowsTheEndOfALongAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, shortened);
        // The first raw string ends just inside the opening quote of the address and the second
        // begins with its closing quote. The address goes in between them unescaped, so a row must
        // not hold a quote or a backslash.
        Rig rig(R"({"authenticated":true,"user":{"email":")" + address.toUtf8() + R"("}})");
        QTRY_VERIFY(rig.root().currentScreen() != rig.root().signInView() && rig.root().sidebar());
        // The sidebar may be there before its text is, so the text has a wait of its own before it
        // is read.
        QTRY_VERIFY(!rig.root().sidebar()->emailText().isEmpty());
        const QString shown = rig.root().sidebar()->emailText();
        QVERIFY(shown.endsWith(QStringLiteral("@example.com")));
        QCOMPARE(shown.contains(QChar(0x2026)), shortened);
        QVERIFY(shown.startsWith(QStringLiteral("s")));
        snapshot(*rig.window, QStringLiteral("main-sidebar-address-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // One read waits on the user and two are running. The badge has to say 1, for the waiting one
    // alone, and not 2 or the sum of 3, and its help text has to speak of the waiting read too.
    void waitingReadsOutrankRunningOnes()
    {
        Rig rig(signedIn,
            jobs({{QStringLiteral("a"), QStringLiteral("awaiting_participants")},
                {QStringLiteral("b"), QStringLiteral("processing")},
                {QStringLiteral("c"), QStringLiteral("processing")}}));
        QTRY_COMPARE(rig.root().model().waitingCount(), 1);
        rig.root().model().setTab(RootModel::Tab::reads);
        QCOMPARE(rig.root().sidebar()->badgeText(), QStringLiteral("1"));
        QVERIFY(!rig.root().sidebar()->badgeIsRunning());
        QCOMPARE(rig.root().sidebar()->badgeHelp(), QStringLiteral("A read is waiting on you"));
        snapshot(*rig.window, QStringLiteral("main-reads-selected-waiting"));
    }

    void sidebarRowsSelectTabsAndCarryTheirShortcut()
    {
        Rig rig(signedIn);
        QTRY_VERIFY(rig.root().history().loadedAt().has_value());
        // Rows count from 0 and shortcuts from 1, so row 5 is the sixth, Account, and carries
        // Ctrl+6.
        QPushButton* account = rig.root().sidebar()->rows().at(5);
        QCOMPARE(account->toolTip(), QStringLiteral("Account  Ctrl+6"));
        account->click();
        QCOMPARE(rig.root().model().tab(), RootModel::Tab::account);
    }

    void aClickedRowKeepsNoFocusFrameOverItsFillAndTabMarksIt()
    {
        Rig rig(signedIn);
        QTRY_VERIFY(rig.root().history().loadedAt().has_value());
        rig.window->show();
        // The window has to be active before the click, or the check that the row has no focus
        // would pass for the wrong reason: in an inactive window no widget has it.
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), qv::test::stateTimeoutMs));
        QPushButton* reads = rig.root().sidebar()->rows().at(3);
        QTest::mouseClick(reads, Qt::LeftButton);
        QCOMPARE(rig.root().model().tab(), RootModel::Tab::reads);
        QVERIFY(!reads->hasFocus());
        // The selected row is the accent fill from edge to edge, with no frame drawn over it.
        const QImage row = reads->grab().toImage();
        const QColor accent = Vitrel::Palette::accent;
        // Each channel may be off by up to 3, which leaves room for rounding as the row is
        // painted. A frame in a clearly different colour still fails.
        const auto isAccent = [&](int x, int y) {
            const QColor c = row.pixelColor(x, y);
            return std::abs(c.red() - accent.red()) < 4 && std::abs(c.green() - accent.green()) < 4
                && std::abs(c.blue() - accent.blue()) < 4;
        };
        // The three points lie where a frame would run: 4 pixels in from the left and from the
        // right at half the height, and 2 pixels down from the top at half the width.
        QVERIFY(isAccent(4, row.height() / 2));
        QVERIFY(isAccent(row.width() - 4, row.height() / 2));
        QVERIFY(isAccent(row.width() / 2, 2));
        // Tab reaches every row, and only Tab marks one.
        for (QPushButton* row : rig.root().sidebar()->rows())
            QCOMPARE(row->focusPolicy(), Qt::TabFocus);
        QWidget* account = rig.root().sidebar()->rows().at(5);
        // The focus is given with the reason a press of Tab would carry, and the mark is expected
        // from that. The row has to answer Space as well, so that it can be used without the
        // mouse.
        account->setFocus(Qt::TabFocusReason);
        QVERIFY(VitrelUI::FocusMark::shows(account));
        QTest::keyClick(account, Qt::Key_Space);
        QCOMPARE(rig.root().model().tab(), RootModel::Tab::account);
    }

    // A row pressed by key leaves the keyboard on the new page's start, marked when the start is a
    // control; a click leaves it there unmarked.
    void aRowPressedByKeyMarksThePagesStart_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("byKey");
        // One number picks both the sidebar's row and the tab in allTabs(), so the two have to
        // keep the same order. With a key and a click for each of the six, this makes twelve
        // cases.
        for (int row = 0; row < 6; ++row) {
            const QByteArray title = RootModel::title(RootModel::allTabs().at(row)).toUtf8();
            QTest::newRow(title + ", Space") << row << true;
            QTest::newRow(title + ", click") << row << false;
        }
    }
    void aRowPressedByKeyMarksThePagesStart()
    {
        QFETCH(int, row);
        QFETCH(bool, byKey);
        Rig rig(signedIn);
        QTRY_VERIFY(rig.root().history().loadedAt().has_value());
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), qv::test::stateTimeoutMs));
        // From another tab, so that the press changes the page.
        const RootModel::Tab tab = RootModel::allTabs().at(row);
        // Row 0 starts from tab 1, and rows 1 to 5 start from tab 0.
        rig.root().model().setTab(row == 0 ? RootModel::allTabs().at(1) : RootModel::allTabs().at(0));
        QPushButton* button = rig.root().sidebar()->rows().at(row);
        if (byKey) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(rig.root().model().tab(), tab);
        QWidget* page = rig.root().tabPage(tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(page && focus);
        // The start may be a control inside the page or the page itself. What must not happen is
        // that the focus stays on the pressed row in the sidebar.
        QVERIFY2(focus == page || page->isAncestorOf(focus), qPrintable(focus->objectName()));
        if (!byKey) {
            QVERIFY(!VitrelUI::FocusMark::shows(focus));
        } else if (focus == page) {
            // Only a page without a control keeps the keyboard itself.
            const QList<QWidget*> inside = page->findChildren<QWidget*>();
            // These are the conditions for Tab to stop at a widget: its policy has the Tab bit,
            // which StrongFocus has too, it is not hidden within the page, and it is enabled. If
            // one child meets them all, the page should have passed the focus on to it.
            QVERIFY(std::none_of(inside.begin(), inside.end(), [page](QWidget* w) {
                return (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled();
            }));
        } else {
            QVERIFY(VitrelUI::FocusMark::shows(focus));
        }
    }

    void aTabIsBuiltAfreshEachTimeItIsSelected()
    {
        Rig rig(signedIn);
        QTRY_VERIFY(rig.root().history().loadedAt().has_value());
        rig.root().model().setTab(RootModel::Tab::reads);
        // A QPointer turns null when its widget is deleted, which is how the end of this test sees
        // that the old page is really gone and not just hidden.
        QPointer<QWidget> first = rig.root().tabPage(RootModel::Tab::reads);
        QVERIFY(qobject_cast<HistoryView*>(first.data()));
        rig.root().model().setTab(RootModel::Tab::account);
        // The page is no longer handed out as soon as its tab is left, but it may be deleted a
        // little later. That is why the last check of this test waits and this one does not.
        QCOMPARE(rig.root().tabPage(RootModel::Tab::reads), nullptr);
        QVERIFY(rig.root().tabPage(RootModel::Tab::account)->isVisible());
        rig.root().model().setTab(RootModel::Tab::reads);
        QWidget* second = rig.root().tabPage(RootModel::Tab::reads);
        // Comparing with the QPointer holds even if the new page is given the address of the old
        // one, for by then the pointer is null.
        QVERIFY(second && second != first);
        QTRY_VERIFY(first.isNull());
    }

    void aPlugInFactoryReplacesTheTabsPage()
    {
        Rig rig(signedIn);
        QTRY_VERIFY(rig.root().history().loadedAt().has_value());
        // Without a readable Messages database the tab explains the permission.
        QVERIFY(qobject_cast<PermissionView*>(rig.root().tabPage(RootModel::Tab::conversations)));
        // Counts the calls of the factory, which tells a page built again from one that was kept.
        int built = 0;
        rig.root().setTabPageFactory(RootModel::Tab::conversations, [&built] {
            ++built;
            return new QLabel(QStringLiteral("Library"));
        });
        QCOMPARE(built, 1); // the shown tab is rebuilt at once
        rig.root().model().setTab(RootModel::Tab::mail);
        // Going to Mail and back builds the page a second time: one call when the factory was set,
        // one now.
        rig.root().model().setTab(RootModel::Tab::conversations);
        QCOMPARE(built, 2);
        QCOMPARE(qobject_cast<QLabel*>(rig.root().tabPage(RootModel::Tab::conversations))->text(),
            QStringLiteral("Library"));
    }

    void commandCenterFollowsTheHistoryAndStartsAFirstRead()
    {
        Rig rig(signedIn);
        QTRY_VERIFY(rig.root().history().loadedAt().has_value());
        rig.root().model().setTab(RootModel::Tab::reads);
        auto* view = qobject_cast<HistoryView*>(rig.root().tabPage(RootModel::Tab::reads));
        QCOMPARE(view->state(), HistoryView::State::empty);
        QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("startFirstRead")), Qt::LeftButton);
        QCOMPARE(rig.root().model().tab(), RootModel::Tab::file);
        // The same button leads to different tabs: without access to the Messages database a first
        // read starts from a file, and with it from Messages. The first half of the test runs
        // without access; from here on the answer is yes.
        rig.root().setHasAccess([] { return true; });
        rig.root().model().setTab(RootModel::Tab::reads);
        // The page is built anew each time its tab is selected, so the earlier pointer no longer
        // counts and the view has to be asked for again. The same goes for the next change of tab.
        view = qobject_cast<HistoryView*>(rig.root().tabPage(RootModel::Tab::reads));
        QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("startFirstRead")), Qt::LeftButton);
        QCOMPARE(rig.root().model().tab(), RootModel::Tab::conversations);
        // The page shows a changed history without being rebuilt.
        rig.root().model().setTab(RootModel::Tab::reads);
        view = qobject_cast<HistoryView*>(rig.root().tabPage(RootModel::Tab::reads));
        JobSummary ready;
        ready.jobId = QStringLiteral("r");
        ready.status = JobStatus::completed;
        // Sets the list on the model itself, without a request. The view asked for just above has
        // to go from empty to one row by following the model's change.
        rig.root().history().setJobs({ready});
        QCOMPARE(view->state(), HistoryView::State::list);
        QCOMPARE(view->list()->model()->rowCount(), 1);
    }

    void whoIsWhoOpensTheResolveSheetForThatRead()
    {
        Rig rig(signedIn, jobs({{QStringLiteral("wait-1"), QStringLiteral("awaiting_participants")}}));
        // The reply names no participants. That is enough, since the test asks only that the sheet
        // stops loading, whatever phase it reaches.
        rig.service.on("GET", QStringLiteral("/quorvel/job/wait-1"),
            StandInReply::json(200, R"({"jobId":"wait-1","status":"awaiting_participants"})"));
        QTRY_COMPARE(rig.root().history().jobs().size(), qsizetype(1));
        rig.root().model().setTab(RootModel::Tab::reads);
        auto* view = qobject_cast<HistoryView*>(rig.root().tabPage(RootModel::Tab::reads));
        QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("currentAction")), Qt::LeftButton);
        QVERIFY(rig.root().resolving());
        QCOMPARE(rig.root().resolving()->jobId(), QStringLiteral("wait-1"));
        QVERIFY(rig.root().resolveSheet());
        // The sheet fetched the job once and shows what came back before it is closed.
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.root().resolving()->phase().kind != ParticipantResolveModel::Phase::Kind::loading, stateTimeoutMs);
        // Opening the sheet has to ask for the read once. A second request would mean that the
        // click, the sheet and its model do not agree on who fetches it.
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/job/wait-1")), 1);
        QPointer<ParticipantResolveModel> model = rig.root().resolving();
        rig.root().closeResolveSheet();
        // resolving() is null as soon as the sheet is closed, while the model itself may be
        // deleted a little later, so its end is waited for.
        QCOMPARE(rig.root().resolving(), nullptr);
        QTRY_VERIFY(model.isNull());
    }

    // The who is who sheet closed by Escape gives the keyboard back to what opened it: the list on that
    // read's row, or the header's button, marked as it was.
    void theWhoIsWhoSheetGivesTheKeyboardBack_data()
    {
        // The object's name, by which the control is found at the start and recognised again at
        // the end.
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Return on the list") << QStringLiteral("reads") << true;
        QTest::newRow("Return on the header's button") << QStringLiteral("currentAction") << true;
        QTest::newRow("a click on the header's button") << QStringLiteral("currentAction") << false;
    }
    void theWhoIsWhoSheetGivesTheKeyboardBack()
    {
        QFETCH(QString, opener);
        QFETCH(bool, byKey);
        Rig rig(signedIn, jobs({{QStringLiteral("wait-1"), QStringLiteral("awaiting_participants")}}));
        rig.service.on("GET", QStringLiteral("/quorvel/job/wait-1"),
            StandInReply::json(200, R"({"jobId":"wait-1","status":"awaiting_participants"})"));
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), stateTimeoutMs));
        QTRY_COMPARE(rig.root().history().jobs().size(), qsizetype(1));
        rig.root().model().setTab(RootModel::Tab::reads);
        auto* view = qobject_cast<HistoryView*>(rig.root().tabPage(RootModel::Tab::reads));
        QVERIFY(view);
        auto* control = view->findChild<QWidget*>(opener);
        QVERIFY(control);
        if (byKey) {
            // Gives the focus as the keyboard would, with the mark. The next line makes sure of
            // the mark, since the end of the test compares against it.
            VitrelUI::FocusMark::giveFocus(control, true);
            QVERIFY(VitrelUI::FocusMark::shows(control));
            QTest::keyClick(control, Qt::Key_Return);
        } else {
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        }
        QPointer<VitrelUI::SheetHost> sheet = rig.root().resolveSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet.data(), stateTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.root().resolving()->phase().kind != ParticipantResolveModel::Phase::Kind::loading, stateTimeoutMs);
        QWidget* inSheet = QApplication::focusWidget();
        // Escape goes to the focused control if that is inside the sheet, and otherwise to the
        // sheet itself. Sent to a control of the main window, it would not test closing the sheet.
        QTest::keyClick(inSheet && sheet->isAncestorOf(inSheet) ? inSheet : sheet.data(), Qt::Key_Escape);
        // A sheet that is already deleted and one that is only hidden both count as closed.
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        // There may be no focus widget at all for a moment while the main window becomes active
        // again, so one is waited for before it is read.
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget* focus = QApplication::focusWidget();
        // Compares the name and not the pointer, so a control that was replaced under the same
        // name meanwhile counts as the opener.
        QVERIFY2(focus->objectName() == opener, qPrintable(stopName(focus)));
        QCOMPARE(VitrelUI::FocusMark::shows(focus), byKey);
        if (opener == QLatin1String("reads"))
            QCOMPARE(view->list()->currentIndex().row(), 0);
    }

    // After signing in, the keyboard starts on the page shown, never on the sidebar's Sign out, which
    // one Space would press; a tab chosen later starts on its list.
    void theKeyboardStartsOnThePageAfterSignIn_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("Messages, access page") << QStringLiteral("Messages");
        QTest::newRow("Upload a file") << QStringLiteral("Upload a file");
        QTest::newRow("Command Center") << QStringLiteral("Command Center");
        QTest::newRow("Account") << QStringLiteral("Account");
    }
    void theKeyboardStartsOnThePageAfterSignIn()
    {
        QFETCH(QString, title);
        const ScratchHome home; // no Library: Messages shows the access page
        AccountsRig rig;
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), qv::test::stateTimeoutMs));
        // Chosen while still signed out, so that this tab's page is the first one the new account
        // sees.
        rig.root().model().showTab(title);
        rig.signUp(QStringLiteral("a@example.com"));
        QWidget* page = rig.root().tabPage(rig.root().model().tab());
        QVERIFY(page);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus == page || page->isAncestorOf(focus), qPrintable(focus->objectName()));
        QSignalSpy ended(&rig.root().model(), &RootModel::accountEnded);
        // Space presses whatever has the focus. On the sidebar's sign-out button it would end the
        // account, and the spy would count 1 instead of 0.
        QTest::keyClick(focus, Qt::Key_Space);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(rig.root().model().screen(), RootModel::Screen::signedIn);

        // The account's reads are listed by now: Command Center starts on them.
        rig.root().model().setTab(RootModel::Tab::account);
        // Account came first so that this is a change of tab even in the Command Center row, where
        // the page would otherwise stay the one built at the sign-in.
        rig.root().model().setTab(RootModel::Tab::reads);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("reads"));
    }

    // Signed in from the form's fields (Return in the password), the list that starts the page shows
    // that the keyboard is on it; signed in by a click, it does not.
    void aListStartingThePageIsMarkedAfterATypedSignIn_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("Return in the password") << true;
        QTest::newRow("a click on the button") << false;
    }
    void aListStartingThePageIsMarkedAfterATypedSignIn()
    {
        QFETCH(bool, typed);
        const ScratchHome home;
        AccountsRig rig;
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), qv::test::stateTimeoutMs));
        // A page whose only control is a list takes the place of Messages. The case then depends
        // on neither a Messages database nor what the real page puts first, and the list is known
        // again by its name.
        rig.root().setTabPageFactory(RootModel::Tab::conversations, [] {
            auto* page = new QWidget;
            auto* list = new QListView(page);
            list->setObjectName(QStringLiteral("conversations"));
            list->setFocusPolicy(Qt::TabFocus);
            VitrelUI::FocusMark::install(list, 4);
            (new QVBoxLayout(page))->addWidget(list);
            return page;
        });
        rig.root().model().setTab(RootModel::Tab::conversations);
        QTRY_VERIFY_WITH_TIMEOUT(rig.root().currentScreen() == rig.root().signInView(), stateTimeoutMs);
        SignInView& form = *rig.root().signInView();
        // A new form starts in the mode for signing in, and this address has no account yet, so
        // one switch brings it to creating one.
        form.switchMode();
        form.emailField()->setText(QStringLiteral("typed@example.com"));
        form.passwordField()->setText(QStringLiteral("Str0ng!pass"));
        if (typed) {
            // The focus is in the password for Tab's reason, so the sign-in that follows is by
            // keyboard from start to end. The other row types nothing and has to leave the list
            // unmarked.
            form.passwordField()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(form.passwordField(), Qt::Key_Return);
        } else {
            QTest::mouseClick(form.submitButton(), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.root().model().screen() == RootModel::Screen::signedIn, stateTimeoutMs);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), QStringLiteral("conversations"));
        QCOMPARE(VitrelUI::FocusMark::shows(focus), typed);
    }

    // Two accounts on one computer: the second one's Command Center shows its own reads, its own
    // loading or its own failure, and never a row, a count or the "last list" of the first.
    void anotherAccountNeverSeesTheLastOnesReads_data()
    {
        QTest::addColumn<bool>("ownListFails");
        QTest::newRow("its own list arrives") << false;
        QTest::newRow("its own list fails") << true;
    }
    void anotherAccountNeverSeesTheLastOnesReads()
    {
        QFETCH(bool, ownListFails);
        AccountsRig rig;
        rig.signUp(QStringLiteral("a@example.com"));
        rig.root().model().setTab(RootModel::Tab::reads);
        const QStringList first = idsOf(rig.root().history().jobs());
        // The first account has "standin-ready-1" and "standin-question-1". Only the second of
        // them waits on the user, hence the badge of 1.
        QCOMPARE(first.size(), 2);
        QCOMPARE(rig.root().sidebar()->badgeText(), QStringLiteral("1"));
        rig.signOut();
        if (ownListFails) {
            // Set after the first account has its list, so that only the second one's fails. An
            // empty optional hands the request on to the usual replies, which lets the sign-up
            // itself succeed.
            rig.service.intercept([](const StandInRequest& request) -> std::optional<StandInReply> {
                if (request.path.startsWith(QStringLiteral("/quorvel/jobs"))
                    || request.path.startsWith(QStringLiteral("/quorvel/active-jobs")))
                    return StandInReply::json(503, R"({"message":"Down for a moment."})");
                return std::nullopt;
            });
        }

        // Everything the window shows of the reads, from the moment the new account is signed in.
        QStringList shownIds;
        QStringList shownBadges;
        bool lastListShown = false;
        const auto look = [&] {
            // The model may keep the first account's list behind the form while nobody is signed
            // in, so what it holds then is not recorded.
            if (rig.root().model().screen() != RootModel::Screen::signedIn)
                return;
            shownIds << idsOf(rig.root().history().jobs());
            shownBadges << rig.root().sidebar()->badgeText();
            if (auto* view = qobject_cast<HistoryView*>(rig.root().tabPage(RootModel::Tab::reads))) {
                shownIds << idsOf(view->content().jobs);
                // Rows shown together with a failure are what the page offers as the "last list".
                // Once seen, the flag stays set, even if a later change takes the rows away.
                lastListShown = lastListShown || (view->content().failure && !view->content().jobs.isEmpty());
            }
        };
        // Ties the connections to this test. It is declared after the variables that `look` writes
        // to and so goes before them, and before the rig: a signal sent while the rig is taken
        // down no longer reaches them.
        QObject scope;
        // The first signal catches the moment the account is signed in, the second every later
        // change of the list. Looking only at the end would miss rows that showed briefly.
        connect(&rig.root().model(), &RootModel::screenChanged, &scope, look);
        connect(&rig.root().history(), &HistoryModel::changed, &scope, look);
        rig.signUp(QStringLiteral("b@example.com"));

        for (const QString& id : first)
            QVERIFY2(!shownIds.contains(id), qPrintable(id));
        QVERIFY(!lastListShown);
        auto* view = qobject_cast<HistoryView*>(rig.root().tabPage(RootModel::Tab::reads));
        QVERIFY(view);
        if (ownListFails) {
            QCOMPARE(view->state(), HistoryView::State::failure);
            // Builds a list of as many empty texts as were recorded, so the comparison says that
            // the badge was empty each time it was looked at.
            QCOMPARE(shownBadges, QStringList(shownBadges.size(), QString()));
        } else {
            QCOMPARE(view->state(), HistoryView::State::list);
            QCOMPARE(idsOf(view->content().jobs).size(), 2);
            // The second account to sign up has the id 2, so its reads end in "-2".
            QVERIFY(idsOf(view->content().jobs).contains(QStringLiteral("standin-question-2")));
            QCOMPARE(rig.root().sidebar()->badgeText(), QStringLiteral("1"));
        }
        snapshot(*rig.window,
            QStringLiteral("main-another-account-")
                + (ownListFails ? QStringLiteral("failed") : QStringLiteral("list")));
    }

    // The same account signing in again finds the list it left, until its reload replaces it.
    void theSameAccountFindsItsListAgain()
    {
        AccountsRig rig;
        rig.signUp(QStringLiteral("a@example.com"));
        const QStringList first = idsOf(rig.root().history().jobs());
        QCOMPARE(first.size(), 2);
        rig.signOut();
        // A sign-out does not empty the model: the list stays behind the form, and it has to go
        // only if someone else signs in.
        QCOMPARE(idsOf(rig.root().history().jobs()), first);
        rig.root().model().setTab(RootModel::Tab::reads);
        SignInView& form = *rig.root().signInView();
        form.emailField()->setText(QStringLiteral("a@example.com"));
        form.passwordField()->setText(QStringLiteral("Str0ng!pass"));
        QStringList shown;
        QObject scope;
        // The rows are taken at the change of screen itself. After the wait below, the reload
        // might already have brought the same ids again, and a list that had been dropped in
        // between would go unnoticed.
        connect(&rig.root().model(), &RootModel::screenChanged, &scope, [&] {
            if (auto* view = qobject_cast<HistoryView*>(rig.root().tabPage(RootModel::Tab::reads)))
                shown = idsOf(view->content().jobs);
        });
        form.submit();
        QTRY_VERIFY_WITH_TIMEOUT(rig.root().model().screen() == RootModel::Screen::signedIn, stateTimeoutMs);
        QCOMPARE(shown, first);
    }

    // Whatever the main window had open over the account closes with it, whichever way it ends.
    void theAccountsSheetsCloseWithIt_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("expired");
        // Two sheets and two ways for the account to end make four cases.
        for (const char* sheet : {"who is who", "analysis"}) {
            QTest::addRow("%s, signed out", sheet) << QString::fromLatin1(sheet) << false;
            QTest::addRow("%s, session expired", sheet) << QString::fromLatin1(sheet) << true;
        }
    }
    void theAccountsSheetsCloseWithIt()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, expired);
        AccountsRig rig;
        rig.signUp(QStringLiteral("a@example.com"));
        QTemporaryDir dir;
        // Holds either sheet, so the check after the branches is the same for both, and turns null
        // once the sheet is deleted.
        QPointer<QDialog> host;
        if (sheet == QLatin1String("who is who")) {
            rig.root().resolveParticipants(QStringLiteral("standin-question-1"));
            host = rig.root().resolveSheet();
            // Its question read, so no request is left in flight when the account ends.
            QVERIFY(rig.root().resolving());
            QTRY_VERIFY_WITH_TIMEOUT(
                rig.root().resolving()->phase().kind != ParticipantResolveModel::Phase::Kind::loading, stateTimeoutMs);
        } else {
            rig.root().model().setTab(RootModel::Tab::file);
            auto* page = qobject_cast<FileImportView*>(rig.root().tabPage(RootModel::Tab::file));
            QVERIFY(page);
            QFile file(dir.filePath(QStringLiteral("chat.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[1/2/24, 9:00:00 AM] Sam: Hello\n");
            // Closing writes the line out to the disk, so the page finds the whole file when it
            // reads it by name.
            file.close();
            page->accept(file.fileName());
            host = page->sheetHost();
        }
        QVERIFY(host && host->isVisible());
        if (expired)
            Q_EMIT Broadcasts::instance().sessionExpired();
        else
            rig.root().model().signOut();
        // Waits for the sheet to be deleted, which is more than hidden: a hidden one could still
        // hold the account's data.
        QTRY_VERIFY_WITH_TIMEOUT(host.isNull(), stateTimeoutMs);
        QCOMPARE(rig.root().resolving(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(rig.root().currentScreen() == rig.root().signInView(), stateTimeoutMs);
    }

    // A session that ends while the account page asks whether to delete the account ends the
    // question unanswered, and nothing is deleted.
    void anEndedSessionEndsTheAccountPagesQuestion()
    {
        AccountsRig rig;
        rig.signUp(QStringLiteral("a@example.com"));
        rig.root().model().setTab(RootModel::Tab::account);
        QPointer<QWidget> page = rig.root().tabPage(RootModel::Tab::account);
        QVERIFY(qobject_cast<AccountView*>(page.data()));
        bool asked = false;
        // The click below does not return while the question is open, so the session's end has to
        // be set up beforehand. A timer of 0 fires in the question's own event loop, notes that a
        // modal window is there and then ends the session, which lets the click return.
        QTimer::singleShot(0, page, [&] {
            asked = QApplication::activeModalWidget() != nullptr;
            Q_EMIT Broadcasts::instance().sessionExpired();
        });
        qobject_cast<QAbstractButton*>(page->findChild<QWidget*>(QStringLiteral("delete")))->click();
        // Without this check the test would also pass if no question had been asked, since nothing
        // would have been deleted then either.
        QVERIFY(asked);
        QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), stateTimeoutMs);
        QCOMPARE(rig.service.count("POST", QStringLiteral("/privacy/user-deletion")), 0);
    }

    void reportAndSampleWindowsAndAbout()
    {
        // These windows are built on their own, with no rig, client or service, so only what they
        // show without data is checked.
        ReportWindow report(QStringLiteral("job-1"));
        QCOMPARE(report.size(), QSize(1000, 760));
        QCOMPARE(report.minimumSize(), QSize(720, 560));
        report.show();
        snapshot(report, QStringLiteral("report-window"));
        // The id "sample" brings a title and a size of its own: 1100 by 860, where a read's window
        // has 1000 by 760.
        ReportWindow sample(QStringLiteral("sample"));
        QCOMPARE(sample.windowTitle(), QStringLiteral("Sample report"));
        QCOMPARE(sample.size(), QSize(1100, 860));
        sample.show();
        snapshot(sample, QStringLiteral("sample-window"));
        AboutDialog about;
        about.show();
        snapshot(about, QStringLiteral("about"));
        const QString credits = AboutDialog::creditsHtml();
        // The signs around the text make the search find a link's words and not its address.
        const qsizetype host = credits.indexOf(QStringLiteral(">quorvel.example<"));
        const qsizetype privacy = credits.indexOf(QStringLiteral(">Privacy<"));
        const qsizetype support = credits.indexOf(QStringLiteral(">Support<"));
        // indexOf gives -1 for a text that is not there. As the first place has to be above 0 and
        // the others have to rise from it, this also shows that none of the three is missing.
        QVERIFY(host > 0 && host < privacy && privacy < support);
        QCOMPARE(credits.count(QStringLiteral("</a>&nbsp;&nbsp;&nbsp;")), 3);
    }
};

QV_TEST_CLASS(RootViewTest)
#include "RootViewTest.moc"

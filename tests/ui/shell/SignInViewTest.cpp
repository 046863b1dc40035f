#include "TestRegistry.h"
#include "UsageEventSink.h"

#include "RunTask.h"
#include "Snapshot.h"
#include "StandInService.h"
#include "TabChain.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/SessionStore.h"
#include "core/shell/AppAnalytics.h"
#include "ui/design/DarkAppearance.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/Vitrel.h"
#include "ui/shell/SignInView.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Member order matters: the client needs the service's address, the session is built on the
// client, and the view takes the session and a callback that writes to opened. Members are
// destroyed in reverse, so the view goes first, while all it refers to is still alive.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    SessionStore session {AuthAPI(api)};
    QList<QUrl> opened;
    SignInView view;

    explicit Rig(
        SignInView::Mode mode = SignInView::Mode::signIn, const QString& email = {}, const QString& password = {})
        : view(session, mode, email, password, [this](const QUrl& url) {
            // Records the address instead of opening a browser, and reports success to the view.
            opened << url;
            return true;
        })
    {
        // Only the replies common to the tests are set here. A test that submits adds its own
        // answer for /login before calling submit().
        service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
        service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
        view.resize(1100, 720);
    }
};

// Matches on the field each chrome reports, by pointer. Returns null when no chrome wraps the
// field, so callers check the result before using it.
VitrelUI::FieldChrome* chromeOf(const SignInView& view, const QWidget* field)
{
    for (VitrelUI::FieldChrome* chrome : view.findChildren<VitrelUI::FieldChrome*>())
        if (chrome->field() == field)
            return chrome;
    return nullptr;
}

// How far a border stands out from the field it edges: the contrast ratio of the border laid on the
// field's surface against the surface itself.
double standOut(const QColor& border)
{
    const QColor ground = Vitrel::Palette::surface;
    // Relative luminance as WCAG defines it: each sRGB channel is made linear first, then weighted
    // by how bright the eye finds it. Black gives 0 and white gives 1.
    const auto luminance = [](double r, double g, double b) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const double a = border.alphaF();
    // The border may be translucent, so it is blended with the ground channel by channel before it
    // is measured. With alpha 0 the blend is the ground itself and the final ratio is 1, meaning
    // the border cannot be seen.
    const double edge = luminance(border.redF() * a + ground.redF() * (1 - a),
        border.greenF() * a + ground.greenF() * (1 - a), border.blueF() * a + ground.blueF() * (1 - a));
    const double base = luminance(ground.redF(), ground.greenF(), ground.blueF());
    // The lighter of the two goes on top, so the ratio is at least 1 whether the border is lighter
    // or darker than the ground. White against black gives 1.05 / 0.05 = 21.
    return (std::max(edge, base) + 0.05) / (std::min(edge, base) + 0.05);
}

} // namespace

class SignInViewTest : public QObject
{
    Q_OBJECT

    StandInService events;
    // Declared after events, so it is destroyed before the server it talks to. It is a pointer
    // because it is only made in initTestCase.
    std::unique_ptr<QuorvelAPI> eventClient;

private Q_SLOTS:
    void initTestCase()
    {
        applyDarkAppearance(*qApp);
        events.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
        eventClient = std::make_unique<QuorvelAPI>(events.baseUrl());
        // Hands over a raw pointer; ownership stays with eventClient, so cleanupTestCase must take
        // it back before this object is destroyed.
        AppAnalytics::setClientForTesting(eventClient.get());
    }

    void cleanupTestCase()
    {
        // Drained while the client is still installed; only then is the pointer withdrawn.
        QVERIFY(test::UsageEventSink::drain());
        AppAnalytics::setClientForTesting(nullptr);
    }

    void canSubmit_data()
    {
        QTest::addColumn<SignInView::Mode>("mode");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        // The spaces around the address must not block submitting, though the text is passed in
        // untrimmed.
        QTest::newRow("spaces around the e-mail")
            << SignInView::Mode::signIn << QStringLiteral("  sam@example.com ") << QStringLiteral("x") << true;
        // Passwords, unlike addresses, are not trimmed: three spaces count as a password when
        // signing in.
        QTest::newRow("a password of spaces signs in")
            << SignInView::Mode::signIn << QStringLiteral("sam@example.com") << QStringLiteral("   ") << true;
        QTest::newRow("no password") << SignInView::Mode::signIn << QStringLiteral("sam@example.com") << QString()
                                     << false;
        // The address here is not empty but has no @ part, so merely having some text is not
        // enough.
        QTest::newRow("no e-mail") << SignInView::Mode::signIn << QStringLiteral("sam") << QStringLiteral("x") << false;
        // Eight lowercase letters satisfy the length and lowercase rules, yet the form must stay
        // closed until the remaining rules are met too.
        QTest::newRow("creating with a weak password")
            << SignInView::Mode::create << QStringLiteral("sam@example.com") << QStringLiteral("password") << false;
        QTest::newRow("creating with every rule met")
            << SignInView::Mode::create << QStringLiteral("sam@example.com") << QStringLiteral("Passw0rd!") << true;
    }

    void canSubmit()
    {
        QFETCH(SignInView::Mode, mode);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        Rig rig(mode, email, password);
        // The view's answer and the button's state are compared separately, so a button that falls
        // out of step with the rule is caught.
        QCOMPARE(rig.view.canSubmit(), enabled);
        QCOMPARE(rig.view.submitButton()->isActionEnabled(), enabled);
    }

    void checklistAppearsWithTheFirstCharacterWhileCreating()
    {
        Rig rig(SignInView::Mode::create, QStringLiteral("sam@example.com"));
        QVERIFY(rig.view.checklist().isEmpty());
        rig.view.passwordField()->setText(QStringLiteral("a"));
        const auto rows = rig.view.checklist();
        // A failed QCOMPARE returns from the test, so the indexing below never reads past a
        // shorter list. The single "a" fails the length rule and meets the lowercase one, which
        // shows both states of a row.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], qMakePair(QStringLiteral("At least 8 characters"), false));
        QCOMPARE(rows[1], qMakePair(QStringLiteral("One lowercase letter"), true));
        rig.view.show();
        snapshot(rig.view, QStringLiteral("sign-in-create"));
    }

    void switchingModesKeepsFieldsAndClearsTheFailure()
    {
        Rig rig(SignInView::Mode::signIn, QStringLiteral("sam@example.com"), QStringLiteral("secret"));
        // The failure is set straight on the session, so this needs no request; the view must pick
        // it up from there.
        rig.session.setFailure(QStringLiteral("No."));
        QCOMPARE(rig.view.failureText(), QStringLiteral("No."));
        rig.view.switchMode();
        QCOMPARE(rig.view.mode(), SignInView::Mode::create);
        QCOMPARE(rig.view.failureText(), QString());
        QCOMPARE(rig.view.emailField()->text(), QStringLiteral("sam@example.com"));
        QCOMPARE(rig.view.passwordField()->text(), QStringLiteral("secret"));
        QCOMPARE(rig.view.submitButton()->title(), QStringLiteral("Create account"));
    }

    void noFailureTakesNoRoomAndWarnsOfNothing()
    {
        // Static because a Qt message handler is a plain function pointer: the lambda can capture
        // nothing, but it can reach a static local. The reset on the next line gives every run of
        // the test a fresh count.
        static int warnings = 0;
        warnings = 0;
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                  if (text.contains(QStringLiteral("Negative sizes")))
                      ++warnings;
              });
        {
            // The inner block destroys the view while the handler is still installed, so warnings
            // raised during teardown are counted as well.
            Rig rig;
            rig.view.show();
            rig.session.setFailure(QStringLiteral("No."));
            QVERIFY(rig.view.failureText() == QStringLiteral("No."));
            // The first switch clears the failure and lays out the create form, the second returns
            // to signing in, so the empty failure text is laid out in both modes.
            rig.view.switchMode();
            rig.view.switchMode();
            // Lets posted layout and paint events run before the count is read; without it, late
            // warnings could be missed.
            QCoreApplication::processEvents();
        }
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, 0);
    }

    void aRefusedSignInKeepsThePasswordAndShowsTheSentence()
    {
        Rig rig(SignInView::Mode::signIn, QStringLiteral(" sam@example.com "), QStringLiteral("wrong"));
        rig.service.on("POST", QStringLiteral("/login"),
            StandInReply::json(401, R"({"message":"That e-mail and password match no account."})"));
        QSignalSpy signedIn(&rig.view, &SignInView::signedIn);
        rig.view.submit();
        // Checked before the event loop runs again, so the working state and the button's title
        // must change within submit() itself.
        QVERIFY(rig.view.isWorking());
        QCOMPARE(rig.view.submitButton()->title(), QStringLiteral("Signing in\u2026"));
        QTRY_VERIFY(!rig.view.isWorking());
        QCOMPARE(signedIn.count(), 0);
        QCOMPARE(rig.view.passwordField()->text(), QStringLiteral("wrong"));
        QVERIFY(!rig.view.failureText().isEmpty());
        // The address was typed with spaces around it; the body that reached the server must carry
        // it trimmed.
        const auto body
            = QJsonDocument::fromJson(rig.service.requests("POST", QStringLiteral("/login")).front().body).object();
        QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("sam@example.com"));
        rig.view.show();
        snapshot(rig.view, QStringLiteral("sign-in-failed"));
    }

    void aSignInClearsThePasswordAndSendsOneEvent()
    {
        // The event server is shared by the class, so events from earlier tests are dropped before
        // counting to exactly one.
        events.clearLog();
        Rig rig(SignInView::Mode::signIn, QStringLiteral("sam@example.com"), QStringLiteral("Passw0rd!"));
        rig.service.on(
            "POST", QStringLiteral("/login"), StandInReply::json(200, R"({"user":{"email":"sam@example.com"}})"));
        QSignalSpy signedIn(&rig.view, &SignInView::signedIn);
        rig.view.submit();
        QTRY_COMPARE(signedIn.count(), 1);
        QVERIFY(rig.session.isSignedIn());
        QCOMPARE(rig.view.passwordField()->text(), QString());
        QCOMPARE(rig.view.emailField()->text(), QStringLiteral("sam@example.com"));
        // The event goes to the shared server rather than the rig's own, and may arrive after
        // signedIn, so it is awaited separately.
        QTRY_COMPARE(events.count("POST", QStringLiteral("/analytics/cinematic")), 1);
        QVERIFY(events.requests().back().body.contains("app_signed_in"));
    }

    void forgotPasswordOpensTheSitePage()
    {
        QCOMPARE(SignInView::forgotPasswordUrl().path(), QStringLiteral("/forgot-password"));
        QCOMPARE(SignInView::forgotPasswordUrl().scheme(), QStringLiteral("https"));
    }

    void onlyTheFieldWithTheKeyboardLooksFocused_data()
    {
        QTest::addColumn<SignInView::Mode>("mode");
        QTest::addColumn<QString>("modeSwitch");
        // modeSwitch is the button's text in the starting mode, which the test uses to find it
        // before the mode changes.
        QTest::newRow("signing in") << SignInView::Mode::signIn << QStringLiteral("New here? Create an account");
        QTest::newRow("creating") << SignInView::Mode::create << QStringLiteral("Already have an account? Sign in");
    }

    void onlyTheFieldWithTheKeyboardLooksFocused()
    {
        QFETCH(SignInView::Mode, mode);
        QFETCH(QString, modeSwitch);
        Rig rig(mode, QStringLiteral("sam@example.com"));
        rig.view.show();
        rig.view.activateWindow();
        // A widget only has keyboard focus while its window is active, so the focus checks below
        // would be meaningless without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&rig.view, qv::test::stateTimeoutMs));
        VitrelUI::FieldChrome* email = chromeOf(rig.view, rig.view.emailField());
        VitrelUI::FieldChrome* password = chromeOf(rig.view, rig.view.passwordField());
        QVERIFY(email && password);
        // Counts over the whole view rather than the two known fields, so a third chrome that
        // looks focused is caught too.
        const auto focusedChromes = [&] {
            int n = 0;
            for (const VitrelUI::FieldChrome* chrome : rig.view.findChildren<VitrelUI::FieldChrome*>())
                n += chrome->isFocused() ? 1 : 0;
            return n;
        };

        // The keyboard starts in the e-mail field even though that field is already filled in.
        QTRY_VERIFY(email->isFocused());
        QCOMPARE(focusedChromes(), 1);
        // The focus edge is the one that catches the eye, not the idle field's.
        QVERIFY2(standOut(email->borderColor()) > 1.5 * standOut(password->borderColor()),
            qPrintable(QStringLiteral("focused %1, idle %2")
                           .arg(standOut(email->borderColor()))
                           .arg(standOut(password->borderColor()))));

        QTest::keyClick(rig.view.emailField(), Qt::Key_Return);
        QTRY_VERIFY(password->isFocused());
        QCOMPARE(focusedChromes(), 1);
        QVERIFY(!email->isFocused());

        // Switching between signing in and creating an account leaves the typing where it was.
        QPushButton* switcher = nullptr;
        for (QPushButton* button : rig.view.findChildren<QPushButton*>())
            if (button->text() == modeSwitch)
                switcher = button;
        QVERIFY(switcher);
        QTest::mouseClick(switcher, Qt::LeftButton);
        QVERIFY(rig.view.mode() != mode);
        // Qt's own focus and the chrome's drawn state are checked apart, since either could go
        // wrong without the other.
        QVERIFY(rig.view.passwordField()->hasFocus());
        QVERIFY(password->isFocused());
        QCOMPARE(focusedChromes(), 1);
        snapshot(rig.view, QStringLiteral("sign-in-focus"));
    }

    // Signing up by the keyboard alone: Tab goes round the form in reading order and comes back;
    // Return on the marked "Create an account" link switches the form, and the keyboard goes on in
    // the e-mail field, so what is typed next is the address.
    void signingUpByTheKeyboard()
    {
        Rig rig(SignInView::Mode::signIn);
        rig.view.show();
        QApplication::setActiveWindow(&rig.view);
        QVERIFY(QTest::qWaitForWindowActive(&rig.view, qv::test::stateTimeoutMs));
        const TabWalk walk = walkTabs(&rig.view);
        QCOMPARE(walk.stops,
            (QStringList {QStringLiteral("Email"), QStringLiteral("Password"),
                QStringLiteral("New here? Create an account"), QStringLiteral("See a sample report"),
                QStringLiteral("Forgot password?"), QStringLiteral("Privacy"), QStringLiteral("Terms"),
                QStringLiteral("Support")}));
        QVERIFY(walk.cameRound);
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));
        // Shift+Tab goes the same way back, round to where it began.
        const TabWalk back = walkTabs(&rig.view, true);
        QVERIFY(back.cameRound);
        QStringList reversed(back.stops.rbegin(), back.stops.rend());
        // The sizes must agree before the rotation below: this also keeps front() from being
        // called on an empty list.
        QVERIFY2(!reversed.isEmpty() && reversed.size() == walk.stops.size(), qPrintable(back.stops.join(u',')));
        // The backward walk may begin at another stop, so the reversed list is rotated until both
        // start alike. Going forward A, B, C and back A, C, B, the reversal is B, C, A, and moving
        // the front to the end twice gives A, B, C. The bound on turn ends the loop if the first
        // stop never turns up.
        for (qsizetype turn = 0; turn < reversed.size() && reversed.front() != walk.stops.front(); ++turn)
            reversed.move(0, reversed.size() - 1);
        QCOMPARE(reversed, walk.stops);

        QVERIFY(tabTo(&rig.view, QStringLiteral("New here? Create an account")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(rig.view.mode(), SignInView::Mode::create);
        QVERIFY(rig.view.emailField()->hasFocus());
        // Typed into whatever holds the focus, not into the e-mail field by name, so the text only
        // lands there if the keyboard really moved.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new@example.com"));
        QCOMPARE(rig.view.emailField()->text(), QStringLiteral("new@example.com"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(rig.view.passwordField()->hasFocus());
    }

    void drawsTheSignInForm()
    {
        Rig rig(SignInView::Mode::signIn, QStringLiteral("sam@example.com"));
        rig.view.show();
        // Being exposed is enough for drawing; this test does not depend on focus.
        QVERIFY(QTest::qWaitForWindowExposed(&rig.view, qv::test::stateTimeoutMs));
        const QImage image = snapshot(rig.view, QStringLiteral("sign-in"));
        // A point near the corner stands for the background. Lightness runs from 0 to 255, so
        // below 40 is nearly black, which relies on the dark appearance applied in initTestCase.
        QVERIFY(image.pixelColor(5, 5).lightness() < 40);
    }
};

QV_TEST_CLASS(SignInViewTest)
#include "SignInViewTest.moc"

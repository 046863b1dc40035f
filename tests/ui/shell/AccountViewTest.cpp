#include "TestRegistry.h"
#include "UsageEventSink.h"

#include "HeldPool.h"
#include "RunTask.h"
#include "ScratchHome.h"
#include "Snapshot.h"
#include "StandInService.h"
#include "StateTimeout.h"
#include "TabChain.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/SessionStore.h"
#include "core/library/HistoryModel.h"
#include "core/library/ReadTitles.h"
#include "core/shell/AppAnalytics.h"
#include "core/shell/AutoUpdate.h"
#include "platform/DialogFolders.h"
#include "ui/design/DarkAppearance.h"
#include "ui/design/FileDialogSize.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/shell/AccountView.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>

#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::test;

namespace {

// The order of the members matters. The API needs the service's address, the session and the
// history need the API, and the view refers to all of these, so it comes last and is destroyed
// first.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    SessionStore session {AuthAPI(api)};
    HistoryModel history {&api};
    AutoUpdate updates;
    QTemporaryDir dir;
    // Left unset, this is a save dialog that was cancelled.
    std::optional<QString> savePath;
    // Asks where to save in place of the save dialog; the path above when unset.
    std::function<std::optional<QString>()> choose;
    int choices = 0;
    int confirmations = 0;
    // Deletion is declined unless a test says otherwise.
    bool confirm = false;
    std::unique_ptr<AccountView> view;

    explicit Rig(const QByteArray& sessionReply = R"({"authenticated":true,"user":{"email":"sam@example.com"}})",
        bool scrollable = true)
    {
        service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
        service.on("GET", QStringLiteral("/auth/session"), StandInReply::json(200, sessionReply));
        // The replies are in place before the session is restored, and the session is restored
        // before the view is built, so the page starts with its user known.
        runTask(session.restore());
        AccountView::Environment environment;
        environment.api = &api;
        environment.chooseExportPath = [this](QWidget*) {
            // Counted before the answer is given, so a cancelled choice counts as well. Tests also
            // wait on this number to know that the download is over.
            ++choices;
            return choose ? choose() : savePath;
        };
        environment.confirmDeletion = [this](QWidget*) {
            ++confirmations;
            return confirm;
        };
        // Reports success without opening anything, so no test starts a browser.
        environment.opener = [](const QUrl&) { return true; };
        view = std::make_unique<AccountView>(session, history, updates, scrollable, environment);
        view->resize(900, 1000);
    }
};

// Letters of a fixed pseudo-random run: a piece written twice or out of place shows, and the body does
// not shrink much when the service compresses it.
QByteArray numbered(qsizetype size)
{
    // Left uninitialised because the loop writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 7;
    for (qsizetype i = 0; i < size; ++i) {
        // The unsigned 32-bit product wraps round, which is intended. The letter comes from the
        // top eight bits: the first state is 7 * 1664525 + 1013904223 = 1025555898, its top byte
        // is 61, and 61 % 26 = 9 gives 'j'. The start value is fixed, so every run writes the same
        // letters.
        state = state * 1664525u + 1013904223u;
        bytes[i] = char('a' + (state >> 24) % 26);
    }
    return bytes;
}

// A file that cannot be opened reads as empty, so compare the result with contents that are not
// empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A disk that is full once a file holds `bytes`: while this lives no file of the process grows past
// them, and a write that would fails as on a full disk.
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error the export can handle. It is set before the limit is
        // lowered, so no write in between can end the test run.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_before;
        // Lowers the soft limit alone. A process without privileges may raise that again up to the
        // hard limit, but could not undo a lowered hard limit.
        lowered.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // A copy would put the old limit back when it went, while the first object still counted on
    // the lowered one.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk()
    {
        // The limit goes back before the signal handler, the reverse of the constructor, so the
        // lowered limit is not in force while the signal could end the process.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    // To be checked by the test: if the limit was not lowered, the export would simply succeed.
    bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

// Runs the page's export to its end, then sets `done`.
QCoro::Task<void> exportThen(AccountView& view, bool& done)
{
    // Both parameters are references kept across the wait, so the view and the flag must outlive
    // the export, even one that is cut short.
    co_await view.exportData();
    done = true;
}

// Runs the application's event loop until it quits, as main() does. Quitting is asked for once
// `ready` holds (checked at every turn); false when the loop did not end on it.
bool quitOnceReady(const std::function<bool()>& ready)
{
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (ready()) {
            // Stopped first, so that quitting is asked for once.
            check.stop();
            QApplication::quit();
        }
    });
    // The condition is tested from inside the loop, because a quit requested before exec() starts
    // would have no effect.
    check.start();
    // Only a quit that is ignored gets this far.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(stateTimeoutMs);
    // A quit makes exec() return 0, while the fallback timer leaves with 1, so a loop that had to
    // be forced out counts as a failure.
    return QApplication::exec() == 0;
}

} // namespace

// Tests that need a page build their own Rig, so replies, counters and folder start afresh. The
// dark appearance, the event sink and process-wide stores such as ReadTitles carry over from one
// test to the next.
class AccountViewTest : public QObject
{
    Q_OBJECT

    // Usage events go to a stand-in of this test's own, not to the real service.
    std::unique_ptr<test::UsageEventSink> m_events;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test, so every page is built in the dark look its pictures
        // are taken in.
        applyDarkAppearance(*qApp);
        m_events = std::make_unique<test::UsageEventSink>();
    }

    void cleanupTestCase() { m_events.reset(); }

    void showsTheAccountAndItsReads()
    {
        Rig rig;
        QStringList texts = rig.view->texts();
        QVERIFY(texts.contains(QStringLiteral("sam@example.com")));
        QVERIFY(texts.contains(QStringLiteral("Export my data")));
        JobSummary one;
        one.jobId = QStringLiteral("a");
        rig.history.setJobs({one});
        rig.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), qv::test::stateTimeoutMs));
        snapshot(*rig.view, QStringLiteral("account"));
    }

    // "Signed in as" wraps an address that does not fit its line before the "@": the domain stays whole
    // wherever it fits a line, and no character is lost. The width tried is that of `fits`.
    void theSignedInAddressBreaksBeforeItsDomain_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fits");
        QTest::addColumn<int>("lines"); // 0: more than one, however many
        const QString longer = QStringLiteral("jordan.avery.rivera@example.com");
        QTest::newRow("fits its line") << longer << longer << 1;
        // With the last letter dropped the whole address no longer fits. The break must then fall
        // before the "@", giving 19 characters on the first line and 12 on the second, not one
        // letter alone.
        QTest::newRow("one letter short") << longer << longer.chopped(1) << 2;
        QTest::newRow("half the address") << longer << QStringLiteral("jordan.avery.rivera") << 2;
        // The part before the "@" is broken wherever it must; how often depends on the face.
        QTest::newRow("only the domain") << longer << QStringLiteral("@example.com") << 0;
    }

    void theSignedInAddressBreaksBeforeItsDomain()
    {
        QFETCH(QString, address);
        QFETCH(QString, fits);
        QFETCH(int, lines);
        // The address goes into the JSON as it is, so the rows must not hold quotes or
        // backslashes.
        Rig rig(R"({"authenticated":true,"user":{"email":")" + address.toUtf8() + R"("}})");
        VitrelUI::WrappedText* value = nullptr;
        for (VitrelUI::WrappedText* text : rig.view->findChildren<VitrelUI::WrappedText*>())
            if (text->text().contains(QLatin1Char('@')))
                value = text;
        QVERIFY(value);
        // Rounded up and widened by one pixel, so that fractions of a pixel do not break text
        // meant to fit. The measurement holds only while the value is drawn in this same face and
        // size.
        value->resize(int(std::ceil(QFontMetricsF(Vitrel::Typography::body(14.5)).horizontalAdvance(fits))) + 1, 200);
        QStringList shown = value->lineTexts();
        for (QString& line : shown)
            line.remove(QChar(0x200B));
        // Zero-width spaces offer places to break and are no part of the address, so they are
        // taken out before the lines are compared with it.
        if (lines > 0)
            QCOMPARE(shown.size(), lines);
        else
            QVERIFY(shown.size() > 1);
        // Joined with nothing between them, the lines must give the address back, which catches a
        // lost, repeated or added character such as a hyphen.
        QCOMPARE(shown.join(QString()), address);
        const QString domain = address.mid(address.indexOf(QLatin1Char('@')));
        QVERIFY2(shown.contains(domain) || shown.contains(address), qPrintable(shown.join(QStringLiteral(" / "))));
    }

    // Whatever its length, the address shows its domain: the heading shortens it in the middle to its
    // column, and an address past the longest an account may hold is kept by its start and its end.
    void aLongAddressIsShortenedInTheHeading_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short") << QStringLiteral("sam@example.com") << false;
        // 3 + 34 * 9 + 5 = 314 characters.
        QTest::newRow("longest an account may hold")
            << QStringLiteral("you") + QStringLiteral(".and.more").repeated(34) + QStringLiteral("@x.io") << true;
        // 100,000 * 12 + 5 = 1,200,005 characters, far more than the session keeps.
        QTest::newRow("far past it") << QStringLiteral("you.and.more").repeated(100'000) + QStringLiteral("@x.io")
                                     << true;
    }

    void aLongAddressIsShortenedInTheHeading()
    {
        QFETCH(QString, address);
        QFETCH(bool, shortened);
        Rig rig(R"({"authenticated":true,"user":{"email":")" + address.toUtf8() + R"("}})");
        rig.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), qv::test::stateTimeoutMs));
        auto* heading = rig.view->findChild<QLabel*>(QStringLiteral("heading"));
        QVERIFY(heading);
        // What the session kept is the reference from here on, since it may already be a shortened
        // form of the address it was sent.
        const std::optional<QString> kept = rig.session.email();
        QVERIFY(kept);
        QVERIFY(kept->endsWith(QStringLiteral("@x.io")) || kept->endsWith(QStringLiteral("@example.com")));
        // U+2026 is the ellipsis. The parts before and after it must be the true start and end of
        // the address. Without an ellipsis both calls return the whole text, which then has to
        // match at both ends.
        QVERIFY(address.startsWith(kept->section(QChar(0x2026), 0, 0)));
        QVERIFY(address.endsWith(kept->section(QChar(0x2026), -1)));
        QCOMPARE(heading->text().contains(QChar(0x2026)), shortened);
        // Five characters cover "@x.io" in the long rows and "e.com" in the short one.
        QVERIFY(heading->text().endsWith(address.right(5)));
        // The tooltip gives the kept address where the heading had to cut it, and stays empty
        // where it would repeat the heading.
        QCOMPARE(heading->toolTip(), shortened ? *kept : QString());
        // Maps the heading's right edge into the page, since a label can be wide enough for its
        // text and still run out of the window. The next check covers the text inside the label.
        QVERIFY(heading->mapTo(rig.view.get(), QPoint(heading->width(), 0)).x() <= rig.view->width());
        QVERIFY(heading->fontMetrics().horizontalAdvance(heading->text()) <= heading->width());
        QVERIFY(rig.view->texts().contains(*kept));
        snapshot(*rig.view, QStringLiteral("account-address-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void withoutAKnownUserTheHeaderSaysSignedIn()
    {
        // The service may confirm a session without naming its user, so the header needs words
        // that do without an address. The second argument also asks for the page without its own
        // scroll area.
        Rig rig(R"({"authenticated":true,"user":null})", false);
        QVERIFY(rig.view->texts().contains(QStringLiteral("Signed in")));
        QVERIFY(rig.view->findChild<QScrollArea*>() == nullptr);
    }

    void anExportIsSavedWholeAndNamed()
    {
        Rig rig;
        // Compared byte for byte below, so the export must not parse and rewrite the JSON it was
        // sent.
        const QByteArray payload = R"({"user":{"email":"sam@example.com"},"jobs":[]})";
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::json(200, payload));
        rig.savePath = rig.dir.filePath(QStringLiteral("backup.json"));
        runTask(rig.view->exportData());
        // The note gives the file's name without its folder.
        QCOMPARE(rig.view->note(), std::optional(QStringLiteral("Exported to backup.json.")));
        QCOMPARE(rig.view->failure(), std::nullopt);
        QFile file(*rig.savePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), payload);
        rig.view->show();
        snapshot(*rig.view, QStringLiteral("account-exported"));
    }

    // Export pressed by the keyboard: the button is busy while the export runs, and the keyboard is
    // back on it, marked, once it can be pressed again, not on whatever followed it in the page; also
    // when the place was chosen in a dialog of its own, which had the window's keyboard meanwhile.
    void theKeyboardIsBackOnExportOnceItEnds_data()
    {
        QTest::addColumn<bool>("throughADialog");
        QTest::newRow("place known") << false;
        QTest::newRow("place chosen in a dialog") << true;
    }
    void theKeyboardIsBackOnExportOnceItEnds()
    {
        QFETCH(bool, throughADialog);
        Rig rig;
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::json(200, "{}"));
        rig.savePath = rig.dir.filePath(QStringLiteral("backup.json"));
        if (throughADialog) {
            rig.choose = [&rig]() -> std::optional<QString> {
                QDialog dialog(rig.view.get());
                dialog.resize(300, 200);
                // Queued before exec(), this runs inside the dialog's own loop and closes it from
                // there; exec() blocks until something does. Having the dialog as context drops
                // the call if the dialog goes first.
                QTimer::singleShot(0, &dialog, [&dialog] {
                    QVERIFY(QTest::qWaitForWindowActive(&dialog, stateTimeoutMs));
                    dialog.accept();
                });
                dialog.exec();
                // The window manager gives the window the front again a moment after the dialog went.
                QApplication::setActiveWindow(nullptr);
                return rig.savePath;
            };
        }
        rig.view->show();
        QApplication::setActiveWindow(rig.view.get());
        // Keyboard focus belongs to the active window, so tabbing has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(rig.view.get(), stateTimeoutMs));
        QVERIFY(tabTo(rig.view.get(), QStringLiteral("Export my data")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The key press has started the export by the time keyClick returns, so the busy state is
        // read without waiting.
        QCOMPARE(rig.view->busy(), std::optional(AccountView::Busy::exporting));
        QTRY_VERIFY_WITH_TIMEOUT(rig.view->note().has_value(), stateTimeoutMs);
        if (throughADialog) {
            // The chooser left no window active, as happens just after a dialog closes. Until the
            // window is active again focusWidget() has nothing to return, so the page must restore
            // the focus at this later moment too.
            QApplication::setActiveWindow(rig.view.get());
            QVERIFY(QTest::qWaitForWindowActive(rig.view.get(), stateTimeoutMs));
        }
        QWidget* focus = QApplication::focusWidget();
        QCOMPARE(stopName(focus), QStringLiteral("Export my data"));
        QVERIFY(VitrelUI::FocusMark::shows(focus));
        saveSnapshot(rig.view->grab().toImage(), QStringLiteral("account-export-focus"));
    }

    void anExportIsReadableByItsOwnerAlone_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("a new file") << false;
        QTest::newRow("over a file everyone could read") << true;
    }
    void anExportIsReadableByItsOwnerAlone()
    {
        QFETCH(bool, replacing);
        Rig rig;
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::json(200, R"({"jobs":[]})"));
        rig.savePath = rig.dir.filePath(QStringLiteral("quorvel-export.json"));
        if (replacing) {
            QFile old(*rig.savePath);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("{}");
            old.close();
            // Set outright, so the starting permissions do not depend on the umask of whoever runs
            // the tests. The export that replaces this file must not take them over.
            QVERIFY(old.setPermissions(
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        runTask(rig.view->exportData());
        QCOMPARE(rig.view->failure(), std::nullopt);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions permissions = QFile::permissions(*rig.savePath);
        // The mask holds the six group and other bits, and none may be left. A missing file would
        // pass this as well, which is why the owner's read permission is checked next.
        QCOMPARE(permissions & others, QFileDevice::Permissions());
        QVERIFY(permissions.testFlag(QFileDevice::ReadOwner));
    }

    void theSaveDialogStartsAtHomeThenWhereTheLastExportWent()
    {
        // Made before the first dialog, because the dialogs take their starting folder from the
        // home directory in force.
        const ScratchHome home;
        std::unique_ptr<QFileDialog> first = AccountView::makeExportDialog(nullptr);
        QCOMPARE(first->directory().absolutePath(), QDir(home.path()).absolutePath());
        QDir(home.path()).mkpath(QStringLiteral("Documents"));
        // The folder exists but mine.json does not: what is remembered is where the file went. The
        // next dialog opens there and still proposes the standard name.
        DialogFolders::remember(AccountView::exportPurpose, home.filePath(QStringLiteral("Documents/mine.json")));
        std::unique_ptr<QFileDialog> next = AccountView::makeExportDialog(nullptr);
        QCOMPARE(next->directory().absolutePath(), home.filePath(QStringLiteral("Documents")));
        QCOMPARE(next->selectedFiles().value(0).section(QLatin1Char('/'), -1), QStringLiteral("quorvel-export.json"));
    }

    void theSaveDialogOpensLargeEnoughToRead()
    {
        const ScratchHome home;
        QWidget window;
        window.resize(960, 620);
        auto* page = new QWidget(&window);
        // The parent is a page inside the window, yet the size has to come from the window around
        // it. The dialog is declared after the window so that it is destroyed first; as a child
        // still in place it would be deleted twice.
        std::unique_ptr<QFileDialog> dialog = AccountView::makeExportDialog(page);
        QCOMPARE(dialog->size(), VitrelUI::FileDialogSize::over(&window));
        // The smallest readable width holds unless the screen is too narrow for it: a screen with
        // 800 pixels free asks for no more than 760.
        QVERIFY(dialog->width()
            >= std::min(VitrelUI::FileDialogSize::smallest.width(), window.screen()->availableGeometry().width() - 40));
    }

    void rowsFitTheirTextAtEveryWidthAfterARebuild_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("the minimum window's page") << 730;
        QTest::newRow("the default window's page") << 870;
        QTest::newRow("a wide window's page") << 1370;
    }
    void rowsFitTheirTextAtEveryWidthAfterARebuild()
    {
        QFETCH(int, width);
        Rig rig;
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::json(200, "{}"));
        rig.savePath = rig.dir.filePath(QStringLiteral("quorvel-export.json"));
        // The page begins at the narrowest width, and the export's note then changes its rows. In
        // the 730 row the later resize changes nothing, so the new rows must get the right height
        // without its help.
        rig.view->resize(730, 600);
        rig.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), qv::test::stateTimeoutMs));
        runTask(rig.view->exportData());
        QVERIFY(rig.view->note());
        rig.view->resize(width, 600);
        // processEvents() leaves deferred deletions waiting, so they are delivered by hand.
        // Otherwise rows already replaced would still be found and measured below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // The second round handles what the first one posted, such as layout requests from the
        // rows.
        QApplication::processEvents();
        int checked = 0;
        for (const auto* text : rig.view->findChildren<VitrelUI::WrappedText*>()) {
            // Hidden texts are skipped, as a layout gives them no room of their own.
            if (!text->isVisibleTo(rig.view.get()))
                continue;
            ++checked;
            QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                qPrintable(QStringLiteral("%1: %2 high, needs %3 at %4")
                               .arg(text->text().left(40))
                               .arg(text->height())
                               .arg(text->heightForWidth(text->width()))
                               .arg(text->width())));
        }
        // Without this the test would pass on a page where no text was found.
        QVERIFY(checked > 5);
        snapshot(*rig.view, QStringLiteral("account-after-export-%1").arg(width));
    }

    void aCancelledSaveShowsNothing()
    {
        Rig rig;
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::json(200, "{}"));
        // No save path was set, so the chooser answers as a cancelled dialog does. That is neither
        // a success nor a failure, and the page must be ready for use again.
        runTask(rig.view->exportData());
        QCOMPARE(rig.view->note(), std::nullopt);
        QCOMPARE(rig.view->failure(), std::nullopt);
        QCOMPARE(rig.view->busy(), std::nullopt);
    }

    void aFailedExportShowsTheServiceSentenceAndKeepsTheOldFile()
    {
        Rig rig;
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::json(500, R"({"message":"x"})"));
        rig.savePath = rig.dir.filePath(QStringLiteral("old.json"));
        QFile old(*rig.savePath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous export");
        old.close();
        runTask(rig.view->exportData());
        QVERIFY(rig.view->failure().has_value());
        QVERIFY(!rig.view->failure()->isEmpty());
        // Opened again by its path, so this reads whatever now stands under that name, whether or
        // not the file was replaced.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("previous export"));
    }

    void aFileThatCannotBeWrittenGivesTheFixedSentence()
    {
        Rig rig;
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::json(200, "{}"));
        // The download succeeds and the folder does not exist, so the failure comes from the
        // write. The export is not expected to create the folders.
        rig.savePath = rig.dir.filePath(QStringLiteral("missing/folder/export.json"));
        runTask(rig.view->exportData());
        QCOMPARE(rig.view->failure(),
            std::optional(QStringLiteral("The export could not be produced. Try again in a moment.")));
    }

    // The page goes on while the file is written: with the pool held, the download is in, the file
    // chosen, and the page still exporting with nothing on disk; then the file holds the bytes exactly.
    void anExportIsWrittenOffTheWindowThread()
    {
        Rig rig;
        // 5,242,883 bytes: large enough to be written in several pieces, with three bytes over so
        // that the last piece is not a round size.
        const QByteArray payload = numbered(5 * 1024 * 1024 + 3);
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::text(200, payload));
        rig.savePath = rig.dir.filePath(QStringLiteral("backup.json"));
        bool done = false;
        {
            // Taken before the export starts, so its write has to queue behind the held pool.
            HeldPool held;
            QCoro::Task<void> task = exportThen(*rig.view, done);
            QVERIFY(QTest::qWaitFor([&] { return rig.choices == 1; }, stateTimeoutMs));
            // One more round of events gives a write on the window's own thread the chance to
            // happen and be caught by the checks below.
            QCoreApplication::processEvents();
            QVERIFY(!done);
            QCOMPARE(rig.view->busy(), std::optional(AccountView::Busy::exporting));
            QVERIFY(rig.view->texts().contains(QStringLiteral("Exporting\u2026")));
            QVERIFY(!QFile::exists(*rig.savePath));
            // The write can run from here on; waiting for the end before this would time out.
            held.release();
            QVERIFY(QTest::qWaitFor([&] { return done; }, stateTimeoutMs));
        }
        QCOMPARE(rig.view->note(), std::optional(QStringLiteral("Exported to backup.json.")));
        QCOMPARE(rig.view->failure(), std::nullopt);
        QCOMPARE(rig.view->busy(), std::nullopt);
        const QByteArray saved = contents(*rig.savePath);
        // Compared with == and a short message, so a failure reports sizes and a position and not
        // megabytes of text.
        QVERIFY2(saved == payload,
            qPrintable(QStringLiteral("%1 of %2 bytes, first difference at %3")
                           .arg(saved.size())
                           .arg(payload.size())
                           .arg(std::mismatch(saved.begin(), saved.end(), payload.begin()).first - saved.begin())));
    }

    // A disk that fills midway: the page says the fixed sentence, the old export stays as it was and
    // nothing half-written is left beside it.
    void aFullDiskGivesTheFixedSentenceAndKeepsTheOldFile()
    {
        Rig rig;
        // 256 KiB against a limit of 64 KiB: the write starts well and fails about a quarter of
        // the way through.
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::text(200, numbered(256 * 1024)));
        rig.savePath = rig.dir.filePath(QStringLiteral("quorvel-export.json"));
        QFile old(*rig.savePath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous export");
        old.close();
        {
            // The limit holds for the whole process, so it is kept to this block and lifted before
            // the test goes on to its checks.
            const FullDisk full(64 * 1024);
            QVERIFY(full.isSet());
            runTask(rig.view->exportData());
        }
        QCOMPARE(rig.view->failure(),
            std::optional(QStringLiteral("The export could not be produced. Try again in a moment.")));
        QCOMPARE(rig.view->note(), std::nullopt);
        QCOMPARE(contents(*rig.savePath), QByteArray("previous export"));
        // Hidden files are listed too, since a temporary file may have a name that starts with a
        // dot.
        QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("quorvel-export.json")});
    }

    // Quit always quits, wherever the export stands: the loop ends, nothing is written or left
    // half-written, and an export cut short shows nothing and opens no dialog afterwards.
    void quittingEndsTheExportWhereItStands_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("while it downloads") << QStringLiteral("download");
        QTest::newRow("while its save dialog is up") << QStringLiteral("dialog");
        QTest::newRow("while it is written") << QStringLiteral("write");
    }
    void quittingEndsTheExportWhereItStands()
    {
        QFETCH(QString, stage);
        Rig rig;
        // The service holds its reply until this flag is true. It starts false in the download row
        // alone; the other rows get their data at once and go on to the dialog or the write.
        auto letGo = std::make_shared<std::atomic<bool>>(stage != u"download");
        StandInReply reply = StandInReply::text(200, numbered(3 * 1024 * 1024));
        reply.heldUntil = letGo;
        rig.service.on("GET", QStringLiteral("/privacy/export-my-data"), reply);
        rig.savePath = rig.dir.filePath(QStringLiteral("quorvel-export.json"));
        // On screen as the user sees it, but while the pool is held: the toolkit paints some pictures
        // with the pool's help and would wait for it.
        if (stage != u"write")
            rig.view->show();
        QPointer<QFileDialog> dialog;
        if (stage == u"dialog") {
            // The real dialog, modal as the page runs it.
            rig.choose = [&]() -> std::optional<QString> {
                // The page, as parent, owns the dialog once it is released from the unique_ptr.
                // The QPointer notices if the dialog is destroyed while it runs.
                dialog = AccountView::makeExportDialog(rig.view.get()).release();
                // Qt's own dialog is an ordinary widget, so its visibility can be watched and the
                // quit ends its nested loop.
                dialog->setOption(QFileDialog::DontUseNativeDialog);
                dialog->selectFile(*rig.savePath);
                const int result = dialog->exec();
                // The dialog is checked before its result counts, as it may be gone after exec().
                // A dialog closed by the quit is not accepted and so answers like a cancelled one.
                if (!dialog || result != QDialog::Accepted)
                    return std::nullopt;
                return rig.savePath;
            };
        }
        std::optional<HeldPool> held;
        // Held before the export starts, so the write cannot slip through before the quit.
        if (stage == u"write")
            held.emplace();
        bool done = false;
        QCoro::Task<void> task = exportThen(*rig.view, done);
        const bool quit = quitOnceReady([&] {
            if (stage == u"download")
                return rig.service.count("GET", QStringLiteral("/privacy/export-my-data")) == 1;
            if (stage == u"dialog")
                return dialog && dialog->isVisible();
            // In the write row the place has been given and the pool is held, so the export is
            // waiting to write when the quit comes.
            return rig.choices == 1;
        });
        QVERIFY(quit);
        // Whatever the export still waited for comes, and the export has ended without going on.
        letGo->store(true);
        held.reset();
        // The loop has ended, but the coroutine still refers to the view and the flag, so it must
        // finish before they go.
        QVERIFY(QTest::qWaitFor([&] { return done; }, stateTimeoutMs));
        // Cut short in the download, the export must not ask for a place at all. In the other rows
        // it had asked once before the quit and must not ask again.
        QCOMPARE(rig.choices, stage == u"download" ? 0 : 1);
        QVERIFY(!QFile::exists(*rig.savePath));
        QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(rig.view->note(), std::nullopt);
        QCOMPARE(rig.view->failure(), std::nullopt);
    }

    void cancellingTheConfirmationSendsNothing()
    {
        Rig rig;
        rig.view->requestDeletion();
        QCOMPARE(rig.confirmations, 1);
        // The Rig declines by default, so the request must stop after the one question.
        QCOMPARE(rig.service.count("POST", QStringLiteral("/privacy/user-deletion")), 0);
    }

    void aDeletionSignsOutOnceThenClearsBusy()
    {
        Rig rig;
        rig.service.on("POST", QStringLiteral("/privacy/user-deletion"), StandInReply::json(200, "{}"));
        // The titles are shared by the whole process, so one is planted here to show that deletion
        // clears what is stored outside the page.
        ReadTitles::shared().remember(QStringLiteral("j1"), QStringLiteral("Sam"));
        bool busyWhenSignedOut = false;
        QSignalSpy signOut(rig.view.get(), &AccountView::signOutRequested);
        // The spy can count signals but not tell the page's state at that moment, so this records
        // whether the page was still busy when sign-out was asked for. Busy has to end after the
        // signal, not before it.
        connect(rig.view.get(), &AccountView::signOutRequested, this,
            [&] { busyWhenSignedOut = rig.view->busy().has_value(); });
        // Calls the deletion itself, past the confirmation that requestDeletion() asks for.
        runTask(rig.view->deleteAccount());
        QCOMPARE(signOut.count(), 1);
        QVERIFY(busyWhenSignedOut);
        QCOMPARE(rig.view->busy(), std::nullopt);
        QCOMPARE(ReadTitles::shared().title(QStringLiteral("j1")), std::nullopt);
        // The request has to carry this phrase in its body, so changing it in the page breaks what
        // is sent to the service.
        QVERIFY(rig.service.requests("POST", QStringLiteral("/privacy/user-deletion"))
                    .front()
                    .body.contains("DELETE_MY_ACCOUNT"));
    }

    void aRefusedDeletionKeepsTheUserSignedIn()
    {
        Rig rig;
        rig.service.on(
            "POST", QStringLiteral("/privacy/user-deletion"), StandInReply::json(403, R"({"message":"no"})"));
        QSignalSpy signOut(rig.view.get(), &AccountView::signOutRequested);
        runTask(rig.view->deleteAccount());
        // A refusal must leave everything as it was: no sign-out, the session still valid and the
        // delete button back under its usual name, with the failure shown so the user can try
        // again.
        QCOMPARE(signOut.count(), 0);
        QVERIFY(rig.view->failure().has_value());
        QVERIFY(rig.view->texts().contains(QStringLiteral("Delete my account")));
        QVERIFY(rig.session.isSignedIn());
    }
};

QV_TEST_CLASS(AccountViewTest)
#include "AccountViewTest.moc"

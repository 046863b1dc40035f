/*
 * Drives the library view through its states with real widgets: search, reload, the banner after
 * access is granted, the analyse sheet, and one rendered image per page. Models come from two
 * places. Previewing models hold a ready-made list, while the Library fixture runs a real probe
 * and a real read of a database in a temporary folder. With the fixture the order counts: write
 * the database, set the access flag, call refreshAccess, then settle before checking what was
 * loaded.
 */
#include "TestRegistry.h"

#include "LibraryTestSupport.h"
#include "RunTask.h"
#include "SourceFixtures.h"
#include "core/analysis/AnalyzeModel.h"
#include "core/library/LibraryModel.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/SheetHost.h"
#include "ui/library/ConversationDetail.h"
#include "ui/library/ConversationList.h"
#include "ui/library/LibraryView.h"
#include "ui/library/PermissionView.h"

#include <ctime>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Tests depend on these values. Ids run 1 to 4 in list order, so at(1) is the conversation with id
// 2, and the counts 48213 + 9120 + 312 + 2 give the 57,647 messages that the search test expects.
QList<ChatDatabase::Conversation> sample()
{
    // A fixed moment instead of the current time, with the other dates counted back from it, so
    // the spans between them stay the same on each run.
    const QDateTime last(QDate(2025, 11, 18), QTime(21, 4));
    return {
        conversation(
            1, QStringLiteral("Maya Okafor"), {QStringLiteral("+15551230001")}, 48213, last.addDays(-1290), last),
        conversation(2, QStringLiteral("Sunday dinner crew"),
            {QStringLiteral("+15551230002"), QStringLiteral("dad@example.com"), QStringLiteral("+15551230004"),
                QStringLiteral("lena.b@example.org"), QStringLiteral("+15551230006"), QStringLiteral("+15551230007"),
                QStringLiteral("grandma@example.net"), QStringLiteral("+15551230009")},
            9120, last.addDays(-700), last.addDays(-2)),
        conversation(3, QStringLiteral("Jonas Weber"), {QStringLiteral("jonas@weber.de")}, 312, last.addDays(-40),
            last.addDays(-9)),
        conversation(4, QStringLiteral("+15559990000"), {QStringLiteral("+15559990000")}, 2, last.addDays(-60),
            last.addDays(-60)),
    };
}

// A model in a given state, built through its own probe and loads.
struct Library
{
    // Each fixture has its own folder, removed with it, so databases from different tests never
    // meet.
    QTemporaryDir dir;
    bool granted = true;
    // Holds the worker's read while the test looks at the loading state.
    QSemaphore gate {1000};
    // Declared last so that it is destroyed first, while the flag, the semaphore and the folder
    // its callbacks reach through this still exist.
    std::unique_ptr<LibraryModel> model;

    QString path() const { return dir.filePath(QStringLiteral("chat.db")); }

    Library()
    {
        // The probe reads granted on each call, so a test changes access by setting the flag and
        // calling refreshAccess. The path is fixed here, but the file need not exist until a test
        // writes it.
        model = std::make_unique<LibraryModel>(
            LibraryModel::Sources {ChatDatabase(QUrl::fromLocalFile(path())), [this] { return granted; }, [] {},
                [this](const ChatDatabase& db) {
                    // Takes one permit and gives it straight back, so reads pass freely and the
                    // total stays at 1000. Once a test has taken all 1000, the read waits here
                    // until they are released.
                    gate.acquire();
                    gate.release();
                    return db.conversations();
                }});
    }

    // Writes the given number of chats with two messages each; zero leaves a database without
    // conversations. Tests that replace an earlier database remove the file first, so no old rows
    // can remain.
    void writeDatabase(int chats)
    {
        ChatDbBuilder db(path());
        // One transaction around all the inserts spares SQLite a commit for each row, which counts
        // with 1,234 chats.
        db.exec("BEGIN");
        for (int i = 0; i < chats; ++i) {
            // The index is padded to four digits, so chat 7 gets +15550000007 and the numbers stay
            // distinct and equally long up to 9999.
            const qint64 handle = db.addHandle(QStringLiteral("+1555000%1").arg(i, 4, 10, QLatin1Char('0')));
            const qint64 chat
                = db.addChat(QStringLiteral("chat%1").arg(i), QStringLiteral("Friend %1").arg(i), {handle});
            // Chats start 1000 apart, so no two share a time, and the second message comes 40 days
            // (86400 * 40 seconds) after the first.
            db.addMessage(chat, QStringLiteral("hi"), 700000000 + i * 1000, 0, handle);
            db.addMessage(chat, QStringLiteral("hello"), 700000000 + i * 1000 + 86400 * 40, 1);
        }
        db.exec("COMMIT");
    }

    // Runs the event loop while waiting, so the worker's result can be delivered. Call it after
    // refreshAccess: with no load under way it returns at once. A timeout returns from this
    // function only, and the calling test goes on with the failure recorded.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!model->isLoading(), stateTimeoutMs); }
};

} // namespace

class LibraryViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The time zone and locale hold for the whole process, so they are set before the first
        // test runs. tzset makes the C library read the new TZ value.
        qputenv("TZ", "America/New_York");
        ::tzset();
        // The expected texts group thousands with commas, as in 57,647 and 1,234, which depends on
        // the locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void searchHidesButKeepsTheSelectedDetail()
    {
        std::unique_ptr<LibraryModel> model(LibraryModel::previewing(sample()));
        LibraryView view(*model, {}, {});
        view.resize(1100, 720);
        view.list()->setSelection(3);
        QCOMPARE(view.detail()->conversation()->displayName, QStringLiteral("Jonas Weber"));
        // Only Maya Okafor matches, so the selected row 3 is filtered out of the list. The
        // selection and the detail must stay, and the totals still count all four conversations.
        view.list()->setSearch(QStringLiteral("maya"));
        QCOMPARE(view.rows().rowCount(), 1);
        QCOMPARE(view.selected()->id, 3);
        QCOMPARE(view.detail()->conversation()->id, 3);
        QCOMPARE(view.list()->countsText(), QStringLiteral("4 threads · 57,647 messages"));
    }

    void reloadWithoutTheSelectedEmptiesTheDetailUntilItReturns()
    {
        Library lib;
        lib.writeDatabase(3);
        lib.model->refreshAccess();
        lib.settle();
        LibraryView view(*lib.model, {}, {});
        // Taken from the loaded list, since the ids are given out when the database is written.
        const qint64 id = lib.model->conversations().first().id;
        view.list()->setSelection(id);
        QVERIFY(view.detail()->conversation());

        QFile::remove(lib.path());
        lib.writeDatabase(0);
        runTask(lib.model->load());
        QVERIFY(!view.detail()->conversation());
        // The selected id outlives the conversation it pointed to; only the detail becomes empty.
        QCOMPARE(view.selection(), std::optional<qint64>(id));
        QCOMPARE(view.list()->content(), ConversationList::Content::empty);
    }

    void bannerWaitsForAListAndGoesOnce()
    {
        Library lib;
        lib.granted = false;
        // The denied probe has to come first, because the banner depends on access changing from
        // denied to granted.
        lib.model->refreshAccess();
        {
            // Creates a database with no chats. The scope ends the builder before the next refresh
            // starts a read.
            ChatDbBuilder empty(lib.path());
        }
        lib.granted = true;
        lib.model->refreshAccess();
        LibraryView view(*lib.model, {}, {});
        view.show();
        QVERIFY(!view.isBannerShown()); // loading
        lib.settle();
        QVERIFY(!view.isBannerShown()); // an empty list shows no banner
        // The empty list has not used up the grant, so the next load that brings conversations can
        // still show the banner.
        QVERIFY(lib.model->justGranted());

        QFile::remove(lib.path());
        lib.writeDatabase(1234);
        runTask(lib.model->load());
        QVERIFY(view.isBannerShown());
        QCOMPARE(view.bannerText(),
            QStringLiteral("The Messages copy in your home folder opened — 1,234 conversations found on this computer. "
                           "Nothing has been uploaded."));
        QVERIFY(view.bannerTimer().isActive());
        QCOMPARE(view.bannerTimer().interval(), LibraryView::bannerSeconds * 1000);

        view.findChild<QAbstractButton*>(QStringLiteral("dismiss"))->click();
        // The banner counts as gone as soon as it is dismissed, while its widget stays visible
        // until the animation ends, hence the retrying check that follows.
        QVERIFY(!view.isBannerShown());
        QTRY_VERIFY(view.findChild<QWidget*>(QStringLiteral("banner"))->isHidden()); // after sliding away
        QVERIFY(!lib.model->justGranted());
        QVERIFY(!view.bannerTimer().isActive());
        view.bannerTimedOut(); // a late timer changes nothing
        QVERIFY(!lib.model->justGranted());
    }

    void bannerTimesOutOrGoesWithTheView()
    {
        std::unique_ptr<LibraryModel> model(LibraryModel::previewing(sample()));
        Library lib; // a real grant after a denial, for the flag
        lib.granted = false;
        lib.model->refreshAccess();
        lib.writeDatabase(2);
        lib.granted = true;
        lib.model->refreshAccess();
        lib.settle();
        {
            LibraryView view(*lib.model, {}, {});
            view.show();
            QVERIFY(view.isBannerShown());
            // Called directly so the test need not wait out bannerSeconds.
            view.bannerTimedOut();
            QVERIFY(!view.isBannerShown());
            QVERIFY(!lib.model->justGranted());
        }
        // Denying and granting again raises the flag a second time, since the timeout has just
        // cleared it.
        lib.granted = false;
        lib.model->refreshAccess();
        lib.granted = true;
        lib.model->refreshAccess();
        QVERIFY(lib.model->justGranted());
        {
            LibraryView view(*lib.model, {}, {});
            view.show();
            QVERIFY(view.isBannerShown());
        } // the user switched tabs
        // Destroying the view clears the flag, so a view made later would not show the same banner
        // again.
        QVERIFY(!lib.model->justGranted());
        // Lets a read started by the last grant finish before the fixture goes away.
        lib.settle();
    }

    void analysingResetsAndPresentsTheSheet()
    {
        std::unique_ptr<LibraryModel> model(LibraryModel::previewing(sample()));
        // Records both callbacks in the order they are called, so one comparison shows what ran
        // and that nothing else did.
        QStringList calls;
        QWidget window;
        // The window owns the view. It is declared after the model and the call list, so it is
        // destroyed before them and the references stay valid.
        auto* view = new LibraryView(
            *model, [&](const QString& jobId) { calls << QStringLiteral("finished ") + jobId; },
            [&] { calls << QStringLiteral("reads"); }, &window);
        window.resize(1100, 720);
        window.show();
        QSignalSpy resets(&view->analyzeModel(), &AnalyzeModel::changed);

        view->list()->setSelection(2);
        view->detail()->analyzeButton()->click();
        QVERIFY(!resets.isEmpty());
        QCOMPARE(view->analyzing()->id, 2);
        // QPointer turns null when its object is deleted, so the later checks prove that sheet and
        // host are destroyed and not merely hidden. Deletion may wait for the event loop, which is
        // why those checks retry.
        QPointer<AnalyzeSheet> sheet = view->sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Sunday dinner crew"));
        QPointer<QWidget> host = sheet->parentWidget();
        QVERIFY(host->isVisible());

        // Another analyse request while the sheet is open opens no second sheet.
        view->analyze(sample().first());
        QCOMPARE(view->sheet(), sheet.data());

        // Finishing closes the sheet first, then hands the job id on.
        view->finishSheet(QStringLiteral("job-1"));
        QVERIFY(!view->analyzing());
        QCOMPARE(calls, QStringList {QStringLiteral("finished job-1")});
        QTRY_VERIFY(!sheet);
        QTRY_VERIFY(!host);

        // The same conversation again starts from a fresh model; Escape is the sheet's cancel.
        const qsizetype before = resets.count();
        view->analyze(sample().at(1));
        QVERIFY(resets.count() > before);
        sheet = view->sheet();
        host = sheet->parentWidget();
        sheet->cancel();
        QTRY_VERIFY(!host);
        QVERIFY(!view->analyzing());
        QCOMPARE(calls.size(), 1); // no job id yet, so Command Center is not shown
    }

    void rendersEveryPage()
    {
        // Processing events after show lets pending layout and painting happen before the picture
        // is taken. The check inside returns from the lambda only, so the remaining pages are
        // still rendered.
        const auto render = [](QWidget& page, const QString& name, QSize size = {1100, 720}) {
            page.resize(size);
            page.show();
            QApplication::processEvents();
            const QImage image = snapshot(page, name);
            QVERIFY(!image.isNull());
        };

        Library noAccess;
        noAccess.granted = false;
        noAccess.model->refreshAccess();
        PermissionView permission(*noAccess.model, [](const QUrl&) { return true; });
        render(permission, QStringLiteral("library-no-access"));
        render(permission, QStringLiteral("library-no-access-narrow"), {520, 760});

        Library loading;
        loading.writeDatabase(3);
        // All permits are taken before the refresh. Taken afterwards, the read could already have
        // passed the gate and the loading state would be missed.
        loading.gate.acquire(1000);
        loading.model->refreshAccess();
        {
            LibraryView view(*loading.model, {}, {});
            QCOMPARE(view.list()->content(), ConversationList::Content::loading);
            render(view, QStringLiteral("library-loading"));
        }
        // The read must be let go before settle, which would otherwise wait until it times out.
        loading.gate.release(1000);
        loading.settle();

        Library failed;
        {
            // 4096 bytes of x lack the SQLite file header, so the read fails, unlike the valid but
            // empty database further down. Leaving the scope closes the file, so its bytes are
            // written before the read starts.
            QFile garbage(failed.path());
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(4096, 'x'));
        }
        failed.model->refreshAccess();
        failed.settle();
        LibraryView failedView(*failed.model, {}, {});
        QCOMPARE(failedView.list()->content(), ConversationList::Content::failed);
        render(failedView, QStringLiteral("library-failed"));

        Library empty;
        {
            ChatDbBuilder db(empty.path());
        }
        empty.model->refreshAccess();
        empty.settle();
        LibraryView emptyView(*empty.model, {}, {});
        QCOMPARE(emptyView.list()->content(), ConversationList::Content::empty);
        render(emptyView, QStringLiteral("library-empty"));

        std::unique_ptr<LibraryModel> full(LibraryModel::previewing(largeLibrary(5000)));
        LibraryView fullView(*full, {}, {});
        render(fullView, QStringLiteral("library-full"));
        // The pages of this view build on each other: the selection made here is still in place
        // when the search page is rendered.
        fullView.list()->setSelection(4);
        fullView.list()->step(1);
        render(fullView, QStringLiteral("library-selected-group"));
        fullView.list()->setSearch(QStringLiteral("greta"));
        render(fullView, QStringLiteral("library-search"));

        std::unique_ptr<LibraryModel> small(LibraryModel::previewing(sample()));
        LibraryView smallView(*small, {}, {});
        smallView.list()->setSelection(1);
        render(smallView, QStringLiteral("library-selected"));
        render(smallView, QStringLiteral("library-selected-small"), {720, 560});

        Library granted;
        granted.granted = false;
        granted.model->refreshAccess();
        granted.writeDatabase(12);
        granted.granted = true;
        granted.model->refreshAccess();
        granted.settle();
        LibraryView bannerView(*granted.model, {}, {});
        // The banner is already up before the view is shown, so a missing one fails here and not
        // as an image that only looks wrong.
        QVERIFY(bannerView.isBannerShown());
        render(bannerView, QStringLiteral("library-banner"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included below, after the full
// class definition.
QV_TEST_CLASS(LibraryViewTest)
#include "LibraryViewTest.moc"

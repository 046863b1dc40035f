/*
 * Tests the history page by handing it a complete content value and reading back its state, its
 * named child widgets and its painted rows. Jobs are built from short specs against one fixed
 * time, so ages and texts do not depend on the clock. Actions go to a log of strings, which a test
 * compares with the exact calls it expects in order. A click on a row is aimed at the list's
 * viewport, because rows are painted by a delegate and have no widgets. Snapshots are saved along
 * the way for looking at.
 */
#include "Snapshot.h"
#include "StateTimeout.h"
#include "TabChain.h"
#include "TestRegistry.h"

#include "core/library/ReadTitles.h"
#include "ui/design/Alert.h"
#include "ui/design/DarkAppearance.h"
#include "ui/design/Figure.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Ledger.h"
#include "ui/design/RowButton.h"
#include "ui/design/SystemLabel.h"
#include "ui/library/HistoryListModel.h"
#include "ui/library/HistoryReloadButton.h"
#include "ui/library/HistoryRowDelegate.h"
#include "ui/library/HistoryView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace qv;
using Situation = HistoryRules::Situation;

namespace {

// The one reference time for the tests: make() counts ages back from it and content() hands it to
// the view, so a read given as 600 seconds old has that age on every run.
const QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);

// Filled by position in the tests, as in {"who", status, 600, "Family group", 4210, 0.725}, so
// moving a field changes what those lists mean. The strings are borrowed pointers and need to live
// until make() has copied them.
struct Spec
{
    const char* id;
    JobStatus status;
    qint64 ageSeconds = 600;
    const char* name = nullptr;
    std::optional<qint64> messages {};
    // A share from 0 to 1, shown out of 100: 0.724 is shown as 72. The progress below is already a
    // percentage, so 40 is forty percent.
    std::optional<double> health {};
    std::optional<double> progress {};
    const char* error = nullptr;
    const char* message = nullptr;
};

// A null name, error or message leaves the job's own field untouched, which keeps "not given"
// apart from "given but empty".
JobSummary make(const Spec& spec)
{
    JobSummary job;
    job.jobId = QString::fromUtf8(spec.id);
    job.status = spec.status;
    job.createdAt = now.addSecs(-spec.ageSeconds);
    if (spec.name)
        job.fileName = QString::fromUtf8(spec.name);
    job.messageCount = spec.messages;
    job.healthScore = spec.health;
    job.progressPercentage = spec.progress;
    if (spec.error)
        job.error = QString::fromUtf8(spec.error);
    if (spec.message)
        job.message = QString::fromUtf8(spec.message);
    return job;
}

// A realistic mix: every situation, long names, long notes, big counts.
QList<JobSummary> fiftyReads()
{
    // The names vary in length and include a file name and a dash outside ASCII, so the pages show
    // how rows cope with each.
    static const char* names[] = {"Maya", "Family group", "Jordan (work)", "WhatsApp Chat with Alex Morgan.zip",
        "Sam & Riley — summer 2024", "Grandma", "Book club", "Chris"};
    QList<JobSummary> jobs;
    for (int i = 0; i < 50; ++i) {
        // Reads start 5 minutes old and get 90 minutes older each: i = 0 gives 300 seconds, i = 10
        // gives 54300. The empty id is replaced two lines further on.
        Spec spec {"", JobStatus::completed, qint64(i) * 5400 + 300};
        // The spec points into this byte array, so the array has to live until make() copies the
        // id at the end of the same pass.
        const QByteArray id = "job-" + QByteArray::number(i);
        spec.id = id.constData();
        // Different steps for name, count and health let the gaps fall in different places: no
        // name at 4, 13, 22 and so on, no count at 3, 8, 13. Read 13 therefore has neither.
        spec.name = i % 9 == 4 ? nullptr : names[i % 8];
        spec.messages = i % 5 == 3 ? std::optional<qint64>() : std::optional<qint64>(1200 + i * 3571);
        spec.health = i % 3 == 0 ? std::optional<double>(0.41 + i * 0.01) : std::nullopt;
        if (i == 1)
            spec.status = JobStatus::awaitingParticipants;
        // Two running reads, one with a percentage and a note and one with neither, so both forms
        // of progress are on the page.
        if (i == 2 || i == 6) {
            spec.status = JobStatus::processing;
            spec.ageSeconds = 400;
            spec.progress = i == 2 ? std::optional<double>(40) : std::nullopt;
            spec.message = i == 2 ? "Reading replies and silences" : nullptr;
        }
        // An upload this old counts as interrupted and not as running; rowActionsBySituation pins
        // the same status at 901 seconds.
        if (i == 3) {
            spec.status = JobStatus::uploadingChunks;
            spec.ageSeconds = 4000;
        }
        // Reads 7, 18, 29 and 40 fail with a note long enough to wrap. Number 40 also has no name,
        // so a failed row without a title is covered.
        if (i % 11 == 7) {
            spec.status = JobStatus::failed;
            spec.error = "The export had no messages we could read. It may be an empty chat, or a format we do not "
                         "read yet. Try exporting it again with media left out, then upload the new file.";
        }
        jobs.append(make(spec));
    }
    return jobs;
}

// Records each action as a verb and the job's id, so one list shows what was called, for which
// read and in what order. The callbacks hold a pointer to this object, so it has to outlive the
// view; the tests declare it before the view for that reason.
struct Calls
{
    QStringList log;

    HistoryView::Actions actions()
    {
        HistoryView::Actions actions;
        actions.onOpen = [this](const JobSummary& job) { log << QStringLiteral("open:") + job.jobId; };
        actions.onResolveParticipants
            = [this](const JobSummary& job) { log << QStringLiteral("resolve:") + job.jobId; };
        actions.onStartOver = [this](const JobSummary& job) { log << QStringLiteral("startOver:") + job.jobId; };
        actions.onDelete = [this](const JobSummary& job) { log << QStringLiteral("delete:") + job.jobId; };
        actions.onReload = [this] { log << QStringLiteral("reload"); };
        actions.onStartFirstRead = [this] { log << QStringLiteral("startFirstRead"); };
        // Takes the place of the browser: it notes the address and reports success, so no page is
        // opened. The address is logged fully encoded, the same form the tests expect.
        actions.opener = [this](const QUrl& url) {
            log << QStringLiteral("web:") + url.toString(QUrl::FullyEncoded);
            return true;
        };
        return actions;
    }
};

// The defaults describe a finished load with no failure and no known load time, so a test names
// just the parts it is about.
HistoryView::Content content(QList<JobSummary> jobs, bool loading = false, std::optional<QString> failure = {},
    std::optional<QDateTime> loadedAt = {})
{
    return HistoryView::Content {std::move(jobs), loading, std::move(failure), std::move(loadedAt), now};
}

QString textOf(QWidget& view, const QString& name)
{
    if (auto* line = view.findChild<VitrelUI::TextLine*>(name))
        return line->text();
    if (auto* label = view.findChild<QLabel*>(name))
        return label->text();
    return QStringLiteral("<none>");
}

// A failed check in here returns from this helper and not from the test that called it, though
// QtTest still records the failure.
void snapshot(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    QVERIFY(!image.isNull());
    test::saveSnapshot(image, QStringLiteral("history-") + name);
}

// A shown page at the main window's size.
std::unique_ptr<HistoryView> shown(HistoryView::Content c, Calls& calls, bool scrollable = true)
{
    auto view = std::make_unique<HistoryView>(std::move(c), calls.actions(), scrollable);
    view->resize(1000, 760);
    view->show();
    // Handles the events that showing and resizing have queued, so that the layout is settled
    // before a test reads positions or sends clicks.
    QCoreApplication::processEvents();
    return view;
}

// Finds a row by id, so a test need not assume that the view keeps the order in which it was given
// the jobs. The cast relies on the list using a HistoryListModel directly; with a proxy in between
// it would be invalid. An unknown id gives -1.
int rowOf(const HistoryView& view, const QString& id)
{
    const auto* rows = static_cast<const HistoryListModel*>(view.list()->model());
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->job(row).jobId == id)
            return row;
    }
    return -1;
}

} // namespace

class HistoryViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The appearance is set once for the whole application, so every snapshot is taken in the same
    // colours.
    void initTestCase() { applyDarkAppearance(*qApp); }

    // Having reads decides first: with at least one, the state is the list whatever else is
    // passed, and a failure just adds the strip above it. With none, loading and failure each have
    // a page of their own.
    void statesFollowTheFieldsTheHostPasses_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<HistoryView::State>("state");
        QTest::addColumn<QString>("readsValue");
        QTest::addColumn<QString>("readsLabel");
        QTest::addColumn<bool>("strip");
        QTest::newRow("empty") << 0 << false << false << HistoryView::State::empty << QStringLiteral("0")
                               << QStringLiteral("reads") << false;
        QTest::newRow("loading") << 0 << true << false << HistoryView::State::loading << QStringLiteral("0")
                                 << QStringLiteral("reads") << false;
        // A failure without a list shows a dash, as the number of reads is unknown; an empty
        // answer is a true 0.
        QTest::newRow("failed") << 0 << false << true << HistoryView::State::failure << QStringLiteral("\u2014")
                                << QStringLiteral("reads") << false;
        QTest::newRow("one read") << 1 << false << false << HistoryView::State::list << QStringLiteral("1")
                                  << QStringLiteral("read") << false;
        QTest::newRow("three reads over a failure")
            << 3 << false << true << HistoryView::State::list << QStringLiteral("3") << QStringLiteral("reads") << true;
        QTest::newRow("a load never hides the list") << 3 << true << false << HistoryView::State::list
                                                     << QStringLiteral("3") << QStringLiteral("reads") << false;
    }

    void statesFollowTheFieldsTheHostPasses()
    {
        QFETCH(int, jobs);
        QFETCH(bool, loading);
        QFETCH(bool, failed);
        QFETCH(HistoryView::State, state);
        QFETCH(QString, readsValue);
        QFETCH(QString, readsLabel);
        QFETCH(bool, strip);
        QList<JobSummary> list;
        // The table asks for three reads at most, so the ids a, b and c are enough to keep them
        // apart.
        for (int i = 0; i < jobs; ++i)
            list << make({i == 0 ? "a" : i == 1 ? "b" : "c", JobStatus::completed});
        Calls calls;
        auto view = shown(content(list, loading,
                              failed ? std::optional<QString>(QStringLiteral("The connection "
                                                                             "dropped."))
                                     : std::nullopt),
            calls);
        QCOMPARE(view->state(), state);
        QCOMPARE(textOf(*view, QStringLiteral("readsStatValue")), readsValue);
        QCOMPARE(textOf(*view, QStringLiteral("readsStatLabel")), readsLabel);
        // The strip is expected to exist in each state and is merely hidden, so its visibility is
        // compared. The "need you" figure further down is different: with no read waiting it must
        // not be made at all.
        QCOMPARE(view->findChild<QWidget*>(QStringLiteral("failureStrip"))->isVisible(), strip);
        if (strip)
            QCOMPARE(textOf(*view, QStringLiteral("failureStripText")),
                QStringLiteral("Showing the last list we had. The connection dropped."));
        QCOMPARE(view->findChild<QWidget*>(QStringLiteral("needYouStat")), nullptr);
        auto* reload = view->findChild<HistoryReloadButton*>(QStringLiteral("reload"));
        // A running load turns the reload button off and sets it spinning, and both end together.
        QCOMPARE(reload->isEnabled(), !loading);
        QCOMPARE(reload->isSpinning(), loading);
    }

    // Shows each page in turn, sharing one log. The log has to be empty at the end, which proves
    // that showing, scrolling and resizing call no action by themselves.
    void pagesAsTheUserSeesThem()
    {
        Calls calls;
        auto empty = shown(content({}), calls);
        QVERIFY(empty->findChild<QWidget*>(QStringLiteral("startFirstRead"))->isVisible());
        snapshot(*empty, QStringLiteral("empty"));
        auto loading = shown(content({}, true), calls);
        snapshot(*loading, QStringLiteral("loading"));
        auto failed = shown(
            content({}, false, QStringLiteral("Quorvel can't reach its servers. Check your connection and try again.")),
            calls);
        QCOMPARE(textOf(*failed, QStringLiteral("failureSentence")),
            QStringLiteral("Quorvel can't reach its servers. Check your connection and try again."));
        snapshot(*failed, QStringLiteral("failed"));
        auto full = shown(content(fiftyReads(), false, std::nullopt, now.addSecs(-30)), calls);
        QCOMPARE(full->list()->model()->rowCount(), 50);
        // Rows are painted, never a widget each.
        QVERIFY(full->list()->viewport()->findChildren<QWidget*>().isEmpty());
        snapshot(*full, QStringLiteral("full-50"));
        // Scrolls to the very end, so the last rows are painted and saved too.
        full->list()->verticalScrollBar()->setValue(full->list()->verticalScrollBar()->maximum());
        snapshot(*full, QStringLiteral("full-50-end"));
        // The narrowest the window gets beside the sidebar: notes wrap at the width they are painted at.
        full->resize(700, 700);
        QCoreApplication::processEvents();
        const auto* delegate = static_cast<HistoryRowDelegate*>(full->list()->itemDelegate());
        // Compares the height the list gave each row with the height the delegate needs at the
        // present width. Had the list kept the heights from the 1000-wide page, notes that wrap
        // into more lines at 700 would be cut.
        for (int row = 0; row < 50; ++row) {
            const QModelIndex index = full->list()->model()->index(row, 0);
            QCOMPARE(full->list()->visualRect(index).height(),
                int(delegate->geometry(row, full->list()->visualRect(index)).height));
        }
        snapshot(*full, QStringLiteral("full-50-narrow"));
        // A failure on top of six known reads: the list stays, with the strip above it.
        auto stale = shown(content(fiftyReads().mid(0, 6), false,
                               QStringLiteral("Quorvel can't reach its servers. Check your connection and try again.")),
            calls);
        snapshot(*stale, QStringLiteral("stale"));
        QVERIFY(calls.log.isEmpty());
    }

    void theButtonsOfTheStatesCallTheirActions()
    {
        Calls calls;
        auto empty = shown(content({}), calls);
        QTest::mouseClick(empty->findChild<QWidget*>(QStringLiteral("startFirstRead")), Qt::LeftButton);
        auto failed = shown(content({}, false, QStringLiteral("Down.")), calls);
        QTest::mouseClick(failed->findChild<QWidget*>(QStringLiteral("failureRetry")), Qt::LeftButton);
        auto stale = shown(content({make({"a", JobStatus::completed})}, false, QStringLiteral("Down.")), calls);
        QTest::mouseClick(stale->findChild<QWidget*>(QStringLiteral("failureStripRetry")), Qt::LeftButton);
        QTest::mouseClick(stale->findChild<QWidget*>(QStringLiteral("reload")), Qt::LeftButton);
        // Three different buttons lead to the same reload action: the retry on the failure page,
        // the retry in the strip and the one in the header.
        QCOMPARE(calls.log,
            (QStringList {QStringLiteral("startFirstRead"), QStringLiteral("reload"), QStringLiteral("reload"),
                QStringLiteral("reload")}));
    }

    // The time is passed in, so the age in the text is exact: 30 seconds reads as "just now" and
    // 7200 seconds as "2 hours ago". Without a load time the text leaves the age out.
    void reloadTooltipNamesTheShortcut()
    {
        QCOMPARE(HistoryView::reloadTooltip(std::nullopt, now), QStringLiteral("Reload  Ctrl+R"));
        QCOMPARE(HistoryView::reloadTooltip(now.addSecs(-30), now),
            QStringLiteral("Updated just now \u2014 Ctrl+R to reload"));
        QCOMPARE(HistoryView::reloadTooltip(now.addSecs(-7200), now),
            QStringLiteral("Updated 2 hours ago \u2014 Ctrl+R to reload"));
    }

    // The finished read comes first in the list, yet the one waiting for the user gets the plate.
    // The choice goes by situation and not by position.
    void thePlatePutsTheMostPressingReadForward()
    {
        Calls calls;
        auto view = shown(content({make({"ready", JobStatus::completed, 600, "Maya"}),
                              make({"who", JobStatus::awaitingParticipants, 600, "Family group", 4210, 0.725})}),
            calls);
        QCOMPARE(textOf(*view, QStringLiteral("needYouStatValue")), QStringLiteral("1"));
        QCOMPARE(textOf(*view, QStringLiteral("needYouStatLabel")), QStringLiteral("need you"));
        QCOMPARE(textOf(*view, QStringLiteral("currentName")), QStringLiteral("Family group"));
        QCOMPARE(textOf(*view, QStringLiteral("currentStatus")), QStringLiteral("Needs you"));
        // Messages, Started, Health ("73 of 100"), Waiting on.
        QCOMPARE(view->findChild<VitrelUI::Ledger*>(QStringLiteral("currentLedger"))->rowCount(), 4);
        auto* action = view->findChild<VitrelUI::RowButton*>(QStringLiteral("currentAction"));
        QCOMPARE(action->text(), QStringLiteral("Who is who"));
        QTest::mouseClick(action, Qt::LeftButton);
        auto* web = view->findChild<VitrelUI::RowButton*>(QStringLiteral("currentWeb"));
        QCOMPARE(web->text(), QStringLiteral("Open on ") + HistoryRules::webDomain());
        QTest::mouseClick(web, Qt::LeftButton);
        // The expected address is made from a job with the same id but another status, so the test
        // also holds the address to be the same for both statuses.
        QCOMPARE(calls.log,
            (QStringList {QStringLiteral("resolve:who"),
                QStringLiteral("web:")
                    + HistoryRules::webURL(make({"who", JobStatus::failed}))->toString(QUrl::FullyEncoded)}));
        snapshot(*view, QStringLiteral("plate-needs-you"));
    }

    // The header is made again as the list changes: the keyboard on one of its buttons stays on the same
    // button of the new header, marked (the who-is-who sheet gives it back as the list it changed comes
    // in); a button gone with the change hands it to the new header's first control.
    void theKeyboardStaysInTheHeaderAsTheListChanges_data()
    {
        // Both rows begin on the "Who is who" button. If the read is still waiting, the new header
        // has that button again; once it is running, the plate has no action button, and the focus
        // goes to Reload.
        QTest::addColumn<JobStatus>("then");
        QTest::addColumn<QString>("landing");
        QTest::newRow("the same button") << JobStatus::awaitingParticipants << QStringLiteral("Who is who");
        QTest::newRow("its button gone") << JobStatus::processing << QStringLiteral("Reload");
    }
    void theKeyboardStaysInTheHeaderAsTheListChanges()
    {
        QFETCH(JobStatus, then);
        QFETCH(QString, landing);
        Calls calls;
        auto view = shown(content({make({"who", JobStatus::awaitingParticipants, 600, "Family group"})}), calls);
        // Tab moves the focus within the active window, so the window is activated and waited for
        // before the walk to the button.
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get(), test::stateTimeoutMs));
        QVERIFY(test::tabTo(view.get(), QStringLiteral("Who is who")));
        // The same id with another status, as a reload would bring it. The old buttons go with the
        // old header, so the focus is read again afterwards and not kept from before.
        view->setContent(content({make({"who", then, 600, "Family group"})}));
        QWidget* focus = QApplication::focusWidget();
        // A focus that is lost, or that lands outside the view, is caught here before its name is
        // asked for.
        QVERIFY(focus && view->isAncestorOf(focus));
        QCOMPARE(test::stopName(focus), landing);
        QVERIFY(VitrelUI::FocusMark::shows(focus));
    }

    // A running read has nothing for the user to do here, so the plate shows it at work and makes
    // no action button.
    void aRunningReadAloneShowsWorkingAndOnlyTheWebButton()
    {
        Calls calls;
        auto view = shown(content({make({"run", JobStatus::processing, 300, "Jordan (work)", 880})}), calls);
        QVERIFY(view->findChild<QWidget*>(QStringLiteral("currentWorking")));
        QCOMPARE(view->findChild<VitrelUI::RowButton*>(QStringLiteral("currentAction")), nullptr);
        // Messages and Started; no "Waiting on" without a server text.
        QCOMPARE(view->findChild<VitrelUI::Ledger*>(QStringLiteral("currentLedger"))->rowCount(), 2);
        QCOMPARE(textOf(*view, QStringLiteral("currentStatus")), QStringLiteral("Analyzing"));
    }

    // A failed read is never the current one, even when there is nothing else to put forward, and
    // the plate is then absent and not just hidden.
    void failedReadsGetNoPlate()
    {
        Calls calls;
        auto view
            = shown(content({make({"f1", JobStatus::failed}), make({"f2", JobStatus::failed, 600, "Chris"})}), calls);
        QCOMPARE(view->currentRead(), std::nullopt);
        QCOMPARE(view->findChild<QWidget*>(QStringLiteral("currentPlate")), nullptr);
    }

    // Each situation with the title on its painted button and the call that a press makes. Empty
    // texts mean that the row offers no action.
    void rowActionsBySituation_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("called");
        QTest::newRow("ready") << JobStatus::completed << qint64(60) << QStringLiteral("Open")
                               << QStringLiteral("open:r");
        QTest::newRow("needs you") << JobStatus::awaitingParticipants << qint64(60) << QStringLiteral("Who is who")
                                   << QStringLiteral("resolve:r");
        // 901 seconds is one second past fifteen minutes. The same status at 60 seconds still
        // shows progress in progressShowsOnlyOnRunningRows, so it is the age that makes this
        // upload an interrupted one.
        QTest::newRow("interrupted") << JobStatus::uploadingChunks << qint64(901) << QStringLiteral("Start over")
                                     << QStringLiteral("startOver:r");
        QTest::newRow("failed") << JobStatus::failed << qint64(60) << QStringLiteral("Start over")
                                << QStringLiteral("startOver:r");
        QTest::newRow("running") << JobStatus::pending << qint64(60) << QString() << QString();
    }

    void rowActionsBySituation()
    {
        QFETCH(JobStatus, status);
        QFETCH(qint64, age);
        QFETCH(QString, button);
        QFETCH(QString, called);
        const JobSummary job = make({"r", status, age, "Maya"});
        // The situation is worked out from the job and the fixed time, then used to ask the
        // delegate for its button, so the age counts as well as the status.
        const Situation situation = HistoryRules::situation(job, now);
        const std::optional<HistoryRowDelegate::RowAction> action = HistoryRowDelegate::rowAction(situation);
        QCOMPARE(action ? action->title : QString(), button);
        // Interrupted and failed reads share the title "Start over", and the kind of button tells
        // them apart: quiet for a failed read, leading for an interrupted one.
        if (action)
            QCOMPARE(action->kind,
                situation == Situation::failed ? VitrelUI::RowButton::Kind::Quiet : VitrelUI::RowButton::Kind::Lead);
        // A click on the painted button of the row.
        Calls calls;
        auto view = shown(content({job}), calls);
        const QRect rect = view->rowActionRect(0);
        // QRect::contains is false for a null rectangle, so a running row has to give a real area
        // as well, though it has no button. The click there must then log nothing.
        QVERIFY(view->list()->viewport()->rect().contains(rect));
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(calls.log, called.isEmpty() ? QStringList() : QStringList {called});

        // By the keyboard: Tab marks the list and the row's button, Return and Space press it as a click does.
        calls.log.clear();
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // Qt sends no focus event to a widget that already has the focus. Dropping it first makes
        // sure that the list sees it arrive by Tab, which is what brings up the mark.
        view->list()->clearFocus();
        view->list()->setFocus(Qt::TabFocusReason);
        QVERIFY(VitrelUI::FocusMark::shows(view->list()));
        // Coming in by Tab has to make the first row current, since the keys below act on the
        // current row.
        QCOMPARE(view->list()->currentIndex().row(), 0);
        QTest::keyClick(view->list(), Qt::Key_Return);
        QTest::keyClick(view->list(), Qt::Key_Space);
        // One call for Return and one for Space, or none at all where the row has no action.
        const QStringList twice = called.isEmpty() ? QStringList() : QStringList {called, called};
        QCOMPARE(calls.log, twice);
        if (status == JobStatus::completed)
            snapshot(*view, QStringLiteral("row-by-keyboard"));
    }

    // The failed read is the telling row: it has an action button, but a double click beside that
    // button must not press it.
    void doubleClickOpensOnlyAReadyRead_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<QStringList>("called");
        QTest::newRow("ready") << JobStatus::completed << QStringList {QStringLiteral("open:r")};
        QTest::newRow("failed") << JobStatus::failed << QStringList();
        QTest::newRow("running") << JobStatus::processing << QStringList();
    }

    void doubleClickOpensOnlyAReadyRead()
    {
        QFETCH(JobStatus, status);
        QFETCH(QStringList, called);
        Calls calls;
        auto view = shown(content({make({"r", status, 60, "Maya"})}), calls);
        const QRect row = view->list()->visualRect(view->list()->model()->index(0, 0));
        // A point near the left end of the row. A point on the painted button would log that
        // button's action and hide what the double click does.
        const QPoint at(row.left() + 80, row.center().y());
        // As the window system sends it: a click, then the second press as a double-click.
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->list()->viewport(), Qt::LeftButton, {}, at);
        // For a finished read the pair gives one call to open, so the first click alone must not
        // open it.
        QCOMPARE(calls.log, called);
    }

    // One running read with a percentage, one upload without, and one finished read. Both running
    // rows get room for progress, so a missing percentage does not remove the bar.
    void progressShowsOnlyOnRunningRows()
    {
        Calls calls;
        auto view = shown(content({make({"bar", JobStatus::processing, 60, "A", {}, {}, 40.0}),
                              make({"drift", JobStatus::uploadingChunks, 60, "B"}),
                              make({"done", JobStatus::completed, 60, "C", 12345, 0.724})}),
            calls);
        const auto* delegate = static_cast<HistoryRowDelegate*>(view->list()->itemDelegate());
        // Asks the delegate for the places of a row's parts at the row's real size; a part that is
        // not shown has a null rectangle.
        const auto geometryOf = [&](const char* id) {
            const int row = rowOf(*view, QString::fromUtf8(id));
            return delegate->geometry(row, view->list()->visualRect(view->list()->model()->index(row, 0)));
        };
        QVERIFY(!geometryOf("bar").progress.isNull());
        QVERIFY(!geometryOf("drift").progress.isNull());
        QVERIFY(geometryOf("done").progress.isNull());
        QVERIFY(!geometryOf("done").messages.isNull());
        // 0.724 is 72.4 out of 100 and is shown as the whole number 72.
        QCOMPARE(HistoryRowDelegate::healthText(0.724), QStringLiteral("72"));
        QVERIFY(geometryOf("bar").health.isNull());
        QVERIFY(geometryOf("bar").messages.isNull());
        snapshot(*view, QStringLiteral("progress"));
    }

    void contextMenuOffersTheReadsActionsThenTheWebThenDeletion_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<QString>("first");
        QTest::newRow("ready") << JobStatus::completed << QStringLiteral("Open");
        QTest::newRow("needs you") << JobStatus::awaitingParticipants << QStringLiteral("Who Is Who\u2026");
        QTest::newRow("failed") << JobStatus::failed << QStringLiteral("Start Over\u2026");
        QTest::newRow("running") << JobStatus::processing << QString();
    }

    // The menu is made from the job it is given, so the view itself can be empty. Separators are
    // written as dashes in the list of titles, which puts their places under test too.
    void contextMenuOffersTheReadsActionsThenTheWebThenDeletion()
    {
        QFETCH(JobStatus, status);
        QFETCH(QString, first);
        Calls calls;
        auto view = shown(content({}), calls);
        std::unique_ptr<QMenu> menu(view->contextMenu(make({"r", status}), nullptr));
        QStringList titles;
        for (QAction* action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
        // This part is the same for each status. The read's own action goes in front of it when
        // there is one, so the menu of a running read begins with a separator.
        QStringList expected {QStringLiteral("—"), QStringLiteral("Open on ") + HistoryRules::webDomain(),
            QStringLiteral("Copy Link to This Read"), QStringLiteral("—"), QStringLiteral("Delete This Read\u2026")};
        if (!first.isEmpty())
            expected.prepend(first);
        QCOMPARE(titles, expected);
    }

    void copyLinkLeavesOnlyTheAddress()
    {
        Calls calls;
        auto view = shown(content({}), calls);
        // The space in the id has to come out as %20 in the link, so "job 7" ends as job=job%207.
        std::unique_ptr<QMenu> menu(view->contextMenu(make({"job 7", JobStatus::completed}), nullptr));
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Copy Link to This Read"))
                action->trigger();
        }
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // Checks the formats as well as the text: copying the link as a URL or as rich text would
        // add further types to the clipboard.
        QCOMPARE(data->formats(), QStringList {QStringLiteral("text/plain")});
        QCOMPARE(data->text(),
            QStringLiteral("https://") + HistoryRules::webDomain() + QStringLiteral("/quorvel?job=job%207"));
    }

    void deletionWaitsForConfirmation_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("named, deleted") << true << true;
        QTest::newRow("named, cancelled") << true << false;
        QTest::newRow("untitled, deleted") << false << true;
    }

    // Follows one deletion from the menu to its end. Choosing it sets the pending read and opens
    // the dialog, but the action runs only after the dialog's own Delete button is pressed.
    void deletionWaitsForConfirmation()
    {
        QFETCH(bool, named);
        QFETCH(bool, confirm);
        const JobSummary job = make({"d", JobStatus::completed, 60, named ? "Book club" : nullptr});
        Calls calls;
        auto view = shown(content({job}), calls);
        QCOMPARE(HistoryView::deletionTitle(std::nullopt), QStringLiteral("Delete this read?"));
        std::unique_ptr<QMenu> menu(view->contextMenu(job, nullptr));
        // Deletion is the last entry of the menu, an order that the context menu test pins.
        menu->actions().last()->trigger();
        QCOMPARE(view->pendingDeletion(), std::optional<JobSummary>(job));
        VitrelUI::Alert* dialog = view->deletionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), named ? QStringLiteral("Delete Book club?") : QStringLiteral("Delete this read?"));
        // Nothing may be deleted while the question is still open.
        QVERIFY(calls.log.isEmpty());
        snapshot(*dialog, QStringLiteral("delete-dialog"));
        // Buttons are picked by their text, so the test does not depend on which side the dialog
        // puts them.
        for (QAbstractButton* button : dialog->buttons()) {
            if (button->text() == (confirm ? QStringLiteral("Delete") : QStringLiteral("Cancel")))
                button->click();
        }
        QCOMPARE(calls.log, confirm ? QStringList {QStringLiteral("delete:d")} : QStringList());
        // Both answers clear the pending read, so a cancelled deletion leaves nothing behind for
        // the next one.
        QCOMPARE(view->pendingDeletion(), std::nullopt);
    }

    // The job carries a generated file name in both rows. Only a title remembered for its id takes
    // the place of that name; without one the file name is shown as it is.
    void aTranscriptNameGivesWayToTheTitleTheUserSaw_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("title kept on this computer") << true << QStringLiteral("Sam Rivera");
        QTest::newRow("none kept") << false << QStringLiteral("quorvel-29368C39-5D0B-4A8E-9C3A-0F7A1B2C3D4E.txt");
    }
    void aTranscriptNameGivesWayToTheTitleTheUserSaw()
    {
        QFETCH(bool, remembered);
        QFETCH(QString, shown);
        // The titles are shared by the whole process, so they are cleared before and after. The
        // first clearing also covers an earlier run that stopped at a failed check.
        ReadTitles::shared().forgetAll();
        if (remembered)
            ReadTitles::shared().remember(QStringLiteral("t"), QStringLiteral("Sam Rivera"));
        // The read waits for the user, so it gets the plate and its name can be checked there as
        // well as in the list.
        const JobSummary job
            = make({"t", JobStatus::awaitingParticipants, 60, "quorvel-29368C39-5D0B-4A8E-9C3A-0F7A1B2C3D4E.txt"});
        Calls calls;
        // The fetched column is also called shown and hides the helper function, hence the leading
        // colons.
        auto view = ::shown(content({job}), calls);
        // The row, the plate and the deletion question all have to use the same name, or the user
        // could be asked to delete something the list calls otherwise.
        QCOMPARE(view->list()->model()->index(0, 0).data().toString(), shown);
        QCOMPARE(textOf(*view, QStringLiteral("currentName")), shown);
        QCOMPARE(HistoryView::deletionTitle(job), QStringLiteral("Delete ") + shown + QStringLiteral("?"));
        ReadTitles::shared().forgetAll();
    }

    // The four reads differ in situation and one has a note, so the expected height is summed from
    // each row's own size hint. The list has to be exactly that high, with no part left to scroll
    // to.
    void withoutScrollingTheRowsStandAtFullHeight()
    {
        Calls calls;
        auto view = shown(content(fiftyReads().mid(0, 4)), calls, false);
        int total = 0;
        for (int row = 0; row < 4; ++row)
            total += view->list()->sizeHintForIndex(view->list()->model()->index(row, 0)).height();
        QCOMPARE(view->list()->height(), total);
    }
};

QV_TEST_CLASS(HistoryViewTest)
#include "HistoryViewTest.moc"

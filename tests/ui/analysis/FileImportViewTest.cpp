/*
 * Tests the page that takes an exported chat file, whether the path comes from a direct accept()
 * call, the file dialog or a drop. All three ways in lead to the same result: either a refusal
 * kept in problem() and shown in the label, or a picked file with its sheet open. Most tests build
 * a Rig, which holds a temporary folder, the view and a record of the view's callbacks, then act
 * on the view and call settle() before looking at anything that events or deferred deletes bring
 * about. The static helpers for sizes, filters and dialogs are checked without a Rig.
 */
#include "AppAppearance.h"
#include "ScratchHome.h"
#include "Snapshot.h"
#include "TestRegistry.h"

#include "core/analysis/AnalyzeModel.h"
#include "platform/DialogFolders.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/analysis/FileImportView.h"
#include "ui/design/FileDialogSize.h"
#include "ui/design/SheetHost.h"
#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"

#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qv;

namespace {

// The common tail of the refusal for an extension that is not read. The tests put the start in
// front of it, so notes.md must give "Quorvel can't read .md" followed by this text.
const QString unreadable = QStringLiteral(" files. Export the conversation as .txt, .csv, .json, .html or .zip.");

// A file of `bytes` bytes; large sizes are sparse, so they take no room on the disk.
QString fileOf(const QTemporaryDir& dir, const QString& name, qint64 bytes)
{
    // Zero bytes leaves an empty file, 1 to 4095 bytes are really written as x's, and from 4096 up
    // the file is only resized. The content never looks like a real export, so only tests that
    // judge a file by name, kind and size can use it.
    const QString path = dir.filePath(name);
    QFile file(path);
    // Opening for writing also cuts an existing file to nothing, so a name can be used again in
    // one folder. The helper returns a path and has no way to fail a single test, so a file that
    // cannot be made ends the whole run.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    if (bytes > 0 && bytes < 4096)
        file.write(QByteArray(bytes, 'x'));
    else if (bytes > 0)
        file.resize(bytes);
    return path;
}

// The members are destroyed from last to first: the view goes before the list its callbacks write
// to, and the folder goes after everything that may still name a file in it. The callbacks hold
// this Rig's address, so a Rig must stay where it was built.
struct Rig
{
    QTemporaryDir dir;
    QStringList calls;
    // Held by pointer so that a test can destroy the page while the rest of the Rig lives on.
    std::unique_ptr<FileImportView> view;

    explicit Rig(
        std::optional<QString> note = std::nullopt, bool guides = false, std::optional<QString> problem = std::nullopt)
    {
        // Both callbacks write to one list, so a test can check what was called, with which job
        // and in which order. A finished job-5 is stored as "finished:job-5".
        view = std::make_unique<FileImportView>(
            note, [this](const QString& jobId) { calls << QStringLiteral("finished:") + jobId; },
            [this] { calls << QStringLiteral("showReads"); }, guides, problem);
        view->resize(880, 720);
    }

    // Found by object name, so renaming the label in the view makes this null. The tests use the
    // result without checking it.
    QLabel* problemLabel() const { return view->findChild<QLabel*>(QStringLiteral("problem")); }

    // Brings the view to rest after an action. The last call is needed because objects given to
    // deleteLater() outside a running event loop are not deleted by processEvents(); without it a
    // closed sheet's host would still be there when a test looks for it.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Plays one step of a drag on the drop zone and tells whether the zone took it. With no urls
    // the mime data carries none at all, which is how a drag of something other than files is
    // played.
    bool sendDrag(QEvent::Type type, const QList<QUrl>& urls)
    {
        // Lives on the stack, which is enough because sendEvent() delivers each event before it
        // returns.
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        const QPoint centre = view->dropZone()->rect().center();
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->dropZone(), &event);
            return event.isAccepted();
        }
        // Leaving is not something a zone can refuse, so the result says nothing here and callers
        // may ignore it.
        if (type == QEvent::DragLeave) {
            QDragLeaveEvent event;
            QCoreApplication::sendEvent(view->dropZone(), &event);
            return true;
        }
        // As on screen, a drop only reaches the zone that took the drag when it entered.
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->dropZone(), &enter);
        // A refused enter ends the drop before it is sent, so false from a Drop means that either
        // the enter or the drop itself was turned down.
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->dropZone(), &event);
        return event.isAccepted();
    }

    void snap(QWidget& widget, const QString& name)
    {
        // A widget that was never shown may still have its layout pending, and the picture would
        // then have the wrong positions. The widget must have a layout, since it is used
        // unchecked.
        widget.layout()->activate();
        test::snapshot(widget, QStringLiteral("file-import-") + name);
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row, and the slots initTestCase and cleanupTestCase
// run before and after all the others.
class FileImportViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected texts hold numbers such as 524.3 MB, so the decimal point must not depend
        // on the machine's own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        appearance_.emplace();
    }

    void cleanupTestCase() { appearance_.reset(); }

    // Each row is a name, a size and the refusal it must give. Two values steer the setup as well:
    // a size of -1 means that the file is never made, and a name ending in a slash means that a
    // folder is made instead.
    void theRulesForAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // This is 500 * 1024 * 1024, while sizes are printed in units of 1000. One byte more,
        // 524288001, is therefore printed as 524.3 MB next to a limit of 500 MB.
        const qint64 limit = 524288000;
        QTest::newRow("text") << QStringLiteral("chat.txt") << qint64(120) << QString();
        QTest::newRow("upper-case extension") << QStringLiteral("CHAT.TXT") << qint64(120) << QString();
        QTest::newRow("csv in capitals") << QStringLiteral("export.CSV") << qint64(120) << QString();
        QTest::newRow("json") << QStringLiteral("message_1.json") << qint64(120) << QString();
        QTest::newRow("html") << QStringLiteral("messages.html") << qint64(120) << QString();
        QTest::newRow("htm") << QStringLiteral("messages.htm") << qint64(120) << QString();
        QTest::newRow("zip") << QStringLiteral("WhatsApp Chat.zip") << qint64(120) << QString();
        // Only the last part of the name counts: export.tar.gz is judged as gz, not as tar.gz.
        QTest::newRow("tar.gz counts as gz") << QStringLiteral("export.tar.gz") << qint64(120) << QString();
        QTest::newRow("exactly the limit") << QStringLiteral("huge.txt") << limit << QString();
        QTest::newRow("a byte over the limit")
            << QStringLiteral("huge.txt") << limit + 1 << QStringLiteral("That file is 524.3 MB. The limit is 500 MB.");
        QTest::newRow("empty") << QStringLiteral("empty.txt") << qint64(0) << FileImportView::emptyProblem;
        // A file that is missing gives the same refusal as an empty one.
        QTest::newRow("gone") << QStringLiteral("gone.json") << qint64(-1) << FileImportView::emptyProblem;
        QTest::newRow("no extension") << QStringLiteral("chat") << qint64(120) << FileImportView::noExtensionProblem;
        QTest::newRow("messages database")
            << QStringLiteral("chat.db") << qint64(120) << FileImportView::databaseProblem;
        // The extension is put in lower case before it goes into the sentence, so Chat.PDF is
        // refused as .pdf.
        QTest::newRow("pdf named in lower case")
            << QStringLiteral("Chat.PDF") << qint64(120) << QStringLiteral("Quorvel can't read .pdf") + unreadable;
        QTest::newRow("7z") << QStringLiteral("chat.7z") << qint64(120)
                            << QStringLiteral("Quorvel can't read .7z") + unreadable;
        QTest::newRow("markdown") << QStringLiteral("notes.md") << qint64(120)
                                  << QStringLiteral("Quorvel can't read .md") + unreadable;
        // A folder must be known as one before its extension is looked at, or folder.zip would
        // pass as a zip. The trailing slash stays in the path that is checked.
        QTest::newRow("folder named like a zip")
            << QStringLiteral("folder.zip/") << qint64(0) << FileImportView::folderProblem;
    }

    void theRulesForAFile()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        QFETCH(QString, refusal);
        Rig rig;
        // Set before anything is made, so the row with size -1 still has a path to ask about, one
        // that leads nowhere.
        QString path = rig.dir.filePath(name);
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path));
        else if (bytes >= 0)
            path = fileOf(rig.dir, name, bytes);
        // The static check comes first, with no page involved. No refusal and an empty refusal
        // both compare equal to an empty text here, which is why an accepted row can leave its
        // column empty.
        QCOMPARE(FileImportView::refusal(path).value_or(QString()), refusal);

        // The same path now goes through the page, which must agree with the static check in all
        // it shows: the stored problem, the label, the picked file and the sheet. A file is picked
        // and a sheet opened exactly when there is no refusal.
        rig.view->accept(path);
        QCOMPARE(rig.view->problem().value_or(QString()), refusal);
        QCOMPARE(rig.problemLabel()->text(), refusal);
        QCOMPARE(rig.view->picked().has_value(), refusal.isEmpty());
        QCOMPARE(rig.view->sheet() != nullptr, refusal.isEmpty());
        rig.settle();
    }

    // Units step by 1000, and each has its own rounding: 1500 bytes is 1.5 KB and prints as the
    // whole number 2 KB, megabytes keep one decimal but drop a zero (600 MB), and 1050000000 keeps
    // two decimals as 1.05 GB.
    void sizesPrintInDecimalUnits_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(999) << QStringLiteral("999 bytes");
        QTest::newRow("kilobytes") << qint64(1500) << QStringLiteral("2 KB");
        QTest::newRow("just over the limit") << qint64(524288001) << QStringLiteral("524.3 MB");
        QTest::newRow("round megabytes") << qint64(600000000) << QStringLiteral("600 MB");
        QTest::newRow("gigabytes") << qint64(1050000000) << QStringLiteral("1.05 GB");
    }

    void sizesPrintInDecimalUnits()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FileImportView::sizeText(bytes), text);
    }

    void theDialogOffersExportsAndAllFiles()
    {
        const QStringList filters = FileImportView::nameFilters();
        QCOMPARE(filters.size(), 2);
        // Each pattern must be followed by a space or the closing bracket. Looking for "*.htm"
        // alone would also be satisfied by "*.html" and would hide a missing htm.
        for (const QString& extension : FileImportView::acceptedExtensions())
            QVERIFY2(filters.constFirst().contains(QStringLiteral("*.") + extension + QLatin1Char(' '))
                    || filters.constFirst().contains(QStringLiteral("*.") + extension + QLatin1Char(')')),
                qPrintable(extension));
        QCOMPARE(filters.constLast(), QStringLiteral("All files (*)"));
        // The loop above would pass on an empty list, so the number of extensions is checked too.
        // Adding one means changing this count.
        QCOMPARE(FileImportView::acceptedExtensions().size(), 7);
    }

    void theDialogStartsAtHomeThenWhereTheLastFileWas()
    {
        const test::ScratchHome home;
        std::unique_ptr<QFileDialog> first = FileImportView::makeFileDialog(nullptr);
        QCOMPARE(first->directory().absolutePath(), QDir(home.path()).absolutePath());
        // The folder has to exist before a dialog can open in it. The chat.zip named next is never
        // made, since only its folder matters.
        QDir(home.path()).mkpath(QStringLiteral("Downloads"));
        DialogFolders::remember(FileImportView::dialogPurpose, home.filePath(QStringLiteral("Downloads/chat.zip")));
        std::unique_ptr<QFileDialog> next = FileImportView::makeFileDialog(nullptr);
        // The path of a file was remembered, yet the dialog starts in the folder that holds it.
        QCOMPARE(next->directory().absolutePath(), home.filePath(QStringLiteral("Downloads")));
    }

    void theDialogOpensLargeEnoughToRead()
    {
        const test::ScratchHome home;
        QWidget window;
        window.resize(1100, 720);
        // The dialog is given a child of the window, not the window itself, and must still take
        // its size from the window around it.
        auto* page = new QWidget(&window);
        std::unique_ptr<QFileDialog> dialog = FileImportView::makeFileDialog(page);
        QCOMPARE(dialog->size(), VitrelUI::FileDialogSize::over(&window));
        // On a narrow screen the smallest width cannot be asked for, so the bound drops to the
        // screen's free width less 40.
        QVERIFY(dialog->width()
            >= std::min(VitrelUI::FileDialogSize::smallest.width(), window.screen()->availableGeometry().width() - 40));
    }

    void noProblemTakesNoRoomAndWarnsOfNothing()
    {
        int warnings = 0;
        // A message handler is a plain function pointer, so the lambda can capture nothing and
        // reaches the count through this static. It is set again on the next line because a static
        // is initialised only once while the count is new in each run.
        static int* counter = nullptr;
        counter = &warnings;
        // While this handler is in place it passes nothing on, so other Qt messages are swallowed
        // until the previous one is put back.
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                  if (text.contains(QStringLiteral("Negative sizes")))
                      ++*counter;
              });
        {
            // The Rig has its own block so that it is destroyed while the handler still listens,
            // and warnings given on the way out are counted too.
            Rig rig;
            // A refusal comes first so that the label has a height to lose. Hiding it afterwards
            // must bring its maximum height to exactly 0, not below.
            rig.view->accept(fileOf(rig.dir, QStringLiteral("chat.7z"), 10));
            QVERIFY(rig.problemLabel()->height() > 0);
            rig.view->accept(fileOf(rig.dir, QStringLiteral("chat.txt"), 10));
            QCOMPARE(rig.problemLabel()->maximumHeight(), 0);
            QVERIFY(!rig.problemLabel()->isVisibleTo(rig.view.get()));
            rig.settle();
        }
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, 0);
    }

    void anAcceptedFileOpensTheSheet()
    {
        Rig rig;
        const QString path = fileOf(rig.dir, QStringLiteral("WhatsApp Chat with Sam.zip"), 2048);
        rig.view->accept(path);
        AnalyzeSheet* sheet = rig.view->sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("WhatsApp Chat with Sam.zip"));
        QCOMPARE(sheet->subtitle(), AnalyzeSheet::uncountedSubtitle);
        QVERIFY(!sheet->veilBox());
        QCOMPARE(rig.view->sheetHost()->windowTitle(), QStringLiteral("WhatsApp Chat with Sam.zip"));
        // Opening the sheet starts nothing: the model has the file's title but stays idle.
        QCOMPARE(rig.view->model().stage().kind, AnalyzeModel::Stage::Kind::idle);
        QCOMPARE(rig.view->model().displayTitle(), QStringLiteral("WhatsApp Chat with Sam.zip"));
        rig.snap(*sheet, QStringLiteral("sheet"));

        // Closing the sheet drops the picked file and ends the sheet; the model stays as it was.
        sheet->closeButton()->click();
        // The picked file is gone as soon as the click returns, but the host is deleted later, so
        // it is checked only after settle(). The empty call list shows that closing is not
        // reported as a finished read.
        QVERIFY(!rig.view->picked());
        rig.settle();
        QVERIFY(!rig.view->sheetHost());
        QVERIFY(rig.calls.isEmpty());
    }

    void aFinishedReadIsPassedOn()
    {
        Rig rig;
        rig.view->accept(fileOf(rig.dir, QStringLiteral("chat.txt"), 300));
        AnalyzeSheet* sheet = rig.view->sheet();
        // The finished state is handed straight to the sheet, so no read has to run. The job id is
        // set in the stage and in the state itself, and the first action button must pass it on to
        // the page's callback.
        AnalyzeSheet::Shown finished;
        finished.stage = AnalyzeModel::Stage::finished(QStringLiteral("job-5"));
        finished.jobId = QStringLiteral("job-5");
        sheet->showState(finished);
        sheet->actionButtons().constFirst()->click();
        QCOMPARE(rig.calls, QStringList {QStringLiteral("finished:job-5")});
        QVERIFY(!rig.view->picked());
        rig.settle();
        QVERIFY(!rig.view->sheetHost());
    }

    void aPageThatGoesWhileItsDialogIsUpIsLeftAlone()
    {
        // The user switches tabs (or is signed out) with the file dialog open: the page and its dialog
        // go while the dialog's loop still runs, and the choice comes back to nothing.
        const test::ScratchHome home;
        Rig rig;
        rig.view->show();
        FileImportView* page = rig.view.get();
        // The page is the timer's context, so the timer is dropped if the page goes first. It
        // fires inside the dialog's own loop, 50 ms after chooseFile() has been entered or soon
        // after.
        QTimer::singleShot(50, page, [&rig] { rig.view.reset(); });
        // When this returns the page has been deleted, so the pointer must not be used again.
        // Getting past this line without a crash is most of the test.
        page->chooseFile();
        QVERIFY(!rig.view);
    }

    void theDialogsChoiceGoesThroughTheSameChecks()
    {
        // The page starts with a refusal already showing. Its text must be the same as
        // emptyProblem, because the check after the cancelled choice compares with that.
        Rig rig(std::nullopt, false, QStringLiteral("That file is empty."));
        std::optional<QString> answer;
        // Takes the place of the real dialog. It captures the answer by reference, so each
        // assignment below decides what the next chooseFile() gets; while it is empty the choice
        // counts as cancelled.
        rig.view->setChooser([&answer](QWidget*) { return answer; });
        // Cancelling leaves a refusal on screen.
        rig.view->chooseFile();
        QCOMPARE(rig.view->problem(), std::optional(FileImportView::emptyProblem));
        answer = fileOf(rig.dir, QStringLiteral("notes.log"), 50);
        rig.view->chooseFile();
        QCOMPARE(rig.view->problem(), std::optional(QStringLiteral("Quorvel can't read .log") + unreadable));
        answer = rig.dir.path();
        rig.view->chooseFile();
        QCOMPARE(rig.view->problem(), std::optional(FileImportView::folderProblem));
        rig.snap(*rig.view, QStringLiteral("folder"));
        answer = fileOf(rig.dir, QStringLiteral("Telegram.json"), 50);
        rig.view->chooseFile();
        // An accepted file clears the refusal left by the folder before it.
        QVERIFY(!rig.view->problem());
        QVERIFY(rig.problemLabel()->isHidden());
        QCOMPARE(rig.view->sheet()->title(), QStringLiteral("Telegram.json"));
        rig.view->sheet()->cancel();
        rig.settle();
    }

    void aDragLightsTheZone()
    {
        Rig rig;
        auto* headline = rig.view->findChild<VitrelUI::TextLine*>(QStringLiteral("dropHeadline"));
        QCOMPARE(headline->text(), FileImportView::dropTitle);
        // No file is made at this path, so the zone has to light up without one being there. The
        // checks on the file itself belong to the drop.
        QVERIFY(rig.sendDrag(QEvent::DragEnter, {QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))}));
        QVERIFY(rig.view->isTargeted());
        QCOMPARE(headline->text(), FileImportView::dropTargetedTitle);
        rig.snap(*rig.view, QStringLiteral("targeted"));
        rig.sendDrag(QEvent::DragLeave, {});
        QVERIFY(!rig.view->isTargeted());
        QCOMPARE(headline->text(), FileImportView::dropTitle);
        // A drag without files is not taken.
        QVERIFY(!rig.sendDrag(QEvent::DragEnter, {}));
        QVERIFY(!rig.view->isTargeted());
    }

    void aDropChecksTheFirstFileOnly()
    {
        Rig rig;
        const QString refused = fileOf(rig.dir, QStringLiteral("chat.db"), 10);
        const QString fine = fileOf(rig.dir, QStringLiteral("chat.txt"), 10);
        // The refused file is first and two good ones follow. The drop is still taken as an event,
        // but the page must report the database and not go on to the next file.
        QVERIFY(rig.sendDrag(
            QEvent::Drop, {QUrl::fromLocalFile(refused), QUrl::fromLocalFile(fine), QUrl::fromLocalFile(fine)}));
        rig.settle();
        QCOMPARE(rig.view->problem(), std::optional(FileImportView::databaseProblem));
        QVERIFY(!rig.view->picked());

        QVERIFY(rig.sendDrag(QEvent::Drop, {QUrl::fromLocalFile(fine)}));
        rig.settle();
        QVERIFY(!rig.view->problem());
        // The second drop shows that a refusal does not block the page: it is cleared and the new
        // file is picked.
        QCOMPARE(rig.view->picked(), std::optional(fine));
        QVERIFY(rig.view->sheet());
        rig.view->sheet()->cancel();
        rig.settle();
    }

    void aDropThatIsNoFileChangesNothing()
    {
        Rig rig(std::nullopt, false, FileImportView::emptyProblem);
        // With no urls the zone turns down the enter, so the drop itself is never sent.
        QVERIFY(!rig.sendDrag(QEvent::Drop, {}));
        // A web address does count as a url, so both the enter and the drop are taken, but it
        // names no local file. The refusal from the start must stay as it was.
        QVERIFY(rig.sendDrag(QEvent::Drop, {QUrl(QStringLiteral("https://example.org/chat.txt"))}));
        rig.settle();
        QCOMPARE(rig.view->problem(), std::optional(FileImportView::emptyProblem));
        QVERIFY(!rig.view->picked());
    }

    void theNoteAndTheGuides()
    {
        {
            Rig rig;
            // Without a note the row is not built at all, while the guides are always built and
            // only hidden. That is why one is checked for null and the other for isHidden().
            QVERIFY(!rig.view->findChild<QWidget*>(QStringLiteral("noteRow")));
            QVERIFY(rig.view->findChild<QWidget*>(QStringLiteral("guideContent"))->isHidden());
            rig.snap(*rig.view, QStringLiteral("page"));
        }
        Rig rig(QStringLiteral("Your last read of \u201cAlex\u201d stopped during its upload. Choose the same export "
                               "again to start it over."),
            true, QStringLiteral("That file is 612.4 MB. The limit is 500 MB."));
        QVERIFY(rig.view->findChild<QWidget*>(QStringLiteral("noteRow")));
        QVERIFY(!rig.view->findChild<QWidget*>(QStringLiteral("guideContent"))->isHidden());
        QVERIFY(rig.view->guidesShown());
        QVERIFY(!rig.problemLabel()->isHidden());
        rig.view->resize(880, 900);
        rig.snap(*rig.view, QStringLiteral("note-guides-problem"));
        auto* toggle = rig.view->findChild<QAbstractButton*>(QStringLiteral("guidesToggle"));
        toggle->click();
        QVERIFY(!rig.view->guidesShown());
        QVERIFY(rig.view->findChild<QWidget*>(QStringLiteral("guideContent"))->isHidden());
    }

    void everythingFitsTheMinimumWindow()
    {
        // The page beside the sidebar in a 960 by 620 window, with a note, the guides and a refusal.
        Rig rig(QStringLiteral("Your last read of \u201cAlex\u201d stopped during its upload. Choose the same export "
                               "again to start it over."),
            true, QStringLiteral("That file is 612.4 MB. The limit is 500 MB."));
        // 960 less 730 leaves 230 across and 620 less 580 leaves 40 down for what surrounds the
        // page.
        rig.view->resize(730, 580);
        rig.view->show();
        // Sizes are final only once the window has really been shown and laid out, so the
        // measurements wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), qv::test::stateTimeoutMs));
        QApplication::processEvents();
        for (const auto* text : rig.view->findChildren<VitrelUI::WrappedText*>()) {
            // A wrapped text needs more height the narrower it gets. Less height than
            // heightForWidth() gives for its present width means that lines are cut off.
            if (text->isVisibleTo(rig.view.get()))
                QVERIFY2(text->height() >= text->heightForWidth(text->width()), qPrintable(text->text()));
        }
        for (const auto* line : rig.view->findChildren<VitrelUI::TextLine*>()) {
            if (line->isVisibleTo(rig.view.get())) {
                QVERIFY2(!line->isCut(), qPrintable(line->text()));
                QVERIFY2(line->height() >= line->sizeHint().height(), qPrintable(line->text()));
            }
        }
        auto* choose = rig.view->findChild<QAbstractButton*>(QStringLiteral("chooseButton"));
        QVERIFY(choose);
        // Compared for equality, so the button may be neither squeezed nor stretched by a tight
        // page.
        QCOMPARE(choose->height(), choose->sizeHint().height());
        QVERIFY(rig.problemLabel()->height() >= rig.problemLabel()->heightForWidth(rig.problemLabel()->width()));
        rig.snap(*rig.view, QStringLiteral("minimum-window"));
    }

private:
    // Optional so that it can be built in initTestCase() and ended in cleanupTestCase(), instead
    // of living as long as the test object.
    std::optional<test::AppAppearance> appearance_;
};

QV_TEST_CLASS(FileImportViewTest)
#include "FileImportViewTest.moc"

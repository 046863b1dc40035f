/*
 * Drives the mail list from files on disk to pixels: helpers write small messages into a temporary
 * home folder, a model scans them, and the view over that model is checked for its state page,
 * header, rows, search, keys and analysis sheet. The usual order is to write mail, build model and
 * view, run the load to its end and only then look. Home and file counter are shared, and the
 * library is cleared after each test, so each sees just the mail it wrote. The last test leaves
 * the disk out and feeds the list model directly.
 */
#include "TestRegistry.h"

#include "FocusedField.h"
#include "ScratchHome.h"
#include "Snapshot.h"
#include "SourceFixtures.h"

#include "core/analysis/AnalyzeModel.h"
#include "core/library/MailModel.h"
#include "core/util/Broadcasts.h"
#include "ui/design/FocusMark.h"
#include "ui/design/SheetHost.h"
#include "ui/library/MailListModel.h"
#include "ui/library/MailRowDelegate.h"
#include "ui/library/MailView.h"

#include <optional>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTest>

using namespace qv;
using namespace qv::test;

// Lets the test data tables carry the enum: addColumn() and QFETCH pass values through the
// meta-type system.
Q_DECLARE_METATYPE(MailView::Body)

namespace {

// Starts a load and runs it to its end; the view follows the model's signals on the way.
void load(MailModel& model, std::optional<QString> email = std::nullopt)
{
    // The task is held in a local until loading ends. By default a timeout returns from this
    // helper alone, so the calling test goes on to its own checks.
    QCoro::Task<void> task = model.load(std::move(email));
    QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), stateTimeoutMs);
}

QStringList shownIds(const MailView& view)
{
    QStringList ids;
    for (const MailStore::Correspondent& c : view.shown())
        ids.append(c.id);
    return ids;
}

QString stateTitle(const MailView& view)
{
    // Reads just the page the stack shows now. A page with a title and a sentence gives
    // "title|sentence", and a page with a single label gives no bar.
    auto* stack = view.findChild<QStackedWidget*>();
    QStringList texts;
    for (QLabel* label : stack->currentWidget()->findChildren<QLabel*>())
        texts.append(label->text());
    return texts.join(QLatin1Char('|'));
}

} // namespace

class MailViewTest : public QObject
{
    Q_OBJECT

    std::optional<ScratchHome> m_home;
    // Number of the last message file written. It is never reset, so senders that share one folder
    // do not overwrite each other's files.
    int m_next = 0;

    QString mailRoot() const { return m_home->filePath(QStringLiteral("Library/Mail/V10")); }

    // Writes `count` messages from one sender, 29 days apart, counted from 1 January 2023. With
    // firstDay 1 the third message falls 1 + 2 * 29 = 59 days later, on 1 March. `from` goes into
    // the header as given, so it can be a bare address or a name with the address in angle
    // brackets.
    void mails(const QString& from, int count, int firstDay = 1)
    {
        const QString folder = mailRoot() + QStringLiteral("/A/INBOX.mbox/Messages");
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            const QDateTime date = QDateTime(QDate(2023, 1, 1), QTime(9, 0), Qt::UTC).addDays(firstDay + i * 29);
            // The C locale keeps day and month names English, as mail headers need, whatever the
            // default locale is. The date was built in UTC, so the fixed +0000 is its true offset.
            const QByteArray message = "From: " + from.toUtf8() + "\nTo: me@example.com\nDate: "
                + QLocale::c().toString(date, QStringLiteral("ddd, d MMM yyyy HH:mm:ss")).toUtf8()
                + " +0000\n\nSee you on Sunday";
            QFile file(folder + QStringLiteral("/%1.emlx").arg(++m_next));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(emlx(message));
        }
    }

    // Correspondents with 6 + i messages each, most first by address order reversed.
    void people(const QStringList& addresses)
    {
        // The first address gets the most mail and the last gets six, so no two share a count and
        // all pass the minimum of five. Three addresses get 8, 7 and 6 messages, 21 together;
        // eleven get 16 down to 6.
        for (int i = 0; i < addresses.size(); ++i)
            mails(addresses.at(i), 5 + (int(addresses.size()) - i), i);
    }

    static QStringList names(int n)
    {
        static const QStringList pool {"maya.reyes@icloud.com", "jonas.becker@gmail.com", "Anna.Lind@fastmail.com",
            "priya.natarajan@proton.me", "theo.walsh@outlook.com", "hannah.sato@me.com", "amara.okafor@gmail.com",
            "luca.romano@icloud.com", "noor.haddad@fastmail.com", "elliot.park@proton.me", "joanna.k@example.com"};
        QStringList out;
        for (int i = 0; i < n; ++i)
            out.append(i < pool.size() ? pool.at(i) : QStringLiteral("person%1@example.com").arg(i));
        return out;
    }

    static QStringList lowered(QStringList list)
    {
        for (QString& item : list)
            item = item.toLower();
        return list;
    }

    // Also called on a view already on screen, to take a further picture. The wait for exposure
    // has to come before the grab.
    static void show(MailView& view, const QString& snapshot = {}, int width = 900)
    {
        view.resize(width, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, qv::test::stateTimeoutMs));
        if (!snapshot.isEmpty())
            saveSnapshot(view.grab().toImage(), QStringLiteral("mail-") + snapshot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The helpers dereference the home, so they may run only between this line and
        // cleanupTestCase().
        m_home.emplace();
    }
    void cleanupTestCase() { m_home.reset(); }
    void cleanup() { m_home->clearLibrary(); }

    void withoutMailFolder()
    {
        MailModel model;
        MailView view(model, {}, {});
        // No mail was written, so the V10 folder does not exist. The test does not wait yet,
        // because the body is checked while the scan may still be running.
        QCoro::Task<void> scanning = model.load(std::nullopt);
        // Not set up wins over a running scan.
        QCOMPARE(view.body(), MailView::Body::notSetUp);
        show(view, QStringLiteral("not-set-up"));
        QCOMPARE(stateTitle(view),
            QStringLiteral("Apple Mail isn't set up on this computer.|Quorvel reads the Mail folder of a Mac's Library "
                           "copied into your home folder. Put it at ~/Library/Mail and it will appear here."));
        QCOMPARE(view.headerLine(),
            QStringLiteral("Mail is read from the Library folder copied into your home folder — no extra step."));
        QVERIFY(!view.isSearchShown());
        QTRY_VERIFY(!model.isLoading());
    }

    // A scan may end before load() returns (a quick worker on a small folder); what the view shows while
    // it runs is read the moment the model says it is loading, so the test holds either way.
    void scanningKeepsTheEarlierFigures()
    {
        people(names(3));
        // This first load ends before the view exists, so the view must take its state from the
        // model as it stands, not from a signal.
        MailModel model;
        load(model);
        MailView view(model, {}, {});
        show(view);
        QCOMPARE(view.body(), MailView::Body::list);
        // Five messages are just enough for a fourth correspondent, which takes the totals from 3
        // and 21 to 4 and 26.
        mails(QStringLiteral("late@example.com"), 5);
        std::optional<MailView::Body> bodyWhileScanning;
        QString headerWhileScanning;
        QString titleWhileScanning;
        // The optional also serves as the flag for "already read", so only the first change to
        // loading is recorded. The values are compared later in the test body, since a failing
        // check in here would return from the lambda alone.
        connect(&model, &MailModel::isLoadingChanged, this, [&] {
            if (!model.isLoading() || bodyWhileScanning)
                return;
            bodyWhileScanning = view.body();
            headerWhileScanning = view.headerLine();
            titleWhileScanning = stateTitle(view);
            saveSnapshot(view.grab().toImage(), QStringLiteral("mail-scanning"));
        });
        QCoro::Task<void> again = model.load(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), stateTimeoutMs);
        QCOMPARE(bodyWhileScanning, std::optional(MailView::Body::scanning));
        QCOMPARE(headerWhileScanning, QStringLiteral("3 correspondents · 21 messages"));
        QCOMPARE(titleWhileScanning, QStringLiteral("Scanning your mailboxes…"));
        QCOMPARE(view.body(), MailView::Body::list);
        QCOMPARE(view.headerLine(), QStringLiteral("4 correspondents · 26 messages"));
    }

    void anUnreadableMailFolderShowsTheSentence()
    {
        // A Mail folder that is no folder cannot be opened, whoever runs the test.
        QDir().mkpath(m_home->filePath(QStringLiteral("Library/Mail")));
        // An empty file takes the place of the V10 folder. It has to be gone before the next test,
        // or mkpath() in mails() would fail on this path.
        QFile file(mailRoot());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        QCOMPARE(view.body(), MailView::Body::failed);
        show(view, QStringLiteral("failed"));
        QCOMPARE(stateTitle(view),
            QStringLiteral("Couldn't read your Mail: the folder ~/Library/Mail/V10 can't be opened. Check its "
                           "permissions, then reload."));
    }

    void nothingFound()
    {
        // One message short of the minimum: four give an empty result, while the five in the next
        // test give a correspondent.
        mails(QStringLiteral("shop@example.com"), 4);
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        QCOMPARE(view.body(), MailView::Body::nothingFound);
        show(view, QStringLiteral("nothing-found"));
        QCOMPARE(stateTitle(view),
            QStringLiteral("No conversations found in Mail.|Quorvel looks for people you've exchanged at least five "
                           "messages with, so receipts and newsletters stay out of the way."));
    }

    void oneCorrespondentOfFiveMessages()
    {
        const QString address = QStringLiteral("margaret.vanderberg-okonkwo.archive@correspondence.example-firm.org");
        mails(QStringLiteral("Margaret <") + address + QLatin1Char('>'), 5);
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        QCOMPARE(view.headerLine(), QStringLiteral("1 correspondents · 5 messages"));
        QCOMPARE(shownIds(view), QStringList {address});
        // Narrow, the address is cut short and the count and button keep their places.
        show(view, QStringLiteral("one-narrow"), 520);
        QVERIFY(view.listView()->model()->index(0, 0).data(Qt::ToolTipRole).toString().contains(address));
    }

    void theSearchFieldAppearsAtNine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::newRow("eight") << 8 << false;
        QTest::newRow("nine") << 9 << true;
    }
    void theSearchFieldAppearsAtNine()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        people(names(count));
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        QCOMPARE(view.isSearchShown(), shown);
    }

    void search_data()
    {
        // The clear button follows the raw text, while matching ignores case and the spaces at
        // both ends. Three spaces therefore list all eleven correspondents and still show the
        // button.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<MailView::Body>("body");
        QTest::addColumn<bool>("clearShown");
        QTest::newRow("anna with spaces, any case")
            << "  anNA " << QStringList {"hannah.sato@me.com", "anna.lind@fastmail.com", "joanna.k@example.com"}
            << MailView::Body::list << true;
        QTest::newRow("spaces alone") << "   " << lowered(names(11)) << MailView::Body::list << true;
        QTest::newRow("no match") << "zzz" << QStringList {} << MailView::Body::nothingMatches << true;
        QTest::newRow("empty") << "" << lowered(names(11)) << MailView::Body::list << false;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(MailView::Body, body);
        QFETCH(bool, clearShown);
        people(names(11));
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        show(view);
        // Typed into the focused field, as a person does.
        const bool pictured = QByteArray(QTest::currentDataTag()).startsWith("anna");
        // A widget gains the keyboard focus only while its window is active, so this wait has to
        // come before setFocus().
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, qv::test::stateTimeoutMs));
        view.searchField()->setFocus();
        if (pictured)
            show(view, QStringLiteral("search-focused"));
        QTest::keyClicks(view.searchField(), text);
        QCOMPARE(view.search(), text);
        if (pictured) {
            // The list lays its rows out on a posted event.
            QCoreApplication::processEvents();
            show(view, QStringLiteral("search-typed"));
        }
        QCOMPARE(view.body(), body);
        QStringList sortedShown = shownIds(view);
        QStringList sortedExpected = expected;
        // The model's order among equal counts is its own; compare the sets for the rows.
        sortedShown.sort();
        sortedExpected.sort();
        QCOMPARE(sortedShown, sortedExpected);
        QCOMPARE(view.listView()->model()->rowCount(), expected.size());
        // Found by type alone, so this is the first button in the view; another button added there
        // could be picked instead.
        auto* clear = view.findChild<QAbstractButton*>();
        QCOMPARE(clear->isVisible(), clearShown);
        if (body == MailView::Body::nothingMatches) {
            QCOMPARE(stateTitle(view), QStringLiteral("Nothing matches “zzz”.|Search looks at names and addresses."));
            show(view, QStringLiteral("no-match"));
        }
        if (clearShown) {
            QTest::mouseClick(clear, Qt::LeftButton);
            QCOMPARE(view.search(), QString());
            QCOMPARE(view.shown().size(), 11);
            QVERIFY(!clear->isVisible());
        }
    }

    void arrowKeysStepThroughTheRows()
    {
        people(names(11));
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        show(view);
        const QStringList ids = shownIds(view);
        QLineEdit* field = view.searchField();
        // With no current row, down picks the first and up picks the last. At either end a further
        // step stays put and does not wrap round.
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(view.current(), ids.first());
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(view.current(), ids.first());
        view.setCurrent(std::nullopt);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(view.current(), ids.last());
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(view.current(), ids.last());
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(view.current(), ids.at(ids.size() - 2));

        // The highlighted row hidden by the search: down starts at the top of what is listed.
        view.setSearch(QStringLiteral("anna"));
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(view.current(), view.shown().first().id);

        // With no rows listed there is nowhere to go, and step() reports that by returning false.
        view.setSearch(QStringLiteral("zzz"));
        QVERIFY(!view.step(1));
        view.setSearch(QString());
        view.setCurrent(ids.at(2));
        show(view, QStringLiteral("selected"));
        QVERIFY(view.listView()->selectionModel()->isRowSelected(2, {}));
    }

    // Tab from the search reaches the list and marks it round its rows; Return there analyses the
    // highlighted correspondent.
    void tabMarksTheList()
    {
        people(names(11));
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        show(view);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, qv::test::stateTimeoutMs));
        QListView* list = view.listView();
        view.searchField()->setFocus(Qt::OtherFocusReason);
        // A row is highlighted before the first picture, so the highlight is in both and the
        // difference between them comes from the Tab.
        QTest::keyClick(view.searchField(), Qt::Key_Down);
        const QImage unmarked = list->viewport()->grab().toImage();
        QTest::keyClick(view.searchField(), Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        QVERIFY(VitrelUI::FocusMark::shows(list));
        const QImage marked = list->viewport()->grab().toImage();
        QVERIFY(marked != unmarked);
        // The pictures differ as a whole but match once four pixels are cut from each side, so the
        // mark lies within that border and leaves the rest untouched.
        const QRect inside = unmarked.rect().adjusted(4, 4, -4, -4);
        QCOMPARE(marked.copy(inside), unmarked.copy(inside));
    }

    // At rest with the search focused, a blink of its caret repaints the caret alone: not the search
    // row, its chrome or the view beneath.
    void aBlinkInTheSearchRepaintsTheCaretAlone()
    {
        people(names(11));
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        show(view);
        QVERIFY(view.isSearchShown());
        const QStringList faults = caretRepaintFaults(*view.searchField());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void findAConversationFocusesTheSearch()
    {
        people(names(9));
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        show(view);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, qv::test::stateTimeoutMs));
        // The focus is moved away first, so the last check passes only if the broadcast brought it
        // back. Nothing waits after the emit: the view has to react within the call.
        view.listView()->setFocus();
        QVERIFY(!view.searchField()->hasFocus());
        emit Broadcasts::instance().commandFocusSearch();
        QVERIFY(view.searchField()->hasFocus());
    }

    void analyzeOpensTheSheetAndFinishingClosesItFirst()
    {
        people(names(3));
        MailModel model;
        // The first callback gets the finished job's id. It captures `view` by reference inside
        // that view's own initialiser, so it may run only once the constructor is done.
        MailView view(model,
            [&](const QString& jobId) {
                // The sheet is closed before the job is handed on.
                QVERIFY(!view.selection());
                QCOMPARE(jobId, QStringLiteral("job-7"));
            },
            {});
        load(model, QStringLiteral("me@example.com"));
        show(view);
        QListView* list = view.listView();
        const QModelIndex second = list->model()->index(1, 0);
        // The button is painted by the delegate and is no widget, so its place is worked out from
        // the row's rectangle and the click goes to the viewport.
        const QPoint button = MailRowDelegate::buttonRect(list->visualRect(second)).center().toPoint();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button);
        QVERIFY(view.selection());
        QCOMPARE(view.selection()->id, view.shown().at(1).id);
        QVERIFY(view.sheetHost());
        QCOMPARE(view.sheetHost()->windowTitle(), view.shown().at(1).displayName);
        QCOMPARE(view.analyzeModel().stage().kind, AnalyzeModel::Stage::Kind::idle);

        // A second press while the sheet is open opens nothing more.
        VitrelUI::SheetHost* host = view.sheetHost();
        // This asks for row 0 while the sheet is open for row 1, so a replaced sheet would show up
        // as a different host.
        view.analyze(view.shown().first());
        QCOMPARE(view.sheetHost(), host);

        // The selection is cleared before finishRead() returns, while the host may go away later,
        // hence one immediate check and one that waits.
        view.finishRead(QStringLiteral("job-7"));
        QVERIFY(!view.selection());
        QTRY_VERIFY(!view.sheetHost());
    }

    void escapeClosesTheSheet()
    {
        people(names(2));
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        show(view);
        view.analyze(view.shown().first());
        QVERIFY(view.sheetHost());
        QTest::keyClick(view.sheetHost(), Qt::Key_Escape);
        QVERIFY(!view.selection());
        QTRY_VERIFY(!view.sheetHost());
    }

    void doubleClickAnalyzesTheRow()
    {
        people(names(3));
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        show(view);
        QListView* list = view.listView();
        // A spot near the row's left end, away from the button: a single click there makes the row
        // current and opens no sheet; the double click does.
        const QPoint row = list->visualRect(list->model()->index(2, 0)).topLeft() + QPoint(80, 12);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(view.current(), view.shown().at(2).id);
        QVERIFY(!view.selection());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(view.selection()->id, view.shown().at(2).id);
    }

    void aThousandCorrespondents()
    {
        QStringList many;
        for (int i = 0; i < 1000; ++i)
            many.append(QStringLiteral("friend.%1@example.com").arg(i, 4, 10, QLatin1Char('0')));
        const QString folder = mailRoot() + QStringLiteral("/A/INBOX.mbox/Messages");
        QDir().mkpath(folder);
        for (int i = 0; i < many.size(); ++i) {
            // Remainder and division go left to right: i % 40 / 13 is 0 to 3, so each sender has 5
            // to 8 messages. i = 12 gives 5, i = 13 gives 6 and i = 39 gives 8, which makes 6050
            // files in all.
            for (int k = 0; k < 5 + i % 40 / 13; ++k) {
                const QByteArray message = "From: " + many.at(i).toUtf8() + "\nTo: me@example.com\nDate: Tue, "
                    + QByteArray::number(1 + k) + " Oct 2024 09:00:00 +0000\n\nOk!";
                QFile file(folder + QStringLiteral("/%1.emlx").arg(++m_next));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(emlx(message, false));
            }
        }
        MailModel model;
        MailView view(model, {}, {});
        load(model);
        QCOMPARE(view.shown().size(), 1000);
        QCOMPARE(view.listView()->model()->rowCount(), 1000);
        show(view, QStringLiteral("many"));
        QVERIFY(view.headerLine().startsWith(QStringLiteral("1000 correspondents · ")));
        QTest::keyClicks(view.searchField(), QStringLiteral("0999"));
        QCOMPARE(shownIds(view), QStringList {"friend.0999@example.com"});
    }

    void fiveThousandRowsArePaintedNotBuilt()
    {
        // The list holds no widget per row: every row is the delegate's painting of the model.
        QList<MailStore::Correspondent> many;
        const QDateTime first(QDate(2023, 2, 1), QTime(9, 0));
        for (int i = 0; i < 5000; ++i) {
            const QString address = QStringLiteral("friend.%1@example.com").arg(i);
            many.append({address, address, 5 + i % 7, first, first.addDays(i % 400)});
        }
        // Declared before the list, so the list is destroyed first and does not outlive its model.
        MailListModel rows;
        rows.setCorrespondents(many);
        QListView list;
        list.setModel(&rows);
        // setItemDelegate() takes no ownership; having the list as parent is what gets the
        // delegate deleted.
        list.setItemDelegate(new MailRowDelegate(&list));
        list.setUniformItemSizes(true);
        list.resize(900, 640);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, qv::test::stateTimeoutMs));
        QCOMPARE(rows.rowCount(), 5000);
        QCOMPARE(list.viewport()->findChildren<QWidget*>().size(), 0);
        list.scrollToBottom();
        // Retried because layout and scrolling may finish on later events. A top of at least 0 and
        // a bottom inside the viewport mean the last row is wholly visible.
        QTRY_VERIFY(list.visualRect(rows.index(4999)).top() >= 0);
        QVERIFY(list.visualRect(rows.index(4999)).bottom() < list.viewport()->height());
        QCOMPARE(rows.rowOf(QStringLiteral("friend.4321@example.com")), 4321);
    }
};

QV_TEST_CLASS(MailViewTest)
#include "MailViewTest.moc"

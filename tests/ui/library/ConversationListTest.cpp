/*
 * Drives the conversation list through real models and checks what it shows, selects and asks for.
 * Input goes in as typing, keys, clicks, menu actions or a broadcast; results are read from the
 * filtered rows, the selection and the analyzeRequested signal. Rows are expected by id, because a
 * search changes which row number an id has. Tests that depend on keyboard focus wait for an
 * active window first, and the ones that click on rows wait until the list is on screen.
 */
#include "TestRegistry.h"

#include "LibraryTestSupport.h"
#include "core/library/ConversationListModel.h"
#include "core/util/Broadcasts.h"
#include "ui/design/FocusMark.h"
#include "ui/library/ConversationList.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Ids are ten times the position, so an id cannot be mistaken for a row number. The search "bob"
// matches 20 through a handle and 30 through its name, which lets one search prove that both are
// looked at.
QList<ChatDatabase::Conversation> five()
{
    return {conversation(10, QStringLiteral("Ann Lee"), {QStringLiteral("+15551230001")}, 1234),
        conversation(20, QStringLiteral("Family"), {QStringLiteral("bob@example.com"), QStringLiteral("c@x.org")}),
        conversation(30, QStringLiteral("Bob"), {QStringLiteral("bob@work.com")}),
        conversation(40, QStringLiteral("Carol"), {QStringLiteral("carol@example.com")}),
        conversation(50, QStringLiteral("Dan"), {QStringLiteral("+15559990000")})};
}

// A list over its own models, as the library view builds it.
struct Harness
{
    // The order of these members matters: each is built on the one before it, and they are
    // destroyed in reverse, so the list goes before the models it reads.
    ConversationListModel model;
    ConversationFilterModel rows {model};
    ConversationList list {rows};

    explicit Harness(const QList<ChatDatabase::Conversation>& conversations = five())
    {
        // The conversations arrive after the list is attached, so the list has to pick them up
        // from the model's change and not from its construction.
        model.setConversations(conversations);
        list.resize(340, 600);
    }
};

QList<qint64> shownIds(const ConversationFilterModel& rows)
{
    QList<qint64> out;
    for (int row = 0; row < rows.rowCount(); ++row)
        out << rows.at(row).id;
    return out;
}

} // namespace

class ConversationListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The steps build on each other: three letters leave two rows, two more letters leave none,
    // and the clear button restores five. The button is looked up by type alone, so the first
    // button found inside the list has to be the clear button.
    void typingFiltersAtOnce()
    {
        Harness h;
        QSignalSpy searches(&h.list, &ConversationList::searchChanged);
        h.list.show();
        QTest::keyClicks(h.list.searchField(), QStringLiteral("bob"));
        // One signal for each typed letter: b, bo, bob.
        QCOMPARE(searches.count(), 3);
        QCOMPARE(h.list.search(), QStringLiteral("bob"));
        QCOMPARE(shownIds(h.rows), (QList<qint64> {20, 30})); // a handle, then a name
        QVERIFY(h.list.isClearShown());

        // Keys are added to the text already there, so the search becomes "bobzz", which the note
        // then quotes in full.
        QTest::keyClicks(h.list.searchField(), QStringLiteral("zz"));
        QCOMPARE(h.list.content(), ConversationList::Content::empty);
        QCOMPARE(h.list.noteText(), QStringLiteral("Nothing matches “bobzz”."));

        // The clear button brings every row back and goes away.
        h.list.findChild<QAbstractButton*>()->click();
        QCOMPARE(h.list.search(), QString());
        QCOMPARE(h.rows.rowCount(), 5);
        QVERIFY(!h.list.isClearShown());
        QCOMPARE(h.list.searchField()->text(), QString());
    }

    // The rows pin which state wins. A failure hides rows that are there, rows stay through a
    // reload, and loading comes before "nothing matches" when a search leaves the list bare.
    void contentFollowsTheModel_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("counts");
        using C = ConversationList::Content;
        // The content enum travels as an int, which QtTest can store and print without a metatype
        // for it.
        QTest::newRow("first load") << 0 << true << QString() << QString() << int(C::loading) << QString()
                                    << QStringLiteral("Reading…");
        // The counts come from the totals and not from the rows on show: "zz" hides all five, and
        // the line still reads 5 threads.
        QTest::newRow("loading with a search matching nothing")
            << 5 << true << QString() << QStringLiteral("zz") << int(C::loading) << QString()
            << QStringLiteral("5 threads · 1,714 messages");
        QTest::newRow("reload keeps rows") << 5 << true << QString() << QString() << int(C::rows) << QString()
                                           << QStringLiteral("5 threads · 1,714 messages");
        QTest::newRow("failure over rows")
            << 5 << false << QStringLiteral("Couldn't open your Messages history. x") << QString() << int(C::failed)
            << QStringLiteral("Couldn't open your Messages history. x") << QStringLiteral("5 threads · 1,714 messages");
        QTest::newRow("nothing found") << 0 << false << QString() << QString() << int(C::empty)
                                       << QStringLiteral("No conversations found.") << QStringLiteral("Reading…");
        QTest::newRow("no match") << 5 << false << QString() << QStringLiteral("xyz") << int(C::empty)
                                  << QStringLiteral("Nothing matches “xyz”.")
                                  << QStringLiteral("5 threads · 1,714 messages");
    }

    void contentFollowsTheModel()
    {
        QFETCH(int, rows);
        QFETCH(bool, loading);
        QFETCH(QString, failure);
        QFETCH(QString, search);
        QFETCH(int, content);
        QFETCH(QString, note);
        QFETCH(QString, counts);
        Harness h(five().mid(0, rows));
        h.list.setTotals(rows, rows ? 1714 : 0);
        h.list.setLoading(loading);
        // The table column holds a plain string, so an empty one is turned into "no failure" here.
        h.list.setFailure(failure.isEmpty() ? std::nullopt : std::optional<QString>(failure));
        h.list.setSearch(search);
        QCOMPARE(int(h.list.content()), content);
        QCOMPARE(h.list.noteText(), note);
        QCOMPARE(h.list.countsText(), counts);
    }

    // Totals are set apart from the model, so they can be far larger than the five rows the
    // harness holds.
    void largeCountsGroupOnlyMessages()
    {
        Harness h;
        h.list.setTotals(1234, 56789);
        QCOMPARE(h.list.countsText(), QStringLiteral("1234 threads · 56,789 messages"));
    }

    // Zero stands for "no selection" in both id columns; the test turns it into an empty optional.
    void arrowsStep_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint64>("selected"); // 0: none
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("expected"); // 0: none
        QTest::addColumn<bool>("handled");
        QTest::newRow("down from nothing: first") << QString() << qint64(0) << int(Qt::Key_Down) << qint64(10) << true;
        QTest::newRow("up from nothing: last") << QString() << qint64(0) << int(Qt::Key_Up) << qint64(50) << true;
        QTest::newRow("down") << QString() << qint64(20) << int(Qt::Key_Down) << qint64(30) << true;
        QTest::newRow("up") << QString() << qint64(20) << int(Qt::Key_Up) << qint64(10) << true;
        QTest::newRow("down on the last stays") << QString() << qint64(50) << int(Qt::Key_Down) << qint64(50) << true;
        QTest::newRow("up on the first stays") << QString() << qint64(10) << int(Qt::Key_Up) << qint64(10) << true;
        // The search "bob" leaves 20 and 30, so the selected 40 is not listed. A step then starts
        // from an end of the list, as if nothing were selected: down gives 20, up gives 30.
        QTest::newRow("hidden selection, down: first listed")
            << QStringLiteral("bob") << qint64(40) << int(Qt::Key_Down) << qint64(20) << true;
        QTest::newRow("hidden selection, up: last listed")
            << QStringLiteral("bob") << qint64(40) << int(Qt::Key_Up) << qint64(30) << true;
        // With no row to go to, step returns false and leaves the selection at 40, though the
        // search hides it.
        QTest::newRow("empty list: not handled")
            << QStringLiteral("nobody") << qint64(40) << int(Qt::Key_Down) << qint64(40) << false;
    }

    void arrowsStep()
    {
        QFETCH(QString, search);
        QFETCH(qint64, selected);
        QFETCH(int, key);
        QFETCH(qint64, expected);
        QFETCH(bool, handled);
        Harness h;
        h.list.show();
        h.list.setSearch(search);
        h.list.setSelection(selected ? std::optional<qint64>(selected) : std::nullopt);
        QCOMPARE(h.list.step(key == Qt::Key_Down ? 1 : -1), handled);
        QCOMPARE(h.list.selection(), expected ? std::optional<qint64>(expected) : std::nullopt);
        // An unhandled step has no listed row to look up, so the drawing and scrolling checks are
        // left out for it.
        if (handled) {
            // The selected row is drawn as such and scrolled into view.
            const QModelIndex index = h.rows.index(h.rows.rowOf(expected), 0);
            QVERIFY(index.data(ConversationListModel::SelectedRole).toBool());
            QVERIFY(h.list.listView()->viewport()->rect().intersects(h.list.listView()->visualRect(index)));
        }
    }

    // The field passes Up and Down on as steps: the first Down goes from nothing to 10, the second
    // to 20, and Up returns to 10.
    void arrowKeysInTheSearchFieldStep()
    {
        Harness h;
        h.list.show();
        h.list.focusSearch();
        QTest::keyClick(h.list.searchField(), Qt::Key_Down);
        QTest::keyClick(h.list.searchField(), Qt::Key_Down);
        QCOMPARE(h.list.selection(), std::optional<qint64>(20));
        QTest::keyClick(h.list.searchField(), Qt::Key_Up);
        QCOMPARE(h.list.selection(), std::optional<qint64>(10));
    }

    void tabReachesTheListWhereArrowsStepAndReturnAnalyses()
    {
        Harness h;
        h.list.show();
        QVERIFY(QTest::qWaitForWindowActive(&h.list, qv::test::stateTimeoutMs));
        h.list.focusSearch();
        QSignalSpy analyze(&h.list, &ConversationList::analyzeRequested);
        QListView* view = h.list.listView();
        // Taken while the focus is still in the search field and before a row is selected, so that
        // the focus mark is the one difference from the later picture.
        const QImage unmarked = view->viewport()->grab().toImage();
        QTest::keyClick(h.list.searchField(), Qt::Key_Tab);
        QVERIFY(view->hasFocus());
        QVERIFY(VitrelUI::FocusMark::shows(view));
        // The mark is drawn round the rows, which are drawn as ever inside it.
        const QImage marked = view->viewport()->grab().toImage();
        QVERIFY(marked != unmarked);
        // The mark may use the outer 4 pixels on each side; everything within that border has to
        // match pixel for pixel.
        const QRect inside = unmarked.rect().adjusted(4, 4, -4, -4);
        QCOMPARE(marked.copy(inside), unmarked.copy(inside));
        // Reaching the list by Tab selects nothing: two presses end on 20, the second row, so the
        // first press started from no selection.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(h.list.selection(), std::optional<qint64>(20));
        QCOMPARE(analyze.count(), 0);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(analyze.count(), 1);
        QCOMPARE(analyze.first().first().value<ChatDatabase::Conversation>().id, 20);
        // A click on a row does not take the keyboard from the field.
        h.list.focusSearch();
        // Item views take the mouse on their viewport, and visualRect is given in the viewport's
        // coordinates, so both have to be used together.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(h.rows.index(3, 0)).center());
        QCOMPARE(h.list.selection(), std::optional<qint64>(40));
        QVERIFY(h.list.searchField()->hasFocus());
    }

    // A step up from no selection goes straight to the last row, the longest jump the list can be
    // asked to scroll. Row 4999 has to be wholly inside the viewport, not just touching it.
    void stepsScrollALongList()
    {
        Harness h(largeLibrary(5000));
        h.list.show();
        h.list.step(-1);
        QCOMPARE(h.list.selection(), std::optional<qint64>(5000));
        const QModelIndex last = h.rows.index(4999, 0);
        QVERIFY(h.list.listView()->viewport()->rect().contains(h.list.listView()->visualRect(last)));
    }

    void doubleClickSelectsAndAnalyses()
    {
        Harness h;
        h.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.list, qv::test::stateTimeoutMs));
        QSignalSpy analyze(&h.list, &ConversationList::analyzeRequested);
        QListView* view = h.list.listView();
        // The position of a row is meaningful once the list has been laid out, which is why the
        // wait for exposure comes first.
        const QPoint at = view->visualRect(h.rows.index(2, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(h.list.selection(), std::optional<qint64>(30));
        QCOMPARE(analyze.count(), 0);
        // A double click on another row: its first click selects, the second asks for the analysis.
        const QPoint other = view->visualRect(h.rows.index(3, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, other);
        // The click and the double click together have to give one request, carrying the row that
        // the first click selected.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, other);
        QCOMPARE(h.list.selection(), std::optional<qint64>(40));
        QCOMPARE(analyze.count(), 1);
        QCOMPARE(analyze.first().first().value<ChatDatabase::Conversation>().id, 40);
    }

    void contextMenuAnalysesAndCopies()
    {
        Harness h;
        QSignalSpy analyze(&h.list, &ConversationList::analyzeRequested);
        // The menu for row 1, "Family". It is made without a parent, so the test owns it, and its
        // actions are triggered directly without opening it.
        std::unique_ptr<QMenu> menu(h.list.menuFor(1, nullptr));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QStringLiteral("Analyze…"));
        QCOMPARE(actions[1]->text(), QStringLiteral("Copy Name"));

        // Puts other text on the clipboard first, so a "Family" left from before cannot pass for a
        // successful copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        actions[1]->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Family"));
        QCOMPARE(analyze.count(), 0);

        // Analyse selects the row as well: nothing was selected before, and afterwards 20 is.
        actions[0]->trigger();
        QCOMPARE(h.list.selection(), std::optional<qint64>(20));
        QCOMPARE(analyze.count(), 1);
    }

    // The command reaches the list through a shared broadcaster, so a hidden list hears it too and
    // has to ignore it. The focus is checked straight after each emit, which means the list has to
    // react within the emit itself.
    void findAConversationFocusesOnlyWhenShown()
    {
        Harness h;
        Q_EMIT Broadcasts::instance().commandFocusSearch();
        QVERIFY(!h.list.isSearchFocused());
        h.list.show();
        h.list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.list, qv::test::stateTimeoutMs));
        Q_EMIT Broadcasts::instance().commandFocusSearch();
        QVERIFY(h.list.isSearchFocused());
    }
};

QV_TEST_CLASS(ConversationListTest)
#include "ConversationListTest.moc"

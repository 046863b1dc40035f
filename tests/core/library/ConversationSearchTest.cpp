/*
 * Checks the conversation search and the list models behind it on a small fixed library. Each
 * search runs twice, once through the plain filter function and once through the filter model laid
 * over the list model, and both must keep the same conversations in the same order. The other
 * tests watch the models' signals, to show that selecting or reloading redraws no more than it has
 * to.
 */
#include "TestRegistry.h"

#include "core/library/ConversationListModel.h"
#include "core/library/ConversationSearch.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// The message count follows from the id, so id 2 has 2000 messages. The first and last dates are
// left unset, which is why the span text is a dash later on.
ChatDatabase::Conversation conversation(qint64 id, const QString& name, QStringList handles = {})
{
    ChatDatabase::Conversation c;
    c.id = id;
    c.displayName = name;
    c.handles = std::move(handles);
    c.messageCount = id * 1000;
    return c;
}

// Each entry serves a kind of match: a name with a space and a phone number, a group with two
// handles, an accented name whose handle is plain, and a name without handles. Ids are one higher
// than the row numbers, so mixing up the two shows.
QList<ChatDatabase::Conversation> library()
{
    return {
        conversation(1, QStringLiteral("Ann Lee"), {QStringLiteral("+15551230001")}),
        conversation(
            2, QStringLiteral("Family"), {QStringLiteral("bob@example.com"), QStringLiteral("zoë@example.com")}),
        conversation(3, QStringLiteral("Élodie"), {QStringLiteral("elodie@example.fr")}),
        conversation(4, QStringLiteral("chat12345"), {}),
    };
}

QList<qint64> ids(const QList<ChatDatabase::Conversation>& list)
{
    QList<qint64> out;
    for (const auto& c : list)
        out << c.id;
    return out;
}

} // namespace

class ConversationSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("empty keeps all in order") << QString() << QList<qint64> {1, 2, 3, 4};
        QTest::newRow("name, any case") << QStringLiteral("ann") << QList<qint64> {1};
        QTest::newRow("handle when the name misses") << QStringLiteral("bob@") << QList<qint64> {2};
        QTest::newRow("phone digits") << QStringLiteral("555123") << QList<qint64> {1};
        // The search text is used as typed. A single space matches only "Ann Lee", the one name
        // that contains a space.
        QTest::newRow("one space keeps names with spaces") << QStringLiteral(" ") << QList<qint64> {1};
        QTest::newRow("not trimmed") << QStringLiteral("ann ") << QList<qint64> {1};
        // The trailing space counts, and "Family" has nothing after its last letter. In the row
        // above, "ann " matches because "Ann Lee" goes on with a space.
        QTest::newRow("trailing space misses") << QStringLiteral("family ") << QList<qint64> {};
        QTest::newRow("diacritics count") << QStringLiteral("elodie") << QList<qint64> {3}; // by handle only
        // Ignoring case also covers accented letters, so "ÉLO" finds "Élodie", although É and E
        // stay different letters.
        QTest::newRow("accented name") << QStringLiteral("ÉLO") << QList<qint64> {3};
        QTest::newRow("accented handle") << QStringLiteral("zoë") << QList<qint64> {2};
        QTest::newRow("unaccented misses accented handle") << QStringLiteral("zoe@") << QList<qint64> {};
        QTest::newRow("nothing") << QStringLiteral("xyz") << QList<qint64> {};
    }

    void filters()
    {
        QFETCH(QString, search);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(ConversationSearch::filter(library(), search)), expected);

        // The list view's filter model keeps the same rows.
        ConversationListModel rows;
        rows.setConversations(library());
        // The filter model is built on a reference to the list model, so the list model is
        // declared first and is destroyed last.
        ConversationFilterModel filtered(rows);
        filtered.setSearch(search);
        QList<qint64> shown;
        for (int row = 0; row < filtered.rowCount(); ++row)
            shown << filtered.at(row).id;
        QCOMPARE(shown, expected);
    }

    void rowsCarryTheirTexts()
    {
        // The comma in "2,000" comes from the default locale, so it is set before the texts are
        // read.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ConversationListModel rows;
        rows.setConversations(library());
        const QModelIndex family = rows.index(1);
        QCOMPARE(family.data().toString(), QStringLiteral("Family"));
        QVERIFY(family.data(ConversationListModel::IsGroupRole).toBool());
        QCOMPARE(family.data(ConversationListModel::CountRole).toString(), QStringLiteral("2,000"));
        QCOMPARE(family.data(ConversationListModel::SpanRole).toString(), QStringLiteral("—"));
        QVERIFY(!family.data(ConversationListModel::SelectedRole).toBool());
    }

    void selectionRedrawsOnlyItsRows()
    {
        ConversationListModel rows;
        rows.setConversations(library());
        // The spy is attached after the list is loaded, so it counts only the signals caused by
        // selecting.
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        rows.setSelection(2);
        // Selection goes by conversation id: id 2 sits in row 1. Nothing was selected before, so
        // only one row changes.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QVERIFY(rows.index(1).data(ConversationListModel::SelectedRole).toBool());
        rows.setSelection(3);
        QCOMPARE(changed.count(), 3); // the old row and the new one
        // Selecting the same conversation again must stay silent, so the count remains 1 + 2 = 3.
        rows.setSelection(3);
        QCOMPARE(changed.count(), 3);
    }

    void equalListResetsNothing()
    {
        ConversationListModel rows;
        rows.setConversations(library());
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        // library() builds a new list each time, so the model has to compare contents to notice
        // that nothing changed. A reset would make attached views drop their state.
        rows.setConversations(library());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(rows.rowOf(3), 2);
        // An id that is not in the list gives -1, which callers must check before using the result
        // as a row.
        QCOMPARE(rows.rowOf(99), -1);
    }

    void filteredRowOfHiddenIsMinusOne()
    {
        ConversationListModel rows;
        rows.setConversations(library());
        ConversationFilterModel filtered(rows);
        filtered.setSearch(QStringLiteral("family"));
        // The result is a row of the filtered list: id 2 is at row 1 in the source but at 0 here,
        // as the only match. A conversation hidden by the search gives -1 although the source
        // still holds it.
        QCOMPARE(filtered.rowOf(2), 0);
        QCOMPARE(filtered.rowOf(1), -1);
    }
};

QV_TEST_CLASS(ConversationSearchTest)
#include "ConversationSearchTest.moc"

#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/analysis/ConversationChoice.h"
#include "core/analysis/ConversationThreadText.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelAPIError.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

// Qt Test keeps column values in QVariant, which needs the type declared as a metatype. The macro
// specialises a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Leaving out a flag gives std::nullopt, meaning unknown, which the tests below treat differently
// from an explicit true or false.
ConversationThread listed(const QString& id, qint64 count, std::optional<bool> isGroup = std::nullopt,
    std::optional<bool> offerable = std::nullopt)
{
    ConversationThread t;
    t.threadId = id;
    t.messageCount = count;
    t.isGroup = isGroup;
    t.offerable = offerable;
    return t;
}

QStringList idsOf(const QList<ConversationThread>& threads)
{
    QStringList ids;
    for (const ConversationThread& t : threads)
        ids.append(t.threadId);
    return ids;
}

// Noon UTC keeps a date well away from a month boundary. The result is a double because the
// thread's time fields are assigned from doubles.
double msAt(int year, int month, int day)
{
    return double(QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
}

// Member order matters: api is built from service.baseUrl(), so service must be declared first.
// Destruction runs in reverse, so the client goes before the service.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    // The token t1 is what a later POST must carry in its x-csrf-token header.
    Rig() { service.on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})")); }
};

} // namespace

class ConversationChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void ordersLargestFirstStably()
    {
        // b and c tie at 120 messages, so their input order decides and b stays ahead of c.
        const ConversationChoice choice(
            QStringLiteral("job"), {listed("a", 40), listed("b", 120), listed("c", 120), listed("d", 3)});
        QCOMPARE(idsOf(choice.threads()), (QStringList {"b", "c", "a", "d"}));
        QCOMPARE(choice.selectedId(), QStringLiteral("b"));
        QCOMPARE(choice.selected()->threadId, QStringLiteral("b"));
    }

    // Qt Test runs this first, then offering() once per row. Column names and types must match the
    // QFETCH calls there, or the fetch fails at run time.
    void offering_data()
    {
        QTest::addColumn<QList<ConversationThread>>("threads");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<std::optional<QString>>("selected");
        // b has the most messages but is explicitly not offerable, so it goes. a has no flag and
        // stays, leaving c (7) before a (5).
        QTest::newRow("one marked not offerable is dropped") << QList<ConversationThread> {listed("a", 5),
            listed("b", 9, false, false), listed("c", 7, std::nullopt, true)}
                                                             << QStringList {"c", "a"} << std::optional<QString>("c");
        // When filtering would leave nothing to choose from, all the threads are kept, still
        // sorted by count: 9, 7, 5.
        QTest::newRow("none offerable keeps them all")
            << QList<ConversationThread> {listed("a", 5, std::nullopt, false), listed("b", 9, std::nullopt, false),
                   listed("c", 7, std::nullopt, false)}
            << QStringList {"b", "c", "a"} << std::optional<QString>("b");
        // The preference affects only the default selection. The group with 900 messages still
        // heads the list.
        QTest::newRow("the largest is a group, a one-to-one is preferred")
            << QList<ConversationThread> {listed("group", 900, true), listed("pair", 80, false)}
            << QStringList {"group", "pair"} << std::optional<QString>("pair");
        QTest::newRow("every thread a group, the largest is selected")
            << QList<ConversationThread> {listed("g1", 10, true), listed("g2", 30, true)} << QStringList {"g2", "g1"}
            << std::optional<QString>("g2");
        QTest::newRow("an unknown group flag counts as one-to-one") << QList<ConversationThread> {listed("g", 30, true),
            listed("x", 10)} << QStringList {"g", "x"} << std::optional<QString>("x");
        QTest::newRow("no threads") << QList<ConversationThread> {} << QStringList {} << std::optional<QString>();
    }

    void offering()
    {
        QFETCH(QList<ConversationThread>, threads);
        QFETCH(QStringList, offered);
        QFETCH(std::optional<QString>, selected);
        const ConversationChoice choice(QStringLiteral("job"), threads);
        QCOMPARE(idsOf(choice.threads()), offered);
        QCOMPARE(choice.selectedId(), selected);
        // With no selected id, selected() must be empty too, as in the row without threads.
        QCOMPARE(choice.selected().has_value(), selected.has_value());
    }

    void selectingAnnouncesOnlyChanges()
    {
        ConversationChoice choice(QStringLiteral("job"), {listed("a", 5), listed("b", 3)});
        QSignalSpy changed(&choice, &ConversationChoice::selectedIdChanged);
        // a is already the default, being the largest, so setting it again must not emit the
        // signal.
        choice.setSelectedId(QStringLiteral("a"));
        QCOMPARE(changed.count(), 0);
        choice.setSelectedId(QStringLiteral("b"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(choice.selected()->threadId, QStringLiteral("b"));
        // An id that matches none of the threads leaves selected() empty instead of falling back
        // to another thread.
        choice.setSelectedId(QStringLiteral("gone"));
        QCOMPARE(choice.selected(), std::nullopt);
    }

    void displayName_data()
    {
        QTest::addColumn<std::optional<QString>>("counterpart");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;
        QTest::newRow("counterpart before title")
            << std::optional<QString>("Alex") << std::optional<QString>("Family") << "Alex";
        QTest::newRow("title trimmed") << none << std::optional<QString>("  Family \n") << "Family";
        // A counterpart of only spaces still wins over the title, so the result is the placeholder
        // and not "Family".
        QTest::newRow("blank counterpart is taken")
            << std::optional<QString>("   ") << std::optional<QString>("Family") << "Unnamed conversation";
        QTest::newRow("neither") << none << none << "Unnamed conversation";
    }

    void displayName()
    {
        QFETCH(std::optional<QString>, counterpart);
        QFETCH(std::optional<QString>, title);
        QFETCH(QString, expected);
        ConversationThread t = listed("a", 1);
        t.counterpartName = counterpart;
        t.title = title;
        QCOMPARE(qv::displayName(t), expected);
    }

    void span_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("same month") << msAt(2024, 3, 2) << msAt(2024, 3, 28) << std::optional<QString>("Mar 2024");
        QTest::newRow("different months")
            << msAt(2024, 3, 2) << msAt(2024, 6, 14) << std::optional<QString>("Mar 2024 \u2013 Jun 2024");
        // A time of zero or below counts as no time, so there is no span even though the other end
        // is valid.
        QTest::newRow("first time zero") << 0.0 << msAt(2024, 6, 14) << std::optional<QString>();
        QTest::newRow("negative last time") << msAt(2024, 3, 2) << -5.0 << std::optional<QString>();
        // 1e300 milliseconds does not fit in a 64-bit integer, so it must yield no span instead of
        // being converted.
        QTest::newRow("beyond the calendar") << msAt(2024, 3, 2) << 1e300 << std::optional<QString>();
    }

    void span()
    {
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(std::optional<QString>, expected);
        ConversationThread t = listed("a", 1);
        t.firstMessageAt = first;
        t.lastMessageAt = last;
        // A fixed locale and time zone keep the expected month names independent of the machine
        // running the test.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(qv::span(t, english, QTimeZone::utc()), expected);
    }

    void spanNeedsBothTimes()
    {
        ConversationThread t = listed("a", 1);
        t.firstMessageAt = msAt(2024, 3, 2);
        QCOMPARE(qv::span(t), std::nullopt);
    }

    // Only a reply with a usable jobId changes the job to follow. For the other replies submit()
    // yields the choice's own job id.
    void submitPostsTheSelection_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("followed");
        QTest::newRow("the service hands back another job") << QByteArray(R"({"jobId":"job-2"})") << "job-2";
        QTest::newRow("an empty object") << QByteArray("{}") << "job/1";
        QTest::newRow("a null job id") << QByteArray(R"({"jobId":null})") << "job/1";
        QTest::newRow("an empty body") << QByteArray() << "job/1";
        QTest::newRow("a body that is not JSON") << QByteArray("<html>ok</html>") << "job/1";
    }

    void submitPostsTheSelection()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, followed);
        Rig rig;
        // The route is registered with the slash of job/1 unescaped, while the raw target checked
        // below has it as %2F.
        rig.service.on("POST", "/quorvel/job/job/1/conversation", StandInReply::text(200, reply, "application/json"));
        ConversationChoice choice(QStringLiteral("job/1"), {listed("t-1", 5), listed("t-2", 3)});
        // The default would be t-1 with 5 messages, so choosing t-2 shows that the current
        // selection is what gets posted.
        choice.setSelectedId(QStringLiteral("t-2"));
        QCOMPARE(runTask(choice.submit(rig.api)), followed);
        const auto posts = rig.service.requests("POST", "/quorvel/job/job/1/conversation");
        QCOMPARE(posts.size(), size_t(1));
        // The job id travels as one path segment.
        QCOMPARE(posts.front().target, QByteArray("/quorvel/job/job%2F1/conversation"));
        // Comparing parsed objects ignores whitespace but still fails on any extra field.
        QCOMPARE(QJsonDocument::fromJson(posts.front().body).object(), (QJsonObject {{"threadId", "t-2"}}));
        QCOMPARE(posts.front().header("x-csrf-token"), QByteArray("t1"));
        QCOMPARE(choice.selectedId(), QStringLiteral("t-2"));
    }

    void submitWithoutSelectionSendsNothing()
    {
        Rig rig;
        ConversationChoice choice(QStringLiteral("job"), {});
        const auto error = runTaskExpecting<QuorvelAPIError>(choice.submit(rig.api));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::decoding);
        // Counting without a method or path covers the token request as well, so submit() must
        // fail before any traffic.
        QCOMPARE(rig.service.requests().size(), size_t(0));
    }

    void submitWithoutJobIdSendsNothing()
    {
        Rig rig;
        // The single thread is selected by default, so the empty job id is the only reason left
        // for the submission to fail.
        ConversationChoice choice(QString(), {listed("t", 5)});
        const auto error = runTaskExpecting<QuorvelAPIError>(choice.submit(rig.api));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::badRequest);
        QCOMPARE(rig.service.requests().size(), size_t(0));
    }

    void aFailedSubmissionKeepsTheChoice()
    {
        Rig rig;
        // Status 409 must surface as the conflict kind, and the selection must survive so that the
        // user's pick is not lost.
        rig.service.on(
            "POST", "/quorvel/job/job/conversation", StandInReply::json(409, R"({"message":"Already chosen."})"));
        ConversationChoice choice(QStringLiteral("job"), {listed("t", 5)});
        const auto error = runTaskExpecting<QuorvelAPIError>(choice.submit(rig.api));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::conflict);
        QCOMPARE(choice.selectedId(), QStringLiteral("t"));
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in this .cpp, and it must
// come after the class.
QV_TEST_CLASS(ConversationChoiceTest)
#include "ConversationChoiceTest.moc"

/*
 * Checks how a Memory Lane reply is read into a packet and how the packet turns its values into
 * display text. Small helpers wrap a fragment of JSON into a whole reply and hand back the part
 * under test, so a case names only the fields it is about. Reading is lenient: only a top level
 * that is no object throws, while a value of the wrong type deeper down counts as absent. Further
 * cases cover the numbered plates, the limits on long replies, the line under a memory, its
 * identity and the label of the date range.
 */
#include "TestRegistry.h"

#include "core/api/JsonDecodeError.h"
#include "core/insights/MemoryLanePacket.h"

#include <QJsonDocument>
#include <QTest>

using namespace qv;

namespace {

// Passes an array on as an array, so the top-level type reaches fromJson unchanged. Text that does
// not parse gives a null document, whose object is empty, so a case must be well-formed JSON to
// test anything.
MemoryLanePacket read(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return MemoryLanePacket::fromJson(
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
}

// Takes the value of summary_stats as JSON text. An absent summary becomes one without counts, so
// tests that care about the difference look at the packet itself.
MemoryLanePacket::Summary summary(const QByteArray& stats)
{
    const MemoryLanePacket packet = read(R"({"summary_stats":)" + stats + "}");
    return packet.summary.value_or(MemoryLanePacket::Summary {});
}

// Takes the fields of one memory without the braces around them. If the list comes out empty,
// value(0) gives a default memory instead of failing.
MemoryLanePacket::Memory memory(const QByteArray& fields)
{
    const MemoryLanePacket packet = read(R"({"positive_memories":[{)" + fields + "}]}");
    return packet.memories.value(0);
}

// Puts the four parts of a plate on one line, so a comparison covers the number, name, value and
// unit together, and the order of the plates as well.
QStringList rows(const QList<MemoryLanePacket::Summary::Plate>& plates)
{
    QStringList lines;
    for (const auto& plate : plates)
        lines.append(plate.index + " " + plate.name + " " + plate.value + " " + plate.unit);
    return lines;
}

} // namespace

class MemoryLanePacketTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyObjectIsAnEmptyPacket()
    {
        const MemoryLanePacket packet = read("{}");
        QVERIFY(!packet.summary);
        QVERIFY(packet.memories.isEmpty());
        QVERIFY(!packet.range);
    }

    void onlyANonObjectFails()
    {
        // These call fromJson directly, because read can only pass on an array or an object.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, MemoryLanePacket::fromJson(QJsonValue(QJsonArray {})));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, MemoryLanePacket::fromJson(QJsonValue("text")));
    }

    void wholeReply()
    {
        const MemoryLanePacket packet = read(R"({
            "summary_stats": {"message_count_total": 5000, "message_count_analyzed": 4812, "active_days": 301,
                "span_days": 700, "affection_messages": 1234, "repair_messages": 56, "conflict_messages": 7,
                "positive_memory_count": 9, "i_love_you": {"available": true, "total": 12}},
            "positive_memories": [
                {"excerpt": "Miss you already", "sender_role": "user", "state": "affection",
                 "message_id": "m9", "ts_ms": 1709550000000, "rank": 1},
                {"excerpt": "So proud of you", "sender_role": "partner", "rank": 2}],
            "relationship_timeline": {"range": {"start_day": "2023-04-01", "end_day": "2025-03-01",
                "span_days": 700, "active_days": 301}}})");
        QVERIFY(packet.summary);
        QCOMPARE(packet.summary->conflictMessages, std::optional<qint64>(7));
        QCOMPARE(packet.summary->positiveMemoryCount, std::optional<qint64>(9));
        // "Messages read" shows the 4,812 analysed messages, not the total of 5,000. The conflict
        // and positive memory counts are read but have no plate of their own.
        QCOMPARE(rows(packet.summary->plates()),
            (QStringList {"01 Messages read 4,812 in this thread", "02 I love you 12 times said",
                "03 Affection 1,234 messages", "04 Repair 56 messages", "05 Days together 700 spanned",
                "06 Active days 301 with messages"}));
        QCOMPARE(packet.memories.size(), 2);
        QCOMPARE(packet.memories.at(0).text, "Miss you already");
        QCOMPARE(packet.memories.at(0).isYou, std::optional<bool>(true));
        QCOMPARE(packet.memories.at(0).state, std::optional<QString>("affection"));
        QCOMPARE(packet.memories.at(0).reference, std::optional<QString>("m9"));
        // The optional is read without a check, as this memory has a ts_ms; the second one has
        // none and must come out without a time.
        QCOMPARE(packet.memories.at(0).at->toMSecsSinceEpoch(), 1709550000000);
        QCOMPARE(packet.memories.at(1).isYou, std::optional<bool>(false));
        QVERIFY(!packet.memories.at(1).at);
        // The label joins the two days with an arrow and leaves their text as it was sent.
        QCOMPARE(packet.range->label(), QString::fromUtf8("2023-04-01 \u2192 2025-03-01"));
        QCOMPARE(packet.range->spanDays, std::optional<qint64>(700));
    }

    void countsAreReadOneByOne()
    {
        // Three counts that cannot be used, namely a text, a fraction and a null, stand beside a
        // good one. They become absent without spoiling repair_messages.
        const MemoryLanePacket::Summary counts
            = summary(R"({"message_count_total": "3", "active_days": 2.5, "span_days": null, "repair_messages": 4})");
        QVERIFY(!counts.messageCountTotal);
        QVERIFY(!counts.activeDays);
        QVERIFY(!counts.spanDays);
        QCOMPARE(counts.repairMessages, std::optional<qint64>(4));
        // A summary that is no object is absent as a whole, which differs from a summary whose
        // counts are all missing.
        QVERIFY(!read(R"({"summary_stats": [1]})").summary);
        QVERIFY(!read(R"({"summary_stats": null})").summary);
    }

    void loveCount_data()
    {
        QTest::addColumn<QByteArray>("love");
        QTest::addColumn<int>("total"); // -1: absent
        QTest::newRow("available") << QByteArray(R"({"available": true, "total": 12})") << 12;
        // The total counts only beside an availability that is the JSON value true. Being false,
        // missing or the text "true" hides the 12.
        QTest::newRow("not available") << QByteArray(R"({"available": false, "total": 12})") << -1;
        QTest::newRow("availability missing") << QByteArray(R"({"total": 12})") << -1;
        QTest::newRow("availability as text") << QByteArray(R"({"available": "true", "total": 12})") << -1;
        QTest::newRow("total as text") << QByteArray(R"({"available": true, "total": "12"})") << -1;
        QTest::newRow("no total") << QByteArray(R"({"available": true})") << -1;
        QTest::newRow("null") << QByteArray("null") << -1;
        QTest::newRow("not an object") << QByteArray("12") << -1;
    }

    void loveCount()
    {
        QFETCH(QByteArray, love);
        QFETCH(int, total);
        // A negative total in the row stands for an absent count.
        QCOMPARE(summary(R"({"i_love_you": )" + love + "}").iLoveYouTotal,
            total < 0 ? std::nullopt : std::optional<qint64>(total));
    }

    void plates_data()
    {
        QTest::addColumn<QByteArray>("stats");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("total when the analysed count is missing")
            << QByteArray(R"({"message_count_total": 3})") << QStringList {"01 Messages read 3 in this thread"};
        // The 0 is a count that was sent, so it is preferred to the total of 3. A plate of 0 is
        // then left out, and nothing remains.
        QTest::newRow("an analysed count of 0 hides the total")
            << QByteArray(R"({"message_count_analyzed": 0, "message_count_total": 3})") << QStringList {};
        // Numbers are given after the empty plates are dropped: affection takes 01, repair with 0
        // is skipped, and active days gets 02, not 03.
        QTest::newRow("numbered among the rows kept")
            << QByteArray(R"({"affection_messages": 5, "repair_messages": 0, "active_days": 9})")
            << QStringList {"01 Affection 5 messages", "02 Active days 9 with messages"};
        QTest::newRow("grouped digits") << QByteArray(R"({"affection_messages": 1234})")
                                        << QStringList {"01 Affection 1,234 messages"};
        QTest::newRow("negative counts are skipped") << QByteArray(R"({"span_days": -4})") << QStringList {};
    }

    void plates()
    {
        QFETCH(QByteArray, stats);
        QFETCH(QStringList, rows);
        // The fetched variable rows hides the helper of the same name, so the helper is called
        // with a leading ::.
        QCOMPARE(::rows(summary(stats).plates()), rows);
    }

    void senderRole_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<int>("isYou"); // -1: absent
        QTest::newRow("user") << QByteArray(R"("user")") << 1;
        QTest::newRow("User in any case") << QByteArray(R"("USER")") << 1;
        QTest::newRow("partner") << QByteArray(R"("partner")") << 0;
        // Any text other than "user" means the other person, even an empty one. Only a value that
        // is no text leaves the sender unknown.
        QTest::newRow("empty text") << QByteArray(R"("")") << 0;
        QTest::newRow("a number") << QByteArray("1") << -1;
        QTest::newRow("null") << QByteArray("null") << -1;
    }

    void senderRole()
    {
        QFETCH(QByteArray, role);
        QFETCH(int, isYou);
        // Turns the three values of the row into an optional: -1 is absent, 0 is false and 1 is
        // true.
        QCOMPARE(memory(R"("sender_role": )" + role).isYou, isYou < 0 ? std::nullopt : std::optional<bool>(isYou == 1));
    }

    void memoryFieldsOfTheWrongTypeAreAbsent()
    {
        // Each field has a value of the wrong type. The excerpt falls back to empty text, the
        // others to absent.
        const MemoryLanePacket::Memory odd
            = memory(R"("excerpt": 5, "state": ["x"], "message_id": 42, "ts_ms": "1709550000000")");
        QVERIFY(odd.text.isEmpty());
        QVERIFY(!odd.state);
        QVERIFY(!odd.reference);
        QVERIFY(!odd.at);
        // A time must be above 0 and small enough to hold: 1e300 is far beyond a 64-bit count of
        // milliseconds.
        QVERIFY(!memory(R"("ts_ms": 0)").at);
        QVERIFY(!memory(R"("ts_ms": -5)").at);
        QVERIFY(!memory(R"("ts_ms": 1e300)").at);
        // The fraction is dropped, not rounded: .75 would otherwise give a time ending in 001.
        QCOMPARE(memory(R"("ts_ms": 1709550000000.75)").at->toMSecsSinceEpoch(), 1709550000000);
    }

    void oneElementThatIsNoObjectEmptiesTheList()
    {
        // The list is taken whole or not at all, so the number 3 also costs the good memory before
        // it.
        QVERIFY(read(R"({"positive_memories": [{"excerpt": "a"}, 3]})").memories.isEmpty());
        QVERIFY(read(R"({"positive_memories": {"excerpt": "a"}})").memories.isEmpty());
    }

    // A flood of memories keeps the first thousand, each excerpt held to what the lane shows; one
    // that is no object past them still empties the list.
    void aFloodOfMemoriesKeepsWhatTheLaneShows()
    {
        // The list is left open here, so the same text can be closed in two ways below.
        QByteArray list
            = "{\"positive_memories\":[{\"excerpt\":\"" + QByteArray(MemoryLanePacket::excerptLimit * 3, 'x') + "\"}";
        // The long excerpt is element 0, so element i carries the id m followed by i, and the list
        // ends up 500 longer than the limit.
        for (qsizetype i = 1; i < MemoryLanePacket::memoryLimit + 500; ++i)
            list += ",{\"excerpt\":\"a\",\"message_id\":\"m" + QByteArray::number(i) + "\"}";
        const MemoryLanePacket packet = read(list + "]}");
        QCOMPARE(packet.memories.size(), MemoryLanePacket::memoryLimit);
        // Counting from 0, the last memory kept has the index memoryLimit - 1, and its id holds
        // the same number. This shows that the kept ones come from the front.
        QCOMPARE(packet.memories.last().reference,
            std::optional<QString>(QString("m%1").arg(MemoryLanePacket::memoryLimit - 1)));
        // The ellipsis is part of the limit: the cut text with its ellipsis is exactly
        // excerptLimit long.
        QCOMPARE(packet.memories.first().text.size(), MemoryLanePacket::excerptLimit);
        QVERIFY(packet.memories.first().text.endsWith(QChar(0x2026)));
        // The stray 3 lies beyond the part that is kept, so the elements past the limit must still
        // be checked for their type.
        QVERIFY(read(list + ",3]}").memories.isEmpty());
    }

    void longDaysOfTheRangeAreCut()
    {
        // Longer than a day can be shown, whatever the two limits are, as long as dayLimit is
        // below five times noteLimit.
        const QByteArray day(MemoryLanePacket::noteLimit * 5, '7');
        // A date such as 2024-03-05 has ten characters, so a smaller limit would cut real dates.
        static_assert(MemoryLanePacket::dayLimit >= 10, "a date must be kept whole");
        const MemoryLanePacket packet = read("{\"positive_memories\":[],\"relationship_timeline\":{\"range\":"
                                             "{\"start_day\":\""
            + day + "\",\"end_day\":\"2024-03-05\"}}}");
        QVERIFY(packet.range);
        QCOMPARE(packet.range->startDay->size(), MemoryLanePacket::dayLimit);
        QVERIFY(packet.range->startDay->endsWith(QChar(0x2026)));
        // The end day is within the limit and stays whole, so the cut is made for each day on its
        // own.
        QCOMPARE(packet.range->endDay, std::optional<QString>(QStringLiteral("2024-03-05")));
    }

    void metaLine()
    {
        // 11:00 UTC is Mar 4 in every time zone from UTC-11 to UTC+12.
        const QByteArray march4 = R"("ts_ms": 1709550000000)";
        QCOMPARE(
            memory(R"("sender_role": "user", )" + march4).meta("Sam"), QString::fromUtf8("You \u00B7 Mar 4, 2024"));
        QCOMPARE(
            memory(R"("sender_role": "partner", )" + march4).meta("Sam"), QString::fromUtf8("Sam \u00B7 Mar 4, 2024"));
        // A part that is missing takes its separator with it: a time of 0 is no time, so only
        // "You" is left, with no dot after it.
        QCOMPARE(memory(R"("sender_role": "user", "ts_ms": 0)").meta("Sam"), "You");
        // Without a sender the given name is not used as a guess; the line holds only the date.
        QCOMPARE(memory(march4).meta("Sam"), "Mar 4, 2024");
        QCOMPARE(memory(R"("excerpt": "hi")").meta("Sam"), "");
    }

    void identity()
    {
        // The identity is the message id followed by the first 24 characters of the excerpt, so
        // the y and z are gone.
        QCOMPARE(memory(R"("message_id": "m1", "excerpt": "abcdefghijklmnopqrstuvwxyz")").id(),
            "m1abcdefghijklmnopqrstuvwx");
        // Without a message id the excerpt alone is used, and one shorter than 24 characters is
        // taken whole.
        QCOMPARE(memory(R"("excerpt": "short")").id(), "short");
    }

    void rangeLabel()
    {
        // The label needs both days: the range exists here with only a start, but has no label.
        QVERIFY(!read(R"({"relationship_timeline": {"range": {"start_day": "2024-01-01"}}})").range->label());
        QVERIFY(!read(R"({"relationship_timeline": {"range": "2024"}})").range);
        QVERIFY(!read(R"({"relationship_timeline": []})").range);
        // Inside a range the fields are judged one by one, so the good end day survives beside two
        // values of the wrong type.
        const MemoryLanePacket typed
            = read(R"({"relationship_timeline": {"range": {"start_day": 1, "end_day": "b", "span_days": "2"}}})");
        QVERIFY(!typed.range->startDay);
        QCOMPARE(typed.range->endDay, std::optional<QString>("b"));
        QVERIFY(!typed.range->spanDays);
    }
};

QV_TEST_CLASS(MemoryLanePacketTest)
#include "MemoryLanePacketTest.moc"

/*
 * Checks what DeterministicModel::build reads out of a results JSON: the counted signals, their
 * evidence references, the first and last timestamps, the message count and the two names. One
 * catalogue table drives both sides of the main test, since everyMetric() builds the input from it
 * and the test then compares the built signals with the same rows. The other tests feed small
 * hand-written JSON texts, each aimed at one lookup rule, such as which key is tried first or what
 * lets a value pass to the next place. They look signals up by id through find(), because rows
 * without data leave gaps in the list.
 */
#include "JsonFixtures.h"
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/DeterministicModel.h"
#include "core/stage/StageText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// One expected catalogue entry, kept as plain C strings so the table can be constexpr. An empty
// dimension means the signal has none, and an empty sample means no separate sample field is read.
struct Row
{
    const char* id;
    const char* metric;
    const char* field;
    const char* unit;
    const char* scale;
    const char* dimension;
    const char* sample;
};

// The published catalogue: id, metric, the first field tried, unit, scale, dimension, sample field.
constexpr Row kCatalogue[] = {
    { "messages_sent", "turn_taking", "total_messages", "count", "messages", "", "" },
    { "conversation_starts", "turn_taking", "turns_taken", "count", "messages", "initiation", "" },
    { "one_sided_runs", "turn_taking", "double_texts", "count", "messages", "initiation", "" },
    { "questions_asked", "question_ratio", "total_questions", "count", "messages", "curiosity", "total_messages" },
    { "caring_questions", "question_ratio", "caring_questions", "count", "messages", "curiosity", "" },
    { "repair_attempts", "repair_attempts", "total", "count", "messages", "repair", "" },
    { "apologies", "repair_attempts", "apologies", "count", "messages", "repair", "" },
    { "accountability", "repair_attempts", "accountability", "count", "messages", "repair", "" },
    { "future_references", "future_planning", "total_future_refs", "count", "messages", "future", "" },
    { "commitment_language", "future_planning", "commitment_language", "count", "messages", "future", "" },
    { "affection_expressions", "love_you_tracker", "love_count", "count", "messages", "warmth", "" },
    { "unanswered_affection", "love_you_tracker", "unanswered", "count", "messages", "warmth", "" },
    { "vulnerability_shares", "vulnerability", "total", "count", "messages", "vulnerability", "" },
    { "response_minutes", "response_time", "avg_minutes", "minutes", "minutes", "responsiveness", "response_count" },
    { "left_on_read", "response_time", "left_on_read_count", "count", "messages", "responsiveness", "" },
    { "escalations", "emotional_momentum", "escalations", "count", "messages", "", "" },
    { "deescalations", "emotional_momentum", "deescalations", "count", "messages", "repair", "" },
    { "positivity_reciprocity", "positivity_reciprocity", "score", "score", "score_0_100", "warmth", "" },
    { "pet_names", "pet_names", "total", "count", "messages", "warmth", "" },
    { "validation_given", "gottman_ratio", "validation", "count", "messages", "warmth", "" },
    { "appreciation_given", "gottman_ratio", "compliments", "count", "messages", "warmth", "" },
    { "support_offered", "gottman_ratio", "support", "count", "messages", "warmth", "" },
    { "humour_shared", "gottman_ratio", "humor", "count", "messages", "warmth", "" },
    { "negative_remarks", "gottman_ratio", "negative", "count", "messages", "", "" },
    { "accountability_taken", "responsibility_avoidance", "accountability", "count", "messages", "repair", "" },
    { "blame_shifted", "responsibility_avoidance", "blame_shifting", "count", "messages", "", "" },
    { "concern_minimised", "responsibility_avoidance", "minimizing", "count", "messages", "", "" },
    { "support_bids_made", "emotional_deflection", "emotional_requests_made", "count", "messages", "vulnerability",
        "" },
    { "bids_deflected", "emotional_deflection", "total_deflections", "count", "messages", "", "" },
    { "subject_changed", "emotional_deflection", "topic_deflections", "count", "messages", "", "" },
    { "topics_introduced", "power_dynamics", "topic_initiations", "count", "messages", "initiation", "" },
    { "boundaries_stated", "power_dynamics", "boundary_statements", "count", "messages", "", "" },
    { "directives_given", "power_dynamics", "directive_statements", "count", "messages", "", "" },
    { "dismissals_made", "power_dynamics", "dismissive_statements", "count", "messages", "", "" },
    { "defensive_responses", "conversation_spiral", "defensive_responses", "count", "messages", "", "" },
    { "blame_patterns", "conversation_spiral", "blame_patterns", "count", "messages", "", "" },
    { "conflict_withdrawal", "conversation_spiral", "withdrawal", "count", "messages", "responsiveness", "" },
    { "extreme_statements", "conversation_spiral", "extreme_statements", "count", "messages", "", "" },
    { "support_sought", "stress_adaptation", "support_sought", "count", "messages", "vulnerability", "" },
    { "support_given_under_stress", "stress_adaptation", "support_offered", "count", "messages", "warmth", "" },
    { "adaptive_responses", "stress_adaptation", "adaptive_responses", "count", "messages", "", "" },
    { "interruptions", "conversation_dynamics", "interruptions", "count", "messages", "", "" },
    { "long_messages", "conversation_dynamics", "long_messages", "count", "messages", "", "" },
    { "hearts_sent", "emoji", "heart_count", "count", "messages", "warmth", "" },
};

// Results where row i of the catalogue reads you = i + 1 and partner = i + 101 (sample sides 1000 more).
JSONValue everyMetric()
{
    // Several rows share a metric, so each pass fetches the entry built so far, adds its own
    // fields and writes it back. Starting from a fresh entry instead would drop the fields of
    // earlier rows. For example questions_asked is row 3: total_questions becomes 4 and 104,
    // total_messages 1004 and 1104, and row 4 then adds caring_questions to the same two sides.
    QJsonObject metrics;
    for (int i = 0; i < int(std::size(kCatalogue)); ++i) {
        const Row& row = kCatalogue[i];
        QJsonObject entry = metrics.value(QLatin1String(row.metric)).toObject();
        QJsonObject user = entry.value(QStringLiteral("user")).toObject();
        QJsonObject contact = entry.value(QStringLiteral("contact")).toObject();
        user.insert(QLatin1String(row.field), i + 1);
        contact.insert(QLatin1String(row.field), i + 101);
        // Tests the first character, so rows with an empty sample name add no field.
        if (*row.sample) {
            user.insert(QLatin1String(row.sample), i + 1001);
            contact.insert(QLatin1String(row.sample), i + 1101);
        }
        // QJsonObject has value semantics: user, contact and entry are copies, and the changes
        // reach metrics only through these inserts, from the inside out.
        entry.insert(QStringLiteral("user"), user);
        entry.insert(QStringLiteral("contact"), contact);
        metrics.insert(QLatin1String(row.metric), entry);
    }
    return JSONValue(QJsonValue(QJsonObject { { QStringLiteral("metrics"), metrics } }));
}

// Returns the first signal with this id, or nullptr when the model left the row out. The pointer
// refers into the model's own list, so the model must outlive it; the tests keep the model in a
// local variable for that reason.
const DeterministicSignal* find(const DeterministicModel& model, const QString& id)
{
    for (const DeterministicSignal& signal : model.countedSignals) {
        if (signal.id == id)
            return &signal;
    }
    return nullptr;
}

} // namespace

// QtTest pairs the slots by name: a slot ending in _data fills a table, and the slot without that
// ending runs once per table row, reading its columns with QFETCH. Column names and types must
// therefore match in both.
class DeterministicModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the order as well as the content of the catalogue, so adding, removing or moving a
    // signal in the model needs the same change in kCatalogue.
    void catalogueReadsEveryRowInOrder()
    {
        const DeterministicModel model = DeterministicModel::build(everyMetric());
        // Has to come before the loop: QCOMPARE leaves the test function on a mismatch, which
        // keeps the indexing below within the list.
        QCOMPARE(model.countedSignals.size(), std::size(kCatalogue));
        for (int i = 0; i < int(std::size(kCatalogue)); ++i) {
            const Row& row = kCatalogue[i];
            const DeterministicSignal& signal = model.countedSignals[size_t(i)];
            QCOMPARE(signal.id, QLatin1String(row.id));
            QCOMPARE(signal.metricKey, QLatin1String(row.metric));
            QCOMPARE(signal.unit.rawValue(), QLatin1String(row.unit));
            QCOMPARE(signal.scaleId, QLatin1String(row.scale));
            // A signal without a dimension is compared as an empty string, which matches the empty
            // dimension column in the table.
            QCOMPARE(signal.dimension ? signal.dimension->rawValue() : QString(), QLatin1String(row.dimension));
            QCOMPARE(signal.values, (ParticipantPair { i + 1.0, i + 101.0 }));
            // Adding two averages or two scores gives no meaningful sum, so signals in these units
            // carry no total.
            const bool additive = signal.unit != SignalUnit::minutes && signal.unit != SignalUnit::score;
            // The sides are i + 1 and i + 101, which add up to 2i + 102. Row 0 gives 1 + 101 =
            // 102.
            QCOMPARE(signal.total, additive ? Opt(2 * i + 102.0) : Opt());
            // With a sample field the size is the sum of both sides of that field: row 13 gives
            // 1014 + 1114 = 2128. Without one it falls back to the sum of the values, even where
            // the total is absent: the score in row 17 expects 18 + 118 = 136.
            QCOMPARE(signal.sampleSize, *row.sample ? Opt(2 * i + 2102.0) : Opt(2 * i + 102.0));
            QVERIFY(!signal.label.isEmpty());
            QVERIFY(signal.question.endsWith(u'?'));
        }
        // Indexes 10 and 17 are affection_expressions and positivity_reciprocity. The loop only
        // asks for some wording, so these two samples would show labels or questions attached to
        // the wrong row.
        QCOMPARE(model.countedSignals[10].label, QStringLiteral("Affection said out loud"));
        QCOMPARE(
            model.countedSignals[17].question, QStringLiteral("When one reached out warmly, did the other meet them?"));
    }

    // Each row is a whole results text and the value expected on your side of messages_sent. An
    // empty Opt means nothing was read.
    void metricEntryPlaces_data()
    {
        QTest::addColumn<QString>("results");
        QTest::addColumn<Opt>("you");
        QTest::newRow("only under analyzer_metrics")
            << R"({"analyzer_metrics": {"turn_taking": {"user": {"total_messages": 4}}}})" << Opt(4);
        // Combines three alternatives in one input: the resultData container, the fullMetrics
        // spelling and the you side key, together with the camel-case field name.
        QTest::newRow("only under resultData")
            << R"({"resultData": {"fullMetrics": {"turn_taking": {"you": {"totalMessages": 5}}}}})" << Opt(5);
        // Empty text counts as missing, so the search goes on to the second spelling of the
        // container.
        QTest::newRow("result_data when resultData is empty text")
            << R"({"resultData": "", "result_data": {"metrics": {"turn_taking": {"sent": {"total_messages": 6}}}}})"
            << Opt(6);
        // Both places hold a usable entry, so the 1 shows that the top level is searched before
        // the container. It also shows that an upper-case YOU is accepted as a side key.
        QTest::newRow("metrics before the container")
            << R"({"metrics": {"turn_taking": {"YOU": {"total_messages": 1}}}, "resultData": {"metrics": {"turn_taking": {"user": {"total_messages": 2}}}}})"
            << Opt(1);
        // A metric entry of 0 is falsy and does not end the search, unlike a field value of 0 in
        // the last row of this table.
        QTest::newRow("zero passes to the next place")
            << R"({"metrics": {"turn_taking": 0}, "analyzerMetrics": {"turn_taking": {"user": {"total_messages": 7}}}})"
            << Opt(7);
        // Non-empty text is truthy and ends the search at this place. It is not an object, so no
        // side can be read and the 7 further on stays unused.
        QTest::newRow("text decides and hides the object")
            << R"({"metrics": {"turn_taking": "pending"}, "analyzerMetrics": {"turn_taking": {"user": {"total_messages": 7}}}})"
            << Opt();
        QTest::newRow("top-level key") << R"({"turn_taking": {"data": {"user": {"total_messages": 8}}}})" << Opt(8);
        // When the entry has a data object, that object is read in its place. The result is the 9
        // inside data and its counts container, not the 1 beside data.
        QTest::newRow("data object and its own containers")
            << R"({"metrics": {"turn_taking": {"data": {"counts": {"user": {"total_messages": 9}}}, "user": {"total_messages": 1}}}})"
            << Opt(9);
        // The order is fixed by the reader and not by the JSON text: overall is written first, yet
        // counts supplies the value.
        QTest::newRow("containers in order")
            << R"({"metrics": {"turn_taking": {"overall": {"user": {"total_messages": 3}}, "counts": {"user": {"total_messages": 2}}}}})"
            << Opt(2);
        // The choice of side falls through on the field and not on the side object: user exists,
        // but its "x" is no number, so you is tried next and gives 5.
        QTest::newRow("side keys in order")
            << R"({"metrics": {"turn_taking": {"user": {"total_messages": "x"}, "you": {"total_messages": 5}}}})"
            << Opt(5);
        // Numbers may arrive as text with blanks around them; " 12 " reads as 12.
        QTest::newRow("second field spelling")
            << R"({"metrics": {"turn_taking": {"user": {"totalMessages": " 12 "}}}})" << Opt(12);
        QTest::newRow("zero is a value") << R"({"metrics": {"turn_taking": {"user": {"total_messages": 0}}}})"
                                         << Opt(0);
    }

    // Runs each table text through the full build and not through a lookup helper, so a row covers
    // finding the entry, the side and the field together.
    void metricEntryPlaces()
    {
        QFETCH(QString, results);
        QFETCH(Opt, you);
        // The temporary UTF-8 bytes live until the end of the full expression, so the pointer
        // stays valid while json() reads it.
        const DeterministicModel model = DeterministicModel::build(json(results.toUtf8().constData()));
        const DeterministicSignal* sent = find(model, QStringLiteral("messages_sent"));
        // A missing signal and a signal without your side both become an empty Opt here, so the
        // table does not tell these two cases apart.
        QCOMPARE(sent ? sent->values.you : Opt(), you);
    }

    // One side is enough to keep a signal. The missing side stays absent instead of becoming 0,
    // and the total and sample size are then just the side that is there.
    void partnerOnlySignalStays()
    {
        const DeterministicModel model
            = DeterministicModel::build(json(R"({"metrics": {"repair_attempts": {"them": {"apologies": 3}}}})"));
        // The repair_attempts metric feeds three catalogue rows, but only the apologies field is
        // present, so the other two produce no signal.
        QCOMPARE(model.countedSignals.size(), size_t(1));
        const DeterministicSignal& apologies = model.countedSignals.front();
        QCOMPARE(apologies.id, QStringLiteral("apologies"));
        QCOMPARE(apologies.values, (ParticipantPair { none, 3.0 }));
        QCOMPARE(apologies.total, Opt(3));
        QCOMPARE(apologies.sampleSize, Opt(3));
    }

    // The input mixes field spellings between the two sides, as in avg_minutes against avgMinutes,
    // so it also shows that each side finds its own spelling.
    void minutesAndScoresHaveNoTotal()
    {
        const DeterministicModel model = DeterministicModel::build(json(R"({"metrics": {
            "response_time": {"user": {"avg_minutes": 12, "response_count": 30}, "contact": {"avgMinutes": 40, "responseCount": 10}},
            "positivity_reciprocity": {"value": 5, "user": {"value": 70}, "contact": {"reciprocity_score": 64}},
            "question_ratio": {"user": {"total_questions": 4, "total_messages": 50}, "contact": {"total_questions": 1}}}})"));
        const DeterministicSignal* minutes = find(model, QStringLiteral("response_minutes"));
        // The pointer test comes first, so a missing signal fails the check before total is read.
        QVERIFY(minutes && !minutes->total);
        // The sample size is 30 + 10 = 40 responses; it is summed even though the averages of 12
        // and 40 minutes are not.
        QCOMPARE(minutes->sampleSize, Opt(40));
        QCOMPARE(minutes->scaleId, QStringLiteral("minutes"));
        const DeterministicSignal* score = find(model, QStringLiteral("positivity_reciprocity"));
        QVERIFY(score && !score->total);
        // The value of 5 on the entry itself must not be taken for a side. Your 70 comes from the
        // plain value field and the partner's 64 from reciprocity_score.
        QCOMPARE(score->values, (ParticipantPair { 70.0, 64.0 }));
        const DeterministicSignal* questions = find(model, QStringLiteral("questions_asked"));
        // Only your side has total_messages, so the sample is 50. The fallback to the sum of the
        // values, here 5, applies only when no sample is found.
        QCOMPARE(questions->sampleSize, Opt(50));
        QCOMPARE(questions->total, Opt(5));
        // Rows whose fields are all missing are left out.
        QVERIFY(!find(model, QStringLiteral("caring_questions")));
        QVERIFY(!find(model, QStringLiteral("left_on_read")));
    }

    // The first list runs through the id rules. The number 17, the text "17" and " 17 " all become
    // "17" and are kept once. An object as id is truthy, so it is chosen over ref but gives no
    // reference, and "never" does not appear. A null id passes on to evidence_id, and an empty
    // message_id adds nothing. The entry under metrics is found first, which keeps "hidden" out.
    void evidenceReferences()
    {
        const DeterministicModel model = DeterministicModel::build(json(R"({
            "metrics": {"repair_attempts": {"data": {"user": {"apologies": 1},
                "evidence": [{"id": 17}, {"id": "17"}, {"ref": " 17 "}, {"id": {"x": 1}, "ref": "never"}, {"id": [1]},
                             {"id": null, "evidence_id": "e2"}, {"message_id": ""}, {"message_id": "m3"}]}}},
            "fullMetrics": {"repair_attempts": {"evidence": [{"id": "hidden"}]}}})"));
        // The list keeps the order of first appearance, so the comparison is sensitive to order as
        // well as to duplicates.
        QCOMPARE(find(model, QStringLiteral("apologies"))->evidenceRefs, QStringList({ "17", "e2", "m3" }));

        // The evidence path does not look under the container or analyzer_metrics.
        const DeterministicModel container = DeterministicModel::build(json(R"({
            "resultData": {"metrics": {"emoji": {"user": {"heart_count": 2}, "evidence": [{"id": "a"}]}}}})"));
        // The count of one shows that the signal itself is still found inside the container; only
        // its evidence is not.
        QCOMPARE(container.countedSignals.size(), size_t(1));
        QVERIFY(container.countedSignals.front().evidenceRefs.isEmpty());
    }

    // Expected values are milliseconds since the epoch in UTC, and an empty Opt means that end of
    // the range is unknown.
    void timestamps_data()
    {
        QTest::addColumn<QString>("results");
        QTest::addColumn<Opt>("first");
        QTest::addColumn<Opt>("last");
        // Milliseconds are accepted both as a number and as digits in text.
        QTest::newRow("milliseconds") << R"({"dateRange": {"start": 1700000000000, "end": "1700000100000"}})"
                                      << Opt(1700000000000.0) << Opt(1700000100000.0);
        // The value is too small to pass as milliseconds, and as text it is no date, so the result
        // is absent instead of a day in January 1970.
        QTest::newRow("seconds are read as text") << R"({"dateRange": {"start": 1700000000}})" << Opt() << Opt();
        // A bare day means midnight UTC. Noon on that day is 43,200,000 ms later, which is the
        // difference between the two expected values.
        QTest::newRow("days and date-times")
            << R"({"stats": {"dateRange": {"first": "2024-03-05", "last": "2024-03-05T12:00:00Z"}}})"
            << Opt(1709596800000.0) << Opt(1709640000000.0);
        QTest::newRow("stats range before the top-level one")
            << R"({"stats": {"dateRange": {"start": "2024-03-05"}}, "dateRange": {"start": "2025-01-01"}})"
            << Opt(1709596800000.0) << Opt();
        // Each end is resolved separately: the null in stats sends the first timestamp to the top
        // level, while the last one is still taken from stats.
        QTest::newRow("stats value, then results value")
            << R"({"stats": {"firstMessageAt": null, "lastMessageAt": "2024-03-06"}, "firstMessageAt": "2024-03-05"})"
            << Opt(1709596800000.0) << Opt(1709683200000.0);
        // Null counts as missing, so the second spelling inside the same range is tried.
        QTest::newRow("null start passes to first")
            << R"({"dateRange": {"start": null, "first": "2024-03-05"}})" << Opt(1709596800000.0) << Opt();
        QTest::newRow("unreadable text") << R"({"dateRange": {"start": "yesterday"}})" << Opt() << Opt();
    }

    void timestamps()
    {
        QFETCH(QString, results);
        QFETCH(Opt, first);
        QFETCH(Opt, last);
        const DeterministicModel model = DeterministicModel::build(json(results.toUtf8().constData()));
        QCOMPARE(model.firstTsMs, first);
        QCOMPARE(model.lastTsMs, last);
    }

    // The first model concentrates on values that must be skipped or that end the search, the
    // second on the fallback spellings that succeed.
    void messageCountAndNames()
    {
        const DeterministicModel model = DeterministicModel::build(json(R"({
            "messageCount": "lots", "totalMessages": " 812 ", "stats": {"totalMessages": 3},
            "personalization": {"userName": "  ", "user_name": "Ana", "contactName": 0, "contact_name": "  "}})"));
        // "lots" is no number, so the search moves on to totalMessages. Its " 812 " is trimmed and
        // read before the 3 under stats.
        QCOMPARE(model.messageCount, Opt(812));
        // A blank first spelling is truthy and wins, then reads as empty: the default stands.
        QCOMPARE(model.names.you, QStringLiteral("You"));
        // The 0 in contactName is falsy and passes to contact_name, but that holds only blanks, so
        // the partner also keeps the default.
        QCOMPARE(model.names.partner, QStringLiteral("Them"));

        const DeterministicModel named = DeterministicModel::build(json(
            R"({"metrics": {"message_count": 40}, "personalization": {"user_name": "Ana", "contactName": " Ben "}})"));
        // With no count at the top level, message_count under metrics is used.
        QCOMPARE(named.messageCount, Opt(40));
        // The blanks around " Ben " are trimmed away.
        QCOMPARE(named.names, (ParticipantNames { "Ana", "Ben" }));
    }

    // A name of 100,000 characters is elided to a name's length before any exhibit lays it out.
    void longNamesAreElided()
    {
        // Ten letters repeated 10,000 times give the 100,000 characters.
        const QString name = QStringLiteral("Alexandria").repeated(10000);
        QJsonObject personalization { { QStringLiteral("userName"), name }, { QStringLiteral("contactName"), name } };
        const DeterministicModel model = DeterministicModel::build(
            JSONValue(QJsonObject { { QStringLiteral("personalization"), personalization } }));
        for (const QString& shown : { model.names.you, model.names.partner }) {
            // The length limit includes the ellipsis, so one character fewer of the name itself is
            // shown.
            QCOMPARE(shown.size(), StageText::nameLength);
            QVERIFY(shown.endsWith(QChar(0x2026)));
            // Without its last character, the ellipsis, the shown text must be an unchanged
            // beginning of the name.
            QVERIFY(name.startsWith(shown.chopped(1)));
        }
    }

    // A results value that is not an object is no error: the model comes back with nothing
    // counted, no timestamps and default names.
    void nonObjectResultsGiveTheEmptyModel()
    {
        const DeterministicModel model = DeterministicModel::build(json("[1]"));
        QVERIFY(model.countedSignals.empty());
        QVERIFY(!model.messageCount && !model.firstTsMs && !model.lastTsMs);
        QCOMPARE(model.names, ParticipantNames {});
        // Asked directly, metricEntry also gives a falsy result for an array, so callers can test
        // it before reading a side.
        QVERIFY(!DeterministicModel::metricEntry(json("[1]"), u"turn_taking"));
    }
};

QV_TEST_CLASS(DeterministicModelTest)
#include "DeterministicModelTest.moc"

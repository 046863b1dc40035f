/*
 * Checks how FlowPoint reads one JSON object and what it works out from it. Reading covers the
 * time, the sender's role, the number sources and the top labels, and a value of the wrong type is
 * treated as missing instead of failing. From these, metric computes a named measure between 0 and
 * 1, using signals from the sources, weighted blends of them and scores of label families. Inputs
 * are inline JSON passed through jsonObject, which stops the run on a malformed fixture, so an odd
 * value in a row is there on purpose.
 */
#include "ChartFixtures.h"
#include "TestRegistry.h"

#include "core/charts/FlowPoint.h"

#include <cmath>

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Turns an optional into text so that a missing value and 0 compare as different and a failure
// shows which one it was.
QString describe(const std::optional<double>& value)
{
    // 17 significant digits identify a double exactly, so comparing the texts is as strict as
    // comparing the numbers. That is why 0.4 appears as 0.40000000000000002 below.
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("<none>");
}

QString describe(const std::optional<FlowPoint::Role>& role)
{
    if (!role)
        return QStringLiteral("<none>");
    return *role == FlowPoint::Role::you ? QStringLiteral("you") : QStringLiteral("partner");
}

// Measures are weighted sums of decimals: equal within rounding.
bool near(double a, double b)
{
    // The tolerance is absolute because many expected values are 0, where a relative one would
    // accept nothing but an exact 0.
    return std::abs(a - b) < 1e-12;
}

// Signals from several sources and a few top labels, enough for every blend to have inputs.
const char* const kBlendPoint = R"({"metrics": {"harm_pressure": 0.5, "repair_strength": 0.2,
    "communication_openness": 0.4, "consent_respect": 0.3, "boundary_pressure": 0.1}})";
// The three scores differ, so the value of a measure tells which label it came from: 0.9, 0.6 or
// 0.3.
const char* const kLabelPoint = R"({"top_labels": [{"label": "harm.darvo", "score": 0.9},
    {"label": "emotion.joy", "score": 0.6}, {"label": "dynamics.deescalation", "score": 0.3}]})";

} // namespace

class FlowPointTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void time_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<QString>("tsMs");
        // A bare literal streamed into a row is stored as a QString, which fits the text columns.
        // The JSON column is a QByteArray and needs the explicit wrapper.
        QTest::newRow("seconds") << QByteArray(R"({"ts_ms": 1700000000})") << "1700000000000";
        QTest::newRow("milliseconds") << QByteArray(R"({"ts_ms": 1700000000000})") << "1700000000000";
        QTest::newRow("microseconds") << QByteArray(R"({"ts_ms": 1700000000000000})") << "1700000000000";
        // The unit is told from the size of the number: 1.7 × 10^9, 10^12, 10^15 and 10^18 all
        // lead to the same 1.7 × 10^12 milliseconds.
        QTest::newRow("nanoseconds") << QByteArray(R"({"ts_ms": 1700000000000000000})") << "1700000000000";
        // 10^8 would be a valid count of seconds, but it lies below the smallest size accepted and
        // gives no time at all.
        QTest::newRow("too small for any unit") << QByteArray(R"({"ts_ms": 100000000})") << "<none>";
        QTest::newRow("negative") << QByteArray(R"({"ts_ms": -1700000000000})") << "<none>";
        QTest::newRow("internet date") << QByteArray(R"({"ts_ms": "2024-05-01T10:00:00Z"})") << "1714557600000";
        // 12:00 at two hours ahead is 10:00 UTC, so this row and the one before it expect the same
        // number.
        QTest::newRow("internet date with offset")
            << QByteArray(R"({"ts_ms": "2024-05-01T12:00:00+02:00"})") << "1714557600000";
        QTest::newRow("fractional seconds") << QByteArray(R"({"ts_ms": "2024-05-01T10:00:00.000Z"})") << "<none>";
        QTest::newRow("impossible day") << QByteArray(R"({"ts_ms": "2024-02-30T10:00:00Z"})") << "<none>";
        QTest::newRow("bare date") << QByteArray(R"({"ts_ms": "2024-05-01"})") << "<none>";
        // Digits in text go through the same choice of unit as a number, so seconds become
        // milliseconds here too.
        QTest::newRow("digits in text") << QByteArray(R"({"ts_ms": "1700000000"})") << "1700000000000";
        QTest::newRow("digits with spaces and tabs") << QByteArray(R"({"ts_ms": " \t1700000000 "})") << "1700000000000";
        // The raw string keeps the backslash for the JSON parser, which turns it into a line feed.
        // Trimming covers spaces and tabs but not that.
        QTest::newRow("digits with a line break") << QByteArray(R"({"ts_ms": "1700000000\n"})") << "<none>";
        QTest::newRow("decimal comma is not a number") << QByteArray(R"({"ts_ms": "1700000000,5"})") << "<none>";
        // A boolean must not pass as the number 1.
        QTest::newRow("true") << QByteArray(R"({"ts_ms": true})") << "<none>";
        QTest::newRow("timestamp key") << QByteArray(R"({"timestamp": 1700000000})") << "1700000000000";
        QTest::newRow("ts key") << QByteArray(R"({"ts": 1700000000000})") << "1700000000000";
        // The first key that is present settles the time. A value that cannot be read there does
        // not lead on to the next key, even if that one is good.
        QTest::newRow("unreadable first key decides")
            << QByteArray(R"({"ts_ms": "soon", "timestamp": 1700000000})") << "<none>";
        // A null counts as present as well, so it blocks "ts" in the same way.
        QTest::newRow("null first key decides") << QByteArray(R"({"ts_ms": null, "ts": 1700000000})") << "<none>";
        QTest::newRow("timestamp before ts")
            << QByteArray(R"({"timestamp": 1700000000, "ts": 1600000000})") << "1700000000000";
        QTest::newRow("no time") << QByteArray(R"({})") << "<none>";
    }
    void time()
    {
        QFETCH(QByteArray, point);
        QFETCH(QString, tsMs);
        const FlowPoint read(jsonObject(point));
        // Printed without decimals or exponent, since the default format would shorten a number of
        // 13 digits.
        QCOMPARE(read.tsMs ? QString::number(*read.tsMs, 'f', 0) : QStringLiteral("<none>"), tsMs);
    }

    void role_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<QString>("role");
        // Words are compared after trimming spaces and tabs and without regard to case.
        QTest::newRow("outgoing with spaces") << QByteArray(R"({"direction": "  Outgoing\t"})") << "you";
        QTest::newRow("sent") << QByteArray(R"({"direction": "sent"})") << "you";
        QTest::newRow("owner") << QByteArray(R"({"participant_role": "OWNER"})") << "you";
        QTest::newRow("self") << QByteArray(R"({"participantRole": "self"})") << "you";
        QTest::newRow("user") << QByteArray(R"({"sender_role": "user"})") << "you";
        QTest::newRow("you") << QByteArray(R"({"senderRole": "you"})") << "you";
        QTest::newRow("received") << QByteArray(R"({"direction": "received"})") << "partner";
        QTest::newRow("incoming") << QByteArray(R"({"direction": "incoming"})") << "partner";
        QTest::newRow("contact") << QByteArray(R"({"direction": "contact"})") << "partner";
        QTest::newRow("counterparty") << QByteArray(R"({"direction": "Counterparty"})") << "partner";
        QTest::newRow("them") << QByteArray(R"({"direction": "them"})") << "partner";
        QTest::newRow("other") << QByteArray(R"({"direction": "other"})") << "partner";
        QTest::newRow("partner") << QByteArray(R"({"direction": "partner"})") << "partner";
        QTest::newRow("unknown word") << QByteArray(R"({"direction": "both"})") << "<none>";
        QTest::newRow("line break is not trimmed") << QByteArray(R"({"direction": "sent\n"})") << "<none>";
        // Text settles the role even when it is empty or unknown, so the good "sender_role" behind
        // it is not reached.
        QTest::newRow("empty text decides") << QByteArray(R"({"direction": "", "sender_role": "user"})") << "<none>";
        // A value that is not text is skipped and the next key is tried. This differs from the
        // time keys, where the first one present decides whatever its type.
        QTest::newRow("number is passed over") << QByteArray(R"({"direction": 5, "sender_role": "them"})") << "partner";
        // The order is that of the reader and not of the JSON: "participant_role" is asked before
        // "senderRole" although it is written second.
        QTest::newRow("key order") << QByteArray(R"({"senderRole": "them", "participant_role": "user"})") << "you";
        QTest::newRow("no sender") << QByteArray(R"({})") << "<none>";
    }
    void role()
    {
        QFETCH(QByteArray, point);
        QFETCH(QString, role);
        QCOMPARE(describe(FlowPoint(jsonObject(point)).role), role);
    }

    void sourcesKeepNumbersOnly()
    {
        const FlowPoint point(jsonObject(R"({
            "metrics": {"harm_pressure": "0.4", "flag": true, "nested": {"a": 1}, "word": "high",
                        "repair_strength": 1.7, "risk_pressure": -0.2, "custom_signal": " 0.25 "},
            "families_smoothed": [1, 2],
            "families": {"positive_bonding": 0.5}})"));
        // "families_smoothed" holds a list and not an object, so it yields no source, and
        // "families" moves up to position 1.
        QCOMPARE(point.sources().size(), 2);
        const FlowPoint::Source& metrics = point.sources().at(0);
        // Four of the seven entries stay: the two plain numbers and the two texts that read as
        // numbers. The boolean, the nested object and the word are left out.
        QCOMPARE(metrics.size(), 4);
        QCOMPARE(describe(metrics.value(u"harm_pressure")), QStringLiteral("0.40000000000000002"));
        // The source keeps 1.7 as given. Holding to the range happens later, in signal, so code
        // that reads a source directly must expect values outside 0 to 1.
        QCOMPARE(describe(metrics.value(u"repair_strength")), QStringLiteral("1.7"));
        QCOMPARE(describe(metrics.value(u"custom_signal")), QStringLiteral("0.25"));
        QVERIFY(!metrics.value(u"flag"));
        QVERIFY(!metrics.value(u"word"));
        QCOMPARE(describe(point.sources().at(1).value(u"positive_bonding")), QStringLiteral("0.5"));

        // Signals are held within 0 … 1 when read.
        QCOMPARE(point.signal({QStringLiteral("repair_strength")}).value_or(-1), 1.0);
        // −1 cannot come from a signal held within 0 to 1, so a missing signal would fail the
        // comparison instead of passing as 0.
        QCOMPARE(point.signal({QStringLiteral("risk_pressure")}).value_or(-1), 0.0);
        QCOMPARE(point.signal({QStringLiteral("custom_signal")}).value_or(-1), 0.25);
        QVERIFY(!point.signal({QStringLiteral("missing")}));
    }

    // Sources are searched as metrics, then smoothed families, then families, whatever their order
    // in the JSON. The first source that has one of the keys wins, and the order of the keys
    // matters just inside that source.
    void signalTakesTheFirstSourceWithAnyKey()
    {
        const FlowPoint point(jsonObject(R"({"families": {"harm_pressure": 0.9},
            "metrics": {"risk_pressure": 0.2}, "families_smoothed": {"harm_pressure": 0.7}})"));
        // "harm_pressure" is asked for first, but metrics has just "risk_pressure", and that 0.2
        // beats the 0.7 in a later source.
        QCOMPARE(point.signal({QStringLiteral("harm_pressure"), QStringLiteral("risk_pressure")}).value_or(-1), 0.2);
        // Metrics lacks this key, so the smoothed 0.7 is taken, ahead of the larger 0.9 in
        // families.
        QCOMPARE(point.signal({QStringLiteral("harm_pressure")}).value_or(-1), 0.7);
        // Within one source, key order decides.
        const FlowPoint both(jsonObject(R"({"metrics": {"risk_pressure": 0.2, "harm_pressure": 0.6}})"));
        QCOMPARE(both.signal({QStringLiteral("harm_pressure"), QStringLiteral("risk_pressure")}).value_or(-1), 0.6);
        QCOMPARE(both.signal({QStringLiteral("risk_pressure"), QStringLiteral("harm_pressure")}).value_or(-1), 0.2);
    }

    void topLabels_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<QStringList>("labels");
        // Three of seven entries stay. The label is trimmed, 1.4 and −1 are held at 1 and 0, and a
        // score in text is read. A blank label, a missing score, a label that is a number and a
        // boolean score each drop their entry without harming the others.
        QTest::newRow("scores held, blanks skipped")
            << QByteArray(R"({"top_labels": [{"label": " harm.darvo ", "score": 1.4}, {"label": "   ", "score": 0.5},
                {"label": "emotion.joy"}, {"label": "emotion.fear", "score": "0.25"}, {"label": 3, "score": 0.5},
                {"label": "emotion.anger", "score": false}, {"label": "emotion.relief", "score": -1}]})")
            << QStringList {"harm.darvo=1", "emotion.fear=0.25", "emotion.relief=0"};
        QTest::newRow("camel case key") << QByteArray(R"({"topLabels": [{"label": "emotion.joy", "score": 0.5}]})")
                                        << QStringList {"emotion.joy=0.5"};
        QTest::newRow("snake case wins") << QByteArray(R"({"top_labels": [{"label": "emotion.fear", "score": 0.1}],
                "topLabels": [{"label": "emotion.joy", "score": 0.5}]})")
                                         << QStringList {"emotion.fear=0.1"};
        // One entry that is not an object spoils the whole list, including its good first entry,
        // and the camel case key is read instead. An object with a bad label or score just loses
        // its own place.
        QTest::newRow("list with a non-object falls back")
            << QByteArray(R"({"top_labels": [{"label": "emotion.fear", "score": 0.1}, "x"],
                "topLabels": [{"label": "emotion.joy", "score": 0.5}]})")
            << QStringList {"emotion.joy=0.5"};
        QTest::newRow("not a list") << QByteArray(R"({"top_labels": {"label": "emotion.joy", "score": 0.5}})")
                                    << QStringList {};
    }
    void topLabels()
    {
        QFETCH(QByteArray, point);
        QFETCH(QStringList, labels);
        QStringList read;
        const FlowPoint flowPoint(jsonObject(point));
        for (const FlowPoint::TopLabel& label : flowPoint.topLabels())
            read.append(label.label + "=" + QString::number(label.score));
        QCOMPARE(read, labels);
    }

    void familySignals()
    {
        const FlowPoint point(jsonObject(kLabelPoint));
        // "harm.darvo" belongs to this family and passes on its 0.9, and "emotion.joy" does the
        // same for bonding with 0.6.
        QCOMPARE(point.familyLabelSignal(u"darvoPressure").value_or(-1), 0.9);
        QCOMPARE(point.familyLabelSignal(u"positiveBonding").value_or(-1), 0.6);
        QVERIFY(!point.familyLabelSignal(u"controlPressure"));
        // A name that is no family and a family without a matching label look the same to the
        // caller: both give nothing.
        QVERIFY(!point.familyLabelSignal(u"noSuchFamily"));
        // Families without a label are passed over, so "controlPressure" does not spoil the
        // result.
        QCOMPARE(
            point.strongestFamily({"controlPressure", "repairReconciliation", "positiveBonding"}).value_or(-1), 0.6);
        // When none of the families has a label the result is empty and not 0, so a caller can
        // tell "no evidence" from a score of 0.
        QVERIFY(!point.strongestFamily({"controlPressure", "attachmentRisk"}));
        // A label counts only when its text matches a family's label exactly.
        const FlowPoint cased(jsonObject(R"({"top_labels": [{"label": "Emotion.Joy", "score": 0.5}]})"));
        QVERIFY(!cased.familyLabelSignal(u"positiveBonding"));
        // The highest score of the family's labels.
        const FlowPoint two(jsonObject(R"({"top_labels": [{"label": "emotion.joy", "score": 0.2},
            {"label": "act.reassure", "score": 0.7}]})"));
        QCOMPARE(two.familyLabelSignal(u"positiveBonding").value_or(-1), 0.7);
        // One label may serve several families: "act.reassure" counts for bonding and for empathy
        // alike.
        QCOMPARE(two.familyLabelSignal(u"empathyStatements").value_or(-1), 0.7);
    }

    void snake_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("snake");
        QTest::newRow("camel") << "repairReadiness"
                               << "repair_readiness";
        QTest::newRow("already snake") << "repair_strength"
                                       << "repair_strength";
        // A capital becomes an underscore and its small letter wherever it stands, so a leading
        // one gives a leading underscore, and the "XY" of the next row becomes "_x_y" and not
        // "_xy".
        QTest::newRow("leading capital") << "Repair"
                                         << "_repair";
        QTest::newRow("acronym") << "darvoPressureXY"
                                 << "darvo_pressure_x_y";
    }
    void snake()
    {
        QFETCH(QString, name);
        QFETCH(QString, snake);
        QCOMPARE(FlowPoint::snake(name), snake);
    }

    void measures_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<QString>("measure");
        QTest::addColumn<double>("value");

        // Nothing readable: only the blends that give a missing signal a share read above 0.
        const QByteArray empty("{}");
        // "somethingElse" is not a measure, and it still reads 0 like the rest instead of failing.
        for (const char* name : {"flirtingIntensity", "affectionateMomentum", "hurtPressure", "conflictPressure",
                 "empathyStatements", "escalationConflict", "escalationStatements", "deescalationStatements",
                 "consentRespect", "controlPressure", "verbalAbusePressure", "somethingElse"})
            QTest::addRow("empty %s", name) << empty << name << 0.0;
        QTest::newRow("empty blameShiftPressure") << empty << "blameShiftPressure" << 0.24;
        QTest::newRow("empty darvoPressure") << empty << "darvoPressure" << 0.24;
        // The share of 0.14 is given for the absence of tension: 0.14 × (1 − 0), with the other
        // inputs missing and adding nothing.
        QTest::newRow("empty repairReadiness") << empty << "repairReadiness" << 0.14;

        const QByteArray blend(kBlendPoint);
        QTest::newRow("blend flirting from openness") << blend << "flirtingIntensity" << 0.4;
        QTest::newRow("blend affection from openness") << blend << "affectionateMomentum" << 0.4;
        QTest::newRow("blend hurt from harm") << blend << "hurtPressure" << 0.5;
        QTest::newRow("blend conflict from harm") << blend << "conflictPressure" << 0.5;
        QTest::newRow("blend blame shift") << blend << "blameShiftPressure" << 0.394;
        QTest::newRow("blend darvo") << blend << "darvoPressure" << 0.394;
        QTest::newRow("blend empathy") << blend << "empathyStatements" << 0.252;
        QTest::newRow("blend escalation conflict") << blend << "escalationConflict" << 0.288;
        QTest::newRow("blend escalation statements") << blend << "escalationStatements" << 0.288;
        QTest::newRow("blend de-escalation") << blend << "deescalationStatements" << 0.258;
        QTest::newRow("blend consent") << blend << "consentRespect" << 0.3;
        QTest::newRow("blend control") << blend << "controlPressure" << 0.264;
        // 0.7 × the harm pressure of 0.5.
        QTest::newRow("blend verbal abuse from harm") << blend << "verbalAbusePressure" << 0.35;
        // Adds up as 0.28 × 0.4 for affection, 0.28 × 0.3 for consent, 0.30 × 0.2 for repair
        // strength and 0.14 × (1 − 0.5) for the harm pressure as tension: 0.112 + 0.084 + 0.06 +
        // 0.07 = 0.326. Affection is itself a measure, taken from openness here, so a change to it
        // shows up in this row too.
        QTest::newRow("blend repair readiness") << blend << "repairReadiness" << 0.326;
        // A name outside the list of measures is looked up as a signal. The sources have no
        // "repairStrength", so its snake form finds the 0.2.
        QTest::newRow("unlisted name and its snake form") << blend << "repairStrength" << 0.2;
        QTest::newRow("unlisted name not found") << blend << "trustLevel" << 0.0;

        const QByteArray labels(kLabelPoint);
        // The label score of 0.9 is larger than the blend and lifts the measure to it.
        QTest::newRow("labels blame shift raised") << labels << "blameShiftPressure" << 0.9;
        QTest::newRow("labels darvo raised") << labels << "darvoPressure" << 0.9;
        QTest::newRow("labels flirting from bonding") << labels << "flirtingIntensity" << 0.6;
        QTest::newRow("labels affection from bonding") << labels << "affectionateMomentum" << 0.6;
        // No label speaks of hurt directly. The 0.9 arrives by way of the blame shift, so these
        // measures depend on each other.
        QTest::newRow("labels hurt from blame shift") << labels << "hurtPressure" << 0.9;
        QTest::newRow("labels conflict") << labels << "conflictPressure" << 0.9;
        QTest::newRow("labels escalation conflict replaced") << labels << "escalationConflict" << 0.9;
        // The 0.9 comes in through the conflict value, so this row also changes when that measure
        // does.
        QTest::newRow("labels escalation statements via conflict") << labels << "escalationStatements" << 0.9;
        QTest::newRow("labels de-escalation raised") << labels << "deescalationStatements" << 0.3;
        QTest::newRow("labels repair readiness from bonding") << labels << "repairReadiness" << 0.6;
        // None of the three labels belongs to consent, control or verbal abuse, so these rows
        // guard against a label leaking into a family it is not part of.
        QTest::newRow("labels consent untouched") << labels << "consentRespect" << 0.0;
        QTest::newRow("labels control untouched") << labels << "controlPressure" << 0.0;
        QTest::newRow("labels verbal abuse untouched") << labels << "verbalAbusePressure" << 0.0;

        // A family signal replaces the escalation blends, larger or smaller; elsewhere it only raises.
        const QByteArray heated(R"({"metrics": {"harm_pressure": 1, "intimacy_tension": 0.5,
            "boundary_pressure": 0.5, "communication_openness": 1, "repair_strength": 1},
            "top_labels": [{"label": "act.criticize", "score": 0.3},
                           {"label": "heal.empathy_statement", "score": 0.3}]})");
        // Harm pressure is 1, yet the result is the label's 0.3: for the escalation measures a
        // label overrides the signals downward too.
        QTest::newRow("label replaces a larger conflict blend") << heated << "escalationConflict" << 0.3;
        QTest::newRow("label replaces escalation statements") << heated << "escalationStatements" << 0.3;
        // The same score of 0.3 is ignored here because the blend of 0.68 is larger.
        QTest::newRow("empathy keeps the larger blend") << heated << "empathyStatements" << 0.68;
        // 0.7 × the harm pressure of 1, which again beats 0.3.
        QTest::newRow("verbal abuse from harm, label smaller") << heated << "verbalAbusePressure" << 0.7;

        // Bases read through the alias rows, and a base of 0 lets the families in.
        QTest::newRow("darvo base above the blend") << QByteArray(
            R"({"metrics": {"blame_shift_pressure": 0.8, "repair_strength": 1, "communication_openness": 1}})")
                                                    << "darvoPressure" << 0.8;
        // The measure has no key of its own in this point and takes "escalation_conflict" as its
        // base. That 0.6 exceeds the conflict of 0.5 that harm alone would give.
        QTest::newRow("escalation statements base above conflict")
            << QByteArray(R"({"metrics": {"escalation_conflict": 0.6, "harm_pressure": 0.5}})")
            << "escalationStatements" << 0.6;
        // 0.55 × 0.8 = 0.44. Escalation weighs less than harm pressure does in this measure, with
        // 0.55 against 0.7.
        QTest::newRow("verbal abuse from escalation signal")
            << QByteArray(R"({"metrics": {"escalation_statements": 0.8}})") << "verbalAbusePressure" << 0.44;
        // A direct base is used at full value, where the harm pressure of 0.1 would give just
        // 0.07.
        QTest::newRow("verbal abuse base from toxicity")
            << QByteArray(R"({"metrics": {"toxicity": 0.9, "harm_pressure": 0.1}})") << "verbalAbusePressure" << 0.9;
        QTest::newRow("flirting base zero falls to families") << QByteArray(R"({"metrics": {"flirting_intensity": 0},
                "top_labels": [{"label": "topic.intimacy", "score": 0.45}]})")
                                                              << "flirtingIntensity" << 0.45;
        // Openness also fills in for the missing repair strength, and the two together come to
        // 0.36 of it: 0.5 × 0.36 = 0.18.
        QTest::newRow("consent repair strength defaults to openness")
            << QByteArray(R"({"metrics": {"communication_openness": 0.5}})") << "consentRespect" << 0.18;
        // The pressures are at their highest and the signals that speak against control at their
        // lowest, so this is the upper end of the blend, which must come out at 1.
        QTest::newRow("control with every signal")
            << QByteArray(R"({"metrics": {"boundary_pressure": 1, "risk_pressure": 1, "intimacy_pressure": 1,
                "consent_respect": 0, "communication_openness": 0, "repair_strength": 0}})")
            << "controlPressure" << 1.0;
        // "act.ultimatum" lifts the measure to its score of 0.8. For control a label may raise the
        // value but does not replace a larger one.
        QTest::newRow("control raised by labels") << QByteArray(R"({"metrics": {"boundary_pressure": 0.5},
                "top_labels": [{"label": "act.ultimatum", "score": 0.8}]})")
                                                  << "controlPressure" << 0.8;
        // The value is 0.57 and not the 0.5 in the JSON: the key is no shortcut to the result but
        // fills all three weighted inputs, and the 0.14 for absent tension comes on top.
        QTest::newRow("repair readiness from its own key")
            << QByteArray(R"({"metrics": {"repair_readiness": 0.5}})") << "repairReadiness"
            << 0.5 * 0.28 + 0.5 * 0.28 + 0.5 * 0.30 + 0.14;
        // The three inputs at 1 give 0.28 + 0.28 + 0.30 = 0.86, and the risk pressure of 1 takes
        // away the whole 0.14. Consent is spelled in camel case here, which is accepted beside the
        // snake form.
        QTest::newRow("repair readiness with tension")
            << QByteArray(R"({"metrics": {"affectionate_momentum": 1, "consentRespect": 1, "repair_strength": 1,
                "risk_pressure": 1}})")
            << "repairReadiness" << 0.86;
        // There are no metrics in this point, so the base has to be found in a later source.
        QTest::newRow("hurt base from families source")
            << QByteArray(R"({"families": {"hurt_pressure": 0.35}})") << "hurtPressure" << 0.35;
    }
    void measures()
    {
        QFETCH(QByteArray, point);
        QFETCH(QString, measure);
        QFETCH(double, value);
        const double measured = FlowPoint(jsonObject(point)).metric(measure);
        QVERIFY2(near(measured, value), qPrintable(QString::number(measured, 'g', 17)));
        // The tolerance above would accept a hair over 1 or under 0, such as a rounding error in a
        // sum of weights. This line does not, so a measure has to be held within the range
        // exactly.
        QVERIFY(measured >= 0 && measured <= 1);
    }

    // Measure names are matched in camel case alone. The snake form and unlisted names give
    // nothing, and for those metric falls back to the signal lookup that the "repairStrength" row
    // covers.
    void measureNames()
    {
        QVERIFY(FlowPoint::measureNamed(u"repairReadiness") == FlowPoint::Measure::repairReadiness);
        QVERIFY(!FlowPoint::measureNamed(u"repair_readiness"));
        QVERIFY(!FlowPoint::measureNamed(u"initiationLoad"));
    }

    // Wrong types are treated like absent keys at each place: text for a source, null for another,
    // a number for the label list, null for the role.
    void readsNonObjectsAsNothing()
    {
        const FlowPoint point(jsonObject(R"({"metrics": "x", "families": null, "top_labels": 5, "direction": null})"));
        QVERIFY(point.sources().isEmpty());
        QVERIFY(point.topLabels().isEmpty());
        QVERIFY(!point.role);
        // Equal to a default point, so nothing of the unreadable input is kept anywhere that the
        // comparison can see.
        QVERIFY(point == FlowPoint());
    }
};

QV_TEST_CLASS(FlowPointTest)
#include "FlowPointTest.moc"

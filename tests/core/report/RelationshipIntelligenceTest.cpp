/*
 * Checks how a nested block of findings becomes a headline, story beats, signals, evidence and a
 * next move. Whole blocks go through the local build helper, while single signals and evidence
 * items are built straight from their own trees. Different sections can feed the same list, so
 * several cases look at duplicates, fallbacks and the order of what is kept. Raw key names also
 * become friendly words, either from a fixed table or by splitting the name.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/RelationshipIntelligence.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

std::optional<RelationshipIntelligence> build(const QByteArray& json)
{
    return RelationshipIntelligence::build(tree(json));
}

} // namespace

class RelationshipIntelligenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headlineUntrimmedBeatsTrimmedAndUnique()
    {
        // The headline keeps the punchline's outer blanks. Beats are trimmed before duplicates are
        // removed, so the two texts, which differ only in blanks, become a single beat and a
        // single narrative sentence.
        const auto result = build(R"({"story": {"emotionalPunchline": " It matters. ", "hiddenCost": "It matters."}})");
        QVERIFY(result);
        QCOMPARE(result->headline, QStringLiteral(" It matters. "));
        QCOMPARE(result->storyBeats, QStringList { "It matters." });
        QCOMPARE(result->narrative, QStringLiteral("It matters."));
    }

    void comparisonGivesBeatsAndSignals()
    {
        // The thesis becomes the headline and the first beat. The asymmetry's summary becomes the
        // second beat and also a signal.
        const auto result
            = build(R"({"comparison": {"emotionalThesis": "A", "strongestAsymmetry": {"summary": "B"}}})");
        QCOMPARE(result->headline, QStringLiteral("A"));
        QCOMPARE(result->storyBeats, (QStringList { "A", "B" }));
        QCOMPARE(result->signalList.size(), 1);
        // This signal's key is the display text, not the JSON name strongestAsymmetry, so code
        // that looks signals up by key must expect "Effort split".
        QCOMPARE(result->signalList[0].key, QStringLiteral("Effort split"));
        QCOMPARE(result->signalList[0].label, QStringLiteral("Effort split"));
        QCOMPARE(result->signalList[0].summary, QStringLiteral("B"));
    }

    void comparisonSignalDroppedWhenLabelTaken()
    {
        // The listed signal's label turns into "Effort split", the same label the comparison would
        // add. The listed one stays, with its summary "x", and "B" gives no second signal.
        const auto result = build(R"({"signals": [{"label": "effort split", "summary": "x"}],
                                      "comparison": {"strongestAsymmetry": {"summary": "B"}}})");
        QCOMPARE(result->signalList.size(), 1);
        QCOMPARE(result->signalList[0].label, QStringLiteral("Effort split"));
        QCOMPARE(result->signalList[0].summary, QStringLiteral("x"));
    }

    void signalRows_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        // A summary is enough for a signal; the key then falls back to "signal" and the label is
        // made from it.
        QTest::newRow("summary only") << QByteArray(R"({"summary": "D"})") << "signal"
                                      << "Signal";
        // A score alone makes no signal. The empty key column stands for that outcome.
        QTest::newRow("no label, no summary") << QByteArray(R"({"score": 3})") << ""
                                              << "";
        // Without a key the raw label serves as one, while the label shown comes from the table of
        // friendly words.
        QTest::newRow("friendly label") << QByteArray(R"({"label": "trajectory", "summary": "C"})") << "trajectory"
                                        << "Where this is heading";
        // A key outside the table is split at its capital and written as a sentence: "warmthIndex"
        // gives "Warmth index".
        QTest::newRow("unknown key humanised") << QByteArray(R"({"key": "warmthIndex"})") << "warmthIndex"
                                               << "Warmth index";
    }

    void signalRows()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, key);
        QFETCH(QString, label);
        const auto signal = IntelligenceSignal::build(tree(element));
        // Whether a signal should exist follows from the key column, so the fields are read only
        // when there is one.
        QCOMPARE(signal.has_value(), !key.isEmpty());
        if (signal) {
            QCOMPARE(signal->key, key);
            QCOMPARE(signal->label, label);
        }
    }

    void friendlyLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // Camel case, snake case and plain words must all reach the same table entry.
        QTest::newRow("camel") << "strongestAsymmetry"
                               << "Effort split";
        QTest::newRow("snake") << "strongest_asymmetry"
                               << "Effort split";
        QTest::newRow("words") << "Strongest Asymmetry"
                               << "Effort split";
        QTest::newRow("outside the table") << "warmthIndex"
                                           << "Warmth index";
        // Punctuation at either end does not stop the lookup, so this still finds the entry for
        // emotional safety.
        QTest::newRow("punctuation") << "--emotional safety!"
                                     << "Trust";
    }

    void friendlyLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(IntelligenceSignal::friendly(text), label);
    }

    void blocksThatGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("block");
        // A confidence band describes findings but is not one, so a block with nothing else is not
        // built.
        QTest::newRow("confidence only") << QByteArray(R"({"confidence": {"band": "high"}})");
        QTest::newRow("list") << QByteArray("[1]");
        QTest::newRow("text") << QByteArray(R"("x")");
        QTest::newRow("null") << QByteArray("null");
    }

    void blocksThatGiveNothing()
    {
        QFETCH(QByteArray, block);
        QVERIFY(!build(block));
        // An absent block gives nothing either. This check does not depend on the row and simply
        // runs again with each one.
        QVERIFY(!RelationshipIntelligence::build(std::nullopt));
    }

    void nextMoveAndBands()
    {
        // The forecast confidence arrives as text and is read as the number 0.7, and the focus is
        // split into words like a signal's key.
        const auto result = build(R"({"confidence": {"band": "high", "forecastConfidence": "0.7"},
                                      "nextMove": {"focus": "repairAttempts", "reasoning": "E"},
                                      "uncertainty": {"whatMightBeMissing": ["a"], "notes": ["b", "a"]}})");
        QVERIFY(result);
        QCOMPARE(result->nextMoveFocus, QStringLiteral("Repair attempts"));
        QCOMPARE(result->confidenceBand, QStringLiteral("high"));
        QCOMPARE(result->forecastConfidence, 0.7);
        // Notes from both keys are joined in order and repeats stay, so "a" appears twice. Story
        // beats, by contrast, drop duplicates.
        QCOMPARE(result->uncertaintyNotes, (QStringList { "a", "b", "a" }));
    }

    void evidenceItems()
    {
        // Other key names fill the item's fields: quote gives the text, sender the speaker, and
        // source the kind after it is split into words. The meta line joins speaker and kind with
        // a middle dot.
        const auto item = EvidenceItem::build(tree(R"({"quote": "F", "sender": "Sam", "source": "message_excerpt"})"));
        QCOMPARE(item->text, QStringLiteral("F"));
        QCOMPARE(item->speaker, QStringLiteral("Sam"));
        QCOMPARE(item->kind, QStringLiteral("Message excerpt"));
        QCOMPARE(item->meta(), QStringLiteral("Sam \u00b7 Message excerpt"));
        // An id without any text is not evidence.
        QVERIFY(!EvidenceItem::build(tree(R"({"id": "m1"})")));
        const auto again = EvidenceItem::build(tree(R"({"quote": "F", "sender": "Sam", "source": "message_excerpt"})"));
        QVERIFY(!(*item == *again)); // fresh identifiers
    }

    void directionSymbols_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("symbol");
        // Capitals do not matter when a direction is matched.
        QTest::newRow("rising any case") << "Rising"
                                         << "arrow.up";
        QTest::newRow("falling") << "decreasing"
                                 << "arrow.down";
        QTest::newRow("stable") << "STABLE"
                                << "minus";
        // The direction is not trimmed, so a leading blank is enough to leave it without a symbol.
        QTest::newRow("untrimmed") << " up"
                                   << "";
        QTest::newRow("other") << "steady"
                               << "";
    }

    void directionSymbols()
    {
        QFETCH(QString, direction);
        QFETCH(QString, symbol);
        IntelligenceSignal signal;
        signal.direction = direction;
        // An absent symbol is turned into empty text, which is what the empty column in the table
        // stands for.
        QCOMPARE(signal.directionSymbol().value_or(QString()), symbol);
    }
};

QV_TEST_CLASS(RelationshipIntelligenceTest)
#include "RelationshipIntelligenceTest.moc"

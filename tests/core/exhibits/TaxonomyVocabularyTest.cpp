/*
 * Checks a fixed table that maps 142 dotted labels, such as "harm.stonewalling", to ten families.
 * The table is read in three forms that must agree: an ordered list of entries, a lookup by label
 * and a count per family. Raw family ids are turned into TaxonomyFamily values and back, and both
 * lookups must match text exactly. Qt Test calls each slot once per row of the slot of the same
 * name ending in _data, or once if there is none. The expected sizes, orders and names are written
 * out here, so a change to the table needs a matching change in these tests.
 */
#include "TestRegistry.h"

#include "core/exhibits/TaxonomyVocabulary.h"

#include <QRegularExpression>
#include <QTest>

using namespace qv;

// Qt's test tables store cells as QVariant, so an optional family needs this declaration before
// addColumn and QFETCH can use it. It has to stand at global scope, ahead of the class that uses
// the type.
Q_DECLARE_METATYPE(std::optional<qv::TaxonomyFamily>)

class TaxonomyVocabularyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The ten sizes add up to 142 (33 + 25 + 16 + 15 + 14 + 12 + 10 + 6 + 6 + 5), the total that
    // the other tests ask of the whole table. Moving a label between families changes two rows
    // here and leaves that total as it is.
    void familySizesAreAsPublished_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::newRow("escalation") << "escalation_conflict" << 33;
        QTest::newRow("repair") << "repair_reconciliation" << 25;
        QTest::newRow("intimacy") << "intimacy_sexual" << 16;
        QTest::newRow("investment") << "investment_commitment" << 15;
        QTest::newRow("coordination") << "coordination_context" << 14;
        QTest::newRow("control") << "control_dominance" << 12;
        QTest::newRow("vulnerability") << "vulnerability_markers" << 10;
        QTest::newRow("bonding") << "positive_bonding" << 6;
        QTest::newRow("withdrawal") << "withdrawal_avoidance" << 6;
        QTest::newRow("risk") << "risk_safety" << 5;
    }

    void familySizesAreAsPublished()
    {
        QFETCH(QString, family);
        QFETCH(int, size);
        // The result is an optional; QVERIFY leaves the function when it is empty, so the
        // dereference below is reached only with a real family.
        const auto parsed = TaxonomyFamily::fromRawValue(family);
        QVERIFY(parsed);
        QCOMPARE(TaxonomyVocabulary::familySizes().constFind(*parsed).value(), size);
    }

    // Ties the ordered list to the lookup: both hold 142 labels and must name the same family for
    // each one. The order matters as well, so sorting the list by label would break this test even
    // with all pairs intact.
    void entriesListTheLookupInBlocks()
    {
        const auto& entries = TaxonomyVocabulary::entries();
        QCOMPARE(entries.size(), 142);
        for (const auto& [label, family] : entries)
            QVERIFY2(TaxonomyVocabulary::familyByLabel().value(label, TaxonomyFamily::riskSafety) == family,
                qPrintable(label));
        // Each family's labels stand together, conflict first and coordination last.
        QList<TaxonomyFamily> blocks;
        // Adds a family only when it differs from the one before it, so a run of equal families
        // counts once. Entries with families A, A, B, A would give three blocks, A, B, A, and not
        // two.
        for (const auto& entry : entries) {
            if (blocks.isEmpty() || !(blocks.back() == entry.second))
                blocks.append(entry.second);
        }
        // Ten families in ten blocks means that no family comes back after another has started. A
        // label put down away from its own family would raise the number.
        QCOMPARE(blocks.size(), 10);
        QVERIFY(blocks.front() == TaxonomyFamily::escalationConflict);
        QVERIFY(blocks.back() == TaxonomyFamily::coordinationContext);
        QCOMPARE(entries.front().first, QStringLiteral("emotion.anger"));
        QCOMPARE(entries.back().first, QStringLiteral("sex.communicate_indirect_hinting"));
    }

    // The total is checked by three routes: the constant, the size of the lookup and the sum of
    // the family sizes. The sum walks allCases(), so a family missing from that list would make it
    // fall short.
    void everyLabelHasOneFamilyAndTheSizesSumToTheCount()
    {
        QCOMPARE(TaxonomyVocabulary::count, 142);
        QCOMPARE(TaxonomyVocabulary::familyByLabel().size(), 142);
        QCOMPARE(TaxonomyVocabulary::familySizes().size(), 10);
        int sum = 0;
        for (const TaxonomyFamily family : TaxonomyFamily::allCases())
            sum += TaxonomyVocabulary::familySizes().constFind(family).value();
        QCOMPARE(sum, 142);

        // Two or three lower-case dotted parts, a known domain first.
        static const QRegularExpression shape(
            QStringLiteral("^(emotion|act|harm|dynamics|cog|boundary|repair|heal|need|topic|risk|sex)"
                           "(\\.heal)?\\.[a-z]+(_[a-z]+)*$"));
        // Counts the labels with a middle part. The pattern above allows just ".heal" there, as in
        // "sex.heal.check_in", which has two dots; "harm.stonewalling" has one.
        int threePart = 0;
        for (auto it = TaxonomyVocabulary::familyByLabel().cbegin(); it != TaxonomyVocabulary::familyByLabel().cend();
             ++it) {
            QVERIFY2(shape.match(it.key()).hasMatch(), qPrintable(it.key()));
            if (it.key().count(u'.') == 2)
                ++threePart;
        }
        QCOMPARE(threePart, 6);
    }

    void lookupIsExact_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<TaxonomyFamily>>("family");
        // An empty optional marks a row whose label must be missing from the lookup, as opposed to
        // one that maps to some default family.
        const std::optional<TaxonomyFamily> none;
        QTest::newRow("stonewalling") << "harm.stonewalling"
                                      << std::optional<TaxonomyFamily>(TaxonomyFamily::withdrawalAvoidance);
        QTest::newRow("capital first letter") << "Harm.stonewalling" << none;
        QTest::newRow("name without domain") << "stonewalling" << none;
        QTest::newRow("surrounding spaces") << " harm.stonewalling " << none;
        QTest::newRow("three-part id") << "sex.heal.check_in"
                                       << std::optional<TaxonomyFamily>(TaxonomyFamily::repairReconciliation);
        // The same word under two domains makes two separate labels. Both contempt rows lead to
        // the same family here, but the lookup needs the full label each time.
        QTest::newRow("emotion contempt")
            << "emotion.contempt" << std::optional<TaxonomyFamily>(TaxonomyFamily::escalationConflict);
        QTest::newRow("harm contempt") << "harm.contempt"
                                       << std::optional<TaxonomyFamily>(TaxonomyFamily::escalationConflict);
        QTest::newRow("neutral") << "emotion.neutral"
                                 << std::optional<TaxonomyFamily>(TaxonomyFamily::coordinationContext);
        // The domain does not settle the family: the three repair rows lead to escalationConflict,
        // withdrawalAvoidance and repairReconciliation. The two act.boundary rows further down
        // part in the same way.
        QTest::newRow("repair reject") << "repair.reject"
                                       << std::optional<TaxonomyFamily>(TaxonomyFamily::escalationConflict);
        QTest::newRow("repair ignore") << "repair.ignore"
                                       << std::optional<TaxonomyFamily>(TaxonomyFamily::withdrawalAvoidance);
        QTest::newRow("repair accept") << "repair.accept"
                                       << std::optional<TaxonomyFamily>(TaxonomyFamily::repairReconciliation);
        QTest::newRow("boundary set") << "act.boundary_set"
                                      << std::optional<TaxonomyFamily>(TaxonomyFamily::coordinationContext);
        QTest::newRow("boundary enforce")
            << "act.boundary_enforce" << std::optional<TaxonomyFamily>(TaxonomyFamily::controlDominance);
        QTest::newRow("consent ignored") << "boundary.consent_ignored"
                                         << std::optional<TaxonomyFamily>(TaxonomyFamily::controlDominance);
        QTest::newRow("jealousy") << "topic.jealousy_infidelity"
                                  << std::optional<TaxonomyFamily>(TaxonomyFamily::escalationConflict);
        QTest::newRow("communication meta")
            << "topic.communication_meta" << std::optional<TaxonomyFamily>(TaxonomyFamily::coordinationContext);
        QTest::newRow("threaten") << "act.threaten" << std::optional<TaxonomyFamily>(TaxonomyFamily::riskSafety);
    }

    void lookupIsExact()
    {
        QFETCH(QString, label);
        QFETCH(std::optional<TaxonomyFamily>, family);
        const auto found = TaxonomyVocabulary::familyByLabel().constFind(label);
        // For a label that must be unknown, the search has to end at cend(). The return is needed
        // because the lines below read the value behind the iterator, and the end iterator has
        // none.
        if (!family) {
            QVERIFY(found == TaxonomyVocabulary::familyByLabel().cend());
            return;
        }
        QVERIFY(found != TaxonomyVocabulary::familyByLabel().cend());
        // Comparing the raw ids instead of the families lets a failed QCOMPARE print both names.
        QCOMPARE(found.value().rawValue(), family->rawValue());
    }

    // Each wrong spelling differs from "risk_safety" by one detail, so trimming, case folding or
    // treating a hyphen as an underscore would each break a row. A new row marked known must use
    // this same id, since the test compares the result with riskSafety.
    void familyRawIdsAreExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("known");
        QTest::newRow("risk_safety") << "risk_safety" << true;
        QTest::newRow("capital letter") << "Risk_safety" << false;
        QTest::newRow("leading space") << " risk_safety" << false;
        QTest::newRow("trailing space") << "risk_safety " << false;
        QTest::newRow("hyphen") << "risk-safety" << false;
        QTest::newRow("empty") << "" << false;
    }

    void familyRawIdsAreExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, known);
        const auto family = TaxonomyFamily::fromRawValue(text);
        QCOMPARE(family.has_value(), known);
        if (known)
            QVERIFY(*family == TaxonomyFamily::riskSafety);
    }

    // The order of allCases() is part of what is checked, and it is not the order of the blocks in
    // entries(): this one starts with positive_bonding, the other with escalationConflict.
    void familiesKeepTheirOrdersAndNames()
    {
        QStringList raw;
        QStringList labels;
        for (const TaxonomyFamily family : TaxonomyFamily::allCases()) {
            raw << family.rawValue();
            labels << family.label();
            // The round trip from family to raw id and back must give the same family, so two
            // families can't share an id.
            QVERIFY(TaxonomyFamily::fromRawValue(family.rawValue()) == family);
        }
        QCOMPARE(raw,
            QStringList({ "positive_bonding", "repair_reconciliation", "vulnerability_markers", "investment_commitment",
                "intimacy_sexual", "coordination_context", "withdrawal_avoidance", "escalation_conflict",
                "control_dominance", "risk_safety" }));
        // The labels are gathered in the same loop as the ids, so the two lists run in parallel:
        // the third id, "vulnerability_markers", goes with the third label, "Vulnerability".
        QCOMPARE(labels,
            QStringList({ "Warmth & bonding", "Repair & reconciliation", "Vulnerability",
                "Investment & future planning", "Intimacy", "Coordination & context", "Withdrawal & avoidance",
                "Escalation & conflict", "Control & pressure", "Safety risk" }));

        // The two groups have orders of their own, which differ from allCases(). Checking front,
        // the next places and back pins that order, so rearranging a group shows up here.
        const auto& conflict = TaxonomyFamily::conflict();
        QVERIFY(conflict.front() == TaxonomyFamily::escalationConflict);
        QVERIFY(conflict[1] == TaxonomyFamily::controlDominance);
        QVERIFY(conflict[2] == TaxonomyFamily::withdrawalAvoidance);
        QVERIFY(conflict.back() == TaxonomyFamily::riskSafety);
        const auto& protective = TaxonomyFamily::protective();
        QVERIFY(protective[0] == TaxonomyFamily::positiveBonding);
        QVERIFY(protective[1] == TaxonomyFamily::repairReconciliation);
        QVERIFY(protective[2] == TaxonomyFamily::investmentCommitment);
        QVERIFY(protective.back() == TaxonomyFamily::vulnerabilityMarkers);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it for the test to link.
QV_TEST_CLASS(TaxonomyVocabularyTest)
#include "TaxonomyVocabularyTest.moc"

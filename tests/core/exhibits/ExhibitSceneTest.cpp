/*
 * Checks how an exhibit set finds the scene for a story scene, and that the fixed names around it
 * hold together. The lookup tries the story name in a table first and falls back to the position
 * in the set when the name is unknown or its exhibit is not in the set. Two helpers build the
 * sets: one from chosen ids, one with each known id in order. The remaining tests tie raw values,
 * visual types, titles and highlights to each other.
 */
#include "TestRegistry.h"

#include "core/exhibits/CinematicExhibits.h"

#include <QTest>

using namespace qv;

namespace {

// A set whose scenes are the given ids, in order, each with no visual.
CinematicExhibits setOf(std::initializer_list<ExhibitSceneID> ids)
{
    CinematicExhibits set;
    for (const ExhibitSceneID id : ids) {
        ExhibitScene scene;
        scene.id = id;
        // With a reason and no visual the scene reports itself as not available, which the
        // fallback test checks.
        scene.unavailableReason = QStringLiteral("x");
        set.scenes.push_back(scene);
    }
    return set;
}

CinematicExhibits fullSet()
{
    CinematicExhibits set;
    // The scenes follow the order of allCases, so a position in this set is also an index into
    // that list.
    for (const ExhibitSceneID id : ExhibitSceneID::allCases()) {
        ExhibitScene scene;
        scene.id = id;
        set.scenes.push_back(scene);
    }
    return set;
}

} // namespace

// The exhibit vocabulary and the lookup of an exhibit for a story scene.
class ExhibitSceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storyScene_data()
    {
        QTest::addColumn<QString>("story");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected");
        // The name is matched without regard to case or outer white space, and position 7 plays no
        // part once the name is mapped.
        QTest::newRow("hook in capitals with spaces") << "  HOOK\n" << 7 << int(ExhibitSceneID::signalFingerprint);
        QTest::newRow("mapped wins over position") << "pursuit_withdraw" << 0 << int(ExhibitSceneID::theLoop);
        QTest::newRow("unknown at 3") << "unknown" << 3 << int(ExhibitSceneID::theLoop);
        // An expected -1 means no scene at all: positions before the first or past the last scene
        // find nothing.
        QTest::newRow("unknown at -1") << "unknown" << -1 << -1;
        QTest::newRow("unknown at 10") << "unknown" << 10 << -1;
    }

    void storyScene()
    {
        QFETCH(QString, story);
        QFETCH(int, position);
        QFETCH(int, expected);
        const auto scene = fullSet().scene(story, position);
        QCOMPARE(scene.has_value(), expected >= 0);
        if (scene)
            QCOMPARE(int(scene->id.value()), expected);
    }

    void missingMappedSceneFallsBackToPosition()
    {
        // The exhibit mapped to "hook" is signalFingerprint, which this set lacks, so position 1
        // decides and gives whatWorked.
        const auto scene = setOf({ExhibitSceneID::reciprocity, ExhibitSceneID::whatWorked}).scene(u"hook", 1);
        QVERIFY(scene);
        QCOMPARE(scene->id, ExhibitSceneID::whatWorked);
        QVERIFY(!scene->available());
    }

    void emptySetHasNoScene()
    {
        QVERIFY(!CinematicExhibits::empty().scene(u"hook", 0));
        // The vocabulary size is filled in even for a set without scenes.
        QCOMPARE(CinematicExhibits::empty().provenance.vocabularySize, 142);
    }

    void storyTable()
    {
        const auto& table = ExhibitSceneID::byStoryScene();
        QCOMPARE(table.size(), 18);
        QHash<ExhibitSceneID, int> perExhibit;
        for (const ExhibitSceneID id : table)
            ++perExhibit[id];
        for (const ExhibitSceneID id : ExhibitSceneID::allCases()) {
            // Two exhibits have one story name and the others two, so 18 names make 2 + 8 * 2 over
            // ten exhibits.
            const bool single = id == ExhibitSceneID::signalFingerprint || id == ExhibitSceneID::theLoop;
            QCOMPARE(perExhibit.value(id), single ? 1 : 2);
        }
    }

    void rawValues()
    {
        QCOMPARE(ExhibitVisualType::fromRawValue(u"phase_map"),
            std::optional<ExhibitVisualType>(ExhibitVisualType::phaseMap));
        // Raw values match by exact case, unlike story names.
        QVERIFY(!ExhibitVisualType::fromRawValue(u"Phase_map"));
        QCOMPARE(ExhibitSceneID::fromRawValue(u"the_vitrel"), std::optional<ExhibitSceneID>(ExhibitSceneID::theVitrel));
        for (const ExhibitSceneID id : ExhibitSceneID::allCases()) {
            QCOMPARE(ExhibitSceneID::fromRawValue(id.rawValue()), std::optional(id));
            // The scene ids and visual types must keep the same numbering; inserting a value in
            // one enumeration alone breaks this.
            QCOMPARE(int(id.visualType().value()), int(id.value()));
            QVERIFY(!id.visualType().title().isEmpty() && !id.visualType().guide().second.isEmpty());
        }
        QCOMPARE(ExhibitSceneID(ExhibitSceneID::theAsymmetry).visualType().title(),
            QStringLiteral("Two people. Both sides."));
    }

    void highlights()
    {
        QCOMPARE(
            GenomeVisual::highlightFromTitle(u"Most increased"), std::optional(GenomeVisual::Highlight::mostIncreased));
        // Titles are matched exactly, with neither case folding nor trimming.
        QVERIFY(!GenomeVisual::highlightFromTitle(u"most increased"));
        QVERIFY(!GenomeVisual::highlightFromTitle(u"Most increased "));
        QCOMPARE(GenomeVisual::title(GenomeVisual::allHighlights().back()), QStringLiteral("Most episodic"));
    }

    void loopSequence()
    {
        LoopVisual loop;
        loop.sequence = {{"a", "A", 2}};
        // One step is not yet a sequence; it takes a second.
        QVERIFY(!loop.hasDerivedSequence());
        loop.sequence.push_back({"b", "B", 3});
        QVERIFY(loop.hasDerivedSequence());
    }
};

QV_TEST_CLASS(ExhibitSceneTest)
#include "ExhibitSceneTest.moc"

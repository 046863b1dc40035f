/*
 * Checks which evidence of a dossier a focus picks out, and in what order it comes back. The data
 * rows write evidence as short text specs, which the dossier helper turns into items on the
 * intelligence side and the excerpt side. The test then runs the focus over that dossier and
 * compares the texts it gets back, since two items may share a ref. The remaining tests cover a
 * missing focus and the comparison of two focuses.
 */
#include "TestRegistry.h"

#include "core/insights/EvidenceFocus.h"

#include <QTest>

using namespace qv;

namespace {

// Intelligence evidence and excerpts, each given as "ref:text" (a bare text has no ref).
ReportDossier dossier(const QStringList& intelligence, const QStringList& excerpts)
{
    // Splits at the first colon, so "m1:cited" gives the ref "m1" and the text "cited". With no
    // colon indexOf gives -1, so mid(0) takes the whole spec and the ref is left unset. ":empty
    // ref" does set a ref, one with no characters.
    const auto items = [](const QStringList& specs) {
        QList<EvidenceItem> list;
        for (const QString& spec : specs) {
            EvidenceItem item;
            const qsizetype colon = spec.indexOf(QLatin1Char(':'));
            if (colon >= 0)
                item.ref = spec.left(colon);
            item.text = spec.mid(colon + 1);
            list.append(item);
        }
        return list;
    };
    ReportDossier d = ReportDossier::build(JSONValue());
    // An empty list leaves the intelligence as build made it, so such rows also cover a report
    // without any evidence of that kind.
    if (!intelligence.isEmpty()) {
        d.intelligence = RelationshipIntelligence {};
        d.intelligence->evidence = items(intelligence);
    }
    d.excerpts = items(excerpts);
    return d;
}

} // namespace

class EvidenceFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusedInReportOrder_data()
    {
        QTest::addColumn<QStringList>("intelligence");
        QTest::addColumn<QStringList>("excerpts");
        QTest::addColumn<QStringList>("refs");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("report order, not focus order") << QStringList() << QStringList({"a:first", "b:second"})
                                                       << QStringList({"b", "a"}) << QStringList({"first", "second"});
        // Both items carry the ref m1, so one ref can bring items from both lists.
        QTest::newRow("intelligence before excerpts") << QStringList({"m1:cited"}) << QStringList({"m1:kept"})
                                                      << QStringList({"m1"}) << QStringList({"cited", "kept"});
        // Refs are compared exactly: "M1" differs in case and "m1 " has a trailing space.
        QTest::newRow("case and spaces count") << QStringList() << QStringList({"M1:upper", "m1 :spaced", "m1:exact"})
                                               << QStringList({"m1"}) << QStringList({"exact"});
        // An unset ref is not the same as an empty one: the focus on "" finds ":empty ref" but not
        // "bare".
        QTest::newRow("no ref never matches")
            << QStringList() << QStringList({"bare", ":empty ref"}) << QStringList({""}) << QStringList({"empty ref"});
        QTest::newRow("repeated refs bring each item once")
            << QStringList() << QStringList({"a:one"}) << QStringList({"a", "a"}) << QStringList({"one"});
        QTest::newRow("nothing matches") << QStringList({"x:1"}) << QStringList({"y:2"}) << QStringList({"z"})
                                         << QStringList();
        QTest::newRow("empty refs") << QStringList() << QStringList({"a:1"}) << QStringList() << QStringList();
    }
    void focusedInReportOrder()
    {
        QFETCH(QStringList, intelligence);
        QFETCH(QStringList, excerpts);
        QFETCH(QStringList, refs);
        QFETCH(QStringList, texts);
        QStringList found;
        for (const EvidenceItem& item :
            EvidenceFocus::focused(dossier(intelligence, excerpts), EvidenceFocus {refs, QStringLiteral("Warmth")}))
            found.append(item.text);
        QCOMPARE(found, texts);
    }

    // No focus gives an empty list, not the whole evidence.
    void noFocusNoItems() { QVERIFY(EvidenceFocus::focused(dossier({}, {"a:1"}), std::nullopt).isEmpty()); }

    void equality()
    {
        const EvidenceFocus a {{"a", "b"}, QStringLiteral("Warmth")};
        QCOMPARE(a, (EvidenceFocus {{"a", "b"}, QStringLiteral("Warmth")}));
        // The order of the refs counts for equality, although it has no effect on the order of the
        // focused items.
        QVERIFY(a != (EvidenceFocus {{"b", "a"}, QStringLiteral("Warmth")}));
        QVERIFY(a != (EvidenceFocus {{"a", "b"}, QStringLiteral("Repair")}));
    }
};

QV_TEST_CLASS(EvidenceFocusTest)
#include "EvidenceFocusTest.moc"

/*
 * Pins down the dossier's list of sections, their exact labels, which of them a given job shows,
 * and the content widths worked out from a window width. The labels double as keys that are parsed
 * back into sections, so their spelling is tested as strictly as their order.
 */
#include "TestRegistry.h"

#include "core/insights/DossierSection.h"

#include <QTest>

using namespace qv;

class DossierSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void railOrderAndLabels()
    {
        QStringList labels;
        for (DossierSection section : DossierSections::all())
            labels.append(DossierSections::rawValue(section));
        // Comparing whole lists fixes order, spelling and count together, so adding, renaming or
        // moving a section means changing this list too.
        QCOMPARE(labels,
            QStringList({"Overview", "Chat", "Deep analysis", "Insights", "All metrics", "Chart builder", "Memory Lane",
                "Evidence"}));
        // Looping over all() covers new sections as well: each label must parse back to its own
        // section, and each needs a summary.
        for (DossierSection section : DossierSections::all()) {
            QCOMPARE(DossierSections::fromRawValue(DossierSections::rawValue(section)), section);
            QVERIFY(!DossierSections::summary(section).isEmpty());
        }
        QCOMPARE(DossierSections::summary(DossierSection::evidence),
            QStringLiteral("The actual messages behind each insight, exactly as they were sent."));
    }

    // Parsing neither trims nor ignores case, so near misses and empty text yield no section
    // instead of a default one.
    void rawValuesAreExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lower case") << "overview";
        QTest::newRow("trailing space") << "Chat ";
        QTest::newRow("other capitals") << "Memory lane";
        QTest::newRow("empty") << "";
    }
    void rawValuesAreExact()
    {
        QFETCH(QString, text);
        QVERIFY(!DossierSections::fromRawValue(text));
    }

    // The job id "sample", matched with case, drops the chat section and leaves seven of eight.
    // "Sample" counts as an ordinary id and keeps them all.
    void sampleHasNoChat_data()
    {
        QTest::addColumn<QString>("jobId");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasChat");
        QTest::newRow("sample") << "sample" << 7 << false;
        QTest::newRow("a read") << "job-42" << 8 << true;
        QTest::newRow("sample in capitals is a job id") << "Sample" << 8 << true;
    }
    void sampleHasNoChat()
    {
        QFETCH(QString, jobId);
        QFETCH(int, count);
        QFETCH(bool, hasChat);
        const QList<DossierSection> shown = DossierSections::shown(jobId);
        QCOMPARE(shown.size(), count);
        QCOMPARE(shown.contains(DossierSection::chat), hasChat);
    }

    // Both widths are the window width less 96, held between zero and a cap of 780 or 1180. So 876
    // - 96 = 780 just reaches the narrow cap, 700 - 96 = 604 is under both, and 50 would go
    // negative and becomes 0.
    void widths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("narrow");
        QTest::addColumn<double>("wide");
        QTest::newRow("wide window") << 1400.0 << 780.0 << 1180.0;
        QTest::newRow("exactly the narrow bound") << 876.0 << 780.0 << 780.0;
        QTest::newRow("exactly the wide bound") << 1276.0 << 780.0 << 1180.0;
        QTest::newRow("small window") << 700.0 << 604.0 << 604.0;
        QTest::newRow("narrower than the margins") << 50.0 << 0.0 << 0.0;
    }
    void widths()
    {
        QFETCH(double, width);
        QFETCH(double, narrow);
        QFETCH(double, wide);
        QCOMPARE(DossierSections::narrowWidth(width), narrow);
        QCOMPARE(DossierSections::wideWidth(width), wide);
    }
};

QV_TEST_CLASS(DossierSectionTest)
#include "DossierSectionTest.moc"

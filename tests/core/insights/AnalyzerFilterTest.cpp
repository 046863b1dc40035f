/*
 * Checks how a list of analyzer results is filtered and how one result is turned into the texts of
 * a plate. Filtering gives back positions in the list it was handed, decided by a query and a
 * switch for failed results. The plate tests build an AnalyzerResult, from JSON or through the
 * analyzer() helper, pass it to AnalyzerPlateContent::of and compare the finished strings. The
 * last pair of slots feeds in far too many or far too long warnings and expects a tooltip within
 * the limits that TextBound sets.
 */
#include "TestRegistry.h"

#include "core/insights/AnalyzerFilter.h"
#include "core/util/TextBound.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace qv;

namespace {

// Builds a result without any JSON. What marks it as failed is the error text alone; the label is
// derived from the key, so "reply_rate" reads "Reply rate".
AnalyzerResult analyzer(const QString& key, bool healthy = true)
{
    AnalyzerResult a;
    a.key = key;
    a.label = JSONValue::humanize(key);
    if (!healthy)
        a.error = QStringLiteral("timed out");
    return a;
}

// reply_rate, Warmth index (failed), conflict_loops, Tone drift
QList<AnalyzerResult> sample()
{
    // The expected positions in filter_data count in this order: conflict_loops is 0, reply_rate
    // 1, tone_drift 2 and the failed warmthIndex 3. Reordering the list changes those rows.
    return {analyzer("conflict_loops"), analyzer("reply_rate"), analyzer("tone_drift"), analyzer("warmthIndex", false)};
}

} // namespace

class AnalyzerFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale before the first test, so that figures formatted with it, such as
    // "1.5", don't depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("showsFailed");
        QTest::addColumn<QList<qsizetype>>("positions");
        QTest::newRow("failed hidden by default") << "" << false << QList<qsizetype>({0, 1, 2});
        QTest::newRow("switch brings them back") << "" << true << QList<qsizetype>({0, 1, 2, 3});
        QTest::newRow("label, any case") << "REPLY" << false << QList<qsizetype>({1});
        // The label "Reply rate" has a space where the key has an underscore, so "y_r" can match
        // only through the key.
        QTest::newRow("key when the label does not match") << "y_r" << false << QList<qsizetype>({1});
        QTest::newRow("a failed one never shows with the switch off") << "warmth" << false << QList<qsizetype>();
        QTest::newRow("filter applies to failed ones too") << "warmth" << true << QList<qsizetype>({3});
        // The query is not trimmed. One space is found in two-word labels such as "Reply rate",
        // while two spaces in a row are found in none, even with failed results shown.
        QTest::newRow("one space is a query") << " " << false << QList<qsizetype>({0, 1, 2});
        QTest::newRow("two spaces match nothing") << "  " << true << QList<qsizetype>();
    }
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(bool, showsFailed);
        QFETCH(QList<qsizetype>, positions);
        QCOMPARE(AnalyzerFilter::filtered(sample(), query, showsFailed), positions);
    }

    void texts()
    {
        QCOMPARE(AnalyzerFilter::failed(sample()).size(), 1);
        QCOMPARE(AnalyzerFilter::countNote(0),
            QStringLiteral("0 ran on this thread. Each states its own confidence; nothing here is rounded up."));
        QCOMPARE(AnalyzerFilter::switchLabel(3), QStringLiteral("Show 3 that errored"));
        QCOMPARE(AnalyzerFilter::emptyNote(QString()), QStringLiteral("No analyzer results in this payload."));
        // The note quotes the query as typed, with its outer spaces and its capitals.
        QCOMPARE(
            AnalyzerFilter::emptyNote(QStringLiteral(" Zz ")), QStringLiteral("No analyzer matches \u201C Zz \u201D."));
    }

    void plateValue_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // These rows fix an order of precedence: an error hides everything else, a you/them pair
        // comes before a score, and a score comes before the plain "Measured".
        QTest::newRow("error wins over pair and score")
            << R"({"error":"Ran out of time","data":{"score":0.5,"you":1,"them":2}})"
            << int(AnalyzerPlateContent::Value::error) << "Ran out of time";
        QTest::newRow("pair") << R"({"data":{"you":62,"them":38,"score":0.4}})"
                              << int(AnalyzerPlateContent::Value::pair) << "";
        // A score of 0.5 is read as a fraction and shown as "50%", but 1.5 lies above one and
        // stays "1.5". Zero is an edge case of its own: it gives "0" without a percent sign.
        QTest::newRow("fraction score") << R"({"data":{"score":0.5}})" << int(AnalyzerPlateContent::Value::figure)
                                        << "50%";
        QTest::newRow("score above one") << R"({"data":{"score":1.5}})" << int(AnalyzerPlateContent::Value::figure)
                                         << "1.5";
        QTest::newRow("score zero") << R"({"data":{"score":0}})" << int(AnalyzerPlateContent::Value::figure) << "0";
        QTest::newRow("nothing measured")
            << R"({"data":{"summary":"Quiet weekends."}})" << int(AnalyzerPlateContent::Value::measured) << "Measured";
    }
    void plateValue()
    {
        QFETCH(QString, json);
        QFETCH(int, value);
        QFETCH(QString, text);
        const std::optional<AnalyzerResult> a
            = AnalyzerResult::build(QStringLiteral("reply_rate"), JSONValue::parse(json.toUtf8()));
        QVERIFY(a);
        const AnalyzerPlateContent content = AnalyzerPlateContent::of(*a);
        QCOMPARE(int(content.value), value);
        // A pair fills two figures in place of valueText, so the text column is not compared for
        // it. The figures are fixed here, which means that another pair row would have to use 62
        // and 38 too.
        if (content.value == AnalyzerPlateContent::Value::pair) {
            QCOMPARE(content.youFigure, QStringLiteral("62%"));
            QCOMPARE(content.themFigure, QStringLiteral("38%"));
        } else {
            QCOMPARE(content.valueText, text);
        }
        QCOMPARE(content.tooltip, QStringLiteral("Show everything Reply rate measured"));
    }

    void plateExtras()
    {
        // The summary holds markup on purpose: the headline must carry the characters of
        // "<b>x</b>" unchanged. A confidence of 0.72 becomes "Confidence 72%", and two warnings
        // become two lines.
        const std::optional<AnalyzerResult> a = AnalyzerResult::build(QStringLiteral("tone"),
            JSONValue::parse(
                R"({"confidence":0.72,"warnings":["thin data","late start"],"data":{"summary":"<b>x</b>"}})"));
        QVERIFY(a);
        const AnalyzerPlateContent content = AnalyzerPlateContent::of(*a);
        QCOMPARE(content.confidence, QStringLiteral("Confidence 72%"));
        QCOMPARE(content.warningsTip, QStringLiteral("thin data\nlate start"));
        QCOMPARE(content.headline, QStringLiteral("<b>x</b>"));
        QVERIFY(content.healthy);

        // With no confidence, warnings or summary, the fields must be empty optionals and not
        // empty strings.
        const AnalyzerPlateContent bare = AnalyzerPlateContent::of(analyzer("bare"));
        QVERIFY(!bare.confidence);
        QVERIFY(!bare.warningsTip);
        QVERIFY(!bare.headline);
    }

    void warningsTipHoldsWhatAScreenShows_data()
    {
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("tip");
        const QString ellipsis(QChar(0x2026));
        const auto numbered = [](int count) {
            QStringList list;
            for (int i = 0; i < count; ++i)
                list << QStringLiteral("warning %1").arg(i);
            return list;
        };
        // The limits are taken from TextBound and the expected tips are computed from them, so the
        // rows still hold when a limit changes.
        const qsizetype letters = TextBound::tipLetters;
        const int lines = int(TextBound::tipLines);
        // About four million characters. Copies of a QString share their data, so the row with
        // 2000 of these warnings costs one such buffer and not 2000, as long as the code under
        // test doesn't join them all.
        const QString huge(4 * 1024 * 1024, u'w');
        QTest::newRow("a few") << QStringList {"thin data", "late start"} << QStringLiteral("thin data\nlate start");
        QTest::newRow("as many as a tip shows") << numbered(lines) << numbered(lines).join(u'\n');
        // When lines are left out, the ellipsis follows the last kept line directly, with no line
        // feed between them.
        QTest::newRow("one more") << numbered(lines + 1) << QStringList(numbered(lines)).join(u'\n') + ellipsis;
        QTest::newRow("thousands") << numbered(3000) << QStringList(numbered(lines)).join(u'\n') + ellipsis;
        // The ellipsis counts towards the limit: letters - 1 characters and the ellipsis make
        // exactly tipLetters. In the row that starts with "short", six characters with the line
        // feed, letters - 7 more and the ellipsis come to the same.
        QTest::newRow("one huge warning") << QStringList {huge} << QString(letters - 1, u'w') + ellipsis;
        QTest::newRow("thousands of huge warnings") << QStringList(2000, huge) << QString(letters - 1, u'w') + ellipsis;
        QTest::newRow("a huge warning after a short one")
            << QStringList {"short", huge} << QStringLiteral("short\n") + QString(letters - 7, u'w') + ellipsis;
        // Lines are counted inside a warning as well as between warnings: this single warning has
        // 5000 lines and is cut like a list of that many.
        QTest::newRow("a warning of many lines") << QStringList {QStringLiteral("line\n").repeated(5000)}
                                                 << QStringLiteral("line\n").repeated(lines - 1) + "line" + ellipsis;
        // A pair that the cut would split goes whole, before the cut.
        QTest::newRow("a surrogate pair at the cut")
            << QStringList {QString(letters - 3, u'a'), QStringLiteral("\U0001F600").repeated(100)}
            << QString(letters - 3, u'a') + u'\n' + ellipsis;
    }

    void warningsTipHoldsWhatAScreenShows()
    {
        QFETCH(QStringList, warnings);
        QFETCH(QString, tip);
        AnalyzerResult a = analyzer(QStringLiteral("tone"));
        // The warnings are set directly on the result, so the huge texts don't have to pass
        // through JSON first.
        a.warnings = warnings;
        const std::optional<QString> shown = AnalyzerPlateContent::of(a).warningsTip;
        QVERIFY(shown);
        // The sizes are compared first, so a wrong length fails with two plain numbers.
        QCOMPARE(shown->size(), tip.size());
        QCOMPARE(*shown, tip);
        // The bound may be missed by one: in the surrogate row, letters - 3 characters, a line
        // feed and the ellipsis make tipLetters - 1, because half a pair must not fill the last
        // place.
        QVERIFY(shown->size() <= TextBound::tipLetters);
    }
};

QV_TEST_CLASS(AnalyzerFilterTest)
#include "AnalyzerFilterTest.moc"

#include "TestRegistry.h"

#include "core/insights/AnalyzerFilter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace qv;

namespace {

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
    return {analyzer("conflict_loops"), analyzer("reply_rate"), analyzer("tone_drift"), analyzer("warmthIndex", false)};
}

} // namespace

class AnalyzerFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("showsFailed");
        QTest::addColumn<QList<qsizetype>>("positions");
        QTest::newRow("failed hidden by default") << "" << false << QList<qsizetype>({0, 1, 2});
        QTest::newRow("switch brings them back") << "" << true << QList<qsizetype>({0, 1, 2, 3});
        QTest::newRow("label, any case") << "REPLY" << false << QList<qsizetype>({1});
        QTest::newRow("key when the label does not match") << "y_r" << false << QList<qsizetype>({1});
        QTest::newRow("a failed one never shows with the switch off") << "warmth" << false << QList<qsizetype>();
        QTest::newRow("filter applies to failed ones too") << "warmth" << true << QList<qsizetype>({3});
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
        QCOMPARE(
            AnalyzerFilter::emptyNote(QStringLiteral(" Zz ")), QStringLiteral("No analyzer matches \u201C Zz \u201D."));
    }

    void plateValue_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("error wins over pair and score")
            << R"({"error":"Ran out of time","data":{"score":0.5,"you":1,"them":2}})"
            << int(AnalyzerPlateContent::Value::error) << "Ran out of time";
        QTest::newRow("pair") << R"({"data":{"you":62,"them":38,"score":0.4}})"
                              << int(AnalyzerPlateContent::Value::pair) << "";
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
        const std::optional<AnalyzerResult> a = AnalyzerResult::build(QStringLiteral("tone"),
            JSONValue::parse(
                R"({"confidence":0.72,"warnings":["thin data","late start"],"data":{"summary":"<b>x</b>"}})"));
        QVERIFY(a);
        const AnalyzerPlateContent content = AnalyzerPlateContent::of(*a);
        QCOMPARE(content.confidence, QStringLiteral("Confidence 72%"));
        QCOMPARE(content.warningsTip, QStringLiteral("thin data\nlate start"));
        QCOMPARE(content.headline, QStringLiteral("<b>x</b>"));
        QVERIFY(content.healthy);

        const AnalyzerPlateContent bare = AnalyzerPlateContent::of(analyzer("bare"));
        QVERIFY(!bare.confidence);
        QVERIFY(!bare.warningsTip);
        QVERIFY(!bare.headline);
    }

    void warningsTipHoldsWhatAScreenShows_data()
    {
        QTest::addColumn<int>("warnings");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        const int most = int(AnalyzerPlateContent::maxWarningsInTip);
        QTest::newRow("a few") << 3 << 3 << false;
        QTest::newRow("as many as it holds") << most << most << false;
        QTest::newRow("one more") << most + 1 << most + 1 << true;
        QTest::newRow("thousands") << 3000 << most + 1 << true;
    }
    void warningsTipHoldsWhatAScreenShows()
    {
        QFETCH(int, warnings);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        QJsonArray list;
        for (int i = 0; i < warnings; ++i)
            list.append(QStringLiteral("warning %1").arg(i));
        const std::optional<AnalyzerResult> a = AnalyzerResult::build(QStringLiteral("tone"),
            JSONValue::parse(QJsonDocument(QJsonObject {{QStringLiteral("warnings"), list}}).toJson()));
        QVERIFY(a);
        const QStringList tip = AnalyzerPlateContent::of(*a).warningsTip.value_or(QString()).split(QLatin1Char('\n'));
        QCOMPARE(tip.size(), lines);
        QCOMPARE(tip.first(), QStringLiteral("warning 0"));
        QCOMPARE(tip.last() == QStringLiteral("…"), cut);
    }
};

QV_TEST_CLASS(AnalyzerFilterTest)
#include "AnalyzerFilterTest.moc"

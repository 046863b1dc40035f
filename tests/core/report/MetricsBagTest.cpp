/*
 * Checks how loosely shaped report metrics are read: which key supplies a score, a pair, a summary
 * or a degraded flag, and how metric names are ordered and turned into labels. Most cases wrap one
 * JSON fragment as the metric "m" and ask the bag for it by that name, so a row only has to state
 * the metric's body. Optional answers become text before they are compared, which lets a row
 * expect absence in the same column as a value. The label cases call a static function and need no
 * bag.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/MetricsBag.h"
#include "core/report/ReportTextBound.h"

#include <algorithm>

#include <QJsonObject>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The fragment is pasted in without quotes, so it has to be valid JSON by itself: "5" gives {"m":
// 5}, a metric that is not an object.
MetricsBag bag(const QByteArray& metric)
{
    return MetricsBag(rawJson("{\"m\": " + metric + "}").toObject());
}

QString describe(const std::optional<double>& value)
{
    return value ? QString::number(*value) : QStringLiteral("<absent>");
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table its
// partner reads with QFETCH, so the two must be renamed together.
class MetricsBagTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyBag()
    {
        const MetricsBag empty;
        QVERIFY(empty.names().isEmpty());
        QVERIFY(!empty.score(QStringLiteral("m")));
        QVERIFY(!empty.isDegraded(QStringLiteral("m")));
        QVERIFY(empty == MetricsBag());
        // Bags with the same name but scores 1 and 2 count as equal, while a bag holding an empty
        // metric differs from an empty bag. Equality therefore cannot show that a value was read
        // correctly.
        QVERIFY(bag("{\"score\": 1}") == bag("{\"score\": 2}"));
        QVERIFY(!(bag("{}") == MetricsBag()));
    }

    void score_data()
    {
        QTest::addColumn<QByteArray>("metric");
        QTest::addColumn<QString>("score");
        QTest::newRow("not an object") << QByteArray("5") << "<absent>";
        // The outer score of 0.9 loses to the ratio inside data, even though score is itself a key
        // that can be read.
        QTest::newRow("inner data only") << QByteArray(R"({"data": {"ratio": 0.4}, "score": 0.9})") << "0.4";
        // Inside the score object, value comes before ratio and is text, so that object gives
        // nothing and 0.3 is not tried. The search moves on to the outer value, 0.5.
        QTest::newRow("nested first key decides")
            << QByteArray(R"({"score": {"value": "x", "ratio": 0.3}, "value": 0.5})") << "0.5";
        QTest::newRow("nested number") << QByteArray(R"({"balance": {"ratio": 0.25}})") << "0.25";
        QTest::newRow("bool reads as number") << QByteArray(R"({"score": true})") << "1";
        QTest::newRow("late key") << QByteArray(R"({"count": 12})") << "12";
        // Text that looks like a number is refused here, whereas true is accepted as 1.
        QTest::newRow("text is not a number") << QByteArray(R"({"score": "0.5"})") << "<absent>";
    }

    void score()
    {
        QFETCH(QByteArray, metric);
        QFETCH(QString, score);
        QCOMPARE(describe(bag(metric).score(QStringLiteral("m"))), score);
    }

    void pair_data()
    {
        QTest::addColumn<QByteArray>("metric");
        QTest::addColumn<QString>("pair");
        QTest::newRow("counts container") << QByteArray(R"({"counts": {"sent": 10, "received": 4}})") << "10/4";
        // Both halves must come from the same object: 3 from the outside and 2 from counts do not
        // make a pair.
        QTest::newRow("sides never mix") << QByteArray(R"({"you": 3, "counts": {"them": 2}})") << "none";
        // The text under user does not settle the first side; the search goes on to me and finds
        // 7.
        QTest::newRow("text side skipped") << QByteArray(R"({"user": "a", "me": 7, "other": 5})") << "7/5";
    }

    void pair()
    {
        QFETCH(QByteArray, metric);
        QFETCH(QString, pair);
        const auto result = bag(metric).pair(QStringLiteral("m"));
        QCOMPARE(
            result ? QStringLiteral("%1/%2").arg(result->first).arg(result->second) : QStringLiteral("none"), pair);
    }

    void summary()
    {
        // A summary of blanks counts as missing, so the text nested in interpretation is used.
        QCOMPARE(bag(R"({"summary": "  ", "interpretation": {"text": "A sentence."}})").summary(QStringLiteral("m")),
            QStringLiteral("A sentence."));
        // Blanks are trimmed only to decide whether there is any text. The answer itself keeps
        // them.
        QCOMPARE(bag(R"({"summary": " kept "})").summary(QStringLiteral("m")), QStringLiteral(" kept "));
        QVERIFY(!bag(R"({"summary": 3})").summary(QStringLiteral("m")));
    }

    void degraded_data()
    {
        QTest::addColumn<QByteArray>("metric");
        QTest::addColumn<bool>("degraded");
        // A false degraded_mode does not end the search, since a true fallback_mode is enough. The
        // number 1 also counts as true, but the text "yes" does not.
        QTest::newRow("fallback decides") << QByteArray(R"({"degraded_mode": false, "fallback_mode": true})") << true;
        QTest::newRow("degraded one") << QByteArray(R"({"degraded_mode": 1})") << true;
        QTest::newRow("neither") << QByteArray("{}") << false;
        QTest::newRow("fallback text") << QByteArray(R"({"fallback_mode": "yes"})") << false;
    }

    void degraded()
    {
        QFETCH(QByteArray, metric);
        QFETCH(bool, degraded);
        QCOMPARE(bag(metric).isDegraded(QStringLiteral("m")), degraded);
    }

    // Names that share all but their last letters, and names outside the basic plane, in code-point
    // order; each answer read from its own metric.
    void namesSharingALongBeginning()
    {
        // Two units repeated 4995 times give 9990 shared units, so only the last one or two tell
        // the names apart. A lookup that compared a shortened name would mix up the 30 metrics.
        const QString beginning = QString(QStringLiteral("a\u05D0")).repeated(4'995);
        QJsonObject raw;
        QStringList expected;
        for (int i = 0; i < 30; ++i) {
            // The index is stored both as a score and as text, so each answer below can be traced
            // to its own metric.
            raw.insert(beginning + QString::number(i),
                QJsonObject {{QStringLiteral("data"),
                    QJsonObject {{QStringLiteral("score"), i}, {QStringLiteral("summary"), QString::number(i)}}}});
            expected.append(beginning + QString::number(i));
        }
        raw.insert(QStringLiteral("\U0001F600"), QJsonObject {{QStringLiteral("score"), 100}});
        raw.insert(QString(QChar(0xFFFF)), QJsonObject {{QStringLiteral("score"), 101}});
        // Only the numbered names are sorted here, as text, which puts "10" before "2". QString
        // compares UTF-16 units and would place the emoji, whose first unit is 0xD83D, before
        // 0xFFFF. The last two names are therefore appended by hand in code-point order.
        std::sort(expected.begin(), expected.end());
        expected << QString(QChar(0xFFFF)) << QStringLiteral("\U0001F600");
        const MetricsBag metrics(raw);
        QCOMPARE(metrics.names(), expected);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(metrics.score(beginning + QString::number(i)), std::optional<double>(i));
            QCOMPARE(metrics.summary(beginning + QString::number(i)), std::optional<QString>(QString::number(i)));
        }
        QCOMPARE(metrics.score(QStringLiteral("\U0001F600")), std::optional<double>(100));
        // The shared beginning is not itself a name, so a lookup by prefix would fail here.
        QVERIFY(!metrics.score(beginning));
    }

    // A name shows as one line of at most the label's bound, keeping its start and its end; names
    // alike but for their end keep labels apart.
    void labelIsOneBoundedLine_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("line feeds") << QStringLiteral("\n");
        QTest::newRow("bidi") << QStringLiteral("a\u05D0");
        QTest::newRow("combining marks") << QStringLiteral("a\u0301\u0308\u0323");
        QTest::newRow("emoji joined") << QStringLiteral("\U0001F469\u200D\U0001F467\u200D");
        QTest::newRow("controls") << QStringLiteral("\u0001\u001F\r\u2028\u2029\u0085\u007F");
        QTest::newRow("words") << QStringLiteral("reply_rate_");
    }
    void labelIsOneBoundedLine()
    {
        QFETCH(QString, unit);
        // Whole units are repeated up to the text bound, then cut at 9990. That is a multiple of
        // six, the size of the emoji unit, so the cut does not split a surrogate pair.
        const QString start = unit.repeated(ReportTextBound::maximumLength / unit.size()).left(9'990);
        const QString one = MetricsBag::label(start + QStringLiteral("_1"));
        const QString two = MetricsBag::label(start + QStringLiteral("_2"));
        // The names differ only in their last character, so unequal labels prove that the end
        // survives shortening.
        QVERIFY(one != two);
        QVERIFY(one.endsWith(QStringLiteral(" 1")));
        for (const QString& label : {one, two}) {
            QVERIFY(label.size() <= MetricsBag::maximumLabelLength);
            for (const QChar c : label) {
                // U+2028 and U+2029 break lines but are not in the control category, so they need
                // their own checks. A failure prints the code unit in hex.
                QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Separator_Line
                        && c.category() != QChar::Separator_Paragraph,
                    qPrintable(QString::number(c.unicode(), 16)));
            }
        }
    }

    void labelKeepsAShortName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("words") << QStringLiteral("reply_rate") << QStringLiteral("Reply Rate");
        QTest::newRow("line feed") << QStringLiteral("warm\nth") << QStringLiteral("Warm Th");
        QTest::newRow("at the bound") << QStringLiteral("a").repeated(MetricsBag::maximumLabelLength)
                                      << QStringLiteral("A")
                + QStringLiteral("a").repeated(MetricsBag::maximumLabelLength - 1);
        // One character too many brings in the ellipsis: 40 units from the start, the ellipsis and
        // 39 from the end make 80. These counts are written out, not derived from
        // maximumLabelLength.
        QTest::newRow("over the bound") << QStringLiteral("a").repeated(MetricsBag::maximumLabelLength) + u'b'
                                        << QStringLiteral("A") + QStringLiteral("a").repeated(39) + QChar(0x2026)
                + QStringLiteral("a").repeated(38) + u'b';
    }
    void labelKeepsAShortName()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(MetricsBag::label(name), label);
    }

    void labelAndEnvelope()
    {
        QCOMPARE(MetricsBag::label(QStringLiteral("reply_rate")), QStringLiteral("Reply Rate"));
        // One element of the wrong kind empties the whole list of warnings instead of dropping
        // just the 2. The missing success reads as false, and confidence is still read.
        const MetricEnvelope envelope
            = *MetricEnvelope::decode(rawJson(R"({"warnings": ["a", 2], "confidence": 0.5})"));
        QVERIFY(!envelope.success);
        QVERIFY(envelope.warnings.isEmpty());
        QCOMPARE(envelope.confidence, 0.5);
        QVERIFY(!MetricEnvelope::decode(rawJson("3")));
    }
};

QV_TEST_CLASS(MetricsBagTest)
#include "MetricsBagTest.moc"

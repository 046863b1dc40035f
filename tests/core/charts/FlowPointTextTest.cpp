/*
 * Checks that a flow point read straight from its JSON text equals the point built from the tree
 * QJsonDocument parses out of the same text. The row tables pair each text with a flag saying
 * whether FlowPointText should take it or return nothing and leave it to the parser. The helpers
 * flatten a point into lines of text, so that two points can be compared and a mismatch shows
 * which value differs. Further tests feed random number spellings through both routes and try
 * texts longer than a bound given by the caller. Qt's parser serves as the reference throughout,
 * so expected values are not written out by hand.
 */
#include "TestRegistry.h"

#include "core/charts/FlowPointText.h"
#include "core/charts/FlowReadings.h"

#include <cmath>
#include <random>

#include <QJsonDocument>
#include <QTest>

using namespace qv;

namespace {

// The signal keys the rows below write that measures read by name (a point read from its text keeps
// only such keys).
const QStringList kSignalKeys {QStringLiteral("harm_pressure"), QStringLiteral("risk_pressure"),
    QStringLiteral("repair_strength"), QStringLiteral("boundary_pressure"), QStringLiteral("communication_openness"),
    QStringLiteral("consent_respect"), QStringLiteral("escalation_conflict"), QStringLiteral("toxicity"),
    QStringLiteral("hurtPressure"), QStringLiteral("intimacy_tension")};

// Prints a double so that two different values cannot look alike: 17 significant digits tell any
// two doubles apart, and the suffix keeps -0.0 distinct from 0.0, which an ordinary comparison
// treats as equal. Every value with its sign bit set gets the suffix, so -0.5 ends in "(negative)"
// too.
QString number(double value)
{
    return QString::number(value, 'g', 17) + (std::signbit(value) ? QStringLiteral(" (negative)") : QString());
}

// Everything a point's readers take from it, one line each.
QString describe(const FlowPoint& point)
{
    QStringList lines;
    // A missing time prints as "none" rather than as a number, so that a reader which turned an
    // absent time into 0 would be caught. The role line works the same way.
    lines << QStringLiteral("time ") + (point.tsMs ? number(*point.tsMs) : QStringLiteral("none"));
    lines << QStringLiteral("role ") + (point.role ? QString::number(int(*point.role)) : QStringLiteral("none"));
    for (const FlowPoint::TopLabel& label : point.topLabels())
        lines << QStringLiteral("label ") + label.label + u' ' + number(label.score);
    // The count is written on its own because a source without any of the listed keys adds no
    // lines below and would otherwise go unnoticed.
    lines << QStringLiteral("sources %1").arg(point.sources().size());
    for (const FlowPoint::Source& source : point.sources()) {
        for (const QString& key : kSignalKeys) {
            // A key the source lacks writes no line, while a key holding zero does, so a dropped
            // signal and a zero signal give different texts.
            if (const std::optional<double> value = source.value(key))
                lines << key + u' ' + number(*value);
        }
    }
    // Walks the measures by number, which needs the enumerators to run on from 0 without gaps. One
    // added after repairReadiness would not be compared until this bound moves.
    for (int measure = 0; measure <= int(FlowPoint::Measure::repairReadiness); ++measure)
        lines << QStringLiteral("measure %1 ").arg(measure) + number(point.metric(FlowPoint::Measure(measure)));
    return lines.join(u'\n');
}

// The readings of one point, added as its parsed object or as its text.
FlowReadings readingsOf(const QJsonObject& object)
{
    // Built with the same argument as the reader in readsAsTheParsedObject, so the two results
    // differ only by the route the point took.
    FlowReadings::Reader reader(1);
    reader.add(object);
    return reader.take();
}

// A plain point of every kind of member a point may carry.
const char* const kFullPoint = R"({"ts_ms": 1741030200000, "direction": "sent", "message_count": 8,
    "metrics": {"communication_openness": 0.625, "repair_strength": 0.125, "harm_pressure": 0.0,
        "toxicity": 0.5, "deescalation": 0.125},
    "families": {"positive_bonding": 0.875, "escalation_conflict": 1.0},
    "top_labels": [{"label": "emotion.affection", "score": 0.375}, {"label": "harm.darvo", "score": 0.9}]})";

// The tables of the tests below, kept outside their class: moc misreads the quotes of some of their
// raw texts and would leave the class out.
void readsAsTheParsedObjectRows()
{
    // "straight" is true where FlowPointText must read the text itself and false where it must
    // return nothing. A false row says nothing about whether the text is valid JSON.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("straight");

    QTest::newRow("every member") << QByteArray(kFullPoint) << true;
    QTest::newRow("empty") << QByteArray("{}") << true;
    QTest::newRow("empty with spaces") << QByteArray("{ \n }") << true;
    QTest::newRow("white space everywhere")
        << QByteArray("{ \n\t\"ts_ms\" :\r 1700000000000 ,\"metrics\" : { \"harm_pressure\"\n:\t0.5 } }") << true;
    // Both letter cases and both exponent signs appear, as does an exponent after a fraction: 5E-1
    // is 0.5, 2.5e+0 is 2.5 and 12.5e-2 is 0.125.
    QTest::newRow("exponents") << QByteArray(R"({"ts_ms": 1.7e12, "metrics": {"harm_pressure": 5E-1,
        "risk_pressure": 2.5e+0, "repair_strength": 1e-3, "toxicity": 12.5e-2}})")
                               << true;
    // The two spellings of negative zero matter here: number() shows the sign, so the reader has
    // to give each zero the same sign the parser does.
    QTest::newRow("negative numbers") << QByteArray(R"({"ts_ms": -1700000000000, "metrics": {
        "harm_pressure": -0.5, "risk_pressure": -0, "boundary_pressure": -0.0, "toxicity": -1e-2}})")
                                      << true;
    // 9007199254740993 is 2^53 + 1, where neighbouring doubles lie 2 apart, so it has to be
    // rounded as the parser rounds it. The 30-digit number does not fit a 64-bit integer at all.
    QTest::newRow("whole numbers past 2^53") << QByteArray(R"({"ts_ms": 1700000000000000001,
        "metrics": {"harm_pressure": 9007199254740993, "risk_pressure": 123456789012345678901234567890}})")
                                             << true;
    // 0.50000000000000000001 lies far closer to 0.5 than to the next double, so the extra digits
    // must not shift the result.
    QTest::newRow("fractions with zeros") << QByteArray(R"({"ts_ms": 1700000000000.000,
        "metrics": {"harm_pressure": 1.0, "risk_pressure": 0.50000000000000000001}})")
                                          << true;
    // Quoted numbers, padded ones and a word that is no number must all come out as FlowPoint
    // makes them from the parsed strings.
    QTest::newRow("numbers in texts") << QByteArray(R"({"ts_ms": "1700000000",
        "metrics": {"harm_pressure": " 0.4 ", "risk_pressure": "high", "toxicity": "1e-1"}})")
                                      << true;
    QTest::newRow("internet date") << QByteArray(R"({"timestamp": "2024-05-01T12:00:00+02:00"})") << true;
    QTest::newRow("roles in any case and spacing")
        << QByteArray("{\"participant_role\": \"  Counterparty\t\", \"direction\": 5}") << true;
    // Strict JSON forbids a bare tab inside a string, but the test requires the parser to accept
    // each text the reader takes, so this row also rests on Qt's leniency.
    QTest::newRow("a tab inside a text") << QByteArray("{\"direction\": \"sent\t\"}") << true;
    // Values under keys nobody reads still have to be walked with their brackets matched, or the
    // reader would lose its place before the members that follow.
    QTest::newRow("nested members stepped over") << QByteArray(R"({"metrics": {"harm_pressure": 0.5,
        "deep": {"a": [1, {"b": [true, false, null, "x"]}], "c": {}}}, "extra": [[[]], {}],
        "top_labels": [{"label": "harm.darvo", "score": 0.9, "why": {"k": [1, 2]}}]})")
                                                 << true;
    QTest::newRow("missing keys") << QByteArray(R"({"message_count": 3, "note": "nothing to read"})") << true;
    // Known keys hold values of the wrong type here. The text stays plain JSON, so the reader must
    // take it and treat each misfit as the parsed point does.
    QTest::newRow("wrong types") << QByteArray(R"({"ts_ms": true, "direction": 5, "sender_role": "them",
        "metrics": [1, 2], "families_smoothed": "x",
        "families": {"harm_pressure": null, "risk_pressure": true, "toxicity": {"v": 1}},
        "top_labels": {"label": "harm.darvo", "score": 0.9},
        "topLabels": [{"label": "harm.darvo", "score": "0.9"}]})")
                                 << true;
    // The first time key is present but null and a usable one follows, so the row pins down that
    // both routes settle on the same key.
    QTest::newRow("null time decides") << QByteArray(R"({"ts_ms": null, "ts": 1700000000})") << true;
    // One list has a stray 5 among its objects and the other is sound, so both routes must agree
    // on which list supplies the labels.
    QTest::newRow("labels not all objects") << QByteArray(R"({
        "top_labels": [{"label": "harm.darvo", "score": 0.9}, 5],
        "topLabels": [{"label": "emotion.joy", "score": 0.5}]})")
                                            << true;
    QTest::newRow("label items lacking parts") << QByteArray(R"({"top_labels": [{"label": "harm.darvo"},
        {"score": 0.4}, {"label": 7, "score": 0.4}, {"label": "  ", "score": 0.4},
        {"label": " emotion.joy ", "score": "x"}, {"label": " emotion.joy ", "score": 1.4}]})")
                                               << true;
    // Nothing reads "note", so it makes no difference which of its two values would win and the
    // reader need not give up.
    QTest::newRow("an unread key written twice")
        << QByteArray(R"({"note": 1, "note": "two", "ts_ms": 1700000000000})") << true;
    QTest::newRow("an unknown signal written twice")
        << QByteArray(R"({"families": {"positive_bonding": 0.1, "positive_bonding": 0.9}})") << true;

    // When a key that is read occurs twice, the reader does not pick a value but hands the text
    // over, so that the parser alone decides. The same holds for sources, signals and label scores
    // in the next rows.
    QTest::newRow("a read key written twice") << QByteArray(R"({"ts_ms": 1, "ts_ms": 1700000000000})") << false;
    QTest::newRow("a source written twice")
        << QByteArray(R"({"metrics": {"harm_pressure": 0.1}, "metrics": {"risk_pressure": 0.9}})") << false;
    QTest::newRow("a signal written twice")
        << QByteArray(R"({"metrics": {"harm_pressure": 0.1, "harm_pressure": "x"}})") << false;
    QTest::newRow("a label score written twice")
        << QByteArray(R"({"top_labels": [{"label": "harm.darvo", "score": 0.1, "score": 0.9}]})") << false;
    QTest::newRow("an escaped key") << QByteArray(R"({"metrics": {"harm\u005fpressure": 0.5, "risk_pressure": 0.2}})")
                                    << false;
    QTest::newRow("an escaped key of the point") << QByteArray(R"({"ts\u005fms": 1700000000000})") << false;
    QTest::newRow("an escaped text") << QByteArray(R"({"direction": "se\u006et"})") << false;
    // Even a text that is only stepped over counts: its escaped quotes do not end the string, and
    // the reader declines rather than work that out.
    QTest::newRow("an escape in a text stepped over")
        << QByteArray(R"({"note": "a \"quote\"", "ts_ms": 1700000000000})") << false;
    QTest::newRow("a text beyond ASCII") << QByteArray(R"({"note": "café", "ts_ms": 1700000000000})") << false;
    // Forty nested lists are valid JSON, yet deeper than the reader follows; the shallow nesting
    // in the row of stepped-over members is still taken.
    QTest::newRow("deep nesting") << QByteArray(R"({"extra": )" + QByteArray(40, '[') + QByteArray(40, ']') + "}")
                                  << false;
    // 1e-310 is under the smallest normal double, about 2.2e-308. The random test further down
    // allows the same exception.
    QTest::newRow("a number below the normal ones") << QByteArray(R"({"metrics": {"harm_pressure": 1e-310}})") << false;
    // The number is 82 characters long: "0." and eighty ones.
    QTest::newRow("a number written long")
        << QByteArray(R"({"metrics": {"harm_pressure": 0.)" + QByteArray(80, '1') + "}}") << false;
    // JSON asks for a digit on both sides of the point. The test stops once the reader returns
    // nothing, so what the parser makes of this row and the next is not checked.
    QTest::newRow("a fraction without a leading digit") << QByteArray(R"({"metrics": {"harm_pressure": .5}})") << false;
    QTest::newRow("a fraction without digits") << QByteArray(R"({"metrics": {"harm_pressure": 1.}})") << false;

    // Not JSON: left to the parser, which refuses it.
    QTest::newRow("a number past the range of a double")
        << QByteArray(R"({"metrics": {"harm_pressure": 1e400}})") << false;
    QTest::newRow("a leading zero") << QByteArray(R"({"metrics": {"harm_pressure": 01}})") << false;
    QTest::newRow("a plus sign") << QByteArray(R"({"metrics": {"harm_pressure": +1}})") << false;
    QTest::newRow("an exponent without digits") << QByteArray(R"({"ts_ms": 1e})") << false;
    QTest::newRow("a word misspelt") << QByteArray(R"({"note": tru, "ts_ms": 1})") << false;
    QTest::newRow("a trailing comma") << QByteArray(R"({"ts_ms": 1,})") << false;
    QTest::newRow("a missing colon") << QByteArray(R"({"ts_ms" 1})") << false;
    QTest::newRow("a key without quotes") << QByteArray(R"({ts_ms: 1})") << false;
    QTest::newRow("brackets crossed") << QByteArray(R"({"extra": [1}, "ts_ms": 1})") << false;
    // The object itself is complete, so the reader has to look past its closing brace before it
    // accepts the text.
    QTest::newRow("something after the object") << QByteArray(R"({"ts_ms": 1} x)") << false;
    // 17000 is a whole number as it stands, and only the absent brace shows that the text was cut.
    QTest::newRow("truncated in a number") << QByteArray(R"({"ts_ms": 17000)") << false;
    QTest::newRow("truncated in a text") << QByteArray(R"({"direction": "sen)") << false;
    QTest::newRow("truncated in a source") << QByteArray(R"({"metrics": {"harm_pressure": 0.5})") << false;
    QTest::newRow("truncated in the labels")
        << QByteArray(R"({"top_labels": [{"label": "harm.darvo", "score": 0.9})") << false;
    QTest::newRow("truncated after a key") << QByteArray(R"({"ts_ms")") << false;
    // The root is a list, which cannot become a point even though the object inside it could.
    QTest::newRow("not an object") << QByteArray(R"([{"ts_ms": 1}])") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

// Rows for a bound of 10, the value the test passes to read(). Ten characters are still taken and
// eleven are not, for keys as well as for values.
void longTextRows()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("straight");
    QTest::newRow("a value at the bound") << QByteArray(R"({"note": "0123456789"})") << true;
    QTest::newRow("a value past the bound") << QByteArray(R"({"note": "0123456789a"})") << false;
    QTest::newRow("a key past the bound") << QByteArray(R"({"0123456789a": 1})") << false;
    // "top_labels" has exactly ten characters and passes, so it is the eleven of "emotion.joy"
    // that cause the refusal.
    QTest::newRow("a label past the bound")
        << QByteArray(R"({"top_labels": [{"label": "emotion.joy", "score": 0.5}]})") << false;
}

} // namespace

class FlowPointTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A point read from its text is the point its parsed object gives, measure for measure; a text the
    // reader does not take as plain (or that is not JSON) it leaves to the parser.
    void readsAsTheParsedObject_data() { readsAsTheParsedObjectRows(); }

    // Runs a row through FlowPointText::read and through FlowReadings::Reader::addText, which must
    // agree on whether the text is taken. Only then are the point and the readings compared with
    // those from the parsed object.
    void readsAsTheParsedObject()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, straight);

        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
        const bool json = error.error == QJsonParseError::NoError && parsed.isObject();
        const std::optional<FlowPoint> read = FlowPointText::read(text);
        QCOMPARE(read.has_value(), straight);
        FlowReadings::Reader reader(1);
        QCOMPARE(reader.addText(text), straight);
        // A declined text has no point to compare, so the rows marked false end here.
        if (!read)
            return;
        // The reader may not be more lenient than the parser: whatever it takes must also parse,
        // and as an object.
        QVERIFY(json);
        QCOMPARE(describe(*read), describe(FlowPoint(parsed.object())));
        QCOMPARE(reader.take(), readingsOf(parsed.object()));
    }

    // Numbers written every way JSON allows read to the very double the parser makes of them, in a
    // signal and as a time.
    void numbersReadAsTheParserReadsThem()
    {
        // A fixed seed, and a generator whose sequence the C++ standard defines, make the same
        // spellings on every run, so a failure can be repeated.
        std::mt19937 random(66);
        const auto below = [&random](int n) { return int(random() % unsigned(n)); };
        for (int i = 0; i < 4000; ++i) {
            // A quarter of the numbers begin with 0. Since up to 19 digits may follow, some
            // spellings have a forbidden leading zero, such as 042, and cover the refusals too.
            QByteArray digits = below(4) == 0 ? QByteArray("0") : QByteArray::number(1 + below(9));
            for (int length = below(20); length > 0; --length)
                digits.append(char('0' + below(10)));
            QByteArray spelling = (below(3) == 0 ? "-" : "") + digits;
            if (below(2) == 0) {
                spelling += '.';
                for (int length = 1 + below(20); length > 0; --length)
                    spelling.append(char('0' + below(10)));
            }
            if (below(2) == 0) {
                spelling += below(2) ? 'e' : 'E';
                spelling += below(3) == 0 ? "-" : below(2) ? "+" : "";
                // A third of the exponents reach up to 329, enough to overflow a double or fall
                // below its normal range; the rest stay under 25. A spelling is at most 47
                // characters long, well short of the 82 refused in the table above.
                spelling += QByteArray::number(below(3) == 0 ? below(330) : below(25));
            }
            const QByteArray text = R"({"ts_ms": )" + spelling + R"(, "metrics": {"harm_pressure": )" + spelling + "}}";
            QJsonParseError error;
            const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
            const std::optional<FlowPoint> read = FlowPointText::read(text);
            if (!read) {
                // Only a number the parser refuses, or reads below the normal doubles, is left to it.
                const double value = parsed.object().value(u"ts_ms").toDouble();
                // A failed parse leaves the value at 0, but then the first condition already
                // holds. Zero is not subnormal, so a spelling that the parser rounds down to zero
                // has to be taken by the reader.
                QVERIFY2(error.error != QJsonParseError::NoError || std::fpclassify(value) == FP_SUBNORMAL,
                    spelling.constData());
                continue;
            }
            QVERIFY2(error.error == QJsonParseError::NoError, spelling.constData());
            const FlowPoint expected(parsed.object());
            QCOMPARE(describe(*read), describe(expected));
            // "metrics" is the only source in this text, so it sits at index 0 in both points.
            QCOMPARE(number(*read->sources().at(0).value(u"harm_pressure")),
                number(*expected.sources().at(0).value(u"harm_pressure")));
        }
    }

    // A text longer than the bound the caller gives is left to the parser, as one that would be cut.
    void longTextsAreLeftToTheParser_data() { longTextRows(); }

    void longTextsAreLeftToTheParser()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, straight);
        QCOMPARE(FlowPointText::read(text, 10).has_value(), straight);
        // Without the small bound the same text is read, which proves that its length alone caused
        // the refusal above.
        QVERIFY(FlowPointText::read(text).has_value());
    }
};

QV_TEST_CLASS(FlowPointTextTest)
#include "FlowPointTextTest.moc"

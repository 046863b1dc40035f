/*
 * Checks how SignalLabData turns a report's progression JSON into days, message counts and a list
 * of signals, and which input it refuses. Small JSON texts are put together from fragments, parsed
 * into an object and handed to fromProgression, whose empty optional means refusal; the tests then
 * compare the accessors with hand-worked values. The tests with a data table take their input and
 * expected result from the slot of the same name ending in _data. Further tests cover the fixed
 * tables of families, lenses and zones, the separate homepage format, and the built-in sample
 * report read from end to end.
 */
#include "TestRegistry.h"

#include "core/exhibits/TaxonomyModel.h"
#include "core/report/ReportPayload.h"
#include "core/signallab/SignalLabData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv;

// The ms column of parseDay_data keeps this type in a QVariant, which takes types known to Qt's
// metatype system. The macro has to stand at global scope, so it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Fixtures passed here must be valid JSON with an object at the top. The assertion stops a debug
// build on a mistyped fixture; where assertions are compiled out, document.object() gives an empty
// object instead.
QJsonObject object(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    Q_ASSERT(document.isObject());
    return document.object();
}

// Fixes the two names and passes no turning points, so a test varies nothing but the JSON. An
// empty optional is the refusal the tests look for.
std::optional<SignalLabData> read(const QByteArray& json)
{
    return SignalLabData::fromProgression(object(json), QStringLiteral("Ana"), QStringLiteral("Ben"), {});
}

// Three days; the user sent 4, 2 and 0 messages, the other person 3, 0 and 5.
QByteArray threeDays(const QByteArray& youCounts, const QByteArray& partnerCounts, const QByteArray& labels)
{
    // The arguments are spliced in as bare fragments: counts are "label": [..] members without the
    // outer braces, and labels are array elements without the brackets. Empty labels therefore
    // give "labels": [], which leaves the choice of candidates to the keys of the count objects.
    return R"({"x": ["2024-03-01", "2024-03-02", "2024-03-03"],
               "sender_message_counts": {"you": [4, 2, 0], "partner": [3, 0, 5]},
               "by_sender_counts": {"you": {)"
        + youCounts + R"(}, "partner": {)" + partnerCounts + R"(}},
               "labels": [)"
        + labels + "]}";
}

// Refused data and an empty library both come out as an empty list. A test that has to tell them
// apart must check the optional itself, as refusesOrTrims does.
QStringList libraryLabels(const std::optional<SignalLabData>& data)
{
    QStringList labels;
    if (data) {
        for (const auto& signal : data->library())
            labels.append(signal.label);
    }
    return labels;
}

// Milliseconds since the epoch at midnight UTC, as a double like the timestamps under test. Fixing
// UTC keeps the expected values the same whatever time zone the machine is set to.
double utcDay(int year, int month, int day)
{
    return double(QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
}

} // namespace

class SignalLabDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheProgression()
    {
        // The user's affection list has a fourth entry, 9, for a report of three days. It must be
        // cut off: 2+1+0 from the user and 1+0+3 from the other person make the total of 7 checked
        // below, not 16.
        const auto data = read(threeDays(R"("act.apologize": [1, 0, 0], "emotion.affection": [2, 1, 0, 9])",
            R"("act.apologize": [0, 0, 2], "emotion.affection": [1, 0, 3])",
            R"({"label": "act.apologize"}, {"label": "emotion.affection"})"));
        QVERIFY(data);
        QCOMPARE(data->dates(), QStringList({"2024-03-01", "2024-03-02", "2024-03-03"}));
        QCOMPARE(data->timestamps(), QList<double>({utcDay(2024, 3, 1), utcDay(2024, 3, 2), utcDay(2024, 3, 3)}));
        QCOMPARE(data->messagesYou(), QList<qint64>({4, 2, 0}));
        QCOMPARE(data->messagesThem(), QList<qint64>({3, 0, 5}));
        // Vocabulary order: affection (positive bonding) is listed after apologise (repair) there.
        QCOMPARE(libraryLabels(data), QStringList({"act.apologize", "emotion.affection"}));
        const auto affection = data->sources().value(QStringLiteral("emotion.affection"));
        QCOMPARE(affection.countsYou, QList<qint64>({2, 1, 0}));
        QCOMPARE(affection.countsThem, QList<qint64>({1, 0, 3}));
        QCOMPARE(affection.total, 7);
        QCOMPARE(data->sources().size(), 2);
        QCOMPARE(data->youLabel(), QStringLiteral("Ana"));
        QCOMPARE(data->themLabel(), QStringLiteral("Ben"));
        QVERIFY(!data->isEmpty());

        // signal() looks a label up among the signals that were kept. The harm.darvo lookup
        // further down must find nothing, since that label has no counts in this report.
        const auto apology = data->signal(u"act.apologize");
        QVERIFY(apology);
        QCOMPARE(apology->name, QStringLiteral("Apologize"));
        QCOMPARE(apology->family, QStringLiteral("repair_reconciliation"));
        QCOMPARE(apology->familyName, QStringLiteral("Repair & reconciliation"));
        QVERIFY(!data->signal(u"harm.darvo"));
    }

    void searchTextJoinsNameLabelAndFamily()
    {
        // The display label "Reaching back" is given on purpose: a vocabulary label takes its name
        // from the label itself, so the text must turn up neither in the name nor in the search
        // text.
        const auto data = read(threeDays(R"("act.repair_attempt": [1, 0, 0])", R"("act.repair_attempt": [0, 0, 1])",
            R"({"label": "act.repair_attempt", "display_label": "Reaching back"})"));
        QVERIFY(data);
        const auto signal = data->signal(u"act.repair_attempt");
        QCOMPARE(signal->name, QStringLiteral("Repair Attempt"));
        // Three parts joined by spaces: the name in lower case, the label with its dot and
        // underscore turned into spaces, and the family name in lower case. The "&" of the family
        // name stays.
        QCOMPARE(signal->search, QStringLiteral("repair attempt act repair attempt repair & reconciliation"));
    }

    void refusesOrTrims_data()
    {
        // An empty library column means that read must refuse the whole report. The rows share the
        // three fragments below, so each one differs from "complete" in the part it is about.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("library");
        const QStringList none;
        // The shared fragments are members without outer braces, which the rows add. They hold no
        // "labels", so the signals come from the keys of by_sender_counts.
        const QByteArray bySender = R"("by_sender_counts": {"you": {"act.apologize": [1, 0, 0]},
                                                         "partner": {"act.apologize": [0, 1, 0]}})";
        const QByteArray days = R"("x": ["2024-03-01", "2024-03-02", "2024-03-03"])";
        const QByteArray messages = R"("sender_message_counts": {"you": [1, 1, 1], "partner": [1, 1, 1]})";
        QTest::newRow("complete") << "{" + days + "," + messages + "," + bySender + "}"
                                  << QStringList {"act.apologize"};
        QTest::newRow("no message counts") << "{" + days + "," + bySender + "}" << none;
        QTest::newRow("no days") << "{" + messages + "," + bySender + "}" << none;
        QTest::newRow("empty days") << R"({"x": [],)" + messages + "," + bySender + "}" << none;
        QTest::newRow("days not a list") << R"({"x": "2024-03-01",)" + messages + "," + bySender + "}" << none;
        QTest::newRow("counts without you")
            << "{" + days + "," + messages + R"(, "by_sender_counts": {"partner": {"act.apologize": [0, 1, 0]}}})"
            << none;
        // "them" stands in for "partner" when that key is absent.
        QTest::newRow("them in place of partner")
            << "{" + days + "," + messages + R"(, "by_sender_counts": {"you": {"act.apologize": [1, 0, 0]},
                                            "them": {"act.apologize": [0, 1, 0]}}})"
            << QStringList {"act.apologize"};
        // A "partner" key that is present is the one that counts, even with the wrong type. The
        // usable "them" object beside it does not rescue the report.
        QTest::newRow("partner a list, them an object") << "{" + days + "," + messages
                + R"(, "by_sender_counts": {"you": {"act.apologize": [1, 0, 0]}, "partner": [],
                                            "them": {"act.apologize": [0, 1, 0]}}})"
                                                        << none;
        QTest::newRow("message counts a list")
            << "{" + days + R"(, "sender_message_counts": [1, 1, 1],)" + bySender + "}" << none;
        // Message counts must cover the days: two entries for three days refuse the report. Longer
        // lists are cut instead, as keepsTheFirstDaysOfLongerLists shows.
        QTest::newRow("you sent two entries for three days")
            << "{" + days + R"(, "sender_message_counts": {"you": [1, 1], "partner": [1, 1, 1]},)" + bySender + "}"
            << none;
        QTest::newRow("other person through them")
            << "{" + days + R"(, "sender_message_counts": {"you": [1, 1, 1], "them": [1, 1, 1]},)" + bySender + "}"
            << QStringList {"act.apologize"};
        // One unreadable day refuses the whole report; the two good days beside it are not kept on
        // their own. The next two rows hold to the same rule.
        QTest::newRow("day without dashes")
            << R"({"x": ["20240301", "2024-03-02", "2024-03-03"],)" + messages + "," + bySender + "}" << none;
        // 2024 is a leap year, so the 29th is a real day and the 30th alone causes the refusal. It
        // must not roll over to 1 March.
        QTest::newRow("thirtieth of February")
            << R"({"x": ["2024-02-28", "2024-02-29", "2024-02-30"],)" + messages + "," + bySender + "}" << none;
        QTest::newRow("a number for a day")
            << R"({"x": [2024, "2024-03-02", "2024-03-03"],)" + messages + "," + bySender + "}" << none;
        // Two counts for three days drop the signal rather than filling the gap with zero. As it
        // was the only one, nothing is left to show and the report is refused.
        QTest::newRow("short counts drop the only signal")
            << "{" + days + "," + messages + R"(, "by_sender_counts": {"you": {"act.apologize": [1, 0]},
                                            "partner": {"act.apologize": [0, 1, 0]}}})"
            << none;
        // Being named in "labels" is not enough: a signal needs a list of counts on both sides. A
        // side without a list is not read as zeros.
        QTest::newRow("a signal without counts on one side") << "{" + days + "," + messages
                + R"(, "by_sender_counts": {"you": {"act.apologize": [1, 0, 0]}, "partner": {}},
                       "labels": [{"label": "act.apologize"}]})"
                                                             << none;
    }

    void refusesOrTrims()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, library);
        const auto data = read(json);
        // Checked apart from the labels because libraryLabels gives the same empty list for a
        // refusal and for data without signals. A report with no usable signal must be refused,
        // not returned empty.
        QCOMPARE(bool(data), !library.isEmpty());
        QCOMPARE(libraryLabels(data), library);
    }

    void keepsTheFirstDaysOfLongerLists()
    {
        // The number of days decides the length, and each list is cut to it separately: five, four
        // and four entries all become three. The 7s at the end must not reach the total, which is
        // 1+1+1+2+2+2 = 9 and would be 23 with them.
        const auto data = read(R"({"x": ["2024-03-01", "2024-03-02", "2024-03-03"],
            "sender_message_counts": {"you": [1, 2, 3, 4, 5], "partner": [6, 7, 8, 9]},
            "by_sender_counts": {"you": {"act.apologize": [1, 1, 1, 7]}, "partner": {"act.apologize": [2, 2, 2, 7]}}})");
        QVERIFY(data);
        QCOMPARE(data->messagesYou(), QList<qint64>({1, 2, 3}));
        QCOMPARE(data->messagesThem(), QList<qint64>({6, 7, 8}));
        QCOMPARE(data->sources().value(QStringLiteral("act.apologize")).countsYou, QList<qint64>({1, 1, 1}));
        QCOMPARE(data->sources().value(QStringLiteral("act.apologize")).total, 9);
    }

    void daysWithATimeReadAsTheirMidnight()
    {
        // The day's text is kept as it was written, time included, while its timestamp falls back
        // to midnight UTC. Dates and timestamps are thus two views of the same day and need not
        // match as text.
        const auto data = read(R"({"x": ["2024-03-05T18:30:00Z"],
            "sender_message_counts": {"you": [1], "partner": [1]},
            "by_sender_counts": {"you": {"act.apologize": [1]}, "partner": {"act.apologize": [0]}}})");
        QVERIFY(data);
        QCOMPARE(data->dates(), QStringList {"2024-03-05T18:30:00Z"});
        QCOMPARE(data->timestamps(), QList<double> {utcDay(2024, 3, 5)});
    }

    void malformedCountsReadAsZero()
    {
        // 1e300 is no count; 2^53 still is.
        const auto data = read(R"({"x": ["2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04", "2024-03-05",
                                         "2024-03-06", "2024-03-07"],
            "sender_message_counts": {"you": [2.9, -1.5, true, false, "7", null, 1e300],
                                      "partner": [9007199254740992, 9007199254740994, -1e300, {}, [], 1, 1]},
            "by_sender_counts": {"you": {"act.apologize": [1, 1, 1, 1, 1, 1, 1]},
                                 "partner": {"act.apologize": [9007199254740992, 9007199254740992,
                                     9007199254740992, 9007199254740992, 0, 0, 0]}}})");
        QVERIFY(data);
        // Fractions are cut towards zero, so 2.9 gives 2 and -1.5 gives -1, and a negative count
        // stays negative. true counts as 1; false, the text "7", null and the huge 1e300 give 0.
        QCOMPARE(data->messagesYou(), QList<qint64>({2, -1, 1, 0, 0, 0, 0}));
        // 9007199254740992 is 2^53 and is kept; the next whole number a double can hold, 2^53 + 2,
        // already reads as 0. So do -1e300, the object and the list, and none of them refuses the
        // report.
        QCOMPARE(data->messagesThem(), QList<qint64>({9007199254740992, 0, 0, 0, 0, 1, 1}));
        // Seven ones from the user and four times 2^53 from the other person. The sum goes past
        // 2^53, so it has to be added up as 64-bit integers; a double could not hold it exactly.
        QCOMPARE(data->sources().value(QStringLiteral("act.apologize")).total, 4 * 9007199254740992LL + 7);
    }

    void totalsStopAtTheEndOfTheRange()
    {
        // 1100 days are chosen so that the sum leaves the 64-bit range. With 2^53 a day, 1024 days
        // reach 2^63, one more than the largest qint64, so one side alone is already too much and
        // both sides together are about twice that.
        QByteArray days;
        QByteArray huge;
        QByteArray ones;
        for (int i = 0; i < 1100; ++i) {
            // The separator goes in front of each entry but the first, because JSON does not allow
            // a comma at the end of a list.
            const QByteArray sep = i ? "," : "";
            days += sep + '"' + QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1() + '"';
            huge += sep + "9007199254740992";
            ones += sep + "1";
        }
        const auto data = read(R"({"x": [)" + days + R"(], "sender_message_counts": {"you": [)" + ones
            + R"(], "partner": [)" + ones + R"(]}, "by_sender_counts": {"you": {"act.apologize": [)" + huge
            + R"(]}, "partner": {"act.apologize": [)" + huge + "]}}}");
        QVERIFY(data);
        // The total must stop at the largest value instead of wrapping round to a negative number,
        // which would put the most counted signal last in any ordering by total.
        QCOMPARE(data->sources().value(QStringLiteral("act.apologize")).total, std::numeric_limits<qint64>::max());
    }

    void candidateLabels_data()
    {
        // The library column fixes the order as well as the choice of labels, and names runs
        // parallel to it. Labels from the vocabulary come first, free text after them.
        QTest::addColumn<QByteArray>("youCounts");
        QTest::addColumn<QByteArray>("labels");
        QTest::addColumn<QStringList>("library");
        QTest::addColumn<QStringList>("names");
        const QByteArray three = "[1, 1, 1]";
        // "Stonewalling" stands first in the counts and in the labels, yet comes after harm.darvo.
        // Its display label becomes its name, which a vocabulary label does not allow, as a later
        // row shows.
        QTest::newRow("free text after the vocabulary")
            << QByteArray(R"("Stonewalling": )" + three + R"(, "harm.darvo": )" + three)
            << QByteArray(R"({"label": "Stonewalling", "display_label": "Shutting down"}, {"label": "harm.darvo"})")
            << QStringList {"harm.darvo", "Stonewalling"} << QStringList {"Darvo", "Shutting down"};
        QTest::newRow("free text named by itself")
            << QByteArray(R"("Stonewalling": )" + three) << QByteArray(R"({"label": "Stonewalling"})")
            << QStringList {"Stonewalling"} << QStringList {"Stonewalling"};
        QTest::newRow("vocabulary label keeps its own name")
            << QByteArray(R"("sex.heal.clear_ask": )" + three)
            << QByteArray(R"({"label": "sex.heal.clear_ask", "display_label": "Asking clearly"})")
            << QStringList {"sex.heal.clear_ask"} << QStringList {"Clear Ask"};
        // A lower-case start, a digit, a dot, a dash, an underscore and a single letter each rule
        // a label out. "Ok then" passes, so the capital is needed at the start of the text but not
        // on the later words.
        QTest::newRow("free text must be capitalised words")
            << QByteArray(R"("stonewalling": )" + three + R"(, "Top 5": )" + three + R"(, "Not.this": )" + three
                   + R"(, "Not-this": )" + three + R"(, "Not_this": )" + three + R"(, "X": )" + three
                   + R"(, "Ok then": )" + three)
            << QByteArray(R"({"label": "stonewalling"}, {"label": "Top 5"}, {"label": "Not.this"},
                             {"label": "Not-this"}, {"label": "Not_this"}, {"label": "X"}, {"label": "Ok then"})")
            << QStringList {"Ok then"} << QStringList {"Ok then"};
        // Capitals have lower codes than small letters, so "AB" comes before "Aa". "Aa" is the
        // beginning of "Aa b" and goes ahead of it, and "Ab" comes last because b follows a. A
        // locale-aware sort could give another order.
        QTest::newRow("free text sorts by character codes")
            << QByteArray(R"("Ab": )" + three + R"(, "Aa b": )" + three + R"(, "Aa": )" + three + R"(, "AB": )" + three)
            << QByteArray(R"({"label": "Ab"}, {"label": "Aa b"}, {"label": "Aa"}, {"label": "AB"})")
            << QStringList {"AB", "Aa", "Aa b", "Ab"} << QStringList {"AB", "Aa", "Aa b", "Ab"};
        // With an empty list of labels the keys of the counts become the candidates, under the
        // same rules: "quiet" is turned down here for its small letter.
        QTest::newRow("no labels: every key of both sides")
            << QByteArray(R"("harm.darvo": )" + three + R"(, "Quiet": )" + three + R"(, "quiet": )" + three)
            << QByteArray() << QStringList {"harm.darvo", "Quiet"} << QStringList {"Darvo", "Quiet"};
        // The second entry replaces "First", but the third has no display label and leaves
        // "Second" in place. An entry without a name does not erase an earlier one.
        QTest::newRow("later duplicate replaces the display name")
            << QByteArray(R"("Quiet": )" + three)
            << QByteArray(
                   R"({"label": "Quiet", "display_label": "First"}, {"label": "Quiet", "display_label": "Second"},
                             {"label": "Quiet"})")
            << QStringList {"Quiet"} << QStringList {"Second"};
        // The bare text "harm.darvo", the 4 and the numeric label are skipped without refusing the
        // report. harm.darvo has counts but stays out all the same: once a usable label is listed,
        // the keys of the counts no longer add candidates.
        QTest::newRow("labels that are not objects or texts are passed over")
            << QByteArray(R"("Quiet": )" + three + R"(, "harm.darvo": )" + three)
            << QByteArray(R"("harm.darvo", 4, {"label": 7}, {"label": "Quiet"})") << QStringList {"Quiet"}
            << QStringList {"Quiet"};
    }

    void candidateLabels()
    {
        QFETCH(QByteArray, youCounts);
        QFETCH(QByteArray, labels);
        QFETCH(QStringList, library);
        QFETCH(QStringList, names);
        // The other person's counts mirror the user's, so only the candidate rules decide.
        const auto data = read(threeDays(youCounts, youCounts, labels));
        // Each row expects at least one label, so a refused report fails here and leaves the test.
        // The lines below rely on that when they use data without checking it.
        QCOMPARE(libraryLabels(data), library);
        QStringList actualNames;
        for (const auto& signal : data->library())
            actualNames.append(signal.name);
        QCOMPARE(actualNames, names);
        for (const auto& signal : data->library()) {
            // A dot tells the two kinds apart, because free text with a dot is not accepted. Free
            // text belongs to no vocabulary family and is gathered under one of its own.
            if (!signal.label.contains(u'.')) {
                QCOMPARE(signal.family, QStringLiteral("report_signals"));
                QCOMPARE(signal.familyName, QStringLiteral("Report signals"));
            }
        }
    }

    void laterDuplicateLabelReplacesTheCounts()
    {
        // The counts come from the same objects either way; the later element only changes the name.
        const auto data = read(threeDays(R"("Quiet": [3, 0, 1])", R"("Quiet": [0, 0, 2])",
            R"({"label": "Quiet", "display_label": "Hush"}, {"label": "Quiet"})"));
        QVERIFY(data);
        // The later entry has no display label, so the earlier "Hush" must survive it.
        QCOMPARE(data->signal(u"Quiet")->name, QStringLiteral("Hush"));
        // 3+0+1 from the user and 0+0+2 from the other person. Adding the counts once per listing
        // would give 12.
        QCOMPARE(data->sources().value(QStringLiteral("Quiet")).total, 6);
    }

    // A label listed thousands of times over a long run of days is one entry, so its counts are read
    // once rather than once per listing.
    void aRepeatedLabelIsListedOnce()
    {
        // Even turns add harm.darvo and odd turns add Quiet, 2500 times each. The two entries
        // after the loop give Quiet a name at last and bring in Loud, which makes three different
        // labels in 5002 entries.
        QByteArray labels;
        for (int i = 0; i < 5000; ++i) {
            labels += i == 0 ? "" : ",";
            labels += i % 2 ? R"({"label": "Quiet"})" : R"({"label": "harm.darvo", "display_label": "Flip"})";
        }
        labels += R"(, {"label": "Quiet", "display_label": "Hush"}, {"label": "Loud"})";
        const QJsonObject progression = object(threeDays(R"("Quiet": [1, 0, 1])", R"("Quiet": [0, 0, 2])", labels));
        // The list keeps the order of first appearance, while a display name may arrive later:
        // Quiet stays second although "Hush" comes with its last listing. A label that was given
        // no display name carries nullopt, as Loud does.
        const QList<SignalLabData::ListedLabel> listed = SignalLabData::listedLabels(progression);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.at(0), (SignalLabData::ListedLabel {"harm.darvo", QStringLiteral("Flip")}));
        QCOMPARE(listed.at(1), (SignalLabData::ListedLabel {"Quiet", QStringLiteral("Hush")}));
        QCOMPARE(listed.at(2), (SignalLabData::ListedLabel {"Loud", std::nullopt}));
        const auto data = SignalLabData::fromProgression(progression, "Ana", "Ben", {});
        QVERIFY(data);
        // harm.darvo and Loud are listed but have no counts, so they are dropped when the library
        // is built. listedLabels itself does not look at the counts.
        QCOMPARE(libraryLabels(data), QStringList {"Quiet"});
        QCOMPARE(data->library().front().name, QStringLiteral("Hush"));
        QCOMPARE(data->sources().value(QStringLiteral("Quiet")).total, 4);
    }

    // A report naming thousands of its own signals keeps those counted most, in the order of their names.
    void reportSignalsAreBounded_data()
    {
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("kept");
        // Read from the class rather than written out here, so the rows on either side of the
        // limit move with it.
        const int bound = int(SignalLabData::maxReportSignals);
        QTest::newRow("at the bound") << bound << bound;
        QTest::newRow("one over") << bound + 1 << bound;
        QTest::newRow("thousands") << 3000 << bound;
    }

    void reportSignalsAreBounded()
    {
        QFETCH(int, labels);
        QFETCH(int, kept);
        // "Sigaaa", "Sigaab" …: the later the name, the more it was counted. A label whose lists are
        // shorter than the days never counts against the bound.
        const auto name = [](int i) {
            QString text = QStringLiteral("Sig");
            // The divisor runs through 676, 26 and 1 and then becomes 0, which gives three letters
            // in base 26. For i = 27 they are a, b and b, so the name is "Sigabb". The fixed width
            // makes the order of the names the order of the numbers, and 3000 is well below the
            // 17576 names available.
            for (int d = 676; d >= 1; d /= 26)
                text.append(QChar(u'a' + (i / d) % 26));
            return text;
        };
        // "Short" has empty lists for a report of one day. If it took up a place, the row at the
        // bound would lose one of its real signals.
        QJsonObject you {{"Short", QJsonArray {}}};
        QJsonObject partner {{"Short", QJsonArray {}}};
        for (int i = 0; i < labels; ++i) {
            // The count is the number itself, so name(0) has a total of 0. In the row at the bound
            // it must still be kept: a signal that was never counted is dropped for lack of room,
            // not for its zero.
            you.insert(name(i), QJsonArray {i});
            partner.insert(name(i), QJsonArray {0});
        }
        const QJsonObject progression {{"x", QJsonArray {"2024-03-01"}},
            {"sender_message_counts", QJsonObject {{"you", QJsonArray {5}}, {"partner", QJsonArray {5}}}},
            {"by_sender_counts", QJsonObject {{"you", you}, {"partner", partner}}}};
        const auto data = SignalLabData::fromProgression(progression, "Ana", "Ben", {});
        QVERIFY(data);
        const QStringList library = libraryLabels(data);
        QCOMPARE(library.size(), kept);
        QCOMPARE(data->sources().size(), kept);
        // The survivors are the last ones numbered, since those were counted most. With one label
        // over the bound, name(0) goes and name(1) comes first.
        QCOMPARE(library.front(), name(labels - kept));
        QCOMPARE(library.back(), name(labels - 1));
        // The choice is made by total but the result is in the order of the names, so the most
        // counted signal stands at the end here and not at the front.
        QStringList sorted = library;
        sorted.sort();
        QCOMPARE(library, sorted);
    }

    void humanize_data()
    {
        // The name comes from the last part between dots that is not empty. Dashes and underscores
        // become spaces, and each word gets a capital at its start.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("two parts") << "act.repair_attempt"
                                   << "Repair Attempt";
        QTest::newRow("three parts") << "sex.heal.clear_ask"
                                     << "Clear Ask";
        QTest::newRow("one word") << "harm.darvo"
                                  << "Darvo";
        QTest::newRow("dashes and spaces") << "topic.long-distance plan"
                                           << "Long Distance Plan";
        // The rest of a word is left alone, so an abbreviation such as PDF is not turned into
        // small letters.
        QTest::newRow("rest of the word unchanged") << "act.sendPDF"
                                                    << "SendPDF";
        QTest::newRow("no dot") << "plain_label"
                                << "Plain Label";
        // The empty part after the last dot is passed over, which leaves "darvo". When nothing but
        // dots is given, no part remains and the name is empty.
        QTest::newRow("trailing dot") << "harm.darvo."
                                      << "Darvo";
        QTest::newRow("only dots") << "..."
                                   << "";
    }

    void humanize()
    {
        QFETCH(QString, label);
        QFETCH(QString, name);
        QCOMPARE(SignalLabData::humanize(label), name);
    }

    void parseDay_data()
    {
        QTest::addColumn<QString>("text");
        // An empty optional means the text is not a day. It has to differ from 0.0, which is the
        // valid result for 1 January 1970.
        QTest::addColumn<std::optional<double>>("ms");
        const std::optional<double> none;
        QTest::newRow("day") << "2024-03-05" << std::optional(utcDay(2024, 3, 5));
        QTest::newRow("day and time") << "2024-03-05T18:30:00Z" << std::optional(utcDay(2024, 3, 5));
        QTest::newRow("single digits") << "2024-3-5" << std::optional(utcDay(2024, 3, 5));
        QTest::newRow("first day of the epoch") << "1970-01-01" << std::optional(0.0);
        // Days before the epoch are negative: one day is 24 * 60 * 60 * 1000 = 86400000
        // milliseconds.
        QTest::newRow("before the epoch") << "1969-12-31" << std::optional(-86400000.0);
        QTest::newRow("leap day") << "2024-02-29" << std::optional(utcDay(2024, 2, 29));
        QTest::newRow("no leap day") << "2023-02-29" << none;
        QTest::newRow("thirtieth of February") << "2024-02-30" << none;
        QTest::newRow("month 13") << "2024-13-01" << none;
        QTest::newRow("day 0") << "2024-03-00" << none;
        QTest::newRow("digits run together") << "20240305" << none;
        QTest::newRow("two numbers") << "2024-03" << none;
        // Pieces between dashes that are no numbers are dropped, and exactly three numbers must
        // remain. Here "x2024" goes and two are left, so there is no day; the month name further
        // down fails in the same way.
        QTest::newRow("text before") << "x2024-03-05" << none;
        // Dropping the "x" leaves 24, 3 and 5, which make a day in the year 24. The short year is
        // taken as it stands and not moved into the present century.
        QTest::newRow("unreadable piece dropped") << "24-3-x-5" << std::optional(utcDay(24, 3, 5));
        QTest::newRow("four pieces in ten characters") << "1-2-3-4567" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("month name") << "2024-Mar-05" << none;
    }

    void parseDay()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, ms);
        QCOMPARE(SignalLabData::parseDay(text), ms);
    }

    void defaultSignals_data()
    {
        QTest::addColumn<QByteArray>("youCounts");
        QTest::addColumn<QStringList>("expected");
        // The test passes the same counts for both sides, so act.apologize totals 30 against 2 for
        // harm.criticism. It is still left out: the lens is looked at before the totals.
        QTest::newRow("first lens narrowed") << QByteArray(R"("harm.criticism": [1, 0, 0], "act.apologize": [5, 5, 5])")
                                             << QStringList {"harm.criticism"};
        QTest::newRow("first lens whole")
            << QByteArray(R"("harm.criticism": [1, 0, 0], "emotion.affection": [0, 0, 1])")
            << QStringList {"emotion.affection", "harm.criticism"};
        // harm.darvo is counted far more often, but a lens that has a present signal wins over the
        // totals, even when it is not the first lens.
        QTest::newRow("a later lens when the first has nothing")
            << QByteArray(R"("repair.accept": [1, 0, 0], "harm.darvo": [5, 5, 5])") << QStringList {"repair.accept"};
        // Both sides together give emotion.joy 6 and the other three 2 each. Two signals are
        // chosen: the largest, then emotion.anger, which comes first in the library among those
        // that tie.
        QTest::newRow("no lens: the largest totals, ties in library order") << QByteArray(
            R"("harm.darvo": [1, 0, 0], "emotion.anger": [0, 1, 0], "emotion.joy": [3, 0, 0],
                            "Quiet": [0, 0, 1])") << QStringList {"emotion.joy", "emotion.anger"};
        QTest::newRow("one signal") << QByteArray(R"("Quiet": [0, 0, 1])") << QStringList {"Quiet"};
    }

    void defaultSignals()
    {
        QFETCH(QByteArray, youCounts);
        QFETCH(QStringList, expected);
        const auto data = read(threeDays(youCounts, youCounts, {}));
        QVERIFY(data);
        QCOMPARE(data->defaultSignals(), expected);
    }

    void lensesKeepOnlyPresentSignals()
    {
        // The other person's lists hold nothing but zeros, and the signals still count as present.
        // What matters is that a list of full length exists on both sides.
        const auto data = read(threeDays(R"("harm.dismissive": [1, 0, 0], "act.withdraw_silence": [1, 0, 0],
                                            "need.respect": [0, 0, 1])",
            R"("harm.dismissive": [0, 0, 0], "act.withdraw_silence": [0, 0, 0], "need.respect": [0, 0, 0])", {}));
        QVERIFY(data);
        const QList<SignalLabData::Lens> lenses = data->lenses();
        // Lenses without a present signal are left out of lenses(), so two of the five remain.
        // lensTable(), checked at the end, stays complete whatever the report holds.
        QCOMPARE(lenses.size(), 2);
        QCOMPARE(lenses[0].id, QStringLiteral("distance"));
        QCOMPARE(lenses[0].label, QStringLiteral("Pulling away"));
        QCOMPARE(lenses[0].labels, QStringList({"act.withdraw_silence", "harm.dismissive"}));
        QCOMPARE(lenses[1].id, QStringLiteral("needs"));
        QCOMPARE(lenses[1].labels, QStringList {"need.respect"});
        QCOMPARE(SignalLabData::lensTable().size(), 5);
    }

    void familiesPresentInDisplayOrder()
    {
        const auto data = read(threeDays(
            R"("Quiet": [1, 1, 1], "harm.darvo": [1, 1, 1], "emotion.anger": [1, 1, 1], "emotion.joy": [1, 1, 1])",
            R"("Quiet": [1, 1, 1], "harm.darvo": [1, 1, 1], "emotion.anger": [1, 1, 1], "emotion.joy": [1, 1, 1])",
            {}));
        QVERIFY(data);
        // Each entry holds the family's id, its name and how many of its signals are present;
        // harm.darvo and emotion.anger share one family, hence the 2. The order is that of
        // familyOrder(), with the free-text family at the end, not the order of the JSON.
        const QList<SignalLabData::FamilyPresence> expected {
            {"positive_bonding", "Warmth & bonding", 1},
            {"escalation_conflict", "Escalation & conflict", 2},
            {"report_signals", "Report signals", 1},
        };
        QCOMPARE(data->familiesPresent(), expected);
    }

    void familyTables()
    {
        // Ten families have a place in the order, while the table of names below has eleven.
        // report_signals is the extra one: it needs a name but is not part of this list. Changing
        // the order here changes what familiesPresent() returns.
        QCOMPARE(SignalLabData::familyOrder(),
            QStringList({"positive_bonding", "repair_reconciliation", "vulnerability_markers", "investment_commitment",
                "intimacy_sexual", "coordination_context", "withdrawal_avoidance", "escalation_conflict",
                "control_dominance", "risk_safety"}));
        const QHash<QString, QString> labels {
            {"positive_bonding", "Warmth & bonding"},
            {"repair_reconciliation", "Repair & reconciliation"},
            {"vulnerability_markers", "Vulnerability"},
            {"investment_commitment", "Investment & future planning"},
            {"intimacy_sexual", "Intimacy"},
            {"coordination_context", "Coordination & context"},
            {"withdrawal_avoidance", "Withdrawal & avoidance"},
            {"escalation_conflict", "Escalation & conflict"},
            {"control_dominance", "Control & pressure"},
            {"risk_safety", "Safety risk"},
            {"report_signals", "Report signals"},
        };
        QCOMPARE(SignalLabData::familyLabels(), labels);
    }

    void zoneTable()
    {
        const QList<SignalLabData::Zone>& zones = SignalLabData::zones();
        QCOMPARE(zones.size(), 3);
        QStringList ids;
        for (const auto& zone : zones) {
            QCOMPARE(zone.ranges.size(), 3);
            // Each range is flattened into one text of zone id, range id and its three captions. A
            // single comparison then covers the wording of all nine ranges and their order within
            // the zones.
            for (const auto& range : zone.ranges)
                ids.append(zone.id + u'/' + range.id + u'/' + range.label + u'/' + range.display + u'/' + range.short_);
        }
        QCOMPARE(ids,
            QStringList({"beginning/first_week/First week/Week/Wk", "beginning/first_month/First month/Month/Mo",
                "beginning/first_6_months/First 6 months/6 months/6 mo", "arc/first_half/First half/First half/1st",
                "arc/all/Entire relationship/Entire/All", "arc/last_half/Last half/Last half/2nd",
                "latest/last_6_months/Last 6 months/6 months/6 mo", "latest/last_month/Last month/Month/Mo",
                "latest/last_week/Last week/Week/Wk"}));
        QCOMPARE(zones[1].label, QStringLiteral("The whole relationship"));
        QCOMPARE(zones[1].short_, QStringLiteral("Halves"));
    }

    void turningPointDirections()
    {
        using Direction = SignalLabData::TurningPoint::Direction;
        QCOMPARE(SignalLabData::TurningPoint::directionFromRawValue(u"strain"), std::optional(Direction::strain));
        QCOMPARE(SignalLabData::TurningPoint::directionFromRawValue(u"recovery"), std::optional(Direction::recovery));
        // The raw values are matched exactly, capitals included, and an unknown text gives an
        // empty optional instead of some default direction.
        QVERIFY(!SignalLabData::TurningPoint::directionFromRawValue(u"Strain"));
        QCOMPARE(SignalLabData::TurningPoint::rawValue(Direction::strain), QStringLiteral("strain"));
    }

    void turningPointsAndNamesAreKept()
    {
        // The turning points are passed in beside the JSON, not read from it, and must come back
        // unchanged.
        const QList<SignalLabData::TurningPoint> turns {{5.0, SignalLabData::TurningPoint::Direction::strain}};
        const auto data = SignalLabData::fromProgression(
            object(threeDays(R"("Quiet": [1, 1, 1])", R"("Quiet": [1, 1, 1])", {})), "You", "Them", turns);
        QVERIFY(data);
        QCOMPARE(data->turningPoints(), turns);
    }

    void homepageJSON_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("library");
        const QStringList none;
        // This format has its own keys: each signal carries its two lists itself, under "you" and
        // "them", while the message counts use "partner". The last entry is an object whose label
        // is no text, so it is skipped without harm to the rest.
        QTest::newRow("complete") << QByteArray(R"({"dates": ["2024-03-01", "2024-03-02"],
            "messageCounts": {"you": [1, 2], "partner": [3, 4]},
            "signals": [{"label": "Quiet", "you": [1, 0], "them": [0, 1]},
                        {"label": "act.apologize", "you": [1, 0], "them": [0, 1]}, {"label": 5}]})")
                                  << QStringList {"act.apologize", "Quiet"};
        QTest::newRow("not JSON") << QByteArray("{") << none;
        QTest::newRow("a list at the top") << QByteArray("[]") << none;
        QTest::newRow("a date that is not text") << QByteArray(R"({"dates": ["2024-03-01", 1],
            "messageCounts": {"you": [1, 2], "partner": [3, 4]},
            "signals": [{"label": "Quiet", "you": [1, 0], "them": [0, 1]}]})")
                                                 << none;
        // An element that is not an object refuses the whole text, unlike an object with an
        // unusable label. fromProgression is more lenient: it passes over such elements in its
        // labels.
        QTest::newRow("a signal that is not an object") << QByteArray(R"({"dates": ["2024-03-01"],
            "messageCounts": {"you": [1], "partner": [3]},
            "signals": [{"label": "Quiet", "you": [1], "them": [0]}, "Loud"]})")
                                                        << none;
        // For the message counts there is no falling back from "partner" to "them", as there is in
        // fromProgression.
        QTest::newRow("them is not read for messages") << QByteArray(R"({"dates": ["2024-03-01"],
            "messageCounts": {"you": [1], "them": [3]},
            "signals": [{"label": "Quiet", "you": [1], "them": [0]}]})")
                                                       << none;
        QTest::newRow("no signals") << QByteArray(R"({"dates": ["2024-03-01"],
            "messageCounts": {"you": [1], "partner": [3]}})")
                                    << none;
    }

    void homepageJSON()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, library);
        // Takes the raw bytes, so broken JSON is a case for the function itself. The object()
        // helper would stop on it with its assertion.
        const auto data = SignalLabData::fromHomepageJSON(json, "You", "Them", {});
        QCOMPARE(libraryLabels(data), library);
        // The refused rows have no data to look into. The one row that is accepted contains Quiet,
        // so the lookup finds it.
        if (data)
            QCOMPARE(data->signal(u"Quiet")->name, QStringLiteral("Quiet"));
    }

    void copiesShareOneStorage()
    {
        const auto data = read(threeDays(R"("Quiet": [1, 1, 1])", R"("Quiet": [1, 1, 1])", {}));
        QVERIFY(data);
        const SignalLabData copy = *data;
        // The addresses are compared, not the contents: both accessors must return a reference to
        // the very same list. If a copy had lists of its own, or the accessor returned by value,
        // this would not hold.
        QVERIFY(&copy.timestamps() == &data->timestamps());
        QVERIFY(copy == *data);
        // A default-constructed object is a valid empty value, and it can be compared with a
        // filled one.
        QVERIFY(SignalLabData().isEmpty());
        QVERIFY(!(SignalLabData() == *data));
    }

    // The reveal builds the lab from the built-in sample report's progression.
    void builtInSampleReport()
    {
        QString error;
        const auto bytes = ReportPayload::readSample(&error);
        // Each step of the chain is checked before its result is used, and the error text of the
        // reader is shown when the step fails.
        QVERIFY2(bytes, qPrintable(error));
        const auto job = ReportPayload::parse(*bytes, &error);
        QVERIFY2(job, qPrintable(error));
        const auto progression = TaxonomyModel::rawProgression(job->results);
        QVERIFY(progression);
        const auto data = SignalLabData::fromProgression(*progression, "Sam", "Jordan", {});
        QVERIFY(data);
        const qsizetype n = data->dates().size();
        // Loose lower limits, here and for the library, let the sample's wording and length change
        // without breaking the test. They also make sure that the loops below have something to
        // check.
        QVERIFY(n > 30);
        QCOMPARE(data->timestamps().size(), n);
        QCOMPARE(data->messagesYou().size(), n);
        QCOMPARE(data->messagesThem().size(), n);
        QVERIFY(data->library().size() > 10);
        QCOMPARE(data->sources().size(), data->library().size());
        for (const auto& signal : data->library()) {
            // value() gives a default entry for an unknown label. Its empty lists would fail the
            // size checks, so the loop also proves that each signal in the library has its counts.
            const auto source = data->sources().value(signal.label);
            QCOMPARE(source.countsYou.size(), n);
            QCOMPARE(source.countsThem.size(), n);
        }
        // Strictly rising timestamps mean that the sample's days are in order and that no day
        // occurs twice.
        for (qsizetype i = 1; i < n; ++i)
            QVERIFY(data->timestamps()[i] > data->timestamps()[i - 1]);
        QVERIFY(!data->defaultSignals().isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the output of moc has to be included in this
// file, after the full definition of the class.
QV_TEST_CLASS(SignalLabDataTest)
#include "SignalLabDataTest.moc"

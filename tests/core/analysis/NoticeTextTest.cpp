/*
 * Pins the English wording that the NoticeText functions build for the missing-timestamp notice,
 * the extraction notice and the confirm button. The functions are called directly on small structs
 * filled in the test, and the resulting sentences are compared in full, so a change of wording
 * fails here. Numbers go through a fixed US English locale, which keeps digit grouping independent
 * of the machine. Where several outcomes compete, data rows set out the order of preference.
 */
#include "TestRegistry.h"

#include "core/analysis/NoticeText.h"

#include <QTest>

using namespace qv;

// QTest looks up the type of a data column through Qt's meta-type system, so both optionals are
// declared before addColumn and QFETCH name them.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<qv::ExtractionNotice>)

namespace {

const QLocale english {QLocale::English, QLocale::UnitedStates};

// Parsed comes first here, while the headline rows list missing before total. Swapping the two
// would compile, as both are qint64.
ParseQualityReport quality(qint64 parsed, qint64 missing)
{
    ParseQualityReport report;
    report.parsedMessages = parsed;
    report.missingTimestamps = missing;
    return report;
}

} // namespace

class NoticeTextTest : public QObject
{
    Q_OBJECT

private slots:
    void headline_data()
    {
        QTest::addColumn<std::optional<qint64>>("missing");
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<bool>("withQuality");
        QTest::addColumn<QString>("expected");
        const std::optional<qint64> none;
        // A streamed cell must have exactly the column's type. A bare 12 would be an int, so the
        // count is wrapped in the optional first.
        const auto n = [](qint64 v) { return std::optional<qint64>(v); };
        QTest::newRow("some missing") << n(12) << n(340) << false
                                      << "12 of 340 messages arrived without a date or time.";
        QTest::newRow("all missing") << n(340) << n(340) << false
                                     << "None of the 340 messages in this file carry a date or time.";
        // A missing count at or above the total gives the "None of" sentence: 400 of 340 must not
        // be printed as a fraction.
        QTest::newRow("more missing than total")
            << n(400) << n(340) << false << "None of the 340 messages in this file carry a date or time.";
        // The notice holds no counts here, so 12 and 340 have to come from the report built in
        // headline().
        QTest::newRow("counts from the quality report")
            << none << none << true << "12 of 340 messages arrived without a date or time.";
        // Half a pair of counts is not enough for a fraction, and with no report to turn to the
        // general sentence is used.
        QTest::newRow("total without a missing count") << none << n(340) << false << NoticeText::timestampGeneral;
        // Zero missing equals a total of zero, yet "None of the 0 messages" must not appear, so
        // the zero total has to be caught before that comparison.
        QTest::newRow("a total of zero") << n(0) << n(0) << false << NoticeText::timestampGeneral;
        QTest::newRow("grouped counts") << n(1204) << n(12000) << false
                                        << "1,204 of 12,000 messages arrived without a date or time.";
    }

    void headline()
    {
        QFETCH(std::optional<qint64>, missing);
        QFETCH(std::optional<qint64>, total);
        QFETCH(bool, withQuality);
        QFETCH(QString, expected);
        TimestampNotice notice;
        notice.missing = missing;
        notice.total = total;
        const auto report = withQuality ? std::optional<ParseQualityReport>(quality(340, 12)) : std::nullopt;
        QCOMPARE(NoticeText::timestampHeadline(notice, report, english), expected);
    }

    void joinedWithOr_data()
    {
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList {} << "";
        QTest::newRow("one") << QStringList {"a"} << "a";
        QTest::newRow("two") << QStringList {"a", "b"} << "a or b";
        // Commas separate all but the last pair: "a, b" and then " or c".
        QTest::newRow("three, no comma before or") << QStringList {"a", "b", "c"} << "a, b or c";
    }

    void joinedWithOr()
    {
        QFETCH(QStringList, phrases);
        QFETCH(QString, expected);
        QCOMPARE(NoticeText::joinedWithOr(phrases), expected);
    }

    void unavailableLine()
    {
        TimestampNotice notice;
        QCOMPARE(NoticeText::unavailableLine(notice), std::nullopt);
        // A list that is present but empty counts the same as no list. The accessible text then
        // ends after the general sentence.
        notice.unavailable = QStringList {};
        QCOMPARE(NoticeText::unavailableLine(notice), std::nullopt);
        QCOMPARE(NoticeText::timestampAccessibleText(notice, std::nullopt),
            QStringLiteral("Warning. ") + NoticeText::timestampGeneral);
        // Codes are turned into phrases before joining. Two of the phrases contain "and"
        // themselves, so the final "or" is what marks the last item.
        notice.unavailable = QStringList {"reply_times", "silences", "timeline"};
        QCOMPARE(NoticeText::unavailableLine(notice),
            QStringLiteral("Without times, the report cannot measure reply speed, silences and gaps or the timeline "
                           "and Time River."));
    }

    void extractionTexts()
    {
        ExtractionNotice notice;
        // Without a title and message of its own, the notice falls back to the two defaults.
        QCOMPARE(NoticeText::extractionTitle(notice), NoticeText::extractionDefaultTitle);
        QCOMPARE(NoticeText::extractionMessage(notice), NoticeText::extractionDefaultMessage);
        notice.title = QStringLiteral("Only part of the chat");
        notice.message = QStringLiteral("We read 80 of about 300 messages.");
        QCOMPARE(NoticeText::extractionTitle(notice), QStringLiteral("Only part of the chat"));
        QCOMPARE(NoticeText::extractionMessage(notice), QStringLiteral("We read 80 of about 300 messages."));
    }

    void confirmTitle_data()
    {
        QTest::addColumn<std::optional<ExtractionNotice>>("extraction");
        QTest::addColumn<bool>("timestampsMissing");
        QTest::addColumn<QString>("expected");
        ExtractionNotice counted;
        counted.usableMessages = 2400;
        QTest::newRow("no notice") << std::optional<ExtractionNotice>() << false << "Continue the read";
        QTest::newRow("timestamps only") << std::optional<ExtractionNotice>() << true << "Continue without timestamps";
        QTest::newRow("extraction with a count") << std::optional(counted) << false << "Continue with 2,400 messages";
        // The count outranks the missing timestamps: with both present, the button names the 2,400
        // messages.
        QTest::newRow("extraction with a count and no timestamps")
            << std::optional(counted) << true << "Continue with 2,400 messages";
        // An extraction notice without a count still wins over the timestamps wording, even though
        // the flag is true.
        QTest::newRow("extraction without a count")
            << std::optional(ExtractionNotice {}) << true << "The count is right, continue";
    }

    void confirmTitle()
    {
        QFETCH(std::optional<ExtractionNotice>, extraction);
        QFETCH(bool, timestampsMissing);
        QFETCH(QString, expected);
        QCOMPARE(NoticeText::confirmTitle(extraction, timestampsMissing, english), expected);
    }
};

QV_TEST_CLASS(NoticeTextTest)
#include "NoticeTextTest.moc"

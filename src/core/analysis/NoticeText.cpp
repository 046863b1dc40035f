/*
 * Builds the wording for the notices of a waiting read from whatever counts and texts the service
 * supplied. Counts missing from a timestamp notice are filled in from the quality report, and a
 * sentence that needs a number gives way to a general one when none is known. The accessible text
 * is put together from the same headline and unavailable line. Nothing here keeps state, and
 * numbers are written in the given locale.
 */
#include "core/analysis/NoticeText.h"

namespace qv::NoticeText {

QString timestampHeadline(
    const TimestampNotice& notice, const std::optional<ParseQualityReport>& quality, const QLocale& locale)
{
    std::optional<qint64> missing = notice.missing;
    if (!missing && quality)
        missing = quality->missingTimestamps;
    std::optional<qint64> total = notice.total;
    // The report's total is borrowed only once a missing count is known, as without one the
    // general sentence is used whatever the total.
    if (!total && quality && missing)
        total = quality->parsedMessages;
    if (!missing || !total || *total < 1)
        return timestampGeneral;
    // With 12 missing of 340 this gives the partial sentence; 340 of 340, or a missing count above
    // the total, falls through to "None of the".
    if (*missing < *total)
        return locale.toString(*missing) + QStringLiteral(" of ") + locale.toString(*total)
            + QStringLiteral(" messages arrived without a date or time.");
    return QStringLiteral("None of the ") + locale.toString(*total)
        + QStringLiteral(" messages in this file carry a date or time.");
}

QString joinedWithOr(const QStringList& phrases)
{
    // `value(0)` gives an empty string for an empty list, where `first()` would need an element.
    if (phrases.size() < 2)
        return phrases.value(0);
    return phrases.mid(0, phrases.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + phrases.last();
}

std::optional<QString> unavailableLine(const TimestampNotice& notice)
{
    const QString list = joinedWithOr(notice.unavailableTitles());
    if (list.isEmpty())
        return std::nullopt;
    return QStringLiteral("Without times, the report cannot measure ") + list + QLatin1Char('.');
}

QString timestampAccessibleText(
    const TimestampNotice& notice, const std::optional<ParseQualityReport>& quality, const QLocale& locale)
{
    const QString headline = QStringLiteral("Warning. ") + timestampHeadline(notice, quality, locale);
    const std::optional<QString> line = unavailableLine(notice);
    return line ? headline + QLatin1Char(' ') + *line : headline;
}

QString extractionTitle(const ExtractionNotice& notice)
{
    return notice.title.value_or(extractionDefaultTitle);
}

QString extractionMessage(const ExtractionNotice& notice)
{
    return notice.message.value_or(extractionDefaultMessage);
}

QString confirmTitle(const std::optional<ExtractionNotice>& extraction, bool timestampsMissing, const QLocale& locale)
{
    if (!extraction)
        return timestampsMissing ? QStringLiteral("Continue without timestamps") : QStringLiteral("Continue the read");
    // An extraction notice decides the title even when timestamps are missing too; without a
    // usable count the title carries no number.
    if (extraction->usableMessages)
        return QStringLiteral("Continue with ") + locale.toString(*extraction->usableMessages)
            + QStringLiteral(" messages");
    return QStringLiteral("The count is right, continue");
}

} // namespace qv::NoticeText

#pragma once

// The texts of the two notice cards shown while a read waits on who is who (messages without
// times, fewer messages than the file suggests) and the title of the button that continues the read
// past them. A missing count is never read as zero.

#include "core/jobs/ExtractionNotice.h"
#include "core/jobs/ParseQualityReport.h"
#include "core/jobs/TimestampNotice.h"

#include <optional>

#include <QLocale>
#include <QString>
#include <QStringList>

namespace qv::NoticeText {

inline const QString timestampTitle = QStringLiteral("This export has no timestamps");
inline const QString timestampGeneral = QStringLiteral("The messages in this file arrived without dates or times.");
inline const QString timestampStillRuns = QStringLiteral(
    "Everything that does not depend on timing still runs \u2014 tone, effort, how each side handles conflict and "
    "repair, and who carries the conversation.");
inline const QString timestampReExport
    = QStringLiteral("To get the full read, re-export the conversation with its dates and upload that instead.");
inline const QString extractionDefaultTitle = QStringLiteral("Check the messages we found");
inline const QString extractionDefaultMessage = QStringLiteral(
    "We found fewer messages than this file suggests. Check this covers the conversation you meant before the read "
    "runs.");
inline const QString extractionAdvice = QStringLiteral(
    "Missing messages? Close this and upload the original export from the messaging app (TXT, CSV, JSON, HTML or "
    "ZIP). Otherwise continue below.");

// "12 of 340 messages arrived without a date or time.", "None of the 340 messages in this file carry
// a date or time." or the general sentence; counts from the notice, else from the quality report.
QString timestampHeadline(
    const TimestampNotice& notice, const std::optional<ParseQualityReport>& quality, const QLocale& locale = QLocale());
// "a", "a or b", "a, b or c".
QString joinedWithOr(const QStringList& phrases);
// "Without times, the report cannot measure … ."; none when nothing is unavailable.
std::optional<QString> unavailableLine(const TimestampNotice& notice);
// The card's spoken label: "Warning. ", the headline, a blank, then the unavailable line if any.
QString timestampAccessibleText(
    const TimestampNotice& notice, const std::optional<ParseQualityReport>& quality, const QLocale& locale = QLocale());

QString extractionTitle(const ExtractionNotice& notice);
QString extractionMessage(const ExtractionNotice& notice);

// The title of the button that continues the read past the notices the sheet holds.
QString confirmTitle(
    const std::optional<ExtractionNotice>& extraction, bool timestampsMissing, const QLocale& locale = QLocale());

} // namespace qv::NoticeText

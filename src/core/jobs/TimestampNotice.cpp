/*
 * Reads a notice about missing message times from JSON and turns its codes into phrases for
 * display. All members go through one strict reader that is checked once at the end, so a wrong
 * type in any of them drops the notice, while an absent member just stays unset.
 */
#include "core/jobs/TimestampNotice.h"

#include "core/jobs/StrictJsonObject.h"
#include "core/util/TextBound.h"

namespace qv {

namespace {

QString titleForCode(const QString& code)
{
    static const QList<QPair<QString, QString>> titles {
        {QStringLiteral("reply_times"), QStringLiteral("reply speed")},
        {QStringLiteral("silences"), QStringLiteral("silences and gaps")},
        {QStringLiteral("timeline"), QStringLiteral("the timeline and Time River")},
        {QStringLiteral("turning_points"), QStringLiteral("turning points")},
        {QStringLiteral("phases"), QStringLiteral("relationship phases")},
        {QStringLiteral("hourly"), QStringLiteral("time-of-day patterns")},
    };
    for (const auto& [known, title] : titles) {
        if (code == known)
            return title;
    }
    // A code without an entry is still shown, with spaces for underscores: "night_gaps" becomes
    // "night gaps". The copy is needed because replace changes the string in place.
    return QString(code).replace(QLatin1Char('_'), QLatin1Char(' '));
}

} // namespace

bool TimestampNotice::isAcknowledged() const
{
    return acknowledgedAt && !acknowledgedAt->isEmpty();
}

QStringList TimestampNotice::unavailableTitles() const
{
    QStringList titles;
    for (const QString& code : unavailable.value_or(QStringList()))
        titles.append(titleForCode(code));
    return titles;
}

std::optional<TimestampNotice> TimestampNotice::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    TimestampNotice notice;
    notice.code = json.text("code");
    notice.missing = json.integer("missing");
    notice.total = json.integer("total");
    notice.coverage = json.number("coverage");
    notice.unavailable = json.textList("unavailable");
    if (notice.unavailable) {
        // A reference, so the cuts below change the notice itself. Of 15 codes the first 12 stay,
        // and each is then bounded in length.
        QStringList& codes = *notice.unavailable;
        if (codes.size() > maximumUnavailable)
            codes.resize(maximumUnavailable);
        for (QString& code : codes)
            code = TextBound::bounded(code, maximumCodeLength);
    }
    notice.acknowledgedAt = json.text("acknowledgedAt");
    if (!json.ok())
        return std::nullopt;
    return notice;
}

} // namespace qv

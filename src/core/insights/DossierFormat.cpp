/*
 * Turns raw report numbers into display strings and palette roles, without keeping any state
 * between calls. Percentages and whole figures go through writable(), which sends unusable values
 * to the dash, and then through fixed(), which rounds before the locale writes the digits. Larger
 * signal scores and deltas go to JSONValue::formatted instead. Each locale-aware call builds a
 * fresh QLocale, so it follows the default locale of that moment.
 */
#include "core/insights/DossierFormat.h"

#include "core/report/JSONValue.h"

#include <cmath>

#include <QLocale>

namespace qv::DossierFormat {

namespace {

// Beyond this magnitude a figure no longer fits a whole number in 64 bits; it is not a reading
// anyone can use either.
constexpr double largestWritable = 9.0e15;

bool writable(double value)
{
    // The bound lies just under 2^53 (about 9.007e15), up to which a double still holds every
    // whole number exactly.
    return std::isfinite(value) && std::fabs(value) < largestWritable;
}

QString fixed(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    double rounded = std::round(value * scale) / scale;
    // With no digits, -0.4 rounds to -0.0, which compares equal to 0 and so is replaced by
    // positive zero.
    if (rounded == 0)
        rounded = 0; // never "-0"
    return QLocale().toString(rounded, 'f', digits);
}

QString lowered(const std::optional<QString>& word)
{
    return word ? word->toLower() : QString();
}

} // namespace

QString missing()
{
    return QStringLiteral("\u2014");
}

QString percent(double fraction, int digits)
{
    // The check runs on the scaled value, since a fraction inside the bound can leave it once
    // multiplied by 100.
    const double value = fraction * 100;
    if (!writable(value))
        return missing();
    return fixed(value, digits) + QLocale().percent();
}

QString grouped(qint64 count)
{
    return QLocale().toString(count);
}

QString plain(qint64 count)
{
    return QString::number(count);
}

QString whole(double value)
{
    if (!writable(value))
        return missing();
    return fixed(value, 0);
}

QString position(qint64 oneBased)
{
    return QStringLiteral("%1").arg(oneBased, 2, 10, QLatin1Char('0'));
}

double healthOutOf100(double score)
{
    return score <= 1 ? score * 100 : score;
}

DossierTone healthTone(double outOf100)
{
    // Expects a reading already passed through healthOutOf100(): a raw 0.7 would land in caution,
    // while 70 is positive. Exactly 40 is accent and exactly 65 is positive.
    if (outOf100 < 40)
        return DossierTone::caution;
    if (outOf100 < 65)
        return DossierTone::accent;
    return DossierTone::positive;
}

QString signalScore(double score)
{
    // A negative score fails this test and is written plainly, whereas healthOutOf100() scales it
    // up.
    if (score >= 0 && score <= 1)
        return percent(score);
    return JSONValue::formatted(score);
}

DossierTone signalDirectionTone(const std::optional<QString>& direction)
{
    const QString word = lowered(direction);
    if (word == u"up" || word == u"rising" || word == u"increasing")
        return DossierTone::positive;
    if (word == u"down" || word == u"falling" || word == u"decreasing")
        return DossierTone::caution;
    return DossierTone::textTertiary;
}

DossierTone directionTone(const std::optional<QString>& direction)
{
    const QString word = lowered(direction);
    if (word == u"up" || word == u"improving" || word == u"rising")
        return DossierTone::positive;
    if (word == u"down" || word == u"worsening" || word == u"falling")
        return DossierTone::caution;
    return DossierTone::accent;
}

QString deltaAmount(double value)
{
    // The sign is left to deltaSymbol() and deltaTone(), so -0.053 and 0.053 both read 5.3%.
    const double magnitude = std::fabs(value);
    if (magnitude <= 1)
        return percent(magnitude, 1);
    return JSONValue::formatted(magnitude);
}

DossierTone deltaTone(double value)
{
    if (value == 0)
        return DossierTone::textTertiary;
    return value > 0 ? DossierTone::positive : DossierTone::caution;
}

QString deltaSymbol(double value)
{
    if (value == 0)
        return QStringLiteral("minus");
    return value > 0 ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down");
}

QString duration(double seconds)
{
    if (!writable(seconds))
        return missing();
    struct Unit
    {
        qint64 seconds;
        const char* suffix;
    };
    constexpr Unit day {86400, "d"}, hour {3600, "h"}, minute {60, "m"}, second {1, "s"};
    Unit major = minute, minor = second;
    if (std::fabs(seconds) >= 86400) {
        major = day;
        minor = hour;
    } else if (std::fabs(seconds) >= 3600) {
        major = hour;
        minor = minute;
    }
    // Rounded to the smaller unit, then split; a unit of zero is left out, and nothing at all
    // reads as zero of the smaller unit.
    const qint64 total = qint64(std::llround(std::fabs(seconds) / double(minor.seconds)));
    // For 93700 seconds the units are days and hours: the total rounds to 26 hours, 24 hours make
    // a day, and the text is "1d 2h".
    const qint64 perMajor = major.seconds / minor.seconds;
    const qint64 majors = total / perMajor;
    const qint64 minors = total % perMajor;
    QStringList parts;
    if (majors > 0)
        parts.append(QString::number(majors) + QLatin1String(major.suffix));
    if (minors > 0 || majors == 0)
        parts.append(QString::number(minors) + QLatin1String(minor.suffix));
    const QString text = parts.join(QLatin1Char(' '));
    // The sign depends on the rounded total, so -0.3 seconds reads "0s" without a minus.
    return seconds < 0 && total > 0 ? QLatin1Char('-') + text : text;
}

QString runDate(const QDateTime& at)
{
    if (!at.isValid())
        return missing();
    // Converted before the date is taken, because a run near midnight can fall on another day in
    // local time.
    return QLocale().toString(at.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

std::function<QString(double)> pairFormat(const AnalyzerResult::Pair& pair)
{
    const double sum = pair.you + pair.them;
    // Decided once per pair, so both sides share one style: 62.4 and 37.4 add up to 99.8 and read
    // 62% and 37%.
    if (std::isfinite(sum) && std::fabs(sum - 100) < 0.5) {
        return [](double value) {
            // A sum near 100 does not bound either side, as two huge values of opposite sign can
            // add up to it.
            if (!writable(value))
                return missing();
            return fixed(value, 0) + QLatin1Char('%');
        };
    }
    return [](double value) { return JSONValue::formatted(value); };
}

} // namespace qv::DossierFormat

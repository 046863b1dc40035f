/*
 * Reads numbers, timestamps and typed JSON values strictly, giving nothing instead of a partial or
 * converted result. Text numbers go through strtod_l with a fixed C locale, and timestamps are
 * checked character by character before a QDateTime is built. The JSON readers test the value's
 * type first and share no state with each other.
 */
#include "core/report/JSONReaders.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

#include <QJsonArray>

namespace qv {

namespace {

locale_t cLocale()
{
    // Created once, thread-safely; strtod_l with it ignores the process locale.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

bool isCSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

// Reads `count` ASCII digits at `pos`; -1 when any is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    // Running past the end counts as a failed read, so flexibleDate can ask for offset digits
    // without first checking the length.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isLeapYear(int year)
{
    // 2000 is a leap year because it divides by 400; 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    // The month must already be known to lie in 1 to 12, since it indexes this table.
    static constexpr std::array<int, 12> days { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[size_t(month - 1)];
}

} // namespace

std::optional<double> numericReading(QStringView text)
{
    // strtod skips leading white space by itself, so " 5" would be read as 5 without this test.
    if (text.isEmpty() || isCSpace(text.front()))
        return std::nullopt;
    // Anything outside ASCII cannot be part of a number; it would also change the UTF-8 length.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale());
    // The parse must end at the last byte: "12px" stops after two and fails. Text too large for a
    // double, such as "1e999", passes and comes back as infinity.
    if (end != begin + bytes.size())
        return std::nullopt;
    return value;
}

std::optional<QDateTime> flexibleDate(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss[.fraction](Z|+HH:mm|-HH:mm)
    if (text.size() < 20)
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    // A failed digits call gives -1, which these ranges reject as well. A leap second, written as
    // 60, is refused.
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    // Comes after the month check, because daysInMonth relies on it.
    if (day > daysInMonth(year, month))
        return std::nullopt;

    qsizetype pos = 19;
    int milliseconds = 0;
    if (text[pos] == u'.') {
        ++pos;
        const qsizetype fractionStart = pos;
        // Each digit is worth a tenth of the one before: ".25" adds 200 and 50 for 250 ms. From
        // the fourth digit on the scale is 0, so finer digits are accepted but cut off, not
        // rounded.
        int scale = 100;
        while (pos < text.size() && text[pos].unicode() >= '0' && text[pos].unicode() <= '9') {
            milliseconds += (text[pos].unicode() - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == fractionStart)
            return std::nullopt;
    }
    // The fraction may have used up the text, leaving no zone to read.
    if (pos >= text.size())
        return std::nullopt;

    int offsetSeconds = 0;
    if (text[pos] == u'Z') {
        ++pos;
    } else if (text[pos] == u'+' || text[pos] == u'-') {
        const int sign = text[pos] == u'-' ? -1 : 1;
        const int offsetHours = digits(text, pos + 1, 2);
        const int offsetMinutes = digits(text, pos + 4, 2);
        // The colon is tested last: valid minute digits prove that the text reaches beyond it.
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59 || text[pos + 3] != u':')
            return std::nullopt;
        // "+02:00" gives 7200 and "-05:30" gives -19800.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const QDateTime wall(QDate(year, month, day), QTime(hour, minute, second, milliseconds), Qt::UTC);
    // Year 0000 passes the checks above but is not a valid QDate, so it ends here.
    if (!wall.isValid())
        return std::nullopt;
    // Local time is ahead of UTC by the offset, so it is subtracted: 12:30 at +02:00 becomes 10:30
    // UTC.
    return wall.addSecs(-offsetSeconds);
}

std::optional<QString> readText(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> readNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> readInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The bounds are uneven because -2^63 itself fits in a qint64 while 2^63 does not.
    if (!std::isfinite(number) || std::trunc(number) != number || number >= limit || number < -limit)
        return std::nullopt;
    // Integers the parser kept exactly come back exactly; the rest are whole doubles.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    // The double rounds 9007199254740993 to 9007199254740992, while toInteger can return the exact
    // value the parser kept. The sentinel is also the legitimate value -2^63, so the next line
    // compares the double to tell the two apart.
    const qint64 exact = value.toInteger(sentinel);
    return exact != sentinel || number == -limit ? exact : qint64(number);
}

std::optional<bool> readBool(const QJsonValue& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QStringList> readTextList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QStringList texts;
    texts.reserve(array.size());
    for (const QJsonValue& element : array) {
        // One element that is not text rejects the whole list, so ["a", 1] gives nothing and not
        // just "a".
        if (!element.isString())
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

} // namespace qv

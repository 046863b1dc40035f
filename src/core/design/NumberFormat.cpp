/*
 * Prints whole numbers below 1e9 in size through an integer and other finite values with three
 * fixed decimals, then trims the zeros that say nothing.
 */
#include "core/design/NumberFormat.h"

#include <cmath>

#include <QLocale>

namespace qv::Vitrel {

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u2014");
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    if (value == std::round(value) && std::abs(value) < 1e9)
        return locale.toString(qint64(value));
    QString text = locale.toString(value, 'f', 3);
    // Drop trailing zeros and a bare decimal point: 2.500 reads 2.5, 0.000 reads 0.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative such as -0.0004 is rounded to -0.000 and trimmed to -0.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace qv::Vitrel

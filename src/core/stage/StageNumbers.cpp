#include "core/stage/StageNumbers.h"

#include "core/exhibits/ExhibitFormat.h"

#include <cmath>

#include <QLocale>

namespace qv::StageNumbers {

std::optional<qint64> nearestWhole(double x)
{
    const double rounded = std::round(x);
    if (!(std::fabs(rounded) < 9223372036854775808.0))
        return std::nullopt;
    return qint64(rounded);
}

std::optional<QString> plainWhole(double x)
{
    const std::optional<qint64> whole = nearestWhole(x);
    if (!whole)
        return std::nullopt;
    return QString::number(*whole);
}

QString count(double x)
{
    const std::optional<qint64> whole = nearestWhole(x);
    if (!whole)
        return ExhibitFormat::missing();
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(*whole);
}

QString percent(double x)
{
    if (!std::isfinite(x))
        return ExhibitFormat::missing();
    QString digits = ExhibitFormat::grouping(x);
    // A share a hair below zero rounds to zero, not to "-0".
    if (digits == u"-0")
        digits = QStringLiteral("0");
    return digits + u'%';
}

} // namespace qv::StageNumbers

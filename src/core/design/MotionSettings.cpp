#include "core/design/MotionSettings.h"

#include <QSettings>

namespace qv::Vitrel::Motion {

bool reduceMotion()
{
    return QSettings().value(QLatin1String(reduceMotionKey), false).toBool();
}

void setReduceMotion(bool on)
{
    QSettings().setValue(QLatin1String(reduceMotionKey), on);
}

} // namespace qv::Vitrel::Motion

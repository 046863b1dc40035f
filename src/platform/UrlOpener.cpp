#include "platform/UrlOpener.h"

#include <QDesktopServices>

namespace qv {

UrlOpener systemUrlOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

} // namespace qv

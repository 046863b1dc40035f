#pragma once

// Saves a rendered widget under QV_SNAPSHOT_DIR, when set, for a person to look at.

#include <QImage>
#include <QString>
#include <QWidget>

namespace qv::test {

inline QImage snapshot(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    if (const QString out = qEnvironmentVariable("QV_SNAPSHOT_DIR"); !out.isEmpty())
        image.save(out + QStringLiteral("/") + name + QStringLiteral(".png"));
    return image;
}

} // namespace qv::test

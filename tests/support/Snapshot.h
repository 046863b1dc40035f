#pragma once

// Saves a rendered picture under QV_SNAPSHOT_DIR, when set, for a person to look at.

#include <QImage>
#include <QString>
#include <QWidget>

namespace qv::test {

// `name` without its ".png"; nothing is saved for an empty name.
inline void saveSnapshot(const QImage& image, const QString& name)
{
    if (const QString out = qEnvironmentVariable("QV_SNAPSHOT_DIR"); !out.isEmpty() && !name.isEmpty())
        image.save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline QImage snapshot(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    saveSnapshot(image, name);
    return image;
}

} // namespace qv::test

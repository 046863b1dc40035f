#pragma once

// What the library view tests share: conversations made to order, a large library
// (ConversationFixtures.h), and saving a rendered page under QV_SNAPSHOT_DIR for a person to look at.

#include "ConversationFixtures.h"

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

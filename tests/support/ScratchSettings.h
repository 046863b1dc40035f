#pragma once

// The application's settings store pointed at a fresh private file for as long as this lives, so a
// test reads and writes stored choices without touching the user's own; the store goes back to its
// usual place afterwards, even when a check fails on the way.

#include "core/util/Settings.h"

#include <QString>
#include <QTemporaryDir>

namespace qv::test {

class ScratchSettings
{
public:
    ScratchSettings() { Settings::shared().useFile(filePath()); }
    ~ScratchSettings() { Settings::shared().useFile(QString()); }
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

    QString filePath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    Settings& settings() const { return Settings::shared(); }

private:
    QTemporaryDir m_dir;
};

} // namespace qv::test

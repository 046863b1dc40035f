#pragma once

// Where the Messages database is expected and whether it can be read. On this system there is no
// permission pane: the database is a copy the user places at ~/Library/Messages/chat.db, and
// "access" means that file can be opened and read. The settings action opens the folder where the
// copy belongs, so the user can put it there.

#include <functional>

#include <QString>
#include <QUrl>

namespace qv::FullDiskAccess {

// Opens an address in the desktop; the platform layer supplies the real one.
using Opener = std::function<bool(const QUrl&)>;

inline constexpr char databasePathInHome[] = "Library/Messages/chat.db";

// The home folder joined with "Library/Messages/chat.db", computed on every use.
QUrl chatDatabaseUrl();

// Whether the database can be opened and read now (an empty file counts as readable).
bool isGranted();

// Whether the database exists but cannot be read.
bool needsPermission();

// Opens the folder where the database is expected in the file manager, creating it (owner-only)
// when missing. Returns whether the opener accepted it; false without opening anything when the
// folder cannot be made.
bool openSettings(const Opener& opener);

// Makes one read attempt and ignores the outcome.
void primeAppearanceInSettingsList();

} // namespace qv::FullDiskAccess

#pragma once

// Where the open and save dialogs start: the home folder at first, then the folder the user last
// chose a file in for the same purpose (kept while the application runs), never the folder the
// application happened to be started from.

#include <QString>

namespace qv::DialogFolders {

// The folder a dialog for `purpose` ("import", "export") starts in; home when the last one is gone.
QString start(const QString& purpose);
// Notes the folder of `chosenFile` for the next dialog of the same purpose.
void remember(const QString& purpose, const QString& chosenFile);

} // namespace qv::DialogFolders

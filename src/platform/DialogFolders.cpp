/*
 * Keeps one folder per purpose in a map that lives as long as the process, and checks that the
 * folder still exists each time it is asked for.
 */
#include "platform/DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace qv::DialogFolders {

namespace {

QHash<QString, QString>& lastUsed()
{
    static QHash<QString, QString> folders;
    return folders;
}

} // namespace

QString start(const QString& purpose)
{
    const QString last = lastUsed().value(purpose);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

void remember(const QString& purpose, const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    // Only the folder is kept: "/a/b/c.json" leaves "/a/b".
    lastUsed().insert(purpose, QFileInfo(chosenFile).absolutePath());
}

} // namespace qv::DialogFolders

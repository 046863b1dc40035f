#pragma once

// HOME pointed at a fresh private folder for as long as this lives, for code that finds its files under
// the home folder (Library/Messages, Library/Mail); the earlier value comes back afterwards, even when a
// check fails on the way.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

class ScratchHome
{
public:
    ScratchHome()
        : m_previous(qgetenv("HOME"))
        , m_wasSet(qEnvironmentVariableIsSet("HOME"))
    {
        qputenv("HOME", m_dir.path().toUtf8());
    }
    ~ScratchHome()
    {
        if (m_wasSet)
            qputenv("HOME", m_previous);
        else
            qunsetenv("HOME");
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Empties the home folder's Library between tests.
    void clearLibrary() const { QDir(filePath(QStringLiteral("Library"))).removeRecursively(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_wasSet;
};

} // namespace qv::test

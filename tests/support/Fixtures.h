#pragma once

// Finds a fixture file beside the test source that asks for it: QV_FIXTURE("fixtures/x.json").
// ccache makes __FILE__ relative to the build root (where the compiler runs), which QFINDTESTDATA
// does not resolve; test executables sit one folder below that root.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace qv::test {

inline QString fixturePath(const char* sourceFile, const QString& name)
{
    const QString source = QFile::decodeName(sourceFile);
    const QString folder = QFileInfo(source).path();
    if (QFileInfo(source).isAbsolute())
        return QDir(folder).filePath(name);
    const QDir buildRoot(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    return QDir::cleanPath(buildRoot.filePath(folder + QLatin1Char('/') + name));
}

} // namespace qv::test

#define QV_FIXTURE(name) ::qv::test::fixturePath(__FILE__, QStringLiteral(name))

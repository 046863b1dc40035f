#pragma once

// Rows for a test that replays, through the readers the fuzz targets drive, what the targets found
// (`crashers`/<target>/) and their seed inputs (`seeds`/<target>/): columns "target" and "path".

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

namespace qv::test {

inline void addFuzzReplayRows(const QString& crashers, const QString& seeds, const QStringList& targets)
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    QVERIFY(QFileInfo(crashers).isDir());
    QVERIFY(QFileInfo(seeds).isDir());
    for (const QString& target : targets) {
        for (const QString& folder : {crashers, seeds}) {
            const QDir dir(folder + QLatin1Char('/') + target);
            for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
                const QString row = target + QLatin1Char('/') + name;
                QTest::newRow(qPrintable(row)) << target << dir.filePath(name);
            }
        }
    }
}

} // namespace qv::test

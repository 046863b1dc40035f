// qv_fixture_library FOLDER [--many]
// Writes FOLDER/Library with a Messages database and Mail message files to run Quorvel against
// (HOME=FOLDER). --many writes 5,000 conversations and 5,000 Mail correspondents instead of a few
// dozen, for trying the lists at size.

#include "FixtureLibrary.h"

#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString folder;
    qv::fixture::Options options;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--many")) {
            options.conversations = 5000;
            options.correspondents = 5000;
        } else if (!arg.startsWith(QLatin1String("--")) && folder.isEmpty()) {
            folder = arg;
        } else {
            folder.clear();
            break;
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: qv_fixture_library FOLDER [--many]\n");
        return 2;
    }
    try {
        const qv::fixture::Written written = qv::fixture::writeLibrary(folder, options);
        std::fprintf(stderr, "%d conversations (%lld messages) and %d mail files in %s/Library\n",
            written.conversations, static_cast<long long>(written.messages), written.mailFiles, qPrintable(folder));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// Stands in for the application in the middle of a read, for the tests of what a crash leaves
// behind: writes one transcript the way a read does, prints its path and waits to be killed.

#include "core/sources/ThreadExporter.h"

#include <cstdio>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qv::ChatDatabase::Conversation conversation;
    conversation.id = 1;
    conversation.displayName = QStringLiteral("Ann");
    const QList<qv::ChatDatabase::Message> messages {
        {QStringLiteral("Are we still on for Friday?"), QDateTime::currentDateTime(), false, QStringLiteral("Ann")},
    };
    const qv::ThreadExporter::Output output = qv::ThreadExporter::exportConversation(conversation, messages);
    std::printf("%s\n", qPrintable(output.filePath()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

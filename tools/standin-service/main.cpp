// Runs the stand-in service on 127.0.0.1 until interrupted, and prints its base address as the
// first line of its output so a script can point the application at it.
//
// --withhold-insights=N: the first N report fetches of finished reads answer "completed" without the
// insights, so the reveal's wait for them can be watched.

#include "StandInAccounts.h"
#include "StandInService.h"

#include <cstdio>

#include <QCoreApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QFile sample(QStringLiteral(QV_SAMPLE_REPORT_PATH));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The sample report could not be read from %s.\n", QV_SAMPLE_REPORT_PATH);
        return 1;
    }
    // A few seconds per step, so a person can watch a read move on and answer its question.
    qv::standin::StandInReads reads(sample.readAll());
    const QString withhold = QStringLiteral("--withhold-insights=");
    for (const QString& argument : QCoreApplication::arguments()) {
        if (argument.startsWith(withhold))
            reads.withholdInsights(argument.mid(withhold.size()).toInt());
    }
    qv::standin::StandInAccounts accounts(reads);
    qv::test::StandInService service;
    accounts.install(service);
    std::printf("%s\n", qPrintable(service.baseUrl().toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

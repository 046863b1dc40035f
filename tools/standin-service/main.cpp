// Runs the stand-in service on 127.0.0.1 until interrupted, and prints its base address as the
// first line of its output so a script can point the application at it.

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
    qv::standin::StandInAccounts accounts(reads);
    qv::test::StandInService service;
    accounts.install(service);
    std::printf("%s\n", qPrintable(service.baseUrl().toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

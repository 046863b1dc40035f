// qv_large_report OUT.json [--long-headline CHARACTERS | --long-deltas COUNT]
// Writes the large report's job reply to OUT.json (about ten years of a relationship; see
// LargeReport.h); with --long-headline, the sample reply whose first headline is that many
// characters long; with --long-deltas, the sample reply whose rerun timeline carries that many
// deltas. Any of them can be served by a stand-in or decoded by hand.

#include "LargeReport.h"

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString out;
    qsizetype longHeadline = -1;
    int longDeltas = -1;
    bool understood = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--long-headline") && i + 1 < args.size()) {
            bool number = false;
            longHeadline = args[++i].toLongLong(&number);
            understood = understood && number && longHeadline >= 0;
        } else if (args[i] == QLatin1String("--long-deltas") && i + 1 < args.size()) {
            bool number = false;
            longDeltas = args[++i].toInt(&number);
            understood = understood && number && longDeltas >= 0;
        } else if (!args[i].startsWith(QLatin1String("--")) && out.isEmpty()) {
            out = args[i];
        } else {
            understood = false;
        }
    }
    if (out.isEmpty() || !understood || (longHeadline >= 0 && longDeltas >= 0)) {
        std::fprintf(stderr, "usage: qv_large_report OUT.json [--long-headline CHARACTERS | --long-deltas COUNT]\n");
        return 2;
    }
    QFile sample(QStringLiteral(QV_SAMPLE_REPORT_PATH));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The sample report could not be read from %s.\n", QV_SAMPLE_REPORT_PATH);
        return 1;
    }
    const QByteArray sampleReply = sample.readAll();
    const QByteArray bytes = longHeadline >= 0 ? qv::largereport::withLongHeadline(sampleReply, longHeadline)
        : longDeltas >= 0                      ? qv::largereport::withLongDeltas(sampleReply, longDeltas)
                                               : qv::largereport::reply(sampleReply);
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "%s could not be written: %s\n", qPrintable(out), qPrintable(file.errorString()));
        return 1;
    }
    std::fprintf(stderr, "%.1f MB written to %s\n", double(bytes.size()) / 1e6, qPrintable(out));
    return 0;
}

// qv_large_report OUT.json [--long-headline CHARACTERS | --long-deltas COUNT | --long-plan COUNT |
//                           --long-lists COUNT | --scenes COUNT | --repeated-labels COUNT |
//                           --older-taxonomy COUNT | --loops-and-episodes COUNT | --long-evidence COUNT |
//                           --signal-names COUNT | --one-line-scenes COUNT |
//                           --long-list-texts CHARACTERS | --unbroken-list-texts CHARACTERS |
//                           --timeline-buckets COUNT] ...
// Writes the large report's job reply to OUT.json (about ten years of a relationship; see
// LargeReport.h), or, with one of the options, the sample reply grown in one place: its first
// headline that many characters long, its rerun timeline carrying that many deltas, its action plan
// that many steps long, every list but the scenes that long, or that many scenes; its label
// progression over that many windows with its labels repeated to as many entries; the older taxonomy
// shape with that many empty buckets and one top label named a twelfth as many times; that many
// loops and episodes of one type; the positivity ratio citing that many evidence ids; or the first
// timeline bucket's signals under that many names; that many scenes of one line each; fifteen
// texts of the dossier's lists that many characters long, in words or unbroken; or that many empty
// timeline buckets. Several options grow the reply in each of their places
// (`--scenes 200 --timeline-buckets 300000`). Any of them can be served by a stand-in or decoded by hand.

#include "LargeReport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

using Grow = std::function<QByteArray(const QByteArray& sampleReply, qint64 size)>;

struct Shape
{
    const char* option;
    Grow grow;
    // The largest size it takes: counts are ints; only the headline's characters run past that.
    qint64 limit = INT_MAX;
};

const Shape shapes[] = {
    {"--long-headline", [](const QByteArray& s, qint64 n) { return qv::largereport::withLongHeadline(s, n); },
        qint64(1) << 40},
    {"--long-deltas", [](const QByteArray& s, qint64 n) { return qv::largereport::withLongDeltas(s, int(n)); }},
    {"--long-plan", [](const QByteArray& s, qint64 n) { return qv::largereport::withLongActionPlan(s, int(n)); }},
    {"--long-lists", [](const QByteArray& s, qint64 n) { return qv::largereport::withLongLists(s, int(n)); }},
    {"--scenes", [](const QByteArray& s, qint64 n) { return qv::largereport::withScenes(s, int(n)); }},
    {"--repeated-labels", [](const QByteArray& s, qint64 n) { return qv::largereport::withRepeatedLabels(s, int(n)); }},
    {"--older-taxonomy",
        [](const QByteArray& s, qint64 n) {
            return qv::largereport::withOlderTaxonomy(s, int(n), int(std::max<qint64>(1, n / 12)));
        }},
    {"--loops-and-episodes",
        [](const QByteArray& s, qint64 n) { return qv::largereport::withLoopsAndEpisodes(s, int(n)); }},
    {"--long-evidence", [](const QByteArray& s, qint64 n) { return qv::largereport::withLongEvidence(s, int(n)); }},
    {"--signal-names", [](const QByteArray& s, qint64 n) { return qv::largereport::withSignalNames(s, int(n)); }},
    {"--one-line-scenes", [](const QByteArray& s, qint64 n) { return qv::largereport::withOneLineScenes(s, int(n)); }},
    {"--long-list-texts",
        [](const QByteArray& s, qint64 n) { return qv::largereport::withLongListTexts(s, qsizetype(n), true); },
        qint64(1) << 28},
    {"--unbroken-list-texts",
        [](const QByteArray& s, qint64 n) { return qv::largereport::withLongListTexts(s, qsizetype(n), false); },
        qint64(1) << 28},
    {"--timeline-buckets",
        [](const QByteArray& s, qint64 n) { return qv::largereport::withTimelineBuckets(s, int(n)); }},
};

const char* usage = "usage: qv_large_report OUT.json [--long-headline CHARACTERS | --long-deltas COUNT | "
                    "--long-plan COUNT | --long-lists COUNT | --scenes COUNT | --repeated-labels COUNT | "
                    "--older-taxonomy COUNT | --loops-and-episodes COUNT | --long-evidence COUNT | "
                    "--signal-names COUNT | --one-line-scenes COUNT | --long-list-texts CHARACTERS | "
                    "--unbroken-list-texts CHARACTERS | --timeline-buckets COUNT] ...\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString out;
    std::vector<std::pair<const Shape*, qint64>> grown;
    bool understood = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const Shape* named = nullptr;
        for (const Shape& candidate : shapes) {
            if (args[i] == QLatin1String(candidate.option))
                named = &candidate;
        }
        const bool repeated
            = std::any_of(grown.begin(), grown.end(), [named](const auto& g) { return g.first == named; });
        if (named && i + 1 < args.size() && !repeated) {
            bool number = false;
            const qint64 size = args[++i].toLongLong(&number);
            understood = understood && number && size >= 0 && size <= named->limit;
            grown.emplace_back(named, size);
        } else if (!args[i].startsWith(QLatin1String("--")) && out.isEmpty()) {
            out = args[i];
        } else {
            understood = false;
        }
    }
    if (out.isEmpty() || !understood) {
        std::fputs(usage, stderr);
        return 2;
    }
    QFile sample(QStringLiteral(QV_SAMPLE_REPORT_PATH));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The sample report could not be read from %s.\n", QV_SAMPLE_REPORT_PATH);
        return 1;
    }
    const QByteArray sampleReply = sample.readAll();
    QByteArray bytes = grown.empty() ? qv::largereport::reply(sampleReply) : sampleReply;
    for (const auto& [shape, size] : grown)
        bytes = shape->grow(bytes, size);
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "%s could not be written: %s\n", qPrintable(out), qPrintable(file.errorString()));
        return 1;
    }
    std::fprintf(stderr, "%.1f MB written to %s\n", double(bytes.size()) / 1e6, qPrintable(out));
    return 0;
}

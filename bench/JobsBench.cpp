#include "core/jobs/Sha256.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr qint64 hashFileBytes = 256ll << 20;

// One 256 MiB file for the whole run, written in blocks and then left in the page cache, so both
// hashers read the same warm file.
const QString& hashFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("transcript.txt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark file");
        QByteArray block(1 << 20, 'x');
        for (qint64 written = 0; written < hashFileBytes; written += block.size()) {
            block[0] = char(written >> 20);
            out.write(block);
        }
        return file;
    }();
    return path;
}

// The uploader hashes every file twice per upload, before the plan and after the last chunk.
void BM_UploaderSha256OfFile(benchmark::State& state)
{
    const QString& path = hashFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::sha256HexOfFile(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * hashFileBytes);
}
BENCHMARK(BM_UploaderSha256OfFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same file through OpenSSL's own command, as the yardstick for the figure above.
void BM_OpenSslDgstSha256(benchmark::State& state)
{
    const QString& path = hashFile();
    for (auto _ : state) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), path});
        if (!openssl.waitForFinished(-1) || openssl.exitCode() != 0) {
            state.SkipWithError("openssl dgst did not run");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * hashFileBytes);
}
BENCHMARK(BM_OpenSslDgstSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

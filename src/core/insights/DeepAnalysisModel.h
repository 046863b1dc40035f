#pragma once

// The AI deep analysis of one finished report: on request the service writes a long-form reading
// and streams it back as UTF-8 text. The model appends the text as it arrives, drops the keep-alive
// markers the service interleaves with it (also when one is split across chunks), recognises the
// error line the service writes when it fails part-way, and ends every run in one state with, on
// failure, one sentence.
//
// Lives on the GUI thread. A run ends when its stream ends, when cancel() stops it or when the next
// start() replaces it; once stopped or replaced it changes nothing, and its request is aborted.
// The model going away stops its run the same way. Each property notifies only on a real change.

#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelAPIError.h"
#include "core/util/Cancellation.h"

#include <chrono>
#include <optional>

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class QRegularExpression;

namespace qv {

class DeepAnalysisModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::DeepAnalysisModel::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    struct State
    {
        enum class Kind { failed, idle, running, done, stopped };

        Kind kind = Kind::idle;
        // The one sentence shown for `failed`; empty otherwise.
        QString message;

        static State failed(QString message) { return {Kind::failed, std::move(message)}; }
        static State idle() { return {}; }
        static State running() { return {Kind::running, {}}; }
        static State done() { return {Kind::done, {}}; }
        static State stopped() { return {Kind::stopped, {}}; }

        friend bool operator==(const State&, const State&) = default;
    };

    // What split() hands on now and what it holds back for the next chunk.
    struct Split
    {
        QString emitText;
        QString keep;

        friend bool operator==(const Split&, const Split&) = default;
    };

    static constexpr const char* heartbeat = "[[QV_HEARTBEAT]]";
    static constexpr qsizetype heartbeatLength = 16;
    // The longest error message shown, in characters as the user sees them.
    static constexpr int errorMessageLimit = 400;
    // The longest analysis kept, in UTF-16 units, "…" included: tens of pages, many times any analysis
    // written, and still laid out at once. What streams in after it is read and dropped.
    static constexpr qsizetype textLimit = 100'000;

    static constexpr const char* emptySentence = "The analysis came back empty. Try again in a minute.";
    static constexpr const char* failedPartWaySentence = "The analysis failed part-way through.";
    static constexpr const char* rateLimitedSentence
        = "Deep analysis is limited to a few runs at a time. Try again in a few minutes.";
    static constexpr const char* tooLargeSentence
        = "This report is larger than the analysis can take in one pass. Every other tab still works.";
    static constexpr const char* unavailableSentence
        = "AI deep analysis is temporarily unavailable. Everything else in the report still works.";
    static constexpr const char* timeoutSentence = "The analysis did not finish in time. Try again in a minute.";
    static constexpr const char* couldNotRunSentence = "The analysis could not be run.";

    // Over the shared client unless another is given.
    explicit DeepAnalysisModel(QObject* parent = nullptr);
    explicit DeepAnalysisModel(QuorvelAPI& api, QObject* parent = nullptr);
    ~DeepAnalysisModel() override;

    const State& state() const { return m_state; }
    // The visible analysis received so far, up to `textLimit`.
    const QString& text() const { return m_text; }

    // Starts a run for the report of `jobId`, unless one is running. An absent count or score is
    // left out of the request.
    void start(const QString& jobId, std::optional<qint64> messageCount, std::optional<double> healthScore);
    // Stops the current run: `stopped` when some text had arrived, else `idle`.
    void cancel();

    // The idle time-out of the request (300 seconds by default): the run fails as timed out when
    // nothing arrives for this long.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    // Removes every whole marker from `pending` and holds back a tail that may be the start of
    // the next one.
    static Split split(const QString& pending);
    // The message of an error line in the finished text, cut to 400 characters; absent when the
    // text holds none.
    static std::optional<QString> errorInside(const QString& text);
    // The failed state for an error of the client.
    static State state(const QuorvelAPIError& error);

    // How many line heads past the limit the error expression read in the latest run (finished or
    // not): only those that may hold the mark.
    int errorHeadsRead() const { return m_dropped.headsRead; }
    // How many pieces of dropped text the latest run handed to a worker thread to read.
    int droppedPiecesReadAway() const { return m_droppedReadAway; }

    // Watches the text dropped past the limit for the error line the service writes when it fails
    // part-way: the start of each line that may hold the mark is read for it, and after a mark only
    // as much as its message can show is kept.
    struct DroppedWatch
    {
        // The most of a line's start read for the error mark.
        static constexpr qsizetype lineHead = 64;
        // The longest piece read where it arrives, in UTF-16 units: a few lines cost less than the
        // hand-over to a worker thread.
        static constexpr qsizetype readInPlace = 4096;

        // The start of the line being read (unless it is already longer than any error mark) and,
        // once an error line is found, its message so far.
        QString line;
        bool skipping = false;
        std::optional<QString> error;
        int headsRead = 0;

        // The line the text was cut in, `soFar` of it read; then what is dropped after it.
        static DroppedWatch from(QStringView soFar);
        void feed(QStringView more);
    };
    // Whether the start of a line may hold the error mark, for the expression to decide.
    static bool mayHoldErrorMark(QStringView head);

    // The request body, as sent.
    static QJsonObject body(
        const QString& jobId, std::optional<qint64> messageCount, std::optional<double> healthScore);

Q_SIGNALS:
    void stateChanged();
    void textChanged();

private:
    QCoro::Task<void> run(Endpoint endpoint, CancellationToken token);
    void setState(State state);
    void setText(QString text);
    // Keeps `more` up to the limit and returns what is dropped past it.
    QString appendText(const QString& more);
    // Reads dropped text for the error line and for anything but white space; a long piece on a
    // worker thread, so the window's thread never reads a reply of millions of lines line by line.
    QCoro::Task<void> watchDropped(QString dropped, CancellationToken token);
    void noteInk(QStringView more);
    static bool hasInk(QStringView text);
    static const QRegularExpression& errorMark();

    QuorvelAPI* m_api;
    State m_state;
    QString m_text;
    // Whether the text reached its limit, after which nothing more is kept.
    bool m_full = false;
    // Once full: whether anything but white space came, kept or dropped.
    bool m_inked = false;
    DroppedWatch m_dropped;
    int m_droppedReadAway = 0;
    CancellationSource m_run;
    std::chrono::milliseconds m_requestTimeout {std::chrono::seconds(300)};
};

} // namespace qv

Q_DECLARE_METATYPE(qv::DeepAnalysisModel::State)

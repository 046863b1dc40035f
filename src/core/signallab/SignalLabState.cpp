/*
 * Drives the lab as a small state machine on the GUI thread. A setter that sees a real change
 * stores it and emits its signal; the four values that shape the lines then also go through
 * afterKeyChange(), which either animates the new lines or shows them complete. One cancellation
 * source, m_play, is shared by everything that moves the progress, so starting or finishing a
 * reveal ends the one before it. Sparklines and volume come from a pool thread, and a generation
 * number ties each result to its data set.
 */
#include "core/signallab/SignalLabState.h"

#include "core/util/Clock.h"
#include "core/util/Detached.h"
#include "core/util/Settings.h"

#include <algorithm>
#include <chrono>

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

namespace qv {

const QString SignalLabState::phasesOverlay = QStringLiteral("phases");
const QString SignalLabState::turnsOverlay = QStringLiteral("turns");
const QString SignalLabState::silencesOverlay = QStringLiteral("silences");

namespace {

struct Summaries
{
    QHash<QString, SignalLabMath::Sparkline> sparklines;
    QList<double> volume;
};

// Touches nothing but its argument, so it can run on a pool thread with a copy of the data as well
// as directly on the GUI thread.
Summaries summarise(const SignalLabData& data)
{
    Summaries out;
    out.sparklines = SignalLabMath::sparklines(data);
    out.volume = SignalLabMath::volumeStrip(data);
    return out;
}

} // namespace

SignalLabState::SignalLabState(SignalLabData data, Inputs inputs, QObject* parent)
    : SignalLabState(std::move(data), std::move(inputs), Clock::system(), Sleeper::system(), Settings::shared(), parent)
{
}

SignalLabState::SignalLabState(
    SignalLabData data, Inputs inputs, Clock& clock, Sleeper& sleeper, Settings& settings, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_sleeper(sleeper)
    , m_settings(settings)
    , m_data(std::move(data))
    , m_inputs(std::move(inputs))
{
    // Runs last, since it reads m_data and m_inputs to derive the first selection, overlays and
    // progress.
    reset();
}

SignalLabState::~SignalLabState()
{
    // A reveal may still be suspended in its sleep; its token outlives this object and tells it to
    // end.
    m_play.cancel();
}

// Emits nothing itself; setData() announces the whole change once every value is consistent.
void SignalLabState::reset()
{
    m_play.restart();
    // Makes a computation still running for the old data stale. Clearing m_computing next lets
    // start() launch a new one without waiting for it.
    ++m_generation;
    m_computing = false;
    m_selected = initialSelection();
    m_side = QStringLiteral("both");
    m_preset = QStringLiteral("all");
    m_smoothed = true;
    m_overlays.clear();
    if (!m_data.turningPoints().isEmpty())
        m_overlays = {phasesOverlay, turnsOverlay};
    m_focus.reset();
    m_sheetOpen = false;
    m_progress = m_inputs.startsFinished ? 1 : 0;
    m_playing = false;
    m_seen = m_inputs.startsFinished;
    m_hover.reset();
    m_sparklines.clear();
    m_volume.clear();
    if (m_inputs.startsFinished)
        computeSummariesNow();
    // Must follow the selection, side, preset and smoothing, or the next setter would compare
    // against an outdated key.
    m_lastKey = changeKey();
}

void SignalLabState::setData(SignalLabData data)
{
    m_data = std::move(data);
    reset();
    Q_EMIT dataChanged();
}

QStringList SignalLabState::initialSelection() const
{
    const QStringList candidates = m_inputs.initialSignals.value_or(m_data.defaultSignals());
    QStringList kept;
    for (const QString& label : candidates)
        if (m_data.sources().contains(label))
            kept.append(label);
    // Reached when no candidate is in the data set, for instance when the inputs name only unknown
    // labels.
    if (kept.isEmpty())
        kept = m_data.defaultSignals();
    if (kept.size() > maxVisible)
        kept.resize(maxVisible);
    return kept;
}

// Order counts: the same labels rearranged are a change. The list is taken as given, without a cut
// to maxVisible.
void SignalLabState::setSelected(const QStringList& selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Listeners run before the reveal restarts, so during linesChanged the progress is still the
    // old one.
    Q_EMIT linesChanged();
    afterKeyChange();
}

void SignalLabState::setSide(const QString& side)
{
    if (side == m_side)
        return;
    m_side = side;
    Q_EMIT linesChanged();
    afterKeyChange();
}

void SignalLabState::setPreset(const QString& preset)
{
    if (preset == m_preset)
        return;
    m_preset = preset;
    Q_EMIT linesChanged();
    afterKeyChange();
}

void SignalLabState::setSmoothed(bool smoothed)
{
    if (smoothed == m_smoothed)
        return;
    m_smoothed = smoothed;
    Q_EMIT linesChanged();
    afterKeyChange();
}

void SignalLabState::setOverlays(const QSet<QString>& overlays)
{
    if (overlays == m_overlays)
        return;
    m_overlays = overlays;
    Q_EMIT displayChanged();
}

void SignalLabState::toggleOverlay(const QString& key)
{
    QSet<QString> next = m_overlays;
    // remove() returns false when the key was absent, which is the case where it has to be added.
    if (!next.remove(key))
        next.insert(key);
    setOverlays(next);
}

void SignalLabState::setFocus(const std::optional<QString>& focus)
{
    if (focus == m_focus)
        return;
    m_focus = focus;
    Q_EMIT displayChanged();
}

void SignalLabState::toggleFocus(const QString& label)
{
    setFocus(m_focus == label ? std::nullopt : std::optional<QString>(label));
}

void SignalLabState::setSheetOpen(bool open)
{
    if (open == m_sheetOpen)
        return;
    m_sheetOpen = open;
    Q_EMIT sheetOpenChanged();
}

void SignalLabState::setHover(const std::optional<double>& hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    Q_EMIT hoverChanged();
}

QList<SignalLabMath::Side> SignalLabState::sides() const
{
    if (m_side == u"both")
        return {SignalLabMath::Side::you, SignalLabMath::Side::partner};
    if (m_side == u"you")
        return {SignalLabMath::Side::you};
    // Any value other than "both" and "you" ends up here.
    return {SignalLabMath::Side::partner};
}

SignalLabMath::WindowRange SignalLabState::range() const
{
    return SignalLabMath::range(m_data.timestamps(), m_preset);
}

QList<SignalLabMath::Line> SignalLabState::series() const
{
    return SignalLabMath::series(m_data, m_selected, sides(), range(), m_smoothed);
}

QString SignalLabState::changeKey() const
{
    const QString smoothing = m_smoothed ? QStringLiteral("true") : QStringLiteral("false");
    // After a reset with labels A and B selected this gives "all|both|true|A,B".
    return m_preset + u'|' + m_side + u'|' + smoothing + u'|' + m_selected.join(u',');
}

void SignalLabState::afterKeyChange()
{
    const QString key = changeKey();
    if (key == m_lastKey)
        return;
    m_lastKey = key;
    // Before the first start() the key is only recorded, so early changes do not play a reveal
    // ahead of the intro.
    if (!m_seen)
        return;
    if (series().size() <= liveRevealLimit) {
        play(changeMs);
        return;
    }
    finishReveal();
}

void SignalLabState::start()
{
    // Done while m_seen is still false on a first showing, so filling the selection does not start
    // a change reveal that the intro would at once replace.
    if (m_selected.isEmpty())
        setSelected(initialSelection());
    // Without turning points the phases and turns overlays are dropped; silences stays as chosen.
    if (m_data.turningPoints().isEmpty()) {
        QSet<QString> next = m_overlays;
        next.remove(phasesOverlay);
        next.remove(turnsOverlay);
        setOverlays(next);
    }
    if (m_sparklines.isEmpty())
        startBackgroundComputation();
    // The intro plays once per data set; a later start() leaves the progress alone.
    if (!m_seen) {
        m_seen = true;
        play(introMs);
    }
}

void SignalLabState::stop()
{
    m_play.cancel();
}

void SignalLabState::play(double seconds)
{
    // Taken before the reduce-motion check, so a running reveal is ended on that path too.
    const CancellationToken token = m_play.restart();
    if (m_settings.reduceMotion()) {
        setProgress(1);
        setPlaying(false);
        return;
    }
    setPlaying(true);
    setProgress(0);
    detached(reveal(seconds, token));
}

void SignalLabState::replay()
{
    m_play.cancel();
    setProgress(1);
    setPlaying(false);
    // Passing this as context drops the call if the object is destroyed before the event loop gets
    // to it.
    QTimer::singleShot(0, this, [this] { play(introMs); });
}

void SignalLabState::finishReveal()
{
    m_play.cancel();
    setProgress(1);
    setPlaying(false);
}

void SignalLabState::showRevealAt(double progress)
{
    m_play.cancel();
    setProgress(std::clamp(progress, 0.0, 1.0));
    // Below 1 the state reports playing although no coroutine runs: 0.4 gives a frame in
    // mid-reveal, while 1.5 is clamped to 1 and counts as finished.
    setPlaying(progress < 1);
}

QCoro::Task<void> SignalLabState::reveal(double seconds, CancellationToken token)
{
    // The coroutine can outlive the object, so after each sleep this pointer is tested before any
    // member is used.
    const QPointer<SignalLabState> self(this);
    Clock& clock = m_clock;
    Sleeper& sleeper = m_sleeper;
    const auto begin = clock.monotonic();
    while (!token.isCancelled()) {
        const double elapsed = std::chrono::duration<double>(clock.monotonic() - begin).count();
        // Position follows elapsed time, not the number of ticks, so a late tick skips ahead
        // instead of stretching the reveal: 1.9 s into 3.8 s gives 0.5. A length of zero or less
        // finishes on the first pass.
        const double t = seconds > 0 ? std::min(elapsed / seconds, 1.0) : 1.0;
        setProgress(SignalLabMath::easeInOut(t));
        if (t >= 1)
            break;
        QCoro::Task<void> waiting = sleeper.sleep(std::chrono::milliseconds(tickMs), token);
        try {
            // A cancelled sleep is not an error here: the exception is swallowed and the loop
            // condition ends the reveal.
            co_await waiting;
        } catch (const Cancelled&) {
        }
        if (!self)
            co_return;
    }
    // A cancelled reveal leaves the flag alone, because whoever cancelled it may already have set
    // it for a newer reveal.
    if (self && !token.isCancelled())
        setPlaying(false);
}

void SignalLabState::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void SignalLabState::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void SignalLabState::computeSummariesNow()
{
    Summaries summaries = summarise(m_data);
    m_sparklines = std::move(summaries.sparklines);
    m_volume = std::move(summaries.volume);
}

void SignalLabState::startBackgroundComputation()
{
    if (m_computing)
        return;
    m_computing = true;
    const quint64 generation = m_generation;
    auto* watcher = new QFutureWatcher<Summaries>(this);
    // Connected before setFuture(), so that a computation which ends quickly is not missed.
    connect(watcher, &QFutureWatcher<Summaries>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A stale result leaves m_computing untouched too, as reset() has cleared it and a newer
        // run may have set it again.
        if (generation != m_generation)
            return;
        m_computing = false;
        Summaries summaries = watcher->result();
        m_sparklines = std::move(summaries.sparklines);
        m_volume = std::move(summaries.volume);
        Q_EMIT summariesChanged();
    });
    // The task owns a copy of the data, so setData() or destruction cannot change what it reads.
    watcher->setFuture(QtConcurrent::run([data = m_data] { return summarise(data); }));
}

} // namespace qv

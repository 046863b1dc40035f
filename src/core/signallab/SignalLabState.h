#pragma once

// The signal lab's shared state over one data set: the chosen signals, side, window, smoothing,
// overlays, focus, the finder sheet, the hovered instant, and the paced reveal of the lines. Every
// piece of the lab reads it and writes back only its own few values; the lab redraws on its signals.
//
// The state belongs to one data set: setData() starts afresh, so a newer data set never shows the
// sparklines, totals or strip of the old one. The reveal reads a monotonic clock, so a change of the
// wall clock neither jumps nor ends it. Sparklines and the volume strip are computed on a pool
// thread and handed back only while this object, and the data set they were made for, still exist.
// GUI thread only.

#include "core/signallab/SignalLabData.h"
#include "core/signallab/SignalLabMath.h"
#include "core/util/Cancellation.h"

#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace qv {

class Clock;
class Sleeper;
class Settings;

// What the lab is given besides its data set, fixed for one lab.
struct SignalLabInputs
{
    QString title = QStringLiteral("Watch a relationship change.");
    // Where the numbers come from, under the title.
    std::optional<QString> source;
    QString kicker = QStringLiteral("Signal lab");
    // The signals to show first, in this order.
    std::optional<QStringList> initialSignals;
    // The frame takes the height its container gives it.
    bool fillsHeight = false;
    // Opens with the reveal complete and skips the intro.
    bool startsFinished = false;
};

class SignalLabState : public QObject
{
    Q_OBJECT

public:
    // Length of the intro reveal, in seconds.
    static constexpr double introMs = 7.4;
    // Length of the replay after a change of side, window, smoothing or selection, in seconds.
    static constexpr double changeMs = 3.8;
    // The most lines for which the reveal is animated.
    static constexpr int liveRevealLimit = 18;
    // The most signals selected at once.
    static constexpr int maxVisible = 6;
    // Time between two steps of the reveal.
    static constexpr int tickMs = 32;

    static const QString phasesOverlay;
    static const QString turnsOverlay;
    static const QString silencesOverlay;

    using Inputs = SignalLabInputs;

    explicit SignalLabState(SignalLabData data, Inputs inputs = {}, QObject* parent = nullptr);
    // Time and the reduce-motion setting come from these instead of the system's (tests).
    SignalLabState(SignalLabData data, Inputs inputs, Clock& clock, Sleeper& sleeper, Settings& settings,
        QObject* parent = nullptr);
    ~SignalLabState() override;

    const SignalLabData& data() const { return m_data; }
    const Inputs& inputs() const { return m_inputs; }
    // A new data set: every state value starts again from its initial value, any reveal stops and a
    // background computation still running for the old data set is dropped when it ends.
    void setData(SignalLabData data);

    // The selection rule: the initial signals (or the data set's defaults) that the data set holds,
    // else its defaults; at most maxVisible.
    QStringList initialSelection() const;

    const QStringList& selected() const { return m_selected; }
    void setSelected(const QStringList& selected);
    const QString& side() const { return m_side; }
    void setSide(const QString& side);
    const QString& preset() const { return m_preset; }
    void setPreset(const QString& preset);
    bool smoothed() const { return m_smoothed; }
    void setSmoothed(bool smoothed);
    const QSet<QString>& overlays() const { return m_overlays; }
    bool hasOverlay(const QString& key) const { return m_overlays.contains(key); }
    void setOverlays(const QSet<QString>& overlays);
    void toggleOverlay(const QString& key);
    const std::optional<QString>& focus() const { return m_focus; }
    void setFocus(const std::optional<QString>& focus);
    // Focuses the label, or clears the focus when it is already the label's.
    void toggleFocus(const QString& label);
    bool sheetOpen() const { return m_sheetOpen; }
    void setSheetOpen(bool open);
    const std::optional<double>& hover() const { return m_hover; }
    void setHover(const std::optional<double>& hover);

    double progress() const { return m_progress; }
    bool playing() const { return m_playing; }
    bool seen() const { return m_seen; }
    bool computing() const { return m_computing; }
    const QHash<QString, SignalLabMath::Sparkline>& sparklines() const { return m_sparklines; }
    const QList<double>& volume() const { return m_volume; }

    // The sides `side` draws: both (the user's first), the user's, or the other person's.
    QList<SignalLabMath::Side> sides() const;
    SignalLabMath::WindowRange range() const;
    // The lines now visible, computed afresh.
    QList<SignalLabMath::Line> series() const;
    // Window, side, smoothing and the selection in order; a change of it replays the lines.
    QString changeKey() const;

    // Each time the lab is shown.
    void start();
    // When the lab is hidden: the reveal stops where it is.
    void stop();
    // Plays the reveal from 0 to 1 over `seconds` (at once when motion is reduced).
    void play(double seconds);
    // The header's replay control: shows the finished chart, then plays the intro again on the next
    // turn of the event loop.
    void replay();
    // The chart complete at once, without a reveal.
    void finishReveal();
    // Sets the reveal's position directly, with no reveal running (a still frame of the reveal).
    void showRevealAt(double progress);

Q_SIGNALS:
    // The selection, side, window or smoothing changed: the lines are new.
    void linesChanged();
    // Overlays or focus changed: the same lines, drawn differently.
    void displayChanged();
    void progressChanged();
    void playingChanged();
    void hoverChanged();
    void sheetOpenChanged();
    // Sparklines and volume arrived.
    void summariesChanged();
    // A new data set; everything changed.
    void dataChanged();

private:
    void reset();
    void computeSummariesNow();
    void startBackgroundComputation();
    void afterKeyChange();
    void setProgress(double progress);
    void setPlaying(bool playing);
    QCoro::Task<void> reveal(double seconds, CancellationToken token);

    Clock& m_clock;
    Sleeper& m_sleeper;
    Settings& m_settings;
    SignalLabData m_data;
    Inputs m_inputs;

    QStringList m_selected;
    QString m_side;
    QString m_preset;
    bool m_smoothed = true;
    QSet<QString> m_overlays;
    std::optional<QString> m_focus;
    bool m_sheetOpen = false;
    double m_progress = 0;
    bool m_playing = false;
    bool m_seen = false;
    std::optional<double> m_hover;
    QHash<QString, SignalLabMath::Sparkline> m_sparklines;
    QList<double> m_volume;
    bool m_computing = false;

    QString m_lastKey;
    CancellationSource m_play;
    // Counts data sets, so a result made for an earlier one is dropped.
    quint64 m_generation = 0;
};

} // namespace qv

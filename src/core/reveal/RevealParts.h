#pragma once

// What the reveal takes from its neighbours: the cinematic stage (display copy, beats, pacing, fade
// envelopes, black-screen lines, finding cards), the scene charts (signal playbacks, scene visuals)
// and the signal lab's data set. Each neighbour's own header is used once it is part of the build;
// until then a stand-in with the same names and signatures keeps the reveal building, and its
// preparation steps yield nothing (no card, no lines, no playback, no data set). The stand-ins
// carry no logic of the neighbours; they go once every neighbour is in.

#include "core/report/CinematicReport.h"
#include "core/report/MetricsBag.h"
#include "core/report/TimelineSeries.h"

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#if __has_include("core/stage/CinematicCopy.h")                                                                        \
    && __has_include("core/stage/CinematicPacing.h")                                                                   \
        && __has_include("core/stage/BlackoutEnvelope.h")                                                              \
            && __has_include("core/stage/BlackoutScript.h") && __has_include("core/stage/FindingFrame.h")
#define QV_REVEAL_HAS_STAGE 1
#include "core/stage/BlackoutEnvelope.h"
#include "core/stage/BlackoutScript.h"
#include "core/stage/CinematicCopy.h"
#include "core/stage/CinematicPacing.h"
#include "core/stage/FindingFrame.h"
#else
#define QV_REVEAL_HAS_STAGE 0
namespace qv {

namespace CinematicCopy {
struct Beat
{
    QStringList lines;
    int words = 0;
    double durationMs = 0;
    friend bool operator==(const Beat&, const Beat&) = default;
};
inline constexpr double beatMinMs = 2600;
QString display(const std::optional<QString>& text);
int wordCount(QStringView text);
double beatDuration(int words);
QList<Beat> beats(const QStringList& lines);
} // namespace CinematicCopy

namespace CinematicPacing {
inline constexpr double silenceMs = 2200;
inline constexpr double blackoutMs = 8200;
inline constexpr double blackoutFadeInMs = 2800;
inline constexpr double blackoutFadeOutMs = 2500;
inline constexpr double chartMs = 3200;
inline constexpr double insightBaseMs = 11200;
inline constexpr double finaleSilenceMs = 2200;
inline constexpr double finaleBaseMs = 13600;
inline constexpr double finaleFadeInMs = 3100;
inline constexpr double finaleFadeOutMs = 2700;
double insightMs(const CinematicScene& scene);
double finaleMs(const QStringList& lines);
} // namespace CinematicPacing

struct BlackoutEnvelope
{
    double visibility = 1;
    double translateY = 0;
    static BlackoutEnvelope at(double elapsedMs, double silenceMs, double totalMs, double fadeInMs, double fadeOutMs,
        bool hold, bool reduceMotion);
    friend bool operator==(const BlackoutEnvelope&, const BlackoutEnvelope&) = default;
};

namespace BlackoutScript {
QStringList lines(const CinematicScene& scene, int index, const CinematicReport& report);
QStringList finaleLines(const CinematicReport& report, const std::optional<CinematicScene>& lastScene);
} // namespace BlackoutScript

struct FindingFrame
{
    QString roleLabel;
    QString heroValue;
    QString heroLabel;
    QString insight;
    QString startLabel;
    QString endLabel;
    QStringList footer;
    static std::optional<FindingFrame> from(const CinematicScene& scene);
    friend bool operator==(const FindingFrame&, const FindingFrame&) = default;
};

} // namespace qv
#endif

#if __has_include("core/charts/SceneSignalModel.h") && __has_include("core/charts/SceneVisual.h")
#define QV_REVEAL_HAS_CHARTS 1
#include "core/charts/SceneSignalModel.h"
#include "core/charts/SceneVisual.h"
#else
#define QV_REVEAL_HAS_CHARTS 0
namespace qv {

struct SceneSignalPlayback
{
    QString sceneKey;
    QString title;
    QString subtitle;
    std::optional<QString> note;
    friend bool operator==(const SceneSignalPlayback&, const SceneSignalPlayback&) = default;
};

namespace SceneSignalModel {
QList<std::optional<SceneSignalPlayback>> playbacks(const MetricsBag& metrics, const QList<CinematicScene>& scenes);
} // namespace SceneSignalModel

class SceneVisual
{
public:
    static SceneVisual resolve(const CinematicScene& scene, const std::optional<TimelineSeries>& timeline,
        const MetricsBag& metrics, const std::optional<SceneVisual>& previous, int sceneIndex);
    friend bool operator==(const SceneVisual&, const SceneVisual&) = default;
};

} // namespace qv
#endif

#if __has_include("core/signallab/SignalLabData.h")
#define QV_REVEAL_HAS_SIGNAL_LAB 1
#include "core/signallab/SignalLabData.h"
#else
#define QV_REVEAL_HAS_SIGNAL_LAB 0
namespace qv {

struct SignalLabData
{
    QString youLabel;
    QString themLabel;
};

} // namespace qv
#endif

namespace qv::RevealParts {

// The signal lab's data set of a report's label progression, with the display names of the two
// people and no turning points; none when the progression lacks what the lab needs.
std::optional<SignalLabData> signalLab(
    const QJsonObject& progression, const QString& youLabel, const QString& themLabel);

} // namespace qv::RevealParts

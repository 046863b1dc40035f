#include "core/reveal/RevealParts.h"

#include <algorithm>

namespace qv {

#if !QV_REVEAL_HAS_STAGE
// Stand-ins until the stage is part of the build: copy shows as it came, nothing is cut into beats
// or measured, and every movement plays for its base time.
QString CinematicCopy::display(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

int CinematicCopy::wordCount(QStringView text)
{
    // Only the space character separates words and empty parts are dropped: two words with a
    // double space between them count 2, an empty text 0.
    return int(text.split(QChar(u' '), Qt::SkipEmptyParts).size());
}

double CinematicCopy::beatDuration(int)
{
    return beatMinMs;
}

QList<CinematicCopy::Beat> CinematicCopy::beats(const QStringList&)
{
    return {};
}

double CinematicPacing::insightMs(const CinematicScene&)
{
    return insightBaseMs;
}

double CinematicPacing::finaleMs(const QStringList&)
{
    return finaleBaseMs;
}

BlackoutEnvelope BlackoutEnvelope::at(double, double, double, double, double, bool, bool)
{
    // Default members give visibility 1 and no shift, whatever the elapsed time.
    return {};
}

QStringList BlackoutScript::lines(const CinematicScene&, int, const CinematicReport&)
{
    return {};
}

QStringList BlackoutScript::finaleLines(const CinematicReport&, const std::optional<CinematicScene>&)
{
    return {};
}

std::optional<FindingFrame> FindingFrame::from(const CinematicScene&)
{
    return std::nullopt;
}
#endif

#if !QV_REVEAL_HAS_CHARTS
QList<std::optional<SceneSignalPlayback>> SceneSignalModel::playbacks(
    const MetricsBag&, const QList<CinematicScene>& scenes)
{
    // One empty entry per scene rather than an empty list, so scene indexes stay valid here.
    return QList<std::optional<SceneSignalPlayback>>(scenes.size());
}

SceneVisual SceneVisual::resolve(const CinematicScene&, const std::optional<TimelineSeries>&, const MetricsBag&,
    const std::optional<SceneVisual>&, int)
{
    return {};
}
#endif

std::optional<SignalLabData> RevealParts::signalLab(
    const QJsonObject& progression, const QString& youLabel, const QString& themLabel)
{
#if QV_REVEAL_HAS_SIGNAL_LAB
    return SignalLabData::fromProgression(progression, youLabel, themLabel, {});
#else
    Q_UNUSED(progression);
    Q_UNUSED(youLabel);
    Q_UNUSED(themLabel);
    return std::nullopt;
#endif
}

} // namespace qv

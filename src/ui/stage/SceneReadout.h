#pragma once

// The measured readout of one scene: for the stretch of the conversation a scene talks about, each
// person's message count and share, a split bar, how your share compares with the whole thread, the
// volume slice by slice, the loudest and quietest moments and the measured break, a head-to-head
// figure, and a caveat when the counts are scaled from a sample. A reading without a positive total
// draws nothing at all.

#include "core/stage/SceneMeasurement.h"

#include <optional>

#include <QWidget>

namespace qv {

class SceneReadout : public QWidget
{
    Q_OBJECT

public:
    struct Fact
    {
        QString title;
        QString value;
        std::optional<QString> detail;

        friend bool operator==(const Fact&, const Fact&) = default;
    };

    static inline const QString samplingCaveat = QStringLiteral(
        "Counts are scaled from an even sample of the thread, so treat them as close rather than exact.");

    explicit SceneReadout(const SceneMeasurement& m, QWidget* parent = nullptr);

    // Whether the reading has anything to show: a total above 0.
    static bool shows(const SceneMeasurement& m);
    // A count: "—" when missing, "12k" from 10,000 up, else a grouped whole number ("1,234").
    static QString count(std::optional<double> value);
    // The split bar's figures: the same without the missing case.
    static QString barCount(double value);
    // A person's figure: the count, after "~" unless the reading is exact.
    static QString figure(std::optional<double> value, bool exact);
    // "63% of this window"; the other person's share is 100 minus yours.
    static QString shareLine(double share);
    // The sentence on how far your share of this window moved from the whole thread, when it did by
    // at least 3 points and the window is not the whole thread.
    static std::optional<QString> shiftSentence(const SceneMeasurement& m);
    // The fact cells: loudest, quietest and the break, each when measured.
    static QList<Fact> facts(const SceneMeasurement& m);
};

} // namespace qv

#pragma once

// The finding card of a measured scene, as plain values: one headline figure with its caption, an
// optional two-sided comparison, a one-sentence insight, the first and last day of the measured
// window, and a footer saying how much was counted, where the numbers came from and how confident
// the read is. Scenes without a measurement get no card.

#include "core/report/CinematicReport.h"

#include <optional>

#include <QString>
#include <QStringList>

namespace qv {

struct FindingFrame
{
    struct Comparison
    {
        struct Side
        {
            QString label;
            QString value; // already written for display
            std::optional<bool> isYou; // none for a side that is neither person, such as the whole thread

            friend bool operator==(const Side&, const Side&) = default;
        };

        QString label;
        Side left;
        Side right;

        friend bool operator==(const Comparison&, const Comparison&) = default;
    };

    QString roleLabel;
    QString heroValue;
    QString heroLabel;
    std::optional<Comparison> comparison;
    QString insight;
    QString startLabel;
    QString endLabel;
    QStringList footer;

    // The card of a scene whose metrics read as a measurement with a figure to lead with; none
    // otherwise.
    static std::optional<FindingFrame> from(const CinematicScene& scene);

    friend bool operator==(const FindingFrame&, const FindingFrame&) = default;
};

} // namespace qv

#pragma once

// You-versus-partner measurements as paired horizontal bars: per row its label, one bar per side with
// the side's name and printed value, optionally a sentence stating the difference, and the row's note;
// a closing note under all rows. Bars start at zero and rows of one unit share a scale, so rows in
// different units are never drawn against each other.

#include "core/exhibits/ExhibitScene.h"
#include "ui/exhibits/ExhibitPalette.h"

#include <map>
#include <optional>
#include <vector>

#include <QColor>
#include <QWidget>

namespace qv {

class ExhibitComparisonRows : public QWidget
{
    Q_OBJECT

public:
    ExhibitComparisonRows(std::vector<ExhibitComparison> rows, const QString& leftLabel, const QString& rightLabel,
        bool showDifference = true, const QColor& leftColor = ExhibitPalette::you,
        const QColor& rightColor = ExhibitPalette::partner, QWidget* parent = nullptr);

    static const QString closingNote;

    // The common scale of each unit: the largest finite value on either side of its rows, never below 0.
    static std::map<SignalUnit::Value, double> maximumByUnit(const std::vector<ExhibitComparison>& rows);
    // 168 points when either side's name has more than 13 characters, else 120.
    static int sideLabelWidth(const QString& leftLabel, const QString& rightLabel);
    // The filled fraction of a side's track; none when nothing is filled.
    static std::optional<double> fillFraction(std::optional<double> value, double scale);
    // The sentence under a row with both values; none when either is missing or not a number.
    static std::optional<QString> differenceSentence(
        const ExhibitComparison& row, const QString& leftLabel, const QString& rightLabel);
    // "Not measured" for a missing value, else the value in its unit.
    static QString valueText(std::optional<double> value, SignalUnit unit);

    const std::vector<ExhibitComparison>& rows() const { return rows_; }

private:
    std::vector<ExhibitComparison> rows_;
};

} // namespace qv

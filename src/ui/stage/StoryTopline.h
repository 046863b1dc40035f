#pragma once

// The top of a scene's story column: where the reader is ("Insight 3 of 7") over a row of pills: the
// scene's name, "Turning point window" when the scene has a turning point worth the name, how many
// receipts anchor it, and its confidence band as a chip. The pills wrap onto more lines when the
// column is narrow, and one wider than the column is shortened: the column never widens for them.

#include "core/report/CinematicReport.h"

#include <QWidget>

namespace qv {

class RevealModel;

class StoryTopline : public QWidget
{
    Q_OBJECT

public:
    static constexpr double pillSpacing = 6;

    StoryTopline(const RevealModel& model, const CinematicScene& scene, QWidget* parent = nullptr);

    // Each word with its first letter in upper case and the rest in lower case.
    static QString capitalised(const QString& text);
    // The texts of the pills, in order (the band chip is not a pill).
    static QStringList pills(const CinematicScene& scene);
    // "1 anchored receipt", "3 anchored receipts"; none for 0.
    static std::optional<QString> receiptPill(qsizetype n);
};

} // namespace qv

#pragma once

// The signal fingerprint exhibit: four headline figures about what was measured, the trend switch,
// the fingerprint field, the date range, a reading note, the defining signals as small chips with
// their direction, and the sampling caution when the analysis sampled the conversation.

#include "core/exhibits/ExhibitScene.h"
#include "core/exhibits/ExhibitVisual.h"

#include <optional>
#include <vector>

#include <QWidget>

namespace qv {

class FingerprintField;

class FingerprintExhibit : public QWidget
{
    Q_OBJECT

public:
    struct Figure
    {
        QString title;
        QString value;
        std::optional<QString> suffix;
    };

    FingerprintExhibit(
        FingerprintVisual visual, ExhibitProvenance provenance, double progress = 1, QWidget* parent = nullptr);

    static const QString readingNote;
    static std::vector<Figure> masthead(const ExhibitProvenance& provenance);
    // The arrow of a defining signal's direction, and the words read out for it.
    static QString arrow(const std::optional<QString>& direction);
    static QString spokenDirection(const std::optional<QString>& direction);

    void setProgress(double progress);
    FingerprintField* field() const { return field_; }

private:
    FingerprintField* field_;
};

} // namespace qv

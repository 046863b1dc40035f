#pragma once

// Where the user says which sender is them: one row per candidate with its message count, a sample
// line and the two role buttons "You" and "Them". Shows the automatic reason while the selection
// holds one, else the prompt. Changes the selection only through its assign(); follows every change
// of the selection by rebuilding its rows.

#include "core/analysis/ParticipantSelection.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace qv::VitrelUI {
class LazyRows;
}

namespace qv {

namespace VitrelUI {
class TickedLabel;
}

class ParticipantPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowsCap = 236;
    // The longest name a row shows; a longer one is cut (the selection keeps it whole).
    static constexpr qsizetype maximumNameLength = 1'000;
    static inline const QString automaticTitle = QStringLiteral("Who is who");
    static inline const QString manualTitle = QStringLiteral("Which side is you?");
    static inline const QString prompt = QStringLiteral(
        "This file doesn't record which messages are yours. Pick a side \u2014 the read continues right here, nothing "
        "needs to happen on the website.");

    explicit ParticipantPicker(ParticipantSelection& selection, bool scrollable = true, QWidget* parent = nullptr);

    QString title() const;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* reasonLine() const;
    QWidget* row(const ParticipantCandidate& candidate);

    QPointer<ParticipantSelection> selection_;
    bool scrollable_;
    VitrelUI::TickedLabel* title_;
    QVBoxLayout* layout_;
    QWidget* reason_ = nullptr;
    QWidget* rows_ = nullptr;
    VitrelUI::LazyRows* column_ = nullptr;
    bool rebuildPending_ = false;
};

} // namespace qv

#pragma once

// The sheet in which the user finishes a read that waits for an answer, outside the analysis sheet:
// it shows the resolve model's phase (fetching, who is who with the pending notices, the
// conversation choice, the answer on its way, the confirmation or the failure sentence) and tells
// its presenter when the service took the answer and when to close. Loads the model when first
// shown. 560 points square, or 750 high while a timestamp notice is shown.

#include "core/analysis/ParticipantResolveModel.h"

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;

namespace qv {

namespace VitrelUI {
class PrimaryButton;
class TextLine;
} // namespace VitrelUI

class ParticipantResolveSheet : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    static constexpr int sheetWidth = 560;
    static constexpr int sheetHeight = 560;
    static constexpr int sheetHeightWithTimestamps = 750;
    static inline const QString loadingText = QStringLiteral("Fetching the people in this thread\u2026");
    static inline const QString doneText
        = QStringLiteral("Confirmed. The analysis is running \u2014 this read will move on by itself.");

    ParticipantResolveSheet(
        ParticipantResolveModel& model, Action onClose, Action onResolved, QWidget* parent = nullptr);

    QString title() const;
    // The footer's leading button: "Done" once resolved, else "Cancel".
    QAbstractButton* closeButton() const { return closeButton_; }
    // The confirm button of the phase, when it has one.
    VitrelUI::PrimaryButton* confirmButton() const { return confirmButton_; }

    // The confirm button's width: the design's width for the phase, or what the title needs.
    static int confirmWidth(const QWidget& button, int designWidth);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    // The designed height for what is shown, kept within the window and the screen.
    void fitHeight();
    QWidget* phaseContent();
    void rebuildFooter();
    void close();
    void pressConfirm();
    void startConfirm(bool conversation);

    QPointer<ParticipantResolveModel> model_;
    Action onClose_;
    Action onResolved_;
    bool loaded_ = false;
    bool rebuildPending_ = false;
    std::optional<ParticipantResolveModel::Phase::Kind> shownPhase_;
    QVBoxLayout* column_;
    VitrelUI::TextLine* title_;
    QWidget* content_ = nullptr;
    QHBoxLayout* footer_;
    QAbstractButton* closeButton_ = nullptr;
    VitrelUI::PrimaryButton* confirmButton_ = nullptr;
    QWidget* spinner_ = nullptr;
};

} // namespace qv

#pragma once

// What the report window shows when its read could not be loaded: the one sentence of the failure,
// exactly as the model gives it, and two ways on: "Try again", which loads the read anew (the
// window swaps this panel for the opening screen at once), and "Close", which closes the window
// without touching the model. It never retries by itself.

#include "core/util/Cancellation.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace qv {

class RevealModel;
class RevealTextButton;

class RevealFailure : public QWidget
{
    Q_OBJECT

public:
    // `life` ends a retry's waits when the window goes away.
    RevealFailure(RevealModel& model, const QString& message, double width, CancellationToken life = {},
        QWidget* parent = nullptr);

    void setWidth(double width);
    QString message() const;
    QLabel* messageLabel() const { return message_; }
    RevealTextButton* tryAgainButton() const { return tryAgain_; }
    RevealTextButton* closeButton() const { return close_; }

Q_SIGNALS:
    void closeRequested();

private:
    void retry();

    QPointer<RevealModel> model_;
    CancellationToken life_;
    QBoxLayout* outer_ = nullptr;
    QLabel* message_ = nullptr;
    RevealTextButton* tryAgain_ = nullptr;
    RevealTextButton* close_ = nullptr;
};

} // namespace qv

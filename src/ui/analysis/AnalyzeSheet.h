#pragma once

// The sheet of one read: its header (title, message count), the setup (relationship form and the
// redaction choice) while the model is idle, then the run's progress, questions and outcome, and
// the footer with the actions of the stage. `run` starts the read on the model; the sheet calls it
// when the user starts the read.

#include "core/analysis/AnalyzeModel.h"

#include <functional>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace qv {

class AnalyzeSheet : public QWidget
{
    Q_OBJECT

public:
    using Run = std::function<QCoro::Task<void>()>;
    using Action = std::function<void()>;
    using FinishAction = std::function<void(const QString& jobId)>;

    AnalyzeSheet(QString title, qint64 messageCount, Run run, AnalyzeModel& model, Action onShowReads,
        bool supportsVeil, Action onClose, FinishAction onFinished, QWidget* parent = nullptr);
    ~AnalyzeSheet() override;

    // The sheet's size when presented.
    static QSize preferredSheetSize();

    // What Escape and the window's close button do: the cancel button's action.
    void cancel();

private:
    QString m_title;
    qint64 m_messageCount;
    Run m_run;
    QPointer<AnalyzeModel> m_model;
    Action m_onShowReads;
    bool m_supportsVeil;
    Action m_onClose;
    FinishAction m_onFinished;
};

} // namespace qv

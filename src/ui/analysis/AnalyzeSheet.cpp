#include "ui/analysis/AnalyzeSheet.h"

namespace qv {

AnalyzeSheet::AnalyzeSheet(QString title, qint64 messageCount, Run run, AnalyzeModel& model, Action onShowReads,
    bool supportsVeil, Action onClose, FinishAction onFinished, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_messageCount(messageCount)
    , m_run(std::move(run))
    , m_model(&model)
    , m_onShowReads(std::move(onShowReads))
    , m_supportsVeil(supportsVeil)
    , m_onClose(std::move(onClose))
    , m_onFinished(std::move(onFinished))
{
    setWindowTitle(m_title);
}

AnalyzeSheet::~AnalyzeSheet() = default;

QSize AnalyzeSheet::preferredSheetSize()
{
    return {640, 720};
}

void AnalyzeSheet::cancel()
{
    if (m_onClose)
        m_onClose();
    if (m_model && m_model->jobId() && m_onShowReads)
        m_onShowReads();
}

} // namespace qv

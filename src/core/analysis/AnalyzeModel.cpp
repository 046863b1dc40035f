#include "core/analysis/AnalyzeModel.h"

namespace qv {

AnalyzeModel::AnalyzeModel(QObject* parent)
    : QObject(parent)
    , m_selection(std::make_unique<ParticipantSelection>())
{
}

AnalyzeModel::~AnalyzeModel() = default;

bool AnalyzeModel::isRunning() const
{
    switch (m_stage.kind) {
    case Stage::Kind::reading:
    case Stage::Kind::preparing:
    case Stage::Kind::uploading:
    case Stage::Kind::analyzing:
        return true;
    default:
        return false;
    }
}

QCoro::Task<void> AnalyzeModel::analyze(ChatDatabase::Conversation)
{
    co_return;
}

QCoro::Task<void> AnalyzeModel::analyzeMail(MailStore::Correspondent, QSet<QString>)
{
    co_return;
}

QCoro::Task<void> AnalyzeModel::analyzeFile(QString)
{
    co_return;
}

QCoro::Task<void> AnalyzeModel::confirmSelectedParticipants(QString)
{
    co_return;
}

QCoro::Task<void> AnalyzeModel::confirmConversation()
{
    co_return;
}

QCoro::Task<void> AnalyzeModel::resumeFollowing()
{
    co_return;
}

void AnalyzeModel::reset()
{
    m_stage = Stage::idle();
    Q_EMIT stageChanged();
    Q_EMIT changed();
}

void AnalyzeModel::setDisplayTitle(const QString& title)
{
    m_displayTitle = title;
}

void AnalyzeModel::setVeil(const VitrelVeil::Options& veil)
{
    if (m_veil == veil)
        return;
    m_veil = veil;
    Q_EMIT changed();
}

} // namespace qv

#pragma once

// The user's pick among the conversations of a multi-conversation export that a job waits on: which
// are offered (those the service offers, or all when it offers none), largest first, with a
// one-to-one conversation preselected over groups, and the request that sends the pick. Lives on
// the GUI thread; `selectedId` announces only real changes.

#include "core/jobs/ConversationThread.h"

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class QuorvelAPI;

class ConversationChoice : public QObject
{
    Q_OBJECT

public:
    ConversationChoice(QString jobId, const QList<ConversationThread>& threads, QObject* parent = nullptr);

    const QString& jobId() const { return m_jobId; }
    // In display order.
    const QList<ConversationThread>& threads() const { return m_threads; }
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    void setSelectedId(const std::optional<QString>& threadId);
    std::optional<ConversationThread> selected() const;

    // Posts the selected thread and returns the job to follow: the one the service names in its
    // reply, else this choice's own. Throws QuorvelAPIError: `decoding` without a selection, and
    // `badRequest` for an unusable job id, both before anything is sent; any failure of the request.
    // Reads the choice only before the request goes out, so the choice may go away meanwhile.
    QCoro::Task<QString> submit(QuorvelAPI& api);

    // The threads offered, in display order.
    static QList<ConversationThread> offered(const QList<ConversationThread>& threads);

signals:
    void selectedIdChanged();

private:
    QString m_jobId;
    QList<ConversationThread> m_threads;
    std::optional<QString> m_selectedId;
};

} // namespace qv

/*
 * Tracks whether the Messages database can be read and holds the conversations loaded from it.
 * refreshAccess() probes, updates the flags and may start load(), which reads on a worker thread
 * and stores the outcome through the setters once it resumes. The loading flag doubles as the gate
 * that keeps loads from overlapping.
 */
#include "core/library/LibraryModel.h"

#include "core/util/Detached.h"

#include <exception>
#include <utility>

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace qv {

namespace {

// Exceptions do not cross QtConcurrent as themselves: the worker hands back a list or a sentence.
struct LoadOutcome
{
    // Meaningful only when failure is empty; load() ignores the list otherwise.
    QList<ChatDatabase::Conversation> conversations;
    std::optional<QString> failure;
};

LoadOutcome readConversations(const LibraryModel::Sources& sources)
{
    try {
        return {sources.read ? sources.read(sources.db) : sources.db.conversations(), std::nullopt};
    } catch (const ChatDatabase::ReadError& error) {
        return {{}, error.errorDescription()};
    } catch (const std::exception& error) {
        return {{}, QString::fromLocal8Bit(error.what())};
    } catch (...) {
        return {{}, QStringLiteral("Couldn't open your Messages history.")};
    }
}

} // namespace

LibraryModel::LibraryModel(QObject* parent)
    : LibraryModel(Sources {}, parent)
{
}

LibraryModel::LibraryModel(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
}

LibraryModel* LibraryModel::previewing(QList<ChatDatabase::Conversation> conversations, QObject* parent)
{
    // The members are written directly, so no signal is emitted. Without a parent, the caller owns
    // the model.
    auto* model = new LibraryModel(parent);
    model->m_conversations = std::move(conversations);
    model->m_hasAccess = true;
    return model;
}

void LibraryModel::refreshAccess()
{
    // A missing probe counts as access denied.
    const bool granted = m_sources.probe && m_sources.probe();
    const bool previous = m_hasAccess;
    if (!granted) {
        // Never reset, so a grant raises the banner flag only after an earlier denial: denied then
        // granted sets it, granted on the first probe does not.
        m_sawDenied = true;
        setHasAccess(false);
        return;
    }
    // Set before the access flag, so a listener to hasAccessChanged already finds it up to date.
    if (!previous)
        setJustGranted(m_sawDenied);
    setHasAccess(true);
    // Newly on, or on with nothing listed yet: one load either way. A load already running
    // delivers the list, so none starts beside it.
    if (!previous || (m_conversations.isEmpty() && !m_isLoading))
        startLoad();
}

void LibraryModel::startLoad()
{
    detached(load());
}

QCoro::Task<void> LibraryModel::load()
{
    // No wait lies between this test and setting the flag, so a second call cannot slip in
    // between.
    if (m_isLoading)
        co_return;
    setIsLoading(true);
    setFailure(std::nullopt);

    // The model may go away while the worker reads; the outcome is then dropped with it.
    QPointer<LibraryModel> self(this);
    // The worker gets its own copy of the sources and never touches the model.
    QFuture<LoadOutcome> work = QtConcurrent::run([sources = m_sources] { return readConversations(sources); });
    LoadOutcome outcome = co_await work;
    if (!self)
        co_return;
    // A failed load leaves the earlier conversations in place beside the failure sentence.
    if (outcome.failure)
        setFailure(outcome.failure);
    else
        setConversations(std::move(outcome.conversations));
    // Cleared last, so whoever reacts to the end of loading finds the new list or failure stored.
    setIsLoading(false);
}

void LibraryModel::acknowledgeGrant()
{
    setJustGranted(false);
}

bool LibraryModel::openPermissionSettings(const FullDiskAccess::Opener& opener)
{
    if (m_sources.prime)
        m_sources.prime();
    return FullDiskAccess::openSettings(opener);
}

void LibraryModel::setHasAccess(bool value)
{
    // exchange stores the new value before the comparison, so listeners already read it.
    if (std::exchange(m_hasAccess, value) != value)
        Q_EMIT hasAccessChanged();
}

void LibraryModel::setConversations(QList<ChatDatabase::Conversation> value)
{
    if (m_conversations == value)
        return;
    m_conversations = std::move(value);
    Q_EMIT conversationsChanged();
}

void LibraryModel::setIsLoading(bool value)
{
    if (std::exchange(m_isLoading, value) != value)
        Q_EMIT isLoadingChanged();
}

void LibraryModel::setFailure(std::optional<QString> value)
{
    if (m_failure == value)
        return;
    m_failure = std::move(value);
    Q_EMIT failureChanged();
}

void LibraryModel::setJustGranted(bool value)
{
    if (std::exchange(m_justGranted, value) != value)
        Q_EMIT justGrantedChanged();
}

} // namespace qv

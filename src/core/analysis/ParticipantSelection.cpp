#include "core/analysis/ParticipantSelection.h"

#include "core/analysis/ParticipantResolver.h"

#include <algorithm>

namespace qv {

ParticipantSelection::ParticipantSelection(QObject* parent)
    : QObject(parent)
{
}

void ParticipantSelection::load(const QList<ParticipantCandidate>& candidates, const RelationshipContext& context)
{
    QList<ParticipantCandidate> sorted = candidates;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ParticipantCandidate& a, const ParticipantCandidate& b) {
        return a.messageCount.value_or(0) > b.messageCount.value_or(0);
    });
    setCandidates(sorted);
    // The decision sees the service's order: with several self words the first one found counts.
    const std::optional<ParticipantResolver::Resolution> resolution = ParticipantResolver::resolve(candidates, context);
    if (resolution) {
        setMeName(resolution->me);
        setThemName(resolution->them);
        setAutoReason(resolution->reason);
    } else {
        setMeName(std::nullopt);
        setThemName(std::nullopt);
        setAutoReason(std::nullopt);
    }
}

bool ParticipantSelection::isValid() const
{
    return m_meName && m_themName && !m_meName->isEmpty() && !m_themName->isEmpty() && *m_meName != *m_themName;
}

bool ParticipantSelection::isSettled() const
{
    return m_autoReason.has_value() && isValid();
}

void ParticipantSelection::withdrawAutomaticReason()
{
    setAutoReason(std::nullopt);
}

void ParticipantSelection::assign(const QString& name, Role role)
{
    if (role == Role::them) {
        if (m_meName == name)
            setMeName(std::nullopt);
        setThemName(name);
    } else {
        if (m_themName == name)
            setThemName(std::nullopt);
        setMeName(name);
    }
    setAutoReason(std::nullopt);
}

std::optional<ParticipantSelection::Role> ParticipantSelection::role(const QString& name) const
{
    if (m_meName == name)
        return Role::me;
    if (m_themName == name)
        return Role::them;
    return std::nullopt;
}

void ParticipantSelection::setCandidates(const QList<ParticipantCandidate>& candidates)
{
    if (m_candidates == candidates)
        return;
    m_candidates = candidates;
    emit candidatesChanged();
}

void ParticipantSelection::setMeName(const std::optional<QString>& name)
{
    if (m_meName == name)
        return;
    m_meName = name;
    emit meNameChanged();
}

void ParticipantSelection::setThemName(const std::optional<QString>& name)
{
    if (m_themName == name)
        return;
    m_themName = name;
    emit themNameChanged();
}

void ParticipantSelection::setAutoReason(const std::optional<QString>& reason)
{
    if (m_autoReason == reason)
        return;
    m_autoReason = reason;
    emit autoReasonChanged();
}

} // namespace qv

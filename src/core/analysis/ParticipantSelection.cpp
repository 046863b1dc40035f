/*
 * Keeps the list of senders and the pair of names picked from it. `load` cuts an oversized list,
 * sorts it for display and lets the resolver fill in both names with a reason, while `assign`
 * records the user's own picks and drops that reason. State changes go through the private
 * setters, which stay silent when the value is the same. Validity and settledness are worked out
 * from the names and the reason on demand, so they have no signal of their own.
 */
#include "core/analysis/ParticipantSelection.h"

#include "core/analysis/ParticipantResolver.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace qv {

namespace {

// The `maximumCandidates` candidates with the most messages (the earlier first among equal counts),
// in the service's order; all of them when there are no more.
QList<ParticipantCandidate> withMostMessages(const QList<ParticipantCandidate>& candidates)
{
    constexpr qsizetype kept = ParticipantSelection::maximumCandidates;
    if (candidates.size() <= kept)
        return candidates;
    std::vector<qsizetype> order(size_t(candidates.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&candidates](qsizetype a, qsizetype b) {
        const qint64 countA = candidates[a].messageCount.value_or(0);
        const qint64 countB = candidates[b].messageCount.value_or(0);
        // Equal counts are decided by position, as `nth_element` is not stable and could otherwise
        // keep any of the tied candidates at the cut.
        return countA != countB ? countA > countB : a < b;
    };
    // Brings the wanted candidates to the front in no particular order, without the cost of
    // sorting the whole list.
    std::nth_element(order.begin(), order.begin() + kept, order.end(), before);
    order.resize(size_t(kept));
    // Sorting the surviving positions restores the service's order. If two of the counts 5, 9, 1
    // were kept, positions 1 and 0 would become 0 and 1 again.
    std::sort(order.begin(), order.end());
    QList<ParticipantCandidate> out;
    out.reserve(kept);
    for (const qsizetype i : order)
        out.append(candidates[i]);
    return out;
}

} // namespace

ParticipantSelection::ParticipantSelection(QObject* parent)
    : QObject(parent)
{
}

void ParticipantSelection::load(const QList<ParticipantCandidate>& candidates, const RelationshipContext& context)
{
    const QList<ParticipantCandidate> kept = withMostMessages(candidates);
    QList<ParticipantCandidate> sorted = kept;
    // The sort must be stable so that candidates with equal counts stay in the service's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ParticipantCandidate& a, const ParticipantCandidate& b) {
        return a.messageCount.value_or(0) > b.messageCount.value_or(0);
    });
    setCandidates(sorted);
    // The decision sees the service's order: with several self words the first one found counts.
    const std::optional<ParticipantResolver::Resolution> resolution = ParticipantResolver::resolve(kept, context);
    if (resolution) {
        // The names are set before the reason, so a listener told of a new reason already finds
        // the pair it describes. Between the two name signals, the other name may still be the
        // previous one.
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
        // The old role is cleared first, so no listener sees one name on both sides. With Anna as
        // me and Ben as them, giving Anna the role `them` leaves me empty and Ben without a role.
        if (m_meName == name)
            setMeName(std::nullopt);
        setThemName(name);
    } else {
        if (m_themName == name)
            setThemName(std::nullopt);
        setMeName(name);
    }
    // Picking the name that already holds the role also withdraws the reason, although no name
    // changes.
    setAutoReason(std::nullopt);
}

std::optional<ParticipantSelection::Role> ParticipantSelection::role(const QString& name) const
{
    // An unset name equals no string, not even an empty one, so a role without a name is never
    // reported.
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

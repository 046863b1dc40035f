#pragma once

// The who-is-who choice of one waiting read: the service's sender names, sorted by message count,
// and which of them is the user and which the other person. Loading candidates applies the
// automatic decision and keeps its reason sentence while it stands; any manual change removes the
// reason, so the owner knows the user has to confirm. Lives on the GUI thread; each property
// announces a change only when its value really changes.

#include "core/jobs/ParticipantCandidate.h"
#include "core/jobs/RelationshipContext.h"

#include <optional>

#include <QList>
#include <QObject>
#include <QString>

namespace qv {

class ParticipantSelection : public QObject
{
    Q_OBJECT

public:
    enum class Role { me, them };

    // The most candidates kept: those with the most messages. A thread has two senders and a group a
    // few hundred, and the picker keeps every one of a couple of thousand within reach; but the
    // service may send hundreds of thousands, and each was kept, sorted, matched against the role
    // words and offered as a row, which held the window for a quarter of a second and more.
    static constexpr qsizetype maximumCandidates = 2'000;

    explicit ParticipantSelection(QObject* parent = nullptr);

    const QList<ParticipantCandidate>& candidates() const { return m_candidates; }
    const std::optional<QString>& meName() const { return m_meName; }
    const std::optional<QString>& themName() const { return m_themName; }
    const std::optional<QString>& autoReason() const { return m_autoReason; }

    // Replaces everything: the candidates sorted by message count (largest first, stable, a missing
    // count as 0), at most `maximumCandidates` of them, and the names and reason of the automatic
    // decision among those kept, or none of them.
    void load(const QList<ParticipantCandidate>& candidates, const RelationshipContext& context);
    // Both names present, non-empty and different (case-sensitive).
    bool isValid() const;
    // Made automatically and usable without asking.
    bool isSettled() const;
    void withdrawAutomaticReason();
    // Gives `name` the role; the name that held the role loses it, and a name moving from the other
    // role leaves that role empty.
    void assign(const QString& name, Role role);
    std::optional<Role> role(const QString& name) const;

signals:
    void candidatesChanged();
    void meNameChanged();
    void themNameChanged();
    void autoReasonChanged();

private:
    void setCandidates(const QList<ParticipantCandidate>& candidates);
    void setMeName(const std::optional<QString>& name);
    void setThemName(const std::optional<QString>& name);
    void setAutoReason(const std::optional<QString>& reason);

    QList<ParticipantCandidate> m_candidates;
    std::optional<QString> m_meName;
    std::optional<QString> m_themName;
    std::optional<QString> m_autoReason;
};

} // namespace qv

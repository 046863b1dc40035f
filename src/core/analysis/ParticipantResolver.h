#pragma once

// Decides who is who among the sender names the service found, before the user is asked: from role
// words in the export ("Me", "Them", "Account Holder"...) or from the two names of the relationship
// context. Returns the pair with one sentence that tells the user why, or nothing, and then the
// user chooses. Pure and stateless; names are compared in their normalised form only.

#include "core/jobs/ParticipantCandidate.h"
#include "core/jobs/RelationshipContext.h"

#include <optional>

#include <QList>
#include <QSet>
#include <QString>

namespace qv::ParticipantResolver {

struct Resolution
{
    // Candidate names exactly as the service sent them.
    QString me;
    QString them;
    QString reason;

    friend bool operator==(const Resolution&, const Resolution&) = default;
};

inline const QString roleLabelsReason
    = QStringLiteral("The export labels the two sides by role, so who is who is already recorded in the file.");
inline const QString markedSideReason = QStringLiteral(
    "One side is marked as your own in the export; with two people in the thread the other follows by elimination.");
inline const QString contextNamesReason
    = QStringLiteral("Read from this computer's own export, where every message already records who sent it.");
inline const QString userNameReason = QStringLiteral(
    "Two people in this thread, and one of them is your account \u2014 the other side follows by elimination.");

// Normalised words that mark the user's side, and the other side; the two share no word.
const QSet<QString>& selfNames();
const QSet<QString>& otherNames();

// Case and accents folded in the current locale, everything but a-z, 0-9, "@", "." and the blank
// removed, runs of blanks made one, trimmed. A name in another script normalises to empty text.
QString normalize(const QString& text);

// The longest name the resolver reads. Every role word is a few letters and a person's name a few
// dozen; a name of a megabyte, which the service may send, took a tenth of a second to normalise on
// the window's thread. A longer name matches nothing, as an empty one does.
inline constexpr qsizetype longestMatchedName = 1'000;

// A name whose normalised form is empty matches nothing: the resolver never assigns a side on it.
std::optional<Resolution> resolve(const QList<ParticipantCandidate>& candidates, const RelationshipContext& context);

} // namespace qv::ParticipantResolver

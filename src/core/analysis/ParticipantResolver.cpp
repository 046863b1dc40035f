#include "core/analysis/ParticipantResolver.h"

#include <QLocale>
#include <QRegularExpression>

namespace qv::ParticipantResolver {

namespace {

// The candidates whose normalised name is in `words`, in input order.
QList<qsizetype> matchesIn(const QList<QString>& normalised, const QSet<QString>& words)
{
    QList<qsizetype> found;
    for (qsizetype i = 0; i < normalised.size(); ++i)
        if (words.contains(normalised[i]))
            found.append(i);
    return found;
}

// The candidates, other than `except`, whose normalised name equals `name`; none for empty text.
QList<qsizetype> matchesOf(const QList<QString>& normalised, const QString& name, qsizetype except = -1)
{
    QList<qsizetype> found;
    if (name.isEmpty())
        return found;
    for (qsizetype i = 0; i < normalised.size(); ++i)
        if (i != except && normalised[i] == name)
            found.append(i);
    return found;
}

// The normalised form of a name the resolver reads; empty, matching nothing, past the longest.
QString matchable(const QString& name)
{
    return name.size() <= longestMatchedName ? normalize(name) : QString();
}

} // namespace

const QSet<QString>& selfNames()
{
    static const QSet<QString> words {QStringLiteral("me"), QStringLiteral("you"), QStringLiteral("self"),
        QStringLiteral("myself"), QStringLiteral("account holder"), QStringLiteral("sender")};
    return words;
}

const QSet<QString>& otherNames()
{
    static const QSet<QString> words {QStringLiteral("them"), QStringLiteral("counterparty"), QStringLiteral("other"),
        QStringLiteral("other party"), QStringLiteral("recipient"), QStringLiteral("contact")};
    return words;
}

QString normalize(const QString& text)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9@. ]"));
    static const QRegularExpression blanks(QStringLiteral(" +"));
    // Decomposing first turns an accented letter into its base letter and a combining mark, which
    // the filter below then drops together with everything else outside the kept set.
    QString folded = QLocale().toLower(text).normalized(QString::NormalizationForm_KD);
    folded.remove(outside);
    folded.replace(blanks, QStringLiteral(" "));
    return folded.trimmed();
}

std::optional<Resolution> resolve(const QList<ParticipantCandidate>& candidates, const RelationshipContext& context)
{
    if (candidates.size() < 2)
        return std::nullopt;
    QList<QString> normalised;
    normalised.reserve(candidates.size());
    for (const ParticipantCandidate& candidate : candidates)
        normalised.append(matchable(candidate.name));
    const auto nameAt = [&](qsizetype i) { return candidates[i].name; };
    const auto otherOfTwo = [&](qsizetype i) { return candidates[i == 0 ? 1 : 0].name; };

    const QList<qsizetype> selfMatches = matchesIn(normalised, selfNames());
    const QList<qsizetype> otherMatches = matchesIn(normalised, otherNames());
    if (selfMatches.size() == 1 && otherMatches.size() == 1)
        return Resolution {nameAt(selfMatches[0]), nameAt(otherMatches[0]), roleLabelsReason};
    if (selfMatches.size() == 1 && candidates.size() == 2)
        return Resolution {nameAt(selfMatches[0]), otherOfTwo(selfMatches[0]), markedSideReason};

    const QList<qsizetype> userMatches = matchesOf(normalised, matchable(context.userName.trimmed()));
    if (userMatches.size() != 1)
        return std::nullopt;
    const qsizetype user = userMatches[0];
    const QList<qsizetype> contactMatches = matchesOf(normalised, matchable(context.contactName.trimmed()), user);
    if (contactMatches.size() == 1)
        return Resolution {nameAt(user), nameAt(contactMatches[0]), contextNamesReason};
    if (candidates.size() == 2)
        return Resolution {nameAt(user), otherOfTwo(user), userNameReason};
    return std::nullopt;
}

} // namespace qv::ParticipantResolver

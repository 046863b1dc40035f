/*
 * Cuts copy into timed beats in two passes. The first turns each line into pieces, going from
 * whole line to sentences, clauses and word runs only as far as the length limits demand. The
 * second packs neighbouring pieces greedily into beats, without reordering them, and times each
 * beat by its word count.
 */
#include "core/stage/CinematicCopy.h"

#include <algorithm>

namespace qv::CinematicCopy {

namespace {

bool tooLong(const QString& text)
{
    return wordCount(text) > beatMaxWords || characterCount(text) > beatMaxChars;
}

QStringList splitWords(const QString& text)
{
    QStringList words;
    qsizetype start = -1;
    // Runs one step past the end, where the index counts as a space, so a word that reaches the
    // end of the text is closed too. The size test must come first to keep text[i] in range.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (!space && start < 0)
            start = i;
        if (space && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

// A clause too long for one piece, cut into runs of words that each fit (a single word longer than
// a piece stands alone).
void appendWordRuns(const QString& clause, QStringList& pieces)
{
    const QStringList words = splitWords(clause);
    if (words.isEmpty()) {
        pieces.append(clause);
        return;
    }
    QStringList group;
    for (const QString& word : words) {
        QStringList trial = group;
        trial.append(word);
        // The empty-group test lets an oversized word in as a group of its own and keeps an empty
        // piece from being emitted before it.
        const bool flush
            = !group.isEmpty() && (trial.size() > beatMaxWords || characterCount(trial.join(u' ')) > beatMaxChars);
        if (flush) {
            pieces.append(group.join(u' '));
            group = QStringList {word};
        } else {
            group = std::move(trial);
        }
    }
    pieces.append(group.join(u' '));
}

// A sentence too long for one piece, packed from its clauses.
void appendClausePieces(const QString& sentence, QStringList& pieces)
{
    QString current;
    for (const QString& clause : clauses(sentence)) {
        QString candidate = current.isEmpty() ? clause : current + u' ' + clause;
        if (!tooLong(candidate)) {
            current = std::move(candidate);
            continue;
        }
        // What was packed so far goes out before the clause that did not fit, which keeps the
        // pieces in reading order. An oversized clause leaves nothing to pack onto, so the next
        // clause starts afresh.
        if (!current.isEmpty())
            pieces.append(current);
        if (!tooLong(clause)) {
            current = clause;
        } else {
            current.clear();
            appendWordRuns(clause, pieces);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
}

QStringList pieces(const QStringList& lines)
{
    QStringList result;
    for (const QString& line : lines) {
        const QString text = display(line);
        if (text.isEmpty())
            continue;
        if (!tooLong(text)) {
            result.append(text);
            continue;
        }
        for (const QString& sentence : sentences(text)) {
            if (!tooLong(sentence))
                result.append(sentence);
            else
                appendClausePieces(sentence, result);
        }
    }
    result.removeAll(QString());
    return result;
}

Beat beatOf(const QStringList& group)
{
    const int words = wordCount(group.join(u' '));
    return Beat {.lines = group, .words = words, .durationMs = beatDuration(words)};
}

} // namespace

QList<Beat> beats(const QStringList& lines)
{
    QList<Beat> result;
    QStringList group;
    for (const QString& piece : pieces(lines)) {
        QStringList trial = group;
        trial.append(piece);
        const QString joined = trial.join(u' ');
        // Measured on the joined text, so the spaces between pieces count: two pieces of 90
        // characters make 181 and no longer share a beat.
        const bool overflows = wordCount(joined) > beatMaxWords || characterCount(joined) > beatMaxChars
            || trial.size() > maxLinesPerBeat;
        if (!group.isEmpty() && overflows) {
            result.append(beatOf(group));
            group = QStringList {piece};
        } else {
            group = std::move(trial);
        }
    }
    if (!group.isEmpty())
        result.append(beatOf(group));
    return result;
}

double beatDuration(int words)
{
    // 3 words give 2290 ms, raised to 2600; 10 give 4950; 21 give 9130, cut to 9000.
    return std::clamp(std::max(words, 0) * beatMsPerWord + beatBaseMs, beatMinMs, beatMaxMs);
}

} // namespace qv::CinematicCopy

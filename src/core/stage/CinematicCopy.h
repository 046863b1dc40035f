#pragma once

// Report copy made fit for the stage. The service writes its copy with loose typography and now and
// then leaves template tokens unresolved ("{{user}}", "[partner]", "%name%"); every text the reveal
// shows as copy goes through display(), which turns the participant tokens into "you"/"your" and
// "they"/"their", removes other placeholders, mends the verb agreement the substitution breaks and
// tidies quotes, spacing, ellipses, repeated marks and sentence capitals. The splitters and the word
// count are what the black screen uses to cut copy into beats.
//
// Pure functions over values; the compiled patterns are built once and shared, so every function is
// safe on any thread.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv::CinematicCopy {

// The one entry point for showing copy: normalize(resolveParticipantTokens(text)); a missing text
// displays as the empty text.
QString display(const std::optional<QString>& text);

// Participant tokens in any of five wrappers ("(user)", "{{user}}", "{user}}", "[user]", "<user>",
// "%user%", any letter case, spaces inside allowed) become "you"/"they", with a following "'s"
// becoming "your"/"their"; other brace and percent placeholders vanish; "you was" and its kin are
// mended.
QString resolveParticipantTokens(const QString& text);

// Straight quotes, one space between words, no space before punctuation and one after a comma,
// semicolon or colon, "..." as one ellipsis, no runs of the same mark, no unbalanced double quote,
// a lower-case "you"/"they" in mid-sentence and a capital at the start of each sentence.
QString normalize(const QString& text);

// Runs of characters that are not white space (line breaks count as white space).
int wordCount(QStringView text);

// Sentences, each with its closing marks, trimmed of spaces and tabs; a full stop before a digit
// ("3.5") ends none. Text without any sentence gives the text itself as the only piece.
QStringList sentences(const QString& text);

// Clauses: a break after a comma, semicolon or colon, before a dash that stands free, and before
// "but", "and", "while", "because", "so", "then", "yet" or "though". May be empty.
QStringList clauses(const QString& text);

// User-perceived characters (grapheme clusters).
int characterCount(QStringView text);

// Black-screen copy is shown a few lines at a time: a beat holds at most four lines, 30 words and
// 180 characters (lines joined by single spaces), and is read for 380 ms a word plus 1150 ms, held
// between 2.6 s and 9 s.
inline constexpr int beatMaxWords = 30;
inline constexpr int beatMaxChars = 180;
inline constexpr int maxLinesPerBeat = 4;
inline constexpr double beatMsPerWord = 380;
inline constexpr double beatBaseMs = 1150;
inline constexpr double beatMinMs = 2600;
inline constexpr double beatMaxMs = 9000;

struct Beat
{
    QStringList lines; // one to four display lines
    int words = 0; // of the lines joined by single spaces
    double durationMs = 0;

    friend bool operator==(const Beat&, const Beat&) = default;
};

// A scene's black-screen lines as beats: each line is displayed, a line too long for a beat is cut
// into sentences, then clauses, then runs of words, and the pieces are grouped in order. Lines that
// display as empty are left out; a single word longer than a beat stands alone.
QList<Beat> beats(const QStringList& lines);

// 380 ms a word plus 1150 ms, held between 2600 and 9000 ms; a negative count counts as none.
double beatDuration(int words);

} // namespace qv::CinematicCopy

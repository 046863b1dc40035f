#pragma once

// The one rule every view applies to a text before Qt lays it out. Qt's line breaking looks through
// the rest of a run without a break for a word boundary at every line, so its time grows with the
// square of the run; and a cluster of thousands of joined emoji or combining marks is shaped as one
// glyph run that no line may cut. The laid-out form of a text therefore has a zero-width space
// (a place to break, drawn as nothing):
// - after every `longestUnbrokenRun` units of a run without a place to break, where each change of
//   script or direction inside the run counts `scriptChangeWeight` units (each change is an item of
//   its own for Qt, and a long line of them is slow to fill);
// - before a character that would make one cluster (a letter with its marks, emoji joined by
//   zero-width joiners, control characters run together) longer than `longestCluster` units.
// No sound text holds such a run or cluster, so a sound text is laid out exactly as sent. Only the
// laid-out form changes: what a view hands on (its text, what a user copies) stays the text as sent.
//
// Qt itemizes and shapes a paragraph whole, at every layout and at every paint of any line of it,
// so a paragraph of runs that change direction at every letter costs its whole length each time.
// The rule also says where such a paragraph may be cut into pieces, each laid out on its own: at a
// place to break, once the piece holds `changesPerPiece` changes inside its runs. Changes between
// words (a name in another script) are not counted, so a sound paragraph is never cut. Units slow
// to shape, measure and paint that no sound text holds are counted likewise toward `clusteredPerPiece`:
// control characters, and the units continuing a cluster (marks, what joiners join) in a run the
// rule had to break (thousands of marks or joined emoji).

#include <QList>
#include <QString>

namespace qv::BreakRule {

// The longest run of units without a place to break that is laid out as it came.
inline constexpr qsizetype longestUnbrokenRun = 1'000;
// What a change of script or direction inside a run counts toward `longestUnbrokenRun`: a run that
// changes at every letter breaks after some 60 letters.
inline constexpr qsizetype scriptChangeWeight = 16;
// The longest cluster laid out whole, in UTF-16 units: the longest emoji sequence written (a couple
// with skin tones, 15 units) and a letter with a few marks fit many times over.
inline constexpr qsizetype longestCluster = 64;
inline constexpr QChar zeroWidthSpace = QChar(0x200B);
// The changes of script or direction inside runs that one piece of a paragraph holds before it may
// end: some 570 letters of a run that changes at every letter, ten lines at the reading measure.
inline constexpr qsizetype changesPerPiece = 512;
// The control characters, and units continuing a cluster in runs the rule breaks, that one piece of a
// paragraph holds before it may end: a piece of such a run is some 500 to 1,000 units long.
inline constexpr qsizetype clusteredPerPiece = 512;

// Where a text stands in the rule: what is still open at its end, so that a paragraph given in
// pieces counts as one.
struct Run
{
    qsizetype units = 0;
    qsizetype cluster = 0;
    int script = -1;
    bool rightToLeft = false;
    bool afterJoiner = false;
    // Changes inside runs since the last piece ended; a place to break does not clear it.
    qsizetype changes = 0;
    // Units continuing a cluster in the run so far, which count toward `clustered` once the rule
    // breaks the run.
    qsizetype joined = 0;
    // Units toward `clusteredPerPiece` since the last piece ended; a place to break does not clear it.
    qsizetype clustered = 0;
};

// Whether a line may break after `c` (a blank other than the non-breaking ones, or a zero-width space).
bool breaksAfter(QChar c);

// `text` as it is laid out. `inserted`, when given, receives the positions (in the laid-out text,
// ascending) of the spaces the rule put in.
QString laidOut(const QString& text, QList<qsizetype>* inserted = nullptr);
QString laidOut(const QString& text, Run& run, QList<qsizetype>* inserted = nullptr);
// The same, and `pieceEnds` receives the positions in the laid-out text (ascending, each just after
// a place to break) where a piece of the paragraph ends.
QString laidOut(const QString& text, Run& run, QList<qsizetype>* inserted, QList<qsizetype>* pieceEnds);

// The position in the text as sent of `position` in its laid-out form, given the rule's `inserted`.
qsizetype sentPosition(const QList<qsizetype>& inserted, qsizetype position);

} // namespace qv::BreakRule

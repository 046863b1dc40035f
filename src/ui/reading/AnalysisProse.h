#pragma once

// The deep analysis as paragraphs of inline Markdown that the user can select: one paragraph per
// line of the text that holds more than blanks, 14 points apart, at most the reading measure wide.
// While the analysis streams, the text only grows: paragraphs already ended by a line feed are
// never read or laid out again, and of the last, unfinished one only the pieces that changed are
// replaced, so each chunk costs about its own length. Any other change of the text lays the whole
// of it out afresh.
//
// What is laid out in one turn of the window's thread is bounded: a chunk of thousands of short
// lines, or of a run that changes direction at every letter, is shown over several turns, the
// first at once and the rest as soon as the thread is free, always in order.

#include "ui/reading/ReadingText.h"

#include <deque>

#include <QStringList>
#include <QTimer>

namespace qv {

class AnalysisProse : public ReadingText
{
    Q_OBJECT

public:
    static constexpr double paragraphSpacing = 14;
    // What one turn lays out before the rest waits for the next one: blocks (paragraphs, or pieces of
    // one), and UTF-16 units of text. A turn lays out one block at least, however long.
    static constexpr int blocksPerTurn = 256;
    static constexpr qsizetype unitsPerTurn = 4'096;

    explicit AnalysisProse(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    int paragraphCount() const { return m_paragraphs + (m_hasOpen ? 1 : 0); }
    // Whether all of the text is laid out, or some still waits for a turn.
    bool isLaidOut() const;
    // How many turns laid some of the text out since it was last set afresh.
    int turnsTaken() const { return m_turns; }

    // The text cut at every line feed, each piece trimmed, the blank ones dropped.
    static QStringList paragraphs(const QString& text);
    // The line spacing of the prose: 0.55 × the prose size.
    static double proseLineSpacing();

private:
    // The paragraph being laid out: its pieces, and how many of them are shown (the document's last
    // blocks). Only it is ever laid out in part.
    struct Front
    {
        QList<Piece> pieces;
        qsizetype shown = 0;
        // Whether it is the unfinished paragraph, which may still change.
        bool open = false;
    };

    void reset();
    QList<Piece> laidOutParagraph(QStringView paragraph) const;
    // Gives the paragraph at the front these pieces, keeping the blocks already shown that stay the same.
    void replaceFront(const QList<Piece>& pieces);
    void removeLastBlocks(int count);
    // Lays out what waits, as much as one turn takes, and asks for another turn when some is left.
    void layOutTurn();

    QString m_text;
    // Where the text after the last line feed read so far begins.
    qsizetype m_closedUpTo = 0;
    // Paragraphs ended by a line feed, and whether an unfinished one follows them.
    int m_paragraphs = 0;
    bool m_hasOpen = false;
    Front m_front;
    // Ended paragraphs behind the front, in order, still to lay out; then the unfinished one, when it
    // is not at the front.
    std::deque<QString> m_waiting;
    QString m_openWaiting;
    int m_blocksShown = 0;
    // The format of a paragraph's block, made once.
    QTextBlockFormat m_paragraphFormat;
    int m_turns = 0;
    QTimer m_nextTurn;
};

} // namespace qv

#pragma once

// The deep analysis as paragraphs of inline Markdown that the user can select: one paragraph per
// line of the text that holds more than blanks, 14 points apart, at most the reading measure wide.
// While the analysis streams, the text only grows: paragraphs already ended by a line feed are
// never read or laid out again, and of the last, unfinished one only the pieces that changed are
// replaced. That one is read and laid out again at every change only while it is short; longer, once
// it has grown by a quarter of itself, and once the text stops changing for a moment (or the view
// says it has stopped): a paragraph that grows by a few bytes a chunk without end is laid out a
// number of times that grows with the log of its length, not once a chunk. Any other change of the
// text lays the whole of it out afresh. Like any reading text, it is laid out a bounded amount per
// turn of the window's thread; a paragraph that waits is read only when its turn comes.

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
    // An unfinished paragraph shorter than this is laid out again at every change: as cheap as a
    // turn's share of layout.
    static constexpr qsizetype openRegrowthUnits = unitsPerTurn;
    // Longer, it is laid out again when it has grown by this part of what was laid out of it.
    static constexpr qsizetype openRegrowth = 4; // a quarter
    // What is held back of it is shown this long after the text last changed.
    static constexpr int openQuietMs = 100;

    explicit AnalysisProse(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    int paragraphCount() const { return m_paragraphs + (m_hasOpen ? 1 : 0); }
    // The text has stopped growing: what is held back of its unfinished paragraph is shown now.
    void showHeldBack();
    // How many times the unfinished paragraph was read and laid out since the text was last set afresh.
    int openLayouts() const { return m_openLayouts; }

    // The text cut at every line feed, each piece trimmed, the blank ones dropped.
    static QStringList paragraphs(const QString& text);
    // The line spacing of the prose: 0.55 × the prose size.
    static double proseLineSpacing();

protected:
    bool takeWaiting(Front& front) override;
    bool hasWaiting() const override;
    QString waitingText() const override;
    bool holdsBack() const override { return m_openHeld; }

private:
    void reset();
    // Lays the unfinished paragraph out as the text now ends.
    void layOutOpen(QStringView rest);
    QList<Block> laidOutParagraph(QStringView paragraph) const;

    QString m_text;
    // Where the text after the last line feed read so far begins.
    qsizetype m_closedUpTo = 0;
    // Paragraphs ended by a line feed, and whether an unfinished one follows them.
    int m_paragraphs = 0;
    bool m_hasOpen = false;
    // Ended paragraphs behind the front, in order, still to lay out; then the unfinished one, when it
    // is not at the front.
    std::deque<QString> m_waiting;
    QString m_openWaiting;
    // How much of the unfinished paragraph at the front was laid out, whether more of it is held
    // back, and when that is shown.
    qsizetype m_openLaidUnits = 0;
    bool m_openHeld = false;
    QTimer m_showHeld;
    int m_openLayouts = 0;
};

} // namespace qv

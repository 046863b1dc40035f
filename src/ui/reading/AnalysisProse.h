#pragma once

// The deep analysis as paragraphs of inline Markdown that the user can select: one paragraph per
// line of the text that holds more than blanks, 14 points apart, at most the reading measure wide.
// While the analysis streams, the text only grows: paragraphs already ended by a line feed are
// never read or laid out again, and of the last, unfinished one only the pieces that changed are
// replaced, so each chunk costs about its own length. Any other change of the text lays the whole
// of it out afresh. Like any reading text, it is laid out a bounded amount per turn of the window's
// thread; a paragraph that waits is read only when its turn comes.

#include "ui/reading/ReadingText.h"

#include <deque>

#include <QStringList>

namespace qv {

class AnalysisProse : public ReadingText
{
    Q_OBJECT

public:
    static constexpr double paragraphSpacing = 14;

    explicit AnalysisProse(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    int paragraphCount() const { return m_paragraphs + (m_hasOpen ? 1 : 0); }

    // The text cut at every line feed, each piece trimmed, the blank ones dropped.
    static QStringList paragraphs(const QString& text);
    // The line spacing of the prose: 0.55 × the prose size.
    static double proseLineSpacing();

protected:
    bool takeWaiting(Front& front) override;
    bool hasWaiting() const override;
    QString waitingText() const override;

private:
    void reset();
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
};

} // namespace qv

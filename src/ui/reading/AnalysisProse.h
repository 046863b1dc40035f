#pragma once

// The deep analysis as paragraphs of inline Markdown that the user can select: one paragraph per
// line of the text that holds more than blanks, 14 points apart, at most the reading measure wide.
// While the analysis streams, the text only grows: paragraphs already ended by a line feed are
// never read or laid out again, only the last, unfinished one is replaced, so each chunk costs
// about its own length. Any other change of the text lays the whole of it out afresh.

#include "ui/reading/ReadingText.h"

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
    int paragraphCount() const { return m_blocks + (m_hasOpen ? 1 : 0); }

    // The text cut at every line feed, each piece trimmed, the blank ones dropped.
    static QStringList paragraphs(const QString& text);
    // The line spacing of the prose: 0.55 × the prose size.
    static double proseLineSpacing();

private:
    void reset();
    void append(QTextCursor& cursor, const QString& paragraph);

    QString m_text;
    // Where the text after the last line feed read so far begins.
    qsizetype m_closedUpTo = 0;
    // Paragraphs ended by a line feed, and whether an unfinished one follows them.
    int m_blocks = 0;
    bool m_hasOpen = false;
};

} // namespace qv

#include "ui/reading/AnalysisProse.h"

#include "ui/design/Vitrel.h"

#include <QTextBlock>
#include <QTextCursor>

namespace qv {

AnalysisProse::AnalysisProse(QWidget* parent)
    : ReadingText(
        Vitrel::Typography::body(Vitrel::Typography::prose), Vitrel::Palette::readingCopy, proseLineSpacing(), parent)
{
    setObjectName(QStringLiteral("prose"));
    setMaximumWidth(int(Vitrel::Metrics::measure));
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &AnalysisProse::layOutTurn);
    m_paragraphFormat = blockFormat(paragraphSpacing);
}

double AnalysisProse::proseLineSpacing()
{
    return 0.55 * Vitrel::Typography::prose;
}

QStringList AnalysisProse::paragraphs(const QString& text)
{
    QStringList out;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        if (const QStringView kept = piece.trimmed(); !kept.isEmpty())
            out.append(kept.toString());
    }
    return out;
}

void AnalysisProse::reset()
{
    m_nextTurn.stop();
    document()->clear();
    m_text.clear();
    m_closedUpTo = 0;
    m_paragraphs = 0;
    m_hasOpen = false;
    m_front = {};
    m_waiting.clear();
    m_openWaiting.clear();
    m_blocksShown = 0;
    m_turns = 0;
}

bool AnalysisProse::isLaidOut() const
{
    return m_front.shown == m_front.pieces.size() && m_waiting.empty() && m_openWaiting.isEmpty();
}

QList<ReadingText::Piece> AnalysisProse::laidOutParagraph(QStringView paragraph) const
{
    QList<Laid> runs;
    for (const InlineMarkdown::Span& span : InlineMarkdown::parse(paragraph.toString()))
        runs.append({span.text, format(span)});
    BreakRule::Run rule;
    return laidOut(runs, rule);
}

void AnalysisProse::setText(const QString& text)
{
    if (text == m_text)
        return;
    if (!QStringView(text).startsWith(m_text))
        reset();
    m_text = text;

    // Whatever is taken away and laid out below changes the document once.
    QTextCursor change(document());
    change.beginEditBlock();
    for (qsizetype feed = m_text.indexOf(u'\n', m_closedUpTo); feed >= 0; feed = m_text.indexOf(u'\n', m_closedUpTo)) {
        const QStringView paragraph = QStringView(m_text).mid(m_closedUpTo, feed - m_closedUpTo).trimmed();
        m_closedUpTo = feed + 1;
        if (m_front.open) {
            // The unfinished paragraph at the front ends: what of it is shown and stays the same is kept.
            replaceFront(paragraph.isEmpty() ? QList<Piece> {} : laidOutParagraph(paragraph));
            m_front.open = false;
        } else if (!paragraph.isEmpty()) {
            // It waits behind the front, and is read when its turn comes.
            m_waiting.push_back(paragraph.toString());
        }
        if (!paragraph.isEmpty())
            ++m_paragraphs;
        m_openWaiting.clear();
    }
    const QStringView rest = QStringView(m_text).mid(m_closedUpTo).trimmed();
    m_hasOpen = !rest.isEmpty();
    const bool frontDone = m_front.shown == m_front.pieces.size();
    if (m_front.open || (frontDone && m_waiting.empty())) {
        if (!m_front.open)
            m_front = {}; // the paragraph before is shown whole and stays
        replaceFront(rest.isEmpty() ? QList<Piece> {} : laidOutParagraph(rest));
        m_front.open = true;
    } else {
        m_openWaiting = rest.toString();
    }
    layOutTurn();
    change.endEditBlock();
}

void AnalysisProse::replaceFront(const QList<Piece>& pieces)
{
    qsizetype kept = 0;
    while (kept < m_front.shown && kept < pieces.size() && m_front.pieces[kept] == pieces[kept])
        ++kept;
    if (kept < m_front.shown)
        removeLastBlocks(int(m_front.shown - kept));
    m_front.pieces = pieces;
    m_front.shown = kept;
}

void AnalysisProse::removeLastBlocks(int count)
{
    QTextBlock from = document()->lastBlock();
    for (int i = 1; i < count; ++i)
        from = from.previous();
    // With the break before the first block taken away, when it is not the document's first.
    QTextCursor cursor(document());
    cursor.setPosition(from.position() > 0 ? from.position() - 1 : 0);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_blocksShown -= count;
}

void AnalysisProse::layOutTurn()
{
    if (isLaidOut())
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // What a turn lays out goes in as few insertions as it can: text in one format waits here, and a
    // paragraph that begins after a paragraph's block joins it behind a paragraph separator, of which
    // Qt makes a block of the format of the block it is typed in.
    QString pending;
    QTextCharFormat pendingFormat;
    const auto flush = [&] {
        if (!pending.isEmpty())
            cursor.insertText(pending, pendingFormat);
        pending.clear();
    };
    const QTextCharFormat base = baseFormat();
    const auto add = [&](const QString& text, const QTextCharFormat& format) {
        if (!pending.isEmpty() && format != pendingFormat)
            flush();
        if (pending.isEmpty())
            pendingFormat = format;
        pending += text;
    };
    bool inParagraphBlock = m_blocksShown > 0 && cursor.blockFormat() == m_paragraphFormat;
    int blocks = 0;
    qsizetype units = 0;
    while (blocks < blocksPerTurn && units < unitsPerTurn) {
        if (m_front.shown == m_front.pieces.size()) {
            // The next paragraph comes to the front, read only now.
            if (!m_waiting.empty()) {
                m_front = {laidOutParagraph(m_waiting.front()), 0, false};
                m_waiting.pop_front();
            } else if (!m_openWaiting.isEmpty()) {
                m_front = {laidOutParagraph(m_openWaiting), 0, true};
                m_openWaiting.clear();
            } else {
                break;
            }
            continue;
        }
        const qsizetype index = m_front.shown++;
        if (m_blocksShown == 0) {
            cursor.setBlockFormat(blockFormat(0));
            inParagraphBlock = false;
        } else if (index == 0 && inParagraphBlock) {
            add(QString(QChar::ParagraphSeparator), base);
        } else {
            flush();
            cursor.insertBlock(index > 0 ? continuationFormat(cursor.block()) : m_paragraphFormat, base);
            inParagraphBlock = index == 0;
        }
        for (const Laid& run : m_front.pieces[index]) {
            add(run.text, run.format);
            units += run.text.size();
        }
        if (m_front.pieces.size() > 1) {
            flush();
            keepShaped(cursor.block());
        }
        ++m_blocksShown;
        ++blocks;
    }
    flush();
    cursor.endEditBlock();
    ++m_turns;
    if (!isLaidOut())
        m_nextTurn.start();
}

} // namespace qv

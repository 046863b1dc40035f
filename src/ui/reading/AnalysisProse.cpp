/*
 * Turns a growing text into laid-out paragraphs while redoing as little as it can. setText cuts
 * the new part at line feeds: an ended paragraph either finishes the open one at the front or
 * joins a queue, and what follows the last feed is the open paragraph. The base class fetches
 * queued paragraphs through takeWaiting when their turn comes. Growth of a long open paragraph may
 * be held back, and a timer or the caller then releases it through showHeldBack.
 */
#include "ui/reading/AnalysisProse.h"

#include "ui/design/Vitrel.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextCursor>

namespace qv {

// The timer is single-shot and each held change starts it again, so it fires only after
// openQuietMs without another such change.
AnalysisProse::AnalysisProse(QWidget* parent)
    : ReadingText(
        Vitrel::Typography::body(Vitrel::Typography::prose), Vitrel::Palette::readingCopy, proseLineSpacing(), parent)
{
    setObjectName(QStringLiteral("prose"));
    setMaximumWidth(int(Vitrel::Metrics::measure));
    setParagraphFormat(blockFormat(paragraphSpacing));
    m_showHeld.setSingleShot(true);
    m_showHeld.setInterval(openQuietMs);
    connect(&m_showHeld, &QTimer::timeout, this, &AnalysisProse::showHeldBack);
}

double AnalysisProse::proseLineSpacing()
{
    return 0.55 * Vitrel::Typography::prose;
}

// For example "a\n \n b " gives "a" and "b": the middle piece is blank once trimmed and is
// dropped.
QStringList AnalysisProse::paragraphs(const QString& text)
{
    QStringList out;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        if (const QStringView kept = piece.trimmed(); !kept.isEmpty())
            out.append(kept.toString());
    }
    return out;
}

// Clears the positions, counters and queues together with the laid-out text, because setText goes
// on from m_closedUpTo and would otherwise skip the start of the new text.
void AnalysisProse::reset()
{
    clearLaidOut();
    m_text.clear();
    m_closedUpTo = 0;
    m_paragraphs = 0;
    m_hasOpen = false;
    m_waiting.clear();
    m_openWaiting.clear();
    m_openLaidUnits = 0;
    m_openHeld = false;
    m_showHeld.stop();
    m_openLayouts = 0;
}

bool AnalysisProse::hasWaiting() const
{
    return !m_waiting.empty() || !m_openWaiting.isEmpty();
}

bool AnalysisProse::takeWaiting(Front& front)
{
    // Ended paragraphs go first because they stand before the unfinished one in the text. The last
    // field marks whether the front is still open, which decides whether later text replaces it or
    // queues behind it.
    if (!m_waiting.empty()) {
        front = {laidOutParagraph(m_waiting.front()), 0, false};
        m_waiting.pop_front();
    } else if (!m_openWaiting.isEmpty()) {
        front = {laidOutParagraph(m_openWaiting), 0, true};
        m_openLaidUnits = m_openWaiting.size();
        ++m_openLayouts;
        m_openWaiting.clear();
    } else {
        return false;
    }
    return true;
}

// Each waiting paragraph gets a line feed before it and goes through the Markdown reader, so the
// result holds the words as they will be shown, without the marks that become styling.
QString AnalysisProse::waitingText() const
{
    QString out;
    const auto append = [&out](const QString& paragraph) {
        out += QLatin1Char('\n');
        for (const InlineMarkdown::Span& span : InlineMarkdown::parse(paragraph))
            out += span.text;
    };
    for (const QString& paragraph : m_waiting)
        append(paragraph);
    if (!m_openWaiting.isEmpty())
        append(m_openWaiting);
    return out;
}

QList<ReadingText::Block> AnalysisProse::laidOutParagraph(QStringView paragraph) const
{
    QList<Laid> runs;
    for (const InlineMarkdown::Span& span : InlineMarkdown::parse(paragraph.toString()))
        runs.append({span.text, format(span)});
    BreakRule::Run rule;
    return blocksOf(laidOut(runs, rule));
}

void AnalysisProse::setText(const QString& text)
{
    if (text == m_text)
        return;
    // Growth keeps the old text as a prefix: "ab" to "abc" carries on, while "ab" to "ac" or to an
    // empty text starts afresh.
    if (!QStringView(text).startsWith(m_text))
        reset();
    m_text = text;

    // Whatever is taken away and laid out below changes the document once.
    QTextCursor change(document());
    change.beginEditBlock();
    // Each pass consumes one ended paragraph and moves m_closedUpTo past its feed, so no later
    // call looks at it again.
    for (qsizetype feed = m_text.indexOf(u'\n', m_closedUpTo); feed >= 0; feed = m_text.indexOf(u'\n', m_closedUpTo)) {
        const QStringView paragraph = QStringView(m_text).mid(m_closedUpTo, feed - m_closedUpTo).trimmed();
        m_closedUpTo = feed + 1;
        if (m_front.open) {
            // The unfinished paragraph at the front ends: what of it is shown and stays the same is kept.
            replaceFront(paragraph.isEmpty() ? QList<Block> {} : laidOutParagraph(paragraph));
            m_front.open = false;
            m_openLaidUnits = 0;
            m_openHeld = false;
        } else if (!paragraph.isEmpty()) {
            // It waits behind the front, and is read when its turn comes.
            m_waiting.push_back(paragraph.toString());
        }
        if (!paragraph.isEmpty())
            ++m_paragraphs;
        // This held the beginning of the paragraph that has just ended and is now queued whole;
        // kept, it would be laid out a second time.
        m_openWaiting.clear();
    }
    const QStringView rest = QStringView(m_text).mid(m_closedUpTo).trimmed();
    m_hasOpen = !rest.isEmpty();
    const bool frontDone = m_front.shown == m_front.blocks.size();
    // The open paragraph may take the front only if it is there already, or if the front is fully
    // shown and no ended paragraph waits. Otherwise it would overtake text that comes before it.
    if (m_front.open || (frontDone && m_waiting.empty())) {
        if (!m_front.open) {
            m_front = {}; // the paragraph before is shown whole and stays
            m_openLaidUnits = 0;
        }
        // With 8000 units laid out, the paragraph must grow by 8000 / 4 = 2000 before it is laid
        // out again, or by openRegrowthUnits if that is larger. Smaller growth is held back for
        // the timer.
        const qsizetype grown = rest.size() - m_openLaidUnits;
        if (rest.size() <= openRegrowthUnits || grown < 0
            || grown >= std::max(openRegrowthUnits, m_openLaidUnits / openRegrowth)) {
            layOutOpen(rest);
        } else {
            m_openHeld = true;
            m_showHeld.start();
        }
    } else {
        m_openWaiting = rest.toString();
    }
    if (!m_openHeld)
        m_showHeld.stop();
    layOutTurn();
    change.endEditBlock();
}

// Records the length it laid out, so the next growth is measured from here, and clears the
// held-back mark because the whole rest has now been used.
void AnalysisProse::layOutOpen(QStringView rest)
{
    replaceFront(rest.isEmpty() ? QList<Block> {} : laidOutParagraph(rest));
    m_front.open = true;
    m_openLaidUnits = rest.size();
    m_openHeld = false;
    ++m_openLayouts;
}

// Reached from the timer and from outside, so it may come when nothing is held or the front has
// already ended; it then only stops the timer.
void AnalysisProse::showHeldBack()
{
    m_showHeld.stop();
    if (!m_openHeld || !m_front.open)
        return;
    QTextCursor change(document());
    change.beginEditBlock();
    layOutOpen(QStringView(m_text).mid(m_closedUpTo).trimmed());
    layOutTurn();
    change.endEditBlock();
}

} // namespace qv

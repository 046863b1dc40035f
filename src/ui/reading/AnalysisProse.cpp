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
    document()->clear();
    m_text.clear();
    m_closedUpTo = 0;
    m_blocks = 0;
    m_hasOpen = false;
}

void AnalysisProse::setText(const QString& text)
{
    if (text == m_text)
        return;
    if (!QStringView(text).startsWith(m_text))
        reset();
    m_text = text;

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    if (m_hasOpen) {
        // Take away the unfinished paragraph, with the break before it when it is not the first.
        const QTextBlock open = document()->lastBlock();
        cursor.setPosition(m_blocks > 0 ? open.position() - 1 : 0);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        m_hasOpen = false;
    }
    cursor.movePosition(QTextCursor::End);
    for (qsizetype feed = m_text.indexOf(u'\n', m_closedUpTo); feed >= 0; feed = m_text.indexOf(u'\n', m_closedUpTo)) {
        if (const QStringView piece = QStringView(m_text).mid(m_closedUpTo, feed - m_closedUpTo).trimmed();
            !piece.isEmpty()) {
            append(cursor, piece.toString());
            ++m_blocks;
        }
        m_closedUpTo = feed + 1;
    }
    if (const QStringView rest = QStringView(m_text).mid(m_closedUpTo).trimmed(); !rest.isEmpty()) {
        append(cursor, rest.toString());
        m_hasOpen = true;
    }
    cursor.endEditBlock();
}

void AnalysisProse::append(QTextCursor& cursor, const QString& paragraph)
{
    const bool first = m_blocks == 0 && cursor.position() == 0 && document()->characterCount() <= 1;
    if (first)
        cursor.setBlockFormat(blockFormat(0));
    else
        cursor.insertBlock(blockFormat(paragraphSpacing), baseFormat());
    BreakRule::Run run;
    for (const InlineMarkdown::Span& span : InlineMarkdown::parse(paragraph))
        insertLaidOut(cursor, span.text, format(span), run);
}

} // namespace qv

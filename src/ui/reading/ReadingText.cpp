#include "ui/reading/ReadingText.h"

#include "ui/design/Tooltip.h"
#include "ui/design/Vitrel.h"

#include <cmath>
#include <limits>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWheelEvent>

namespace qv {

ReadingText::ReadingText(const QFont& font, const QColor& color, double lineSpacing, QWidget* parent)
    : QTextBrowser(parent)
    , m_font(font)
    , m_color(color)
    , m_lineSpacing(lineSpacing)
    , m_opener(systemUrlOpener())
{
    m_baseFormat.setFont(m_font);
    m_baseFormat.setForeground(m_color);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Highlight, withOpacity(Vitrel::Palette::accent, 0.35));
    palette.setColor(QPalette::HighlightedText, Vitrel::Palette::textShell);
    setPalette(palette);
    document()->setDocumentMargin(0);
    document()->setDefaultFont(font);
    document()->setUndoRedoEnabled(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Only a change of the text calls for new heights. Its size also changes whenever it is laid out
    // at another width, and asking the layout again then would lay it out again: a loop at rest.
    connect(document(), &QTextDocument::contentsChanged, this, &ReadingText::contentChanged);
    m_paragraphFormat = blockFormat(0);
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &ReadingText::layOutTurn);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const bool opened = InlineMarkdown::isOpenable(url) && m_opener && m_opener(url);
        Q_EMIT linkActivated(url, opened);
    });
}

ReadingText* ReadingText::plain(
    const QString& text, const QFont& font, const QColor& color, double lineSpacing, QWidget* parent)
{
    auto* view = new ReadingText(font, color, lineSpacing, parent);
    QTextCursor cursor(view->document());
    cursor.setBlockCharFormat(view->baseFormat());
    BreakRule::Run run;
    view->m_front = {blocksOf(laidOut({{text, view->baseFormat()}}, run)), 0, false};
    view->m_frontIsWhole = true;
    view->layOutTurn();
    return view;
}

namespace {

// Marks the spaces the break rule put in.
constexpr int insertedBreak = QTextFormat::UserProperty + 1;
// Marks a block that is a piece of the paragraph of the block before it.
constexpr int pieceOfParagraph = QTextFormat::UserProperty + 2;
// Marks a line separator shown for a character Qt would start a block at: the character sent.
constexpr int sentAs = QTextFormat::UserProperty + 3;

// Whether Qt's cursor starts a new block at `text[at]`: a carriage return (but for one before a line
// feed, which ends a line of plain text with it), a paragraph separator or a frame's mark.
bool startsBlock(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c == u'\r')
        return at + 1 == text.size() || text[at + 1] != u'\n';
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Appends a run of `text` to `piece`. A character that would start a block inside a paragraph is shown
// as a line separator, marked with what was sent: the paragraph stays the one block or the pieces the
// break rule cut it into.
void appendRun(ReadingText::Piece& piece, QStringView text, const QTextCharFormat& format)
{
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!startsBlock(text, at))
            continue;
        if (at > from)
            piece.append({text.mid(from, at - from).toString(), format});
        QTextCharFormat separator = format;
        separator.setProperty(sentAs, int(text[at].unicode()));
        piece.append({QString(QChar::LineSeparator), separator});
        from = at + 1;
    }
    if (from == 0 && !text.isEmpty())
        piece.append({text.toString(), format});
    else if (from < text.size())
        piece.append({text.mid(from).toString(), format});
}

} // namespace

QList<ReadingText::Block> ReadingText::blocksOf(const QList<Piece>& pieces)
{
    QList<Block> blocks;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        blocks.append({{}, i == 0 ? Opens::paragraph : Opens::piece});
        qsizetype units = 0;
        for (const Laid& run : pieces[i]) {
            // A line feed (after a carriage return or not) ends a block, as Qt's cursor takes it.
            qsizetype from = 0;
            for (qsizetype feed = run.text.indexOf(u'\n'); feed >= 0; feed = run.text.indexOf(u'\n', from)) {
                const qsizetype end = feed > from && run.text[feed - 1] == u'\r' ? feed - 1 : feed;
                if (end > from)
                    blocks.last().runs.append({run.text.mid(from, end - from), run.format});
                blocks.append({{}, Opens::paragraph});
                units = 0;
                from = feed + 1;
            }
            if (from == 0)
                blocks.last().runs.append(run);
            else if (from < run.text.size())
                blocks.last().runs.append({run.text.mid(from), run.format});
            units += run.text.size() - from;
        }
        // The block a piece ends in keeps its shaping when the paragraph is cut into pieces, or when
        // it is long.
        blocks.last().kept = pieces.size() > 1 || units + 1 > keptShapedFrom;
    }
    return blocks;
}

void ReadingText::keepShaped(const QTextBlock& block)
{
    if (QTextLayout* layout = block.layout())
        layout->setCacheEnabled(true);
}

QList<ReadingText::Piece> ReadingText::laidOut(const QList<Laid>& runs, BreakRule::Run& rule)
{
    QList<Piece> pieces(1);
    for (const Laid& run : runs) {
        QList<qsizetype> inserted;
        QList<qsizetype> ends;
        const QString laid = BreakRule::laidOut(run.text, rule, &inserted, &ends);
        if (inserted.isEmpty() && ends.isEmpty()) {
            appendRun(pieces.last(), laid, run.format);
            continue;
        }
        QTextCharFormat marked = run.format;
        marked.setProperty(insertedBreak, true);
        const QStringView view(laid);
        qsizetype from = 0;
        qsizetype nextInserted = 0;
        qsizetype nextEnd = 0;
        constexpr qsizetype none = std::numeric_limits<qsizetype>::max();
        for (;;) {
            const qsizetype space = nextInserted < inserted.size() ? inserted[nextInserted] : none;
            const qsizetype end = nextEnd < ends.size() ? ends[nextEnd] : none;
            if (space == none && end == none)
                break;
            if (space < end) {
                appendRun(pieces.last(), view.mid(from, space - from), run.format);
                appendRun(pieces.last(), view.mid(space, 1), marked);
                from = space + 1;
                ++nextInserted;
            } else {
                appendRun(pieces.last(), view.mid(from, end - from), run.format);
                pieces.append(Piece {});
                from = end;
                ++nextEnd;
            }
        }
        appendRun(pieces.last(), view.mid(from), run.format);
    }
    if (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

void ReadingText::insertPiece(QTextCursor& cursor, const Piece& piece)
{
    for (const Laid& run : piece)
        cursor.insertText(run.text, run.format);
}

QTextBlockFormat ReadingText::continuationFormat(const QTextBlock& continued) const
{
    QTextBlockFormat format = blockFormat(0);
    format.setProperty(pieceOfParagraph, true);
    format.setLayoutDirection(continued.textDirection());
    return format;
}

bool ReadingText::continuesParagraph(const QTextBlockFormat& format)
{
    return format.boolProperty(pieceOfParagraph);
}

bool ReadingText::isInserted(const QTextCharFormat& format)
{
    return format.boolProperty(insertedBreak);
}

QMimeData* ReadingText::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || isInserted(fragment.charFormat()))
                continue;
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            if (const QVariant sent = fragment.charFormat().property(sentAs); sent.isValid())
                text += QString(to - from, QChar(sent.toInt()));
            else
                text += fragment.text().mid(from - fragment.position(), to - from);
        }
        // The end of a paragraph copies as a line feed when the selection goes past it; the end of a
        // piece of one copies as nothing.
        const int separator = block.position() + block.length() - 1;
        const QTextBlock next = block.next();
        const bool piece = next.isValid() && continuesParagraph(next.blockFormat());
        if (separator >= start && separator < end && !piece)
            text += QLatin1Char('\n');
    }
    // A selection to the end of what is laid out goes on with what still waits.
    if (end >= document()->characterCount() - 1 && !isLaidOut())
        text += queuedText();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

QTextCharFormat ReadingText::baseFormat() const
{
    return m_baseFormat;
}

QTextCharFormat ReadingText::format(const InlineMarkdown::Span& span) const
{
    QTextCharFormat format = baseFormat();
    if (span.code) {
        QFont mono = Vitrel::Typography::mono(m_font.pointSizeF() > 0 ? m_font.pointSizeF() * 0.92 : 13);
        if (m_font.pixelSize() > 0)
            mono.setPixelSize(std::max(1, int(std::lround(m_font.pixelSize() * 0.92))));
        format.setFont(mono);
        format.setForeground(Vitrel::Palette::textPrimary);
        format.setBackground(withOpacity(Vitrel::Palette::textPrimary, 0.06));
    }
    if (span.strong)
        format.setFontWeight(QFont::Bold);
    if (span.emphasis)
        format.setFontItalic(true);
    if (span.strikethrough)
        format.setFontStrikeOut(true);
    if (!span.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(span.link);
        format.setForeground(Vitrel::Palette::accent);
        format.setFontUnderline(true);
        format.setToolTip(span.link);
    }
    return format;
}

QTextBlockFormat ReadingText::blockFormat(double spaceAbove) const
{
    QTextBlockFormat format;
    format.setTopMargin(spaceAbove);
    if (m_lineSpacing > 0)
        format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

int ReadingText::heightForWidth(int width) const
{
    for (const auto& [known, height] : m_heights)
        if (known == width)
            return height;
    QTextDocument* doc = document();
    const qreal shown = doc->textWidth();
    if (shown != width)
        doc->setTextWidth(width);
    const int height = int(std::ceil(doc->size().height()));
    // Text on screen stays laid out at the width it is shown at; the shown width's own height, asked
    // for next, is then known without a layout. Text not on screen is laid out again when shown.
    if (shown != width && shown >= 0 && isVisible()) {
        doc->setTextWidth(shown);
        remember(int(shown), int(std::ceil(doc->size().height())));
        ++m_layoutsDone;
    }
    // At the width it stands at, only what was added since is laid out.
    if (shown != width)
        ++m_layoutsDone;
    remember(width, height);
    return height;
}

QSize ReadingText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 320;
    return QSize(width, heightForWidth(width));
}

QSize ReadingText::minimumSizeHint() const
{
    return QSize(0, 0);
}

QVariant ReadingText::loadResource(int, const QUrl&)
{
    return {};
}

void ReadingText::wheelEvent(QWheelEvent* event)
{
    // Nothing scrolls in here: the page around it does.
    event->ignore();
}

void ReadingText::resizeEvent(QResizeEvent* event)
{
    // Text already laid out at the width it is now shown at stays as it is: Qt would lay the whole of
    // it out again when it is first shown, or whenever its width is said to have changed.
    if (event->size().width() != event->oldSize().width() && document()->textWidth() == viewport()->width()) {
        QResizeEvent same(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QTextBrowser::resizeEvent(&same);
    } else {
        QTextBrowser::resizeEvent(event);
    }
    verticalScrollBar()->setValue(0);
}

bool ReadingText::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = cursorForPosition(viewport()->mapFrom(this, help->pos())).charFormat().toolTip();
        if (!tip.isEmpty()) {
            VitrelUI::Tooltip::show(help->globalPos(), tip, this);
            return true;
        }
    }
    return QTextBrowser::event(event);
}

void ReadingText::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    // A new font reaches the document's default face, which may change its heights.
    if (event->type() == QEvent::FontChange)
        contentChanged();
}

void ReadingText::remember(int width, int height) const
{
    for (const auto& [known, _] : m_heights)
        if (known == width)
            return;
    if (m_heights.size() >= 4)
        m_heights.removeFirst();
    m_heights.append({width, height});
}

void ReadingText::contentChanged()
{
    m_heights.clear();
    if (m_heldWidth > 0) {
        const int height = heightForWidth(m_heldWidth);
        if (height == minimumHeight() && height == maximumHeight())
            return;
        setFixedHeight(height);
        layOutHolders();
    } else {
        // Its height follows its width: the layout above asks for it at the widths it tries, which a
        // long text answers by laying all of itself out again, so that waits for the posted requests.
        updateGeometry();
    }
}

void ReadingText::layOutHolders()
{
    // Hidden, its holders are laid out when shown.
    if (!isVisible())
        return;
    for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(w, &request);
    }
}

void ReadingText::holdToWidth(int width)
{
    width = std::max(1, width);
    if (sizePolicy().hasHeightForWidth())
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A plain text first held is laid out afresh at its width (what one turn laid out at another width
    // keeps shapings a new width would not make); one that took more than a turn to lay out is laid
    // out again at a new width as it was at first, a turn at a time, rather than all of it in this one.
    const bool again
        = m_frontIsWhole && (m_heldWidth == 0 ? document()->textWidth() != width : width != m_heldWidth && m_turns > 1);
    if (again) {
        m_heldWidth = 0; // nothing to measure while it is taken out
        m_nextTurn.stop();
        document()->clear();
        document()->setTextWidth(width);
        QTextCursor(document()).setBlockCharFormat(baseFormat());
        m_front.shown = 0;
        m_blocksShown = 0;
        m_turns = 0;
    }
    m_heldWidth = width;
    // The width first: a text on screen is then laid out at it as it is resized, and its height there
    // is read from that layout.
    setFixedWidth(width);
    if (again)
        layOutTurn();
    setFixedHeight(heightForWidth(width));
}

bool ReadingText::isLaidOut() const
{
    return m_front.shown == m_front.blocks.size() && !hasWaiting() && !holdsBack();
}

bool ReadingText::takeWaiting(Front&)
{
    return false;
}

bool ReadingText::hasWaiting() const
{
    return false;
}

QString ReadingText::waitingText() const
{
    return {};
}

void ReadingText::clearLaidOut()
{
    m_nextTurn.stop();
    document()->clear();
    m_front = {};
    m_blocksShown = 0;
    m_turns = 0;
}

void ReadingText::replaceFront(const QList<Block>& blocks)
{
    qsizetype kept = 0;
    while (kept < m_front.shown && kept < blocks.size() && m_front.blocks[kept] == blocks[kept])
        ++kept;
    if (kept < m_front.shown)
        removeLastBlocks(int(m_front.shown - kept));
    m_front.blocks = blocks;
    m_front.shown = kept;
}

void ReadingText::removeLastBlocks(int count)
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

void ReadingText::layOutTurn()
{
    if (m_front.shown == m_front.blocks.size() && !hasWaiting())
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
        if (m_front.shown == m_front.blocks.size()) {
            // The next paragraph comes to the front, read only now.
            if (!takeWaiting(m_front))
                break;
            continue;
        }
        const Block& block = m_front.blocks[m_front.shown++];
        if (m_blocksShown == 0) {
            cursor.setBlockFormat(blockFormat(0));
            inParagraphBlock = false;
        } else if (block.opens == Opens::paragraph && inParagraphBlock) {
            add(QString(QChar::ParagraphSeparator), base);
        } else {
            flush();
            cursor.insertBlock(
                block.opens == Opens::piece ? continuationFormat(cursor.block()) : m_paragraphFormat, base);
            inParagraphBlock = block.opens == Opens::paragraph;
        }
        for (const Laid& run : block.runs) {
            add(run.text, run.format);
            units += run.text.size();
        }
        if (block.kept) {
            flush();
            keepShaped(cursor.block());
        }
        ++m_blocksShown;
        ++blocks;
    }
    flush();
    cursor.endEditBlock();
    ++m_turns;
    if (m_front.shown < m_front.blocks.size() || hasWaiting())
        m_nextTurn.start();
    Q_EMIT grown();
}

namespace {

// What a copy gives of a block's runs: the text as sent, without the spaces the break rule put in.
void appendSent(QString& out, const ReadingText::Piece& runs)
{
    for (const ReadingText::Laid& run : runs) {
        if (ReadingText::isInserted(run.format))
            continue;
        if (const QVariant sent = run.format.property(sentAs); sent.isValid())
            out += QString(run.text.size(), QChar(sent.toInt()));
        else
            out += run.text;
    }
}

} // namespace

QString ReadingText::queuedText() const
{
    QString out;
    for (qsizetype i = m_front.shown; i < m_front.blocks.size(); ++i) {
        const Block& block = m_front.blocks[i];
        if (block.opens != Opens::piece && (i > 0 || m_blocksShown > 0))
            out += QLatin1Char('\n');
        appendSent(out, block.runs);
    }
    return out + waitingText();
}

} // namespace qv

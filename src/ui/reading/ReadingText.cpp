#include "ui/reading/ReadingText.h"

#include "ui/design/Vitrel.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

namespace qv {

ReadingText::ReadingText(const QFont& font, const QColor& color, double lineSpacing, QWidget* parent)
    : QTextBrowser(parent)
    , m_font(font)
    , m_color(color)
    , m_lineSpacing(lineSpacing)
    , m_opener(systemUrlOpener())
{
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
    cursor.setBlockFormat(view->blockFormat(0));
    cursor.setBlockCharFormat(view->baseFormat());
    qsizetype run = 0;
    cursor.insertText(breakable(text, run), view->baseFormat());
    return view;
}

QString ReadingText::breakable(const QString& text, qsizetype& run)
{
    // A line may break after a blank; the non-breaking spaces are the blanks that do not allow it.
    const auto breaks = [](QChar c) {
        return (c.isSpace() && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F)) || c == zeroWidthSpace;
    };
    QString out;
    qsizetype copiedUpTo = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (breaks(text[i])) {
            run = 0;
            continue;
        }
        if (++run <= longestUnbrokenRun)
            continue;
        if (out.isNull())
            out.reserve(text.size() + text.size() / longestUnbrokenRun + 1);
        out.append(QStringView(text).mid(copiedUpTo, i - copiedUpTo));
        out.append(zeroWidthSpace);
        copiedUpTo = i;
        run = 1;
    }
    if (out.isNull())
        return text;
    out.append(QStringView(text).mid(copiedUpTo));
    return out;
}

QTextCharFormat ReadingText::baseFormat() const
{
    QTextCharFormat format;
    format.setFont(m_font);
    format.setForeground(m_color);
    return format;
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
    QTextBrowser::resizeEvent(event);
    verticalScrollBar()->setValue(0);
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
    updateGeometry();
}

} // namespace qv

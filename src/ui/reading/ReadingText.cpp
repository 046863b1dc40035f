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
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &ReadingText::documentGrew);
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
    cursor.insertText(text, view->baseFormat());
    return view;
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
    if (width == m_cachedWidth)
        return m_cachedHeight;
    // Laying out at the width asked is what a resize to that width would do anyway, so the width
    // is kept rather than restored.
    QTextDocument* doc = document();
    if (doc->textWidth() != width)
        doc->setTextWidth(width);
    m_cachedWidth = width;
    m_cachedHeight = int(std::ceil(doc->size().height()));
    return m_cachedHeight;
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

void ReadingText::documentGrew()
{
    m_cachedWidth = -1;
    updateGeometry();
}

} // namespace qv

#pragma once

// Text the user can select and copy, laid out over as many lines as it needs at the width it is given
// (its height follows its width), without a frame, a background or scroll bars of its own: the
// questions, answers and replies of the chat and the paragraphs of the deep analysis. Its document is
// only ever built from plain runs, never from markup, and it fetches nothing: a link opens through the
// desktop opener, and only when it is a web address.

#include "platform/UrlOpener.h"
#include "ui/reading/InlineMarkdown.h"

#include <QColor>
#include <QFont>
#include <QTextBrowser>

namespace qv {

class ReadingText : public QTextBrowser
{
    Q_OBJECT

public:
    ReadingText(const QFont& font, const QColor& color, double lineSpacing, QWidget* parent = nullptr);
    // `text` as one plain paragraph.
    static ReadingText* plain(
        const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0, QWidget* parent = nullptr);

    // The desktop opener by default; tests record instead.
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    QString plainText() const { return toPlainText(); }
    double lineSpacing() const { return m_lineSpacing; }

    // The character format of a run: the base face and colour with the run's weight, slant, code face,
    // strike and link.
    QTextCharFormat format(const InlineMarkdown::Span& span) const;
    QTextCharFormat baseFormat() const;
    QTextBlockFormat blockFormat(double spaceAbove) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QVariant loadResource(int type, const QUrl& name) override;

Q_SIGNALS:
    // A link was activated; `opened` says whether it was handed to the desktop.
    void linkActivated(const QUrl& url, bool opened);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void documentGrew();

    QFont m_font;
    QColor m_color;
    double m_lineSpacing;
    UrlOpener m_opener;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace qv

#pragma once

// Text the user can select and copy, laid out over as many lines as it needs at the width it is given
// (its height follows its width), without a frame, a background or scroll bars of its own: the
// questions, answers and replies of the chat and the paragraphs of the deep analysis. Its document is
// only ever built from plain runs, never from markup, and it fetches nothing: a link opens through the
// desktop opener, and only when it is a web address.
//
// What is laid out in one turn of the window's thread is bounded: a text of thousands of lines, or of
// a run that changes direction at every letter, is laid out over several turns, the first at once and
// the rest as soon as the thread is free, always in order. A copy of all of it is the whole text even
// while some still waits. What holds it (the plate or the page it stands in) follows its height in the
// same turn.

#include "platform/UrlOpener.h"
#include "ui/design/BreakRule.h"
#include "ui/reading/InlineMarkdown.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTimer>

namespace qv {

class ReadingText : public QTextBrowser
{
    Q_OBJECT

public:
    // Text is laid out through the break rule (BreakRule.h); the spaces it puts in are marked, and a
    // copy leaves them out, so what a user copies is the text as sent.
    static constexpr qsizetype longestUnbrokenRun = BreakRule::longestUnbrokenRun;
    static constexpr QChar zeroWidthSpace = BreakRule::zeroWidthSpace;
    // A block longer than this many units keeps its items and glyphs (keepShaped) even when it is not
    // cut into pieces: a paragraph of thousands of joined emoji is shaped whole at every paint of any
    // of its lines otherwise. Longer than any sound paragraph of a chat reply.
    static constexpr int keptShapedFrom = 4'096;
    // What one turn lays out before the rest waits for the next one: blocks (paragraphs, their lines,
    // or pieces of one), and UTF-16 units of text. A turn lays out one block at least, however long.
    static constexpr int blocksPerTurn = 256;
    static constexpr qsizetype unitsPerTurn = 4'096;

    ReadingText(const QFont& font, const QColor& color, double lineSpacing, QWidget* parent = nullptr);
    // `text` as one plain paragraph, its first turn laid out.
    static ReadingText* plain(
        const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0, QWidget* parent = nullptr);

    // The desktop opener by default; tests record instead.
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // A run of text in one format, and a block's worth of them: a paragraph is shown in one block, or
    // in the pieces the break rule cuts a paragraph of runs that change direction at every letter
    // into, each laid out on its own in a block that goes on with the paragraph.
    struct Laid
    {
        QString text;
        QTextCharFormat format;

        friend bool operator==(const Laid&, const Laid&) = default;
    };
    using Piece = QList<Laid>;

    // The text laid out so far.
    QString plainText() const { return toPlainText(); }
    // Whether all of the text is laid out, or some still waits for a turn.
    bool isLaidOut() const;
    // How many turns laid some of the text out since it was last set afresh.
    int turnsTaken() const { return m_turns; }
    // Holds the text to `width` and to its height there, which then follows the text as more of it is
    // laid out: a layout above it asks for no other width, and so never lays the text out again. A
    // long plain text held to a new width is laid out again a turn at a time.
    void holdToWidth(int width);
    double lineSpacing() const { return m_lineSpacing; }

    // The character format of a run: the base face and colour with the run's weight, slant, code face,
    // strike and link.
    QTextCharFormat format(const InlineMarkdown::Span& span) const;
    QTextCharFormat baseFormat() const;
    QTextBlockFormat blockFormat(double spaceAbove) const;
    // Runs of one paragraph as the break rule lays them out, from where `rule` stands: its pieces, the
    // first one at least, with the spaces the rule put in as runs of their own, marked.
    static QList<Piece> laidOut(const QList<Laid>& runs, BreakRule::Run& rule);
    // Inserts a piece's runs at `cursor`, in the block it stands in.
    static void insertPiece(QTextCursor& cursor, const Piece& piece);
    // Keeps a block's items and glyphs from one layout to the next paint. Qt otherwise lets them go
    // when a block is laid out and itemizes and shapes the whole block again at each paint of any
    // line of it; kept for the pieces of a paragraph, whose every letter is an item.
    static void keepShaped(const QTextBlock& block);
    // The format of a block that goes on with the paragraph of `continued`, the block before it: in
    // that block's direction, which Qt would otherwise find anew in the piece's own first letter.
    QTextBlockFormat continuationFormat(const QTextBlock& continued) const;
    static bool continuesParagraph(const QTextBlockFormat& format);
    // Whether the character of `format` was put in by the break rule rather than sent.
    static bool isInserted(const QTextCharFormat& format);

    // As its size policy says: a view that holds it to one width and height (setFixedSize) clears it,
    // and layouts then leave its height alone.
    bool hasHeightForWidth() const override { return sizePolicy().hasHeightForWidth(); }
    // The height of the text at `width`. The text is laid out once for each width until it changes;
    // a width other than the one it is shown at is measured without moving the shown layout.
    int heightForWidth(int width) const override;
    // How many times the whole text was laid out to learn a height.
    int layoutsDone() const { return m_layoutsDone; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QVariant loadResource(int type, const QUrl& name) override;

Q_SIGNALS:
    // A turn laid more of the text out.
    void grown();
    // A link was activated; `opened` says whether it was handed to the desktop.
    void linkActivated(const QUrl& url, bool opened);

protected:
    // How a block of the text begins: as a paragraph (in the paragraph format; a line feed begins one
    // too), or as a piece that goes on with the paragraph before it.
    enum class Opens { paragraph, piece };
    struct Block
    {
        Piece runs;
        Opens opens = Opens::paragraph;
        // Whether its items and glyphs are kept (keepShaped).
        bool kept = false;

        friend bool operator==(const Block&, const Block&) = default;
    };
    // The paragraph being laid out: its blocks, and how many of them are shown (the document's last
    // blocks). Only it is ever laid out in part.
    struct Front
    {
        QList<Block> blocks;
        qsizetype shown = 0;
        // Whether it may still change (the unfinished paragraph of a text that streams).
        bool open = false;
    };

    // The blocks of a paragraph cut into `pieces`, a line feed in them beginning a paragraph.
    static QList<Block> blocksOf(const QList<Piece>& pieces);
    // Moves the next paragraph that waits to the front, when there is one; a view that lays its
    // paragraphs out as their turn comes gives them here.
    virtual bool takeWaiting(Front& front);
    virtual bool hasWaiting() const;
    // Whether some of the text is held back for a moment rather than waiting for a turn (a view that
    // shows a growing paragraph when it has grown enough, or when it stops): the text is then not
    // laid out yet, and no turn is asked for it.
    virtual bool holdsBack() const { return false; }
    // The text of the paragraphs that wait behind the front, each after a line feed, as a copy gives it.
    virtual QString waitingText() const;
    // Sets the format of a paragraph's first block (but the document's first).
    void setParagraphFormat(const QTextBlockFormat& format) { m_paragraphFormat = format; }
    // Empties the document and what waits.
    void clearLaidOut();
    // Gives the paragraph at the front these blocks, keeping the blocks already shown that stay the same.
    void replaceFront(const QList<Block>& blocks);
    // Lays out what waits, as much as one turn takes, and asks for another turn when some is left.
    void layOutTurn();

    Front m_front;

    QMimeData* createMimeDataFromSelection() const override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A link's address shows as its tooltip the one way the application shows tips.
    bool event(QEvent* event) override;

private:
    void contentChanged();
    // What holds the text follows a change of its height at once, innermost first, rather than a level
    // per turn of the event loop as the layout requests its change posts would take it.
    void layOutHolders();
    void remember(int width, int height) const;
    void removeLastBlocks(int count);
    // What a copy of the selection adds for the text that still waits: the rest of the front, then the
    // paragraphs behind it.
    QString queuedText() const;

    QFont m_font;
    QColor m_color;
    double m_lineSpacing;
    // Made once: every run starts from it, and copies of it share its data.
    QTextCharFormat m_baseFormat;
    UrlOpener m_opener;
    // Heights found for the present text, by width: a layout asks for a few widths in turn. Only a
    // change of the text clears them; the height a new width brings is asked for before it is given.
    mutable QList<QPair<int, int>> m_heights;
    mutable int m_layoutsDone = 0;
    // The width the text is held to, 0 when its height follows its width.
    int m_heldWidth = 0;
    // Whether the front is the whole text (a plain one), which can so be laid out again from it.
    bool m_frontIsWhole = false;
    int m_blocksShown = 0;
    QTextBlockFormat m_paragraphFormat;
    int m_turns = 0;
    QTimer m_nextTurn;
};

} // namespace qv

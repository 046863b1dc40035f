#pragma once

// Plain text that wraps over as many lines as it needs in the width it is given, with extra line
// spacing; its height follows its width (heightForWidth), so layouts never cut it. The text is shaped
// once, as the break rule lays it out (BreakRule.h); lines are broken again only for a width not asked
// for before.
//
// A text may be held to a few lines (a card in a list): it then shows at most `maximumLines()` lines,
// the last ending in "…" when the text goes on, and a click shows it whole. Only a start of the text
// long enough for those lines is shaped, so a card given the longest text a report may carry costs
// what a card of a few lines costs; the whole text is laid out only once it is asked for.
//
// A paragraph the break rule cuts into pieces (runs that change direction at every letter) is laid out
// a piece at a time, each piece on lines of its own, so that breaking or painting a line costs its piece,
// not the paragraph; and a paint draws only the lines it uncovers. Such a text, or any the rule had to
// break, longer than `measuredAtOnce` takes a height estimated from its length until it is first
// painted at a width: a page of many (a reply whose every sentence is one) lays out only those on
// screen, and each once per width. A sound text is always measured as it is asked.

#include "ui/design/TextReflow.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <QWidget>

namespace qv::VitrelUI {

class WrappedText : public QWidget
{
    Q_OBJECT

public:
    explicit WrappedText(
        const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // The lines a card of a list shows of its texts before it is opened: more than any sound text of a
    // card takes at the narrowest column, a small part of the longest text a report may carry.
    static constexpr int cardLines = 8;
    // The longest text that is not sound laid out as soon as its height is asked: a paragraph or so.
    static constexpr qsizetype measuredAtOnce = 2'000;

    // At most `lines` lines shown (0: every line), the last ending in "…" when the text goes on.
    void setMaximumLines(int lines);
    int maximumLines() const { return maximumLines_; }
    // Whether the text at the current width goes on past the lines shown.
    bool isCut() const;
    // Shows every line from now on, as a click on a cut text does.
    void showWhole();
    // How many characters the layout holds (the part of the text that was shaped) and the lines it
    // has broken them into, at the width last laid out.
    qsizetype laidOutLength() const { return shaped_; }
    int laidOutLines() const { return pieces_.lineCount(); }
    // How many pieces the text shaped was cut into (1 for every sound text), for tests and probes.
    int laidOutPieces() const { return int(pieces_.layouts.size()); }
    // Whether the height given for the current width is an estimate, the text not painted at it yet.
    bool isEstimated() const;
    // How many times the text has been broken into lines since it was set, for tests and probes.
    int breaks() const { return breaks_; }
    // How many times the text has been hashed for the shared heights' key since it was set: once.
    int hashes() const { return hashes_; }
    // The widths whose heights are kept: more than a layout asks for in turn, few enough to look through.
    static constexpr int keptHeights = 16;
    // The text drawn: the lines shown, the last one with its "…" when cut.
    QString shownText() const;
    // Each line's text as broken at the current width (of the part shaped), for tests and probes.
    QStringList lineTexts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The whole text was asked for and is now shown.
    void shownWhole();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Breaks the text into lines at `width`, unless it already is; returns the height.
    double layOut(double width) const;
    // The lines of a text held to `maximumLines_`: shapes a start of it long enough for them.
    double layOutHeld(double width) const;
    void shape(qsizetype length) const;
    // The laid-out text of the line at `index`.
    QString lineText(int index) const;
    // The height kept for `width`, from this text or from the same text met before; -1 when none is.
    int keptHeight(int width) const;
    // Keeps `height`, found by laying the text out at `width` just now.
    void keepHeight(int width, int height) const;
    // The height of a text not measured at `width` yet: its length over the letters an average line holds.
    int estimatedHeight(int width) const;
    void reset();
    void hashText();
    void followCut();

    QString text_;
    QFont font_;
    QColor color_;
    double lineSpacing_;
    int maximumLines_ = 0;

    // The text as laid out: its start of `shaped_` characters through the break rule, which put
    // spaces in at `inserted_`, in the rule's pieces.
    mutable TextReflow::Pieces pieces_;
    mutable qsizetype shaped_ = 0;
    // Longer than `measuredAtOnce` and not sound: measured only once painted.
    bool rough_ = false;
    mutable QList<qsizetype> inserted_;
    // The last line shown of a cut text, ending in "…", drawn in place of the layout's own.
    mutable QTextLayout tail_;
    mutable int shownLines_ = -1;
    mutable double laidWidth_ = -1;
    mutable double laidHeight_ = 0;
    // Heights already found for other widths: a layout asks for a few widths in turn, and again on
    // each resize. A width at which the whole text took one line holds for every wider one.
    mutable QList<QPair<int, int>> heights_;
    mutable int oneLineFrom_ = -1;
    mutable int oneLineHeight_ = 0;
    mutable int breaks_ = 0;
    mutable double natural_ = -1;
    // The text's two hashes, taken when it is set: every width asked of it shares them.
    size_t hash_ = 0;
    size_t check_ = 0;
    int hashes_ = 0;
};

} // namespace qv::VitrelUI

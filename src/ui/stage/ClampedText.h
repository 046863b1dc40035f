#pragma once

// Plain text wrapped within its width onto at most `maxLines` lines (0: no limit), the last kept line
// cut with an ellipsis when more would follow; its height follows its width. The text is shaped once;
// lines are broken again only for a width not asked for before.
//
// A text made of pieces (a row of labels joined by a separator) breaks only between its pieces, and
// the separator at a break is left out, so no label is ever split over two lines. Only a piece wider
// than a whole line is broken, between its words.

#include <optional>

#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <QWidget>

namespace qv {

class ClampedText : public QWidget
{
    Q_OBJECT

public:
    ClampedText(const QString& text, const QFont& font, const QColor& color, int maxLines = 0, double lineSpacing = 0,
        Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);
    // `pieces` joined by `separator`, broken only between pieces.
    ClampedText(const QStringList& pieces, const QString& separator, const QFont& font, const QColor& color,
        int maxLines = 0, double lineSpacing = 0, Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QColor color() const { return color_; }
    // The lines shown at `width`, after wrapping and clamping.
    QStringList linesAt(double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Span
    {
        qsizetype from = 0;
        qsizetype to = 0;
        bool endsPiece = true;
    };
    // Where each line starts and ends in the text, for a text made of pieces.
    QList<Span> pieceSpans(double width) const;
    QStringList pieceLines(double width) const;

    QString text_;
    // The start and end of each piece in the text; empty for plain text.
    QList<std::pair<qsizetype, qsizetype>> pieces_;
    QString separator_;
    QFont font_;
    QColor color_;
    int maxLines_;
    double lineSpacing_;
    Qt::Alignment alignment_;

    mutable std::optional<QTextLayout> layout_;
    // Lines already found for other widths: a layout asks for a few widths in turn, and paints ask again.
    mutable QList<QPair<double, QStringList>> lines_;
    mutable double natural_ = -1;
};

} // namespace qv

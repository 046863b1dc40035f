#pragma once

// Plain text that wraps over as many lines as it needs in the width it is given, with extra line
// spacing; its height follows its width (heightForWidth), so layouts never cut it. The text is shaped
// once; lines are broken again only for a width not asked for before.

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

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Breaks the text into lines at `width`, unless it already is; returns the height.
    double layOut(double width) const;
    void reset();

    QString text_;
    QFont font_;
    QColor color_;
    double lineSpacing_;

    mutable QTextLayout layout_;
    mutable double laidWidth_ = -1;
    mutable double laidHeight_ = 0;
    // Heights already found for other widths: a layout asks for a few widths in turn.
    mutable QList<QPair<int, int>> heights_;
    mutable double natural_ = -1;
};

} // namespace qv::VitrelUI

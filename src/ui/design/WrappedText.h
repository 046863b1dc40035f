#pragma once

// Plain text that wraps over as many lines as it needs in the width it is given, with extra line
// spacing; its height follows its width (heightForWidth), so layouts never cut it.

#include <QColor>
#include <QFont>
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
    // Lays the text out at `width`; returns its height, and draws it when a painter is given.
    double layOut(double width, class QPainter* painter) const;

    QString text_;
    QFont font_;
    QColor color_;
    double lineSpacing_;
};

} // namespace qv::VitrelUI

#pragma once

// A button of the reveal's controls bar, in one of three kinds: a quiet utility button (accent when
// its switch is on), the filled primary button that moves the reveal on, and a secondary button with
// a thin border. Its label is a text with an optional symbol before or after it, or a symbol alone.
// Disabled it fades to 0.35; pressed it dims to 0.8 on the control spring. The whole padded shape
// takes clicks. Tab reaches it and the focus mark shows it; the window's keys act on the model unless
// the keyboard was put on the button.

#include "ui/design/ShapedLine.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace qv {

class SpringAnimation;

class RevealButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { utility, primary, secondary };
    enum class SymbolSide { leading, trailing };

    static constexpr double horizontalMargin = 14;
    static constexpr double verticalMargin = 9;

    RevealButton(Kind kind, const QString& text, const QString& symbol = {}, SymbolSide side = SymbolSide::trailing,
        QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    bool isActive() const { return active_; }
    // Marks a utility switch that is on.
    void setActive(bool active);
    QString symbol() const { return symbol_; }

    QFont labelFont() const;
    QColor labelColor() const;
    // 0.35 when disabled, else 0.8 pressed and 1 released (moving between them on a spring).
    double faceOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // How many times the label has been shaped to be drawn, for tests and probes: once per label and font.
    int shapings() const { return shaped_.shapings(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The label's advance in `font`, measured once per label and font: a layout and every paint ask.
    double textAdvance(const QFont& font) const;

    Kind kind_;
    QString symbol_;
    SymbolSide side_;
    bool active_ = false;
    double press_ = 0;
    SpringAnimation* animation_;
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable double measured_ = -1;
    VitrelUI::ShapedLine shaped_;
};

} // namespace qv

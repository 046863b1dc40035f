#pragma once

// The pressable pieces of the relationship form: the capsule chip of a state or family role, the
// plate of a relationship type and the row of an intent. Each paints its whole face and is
// pressable over its whole shape.

#include "ui/design/PressableButton.h"
#include "ui/design/Vitrel.h"

namespace qv {

// A one-line capsule chip; filled in the accent while selected.
class FormChip : public VitrelUI::PressableButton
{
    Q_OBJECT

public:
    FormChip(const QString& title, bool selected, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintFace(QPainter& painter, const QRectF& rect) override;
    double focusRadius() const override { return Vitrel::Radius::pill; }

private:
    QFont chipFont() const;
    bool selected_;
};

// A relationship type: its glyph, its name and a one-line summary that may wrap.
class TrackPlate : public VitrelUI::PressableButton
{
    Q_OBJECT

public:
    TrackPlate(
        const QString& glyph, const QString& label, const QString& summary, bool selected, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(150, heightForWidth(150)); }

protected:
    void paintFace(QPainter& painter, const QRectF& rect) override;
    double focusRadius() const override { return Vitrel::Radius::chip; }

private:
    QString glyph_, label_, summary_;
    bool selected_;
};

// An intent: a radio mark, its label and its detail. A single row shows no mark and cannot be pressed.
class IntentRow : public VitrelUI::PressableButton
{
    Q_OBJECT

public:
    IntentRow(const QString& label, const QString& detail, bool selected, bool single, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }

protected:
    void paintFace(QPainter& painter, const QRectF& rect) override;
    double focusRadius() const override { return Vitrel::Radius::chip; }

private:
    double textLeft() const;
    QString label_, detail_;
    bool selected_;
    bool single_;
};

} // namespace qv

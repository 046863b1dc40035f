#pragma once

// The full-width main action of a screen: accent fill, 16-point semibold title, a symbol that trails the
// title when its name begins with "arrow" and leads it otherwise, and a spinner in front while busy. A
// busy button ignores clicks but keeps its colour; a merely disabled one fades to 0.45.

#include "ui/design/PressableButton.h"

#include <QTimer>

namespace qv::VitrelUI {

class PrimaryButton : public PressableButton
{
    Q_OBJECT

public:
    explicit PrimaryButton(const QString& title, const QString& symbol = QStringLiteral("arrow.right"),
        bool isBusy = false, bool isEnabled = true, QWidget* parent = nullptr);

    QString title() const { return text(); }
    QString symbol() const { return symbol_; }
    bool isBusy() const { return busy_; }
    void setBusy(bool busy);
    bool isActionEnabled() const { return enabled_; }
    void setActionEnabled(bool enabled);
    // What the face shows, for tests: whether a symbol leads or trails the title.
    bool symbolLeads() const;
    bool symbolTrails() const;
    double faceOpacity() const { return (enabled_ || busy_) ? 1.0 : 0.45; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter& p, const QRectF& rect) override;

private:
    void refreshEnabled();

    QString symbol_;
    bool busy_;
    bool enabled_;
    QTimer spin_;
    int spinStep_ = 0;
};

} // namespace qv::VitrelUI

#pragma once

// A vertical scroll area without visible scroll bars that is as tall as its content, up to a cap;
// beyond the cap the content scrolls.

#include <QScrollArea>

namespace qv {

class CappedScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    CappedScrollArea(QWidget* content, int cap, QWidget* parent = nullptr);
    int cap() const { return cap_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(80, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight() const;
    int cap_;
};

} // namespace qv

#pragma once

// Tells a widget that makes its content as it comes near the screen when that may have happened: the
// widget and its ancestors up to its window are watched for a move, a resize, a show or a new parent
// (scrolling moves an ancestor, the scroll area's content, not the widget).

#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>

class QWidget;

namespace qv::VitrelUI {

class AncestorWatch : public QObject
{
public:
    // Calls `moved` on each such event of `widget` or an ancestor of it. Keep it as a member of the
    // widget, so that it goes before the widget does.
    AncestorWatch(QWidget& widget, std::function<void()> moved);
    ~AncestorWatch() override;

    // Watches the ancestors `widget` has now; done again on its own when the widget or an ancestor
    // is given another parent.
    void rewatch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void unwatch();

    QWidget& widget_;
    std::function<void()> moved_;
    std::vector<QPointer<QWidget>> watched_;
};

} // namespace qv::VitrelUI

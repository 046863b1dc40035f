#pragma once

// Presents a view as a sheet: a window-modal dialog over the window of `anchor`, sized for the
// content, that takes the content's ownership. Escape and the window's close button call
// `onDismiss` (the content's own cancel action) instead of closing the dialog behind the
// content's back; the presenter closes the sheet with close() or by deleting the content. Return
// and Enter are the content's to bind for its window (a shortcut): the sheet never acts on them.
//
// A sheet is never taller than the window it belongs to, nor than the screen offers: the content
// asks availableHeight() and scrolls what does not fit. When it ends, the control that opened it has
// the keyboard again, marked as it was.

#include "ui/design/Opener.h"

#include <functional>

#include <QDialog>
#include <QPointer>

namespace qv::VitrelUI {

class SheetHost : public QDialog
{
    Q_OBJECT

public:
    static SheetHost* present(QWidget* anchor, QWidget* content, QSize size, std::function<void()> onDismiss = {});

    QWidget* content() const { return m_content; }

    // The most height `content` may take: the height of the window its sheet belongs to, and what the
    // screen offers below a title bar; unbounded for content not shown in a sheet.
    static int availableHeight(const QWidget* content);
    // The same for a sheet over `owner`'s window.
    static int availableHeightOver(const QWidget* owner);
    // Makes the sheet that shows `content` as tall as the content now is (nothing when not in one).
    static void fitToContent(QWidget* content);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    SheetHost(QWidget* anchor, QWidget* content, QSize size, std::function<void()> onDismiss);

    QPointer<QWidget> m_content;
    std::function<void()> m_onDismiss;
    bool m_closing = false;
    Opener m_opener;
};

} // namespace qv::VitrelUI

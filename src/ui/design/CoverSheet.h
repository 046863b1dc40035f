#pragma once

// A sheet that covers the whole of its host instead of opening a window of its own: it stays the
// host's size as the host is resized, holds the keyboard focus while it is up, and Escape calls
// `onDismiss` (the content's own close action). A window of its own would be placed and sized by the
// window manager (and not at all under Wayland), so it could neither cover the host nor follow it.
//
// The host keeps what lies under the sheet out of reach while it is up (disabled, so none of its
// keys or clicks act), and closes the sheet with close() or by deleting the content. Closing gives the
// keyboard back to the control that had it when the sheet came (the one that opened it), marked as it was.

#include "ui/design/Opener.h"

#include <functional>

#include <QPointer>
#include <QWidget>

namespace qv::VitrelUI {

class CoverSheet : public QWidget
{
    Q_OBJECT

public:
    // Shows `content` over the whole of `host`, on top of its other children, and takes its ownership.
    static CoverSheet* present(QWidget* host, QWidget* content, std::function<void()> onDismiss = {});
    ~CoverSheet() override;

    QWidget* content() const { return m_content; }

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab go round the sheet's own controls: what lies under it is never a stop,
    // whether or not the host has taken it out of reach.
    bool focusNextPrevChild(bool next) override;

private:
    CoverSheet(QWidget* host, QWidget* content, std::function<void()> onDismiss);

    QPointer<QWidget> m_content;
    std::function<void()> m_onDismiss;
    Opener m_opener {nullptr};
};

} // namespace qv::VitrelUI

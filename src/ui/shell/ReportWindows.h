#pragma once

// The application's report windows: one per read, by job id (opening a read whose window is open
// brings that window forward), and the single "Sample report" window. A read's window shows the
// signed-in account's data, so it closes when that account ends; the sample shows none and stays.
// A new window starts the keyboard where Return goes on in its report; a window the user closes gives
// the keyboard back to the control that opened it last.

#include "ui/design/Opener.h"
#include "ui/shell/ReportWindow.h"

#include <functional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace qv {

class RootView;

class ReportWindows : public QObject
{
    Q_OBJECT

public:
    // `prepare` dresses each new window before it first shows (the menus); `services` is what every
    // window is built with (the service, time, stored choices, the intro clip).
    explicit ReportWindows(
        std::function<void(QWidget*)> prepare = {}, ReportWindow::Services services = {}, QObject* parent = nullptr);
    // The windows still open go with this.
    ~ReportWindows() override;

    // Opens the reads the main window asks for and closes them when its account ends.
    void follow(RootView& root);

    // An empty id opens nothing.
    ReportWindow* open(const QString& jobId);
    ReportWindow* openSample();

    // The reads' windows open now, and the sample's (null when closed).
    QList<ReportWindow*> reads() const;
    ReportWindow* read(const QString& jobId) const;
    ReportWindow* sample() const { return m_sample; }

    // Closes every read's window (with whatever it has open: chat, deep analysis, memory lane).
    void closeReads();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Keeps the control the keyboard is on as the one that opened `window`.
    void rememberOpener(ReportWindow* window);
    // For a window just made and shown.
    void startKeyboard(ReportWindow* window);

    std::function<void(QWidget*)> m_prepare;
    ReportWindow::Services m_services;
    QHash<QString, QPointer<ReportWindow>> m_reads;
    QPointer<ReportWindow> m_sample;
    QHash<QObject*, VitrelUI::Opener> m_openers;
};

} // namespace qv

#pragma once

// The left column of the signed-in window: the brand mark with the signed-in address, one row per
// tab with its Ctrl shortcut hint and, on the reads row, the count of reads that wait on the user
// (or, when none wait, of those still running), and a footer with Sign out and the version.

#include <QWidget>

class QLabel;
class QVariantAnimation;
class QPushButton;

namespace qv {

class RootModel;

class SidebarView : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarView(RootModel& model, QWidget* parent = nullptr);

    // The badge of the reads row as shown: its number (empty when none), whether it pulses (running)
    // and its hover help.
    QString badgeText() const;
    bool badgeIsRunning() const { return m_badgeRunning; }
    QString badgeHelp() const;
    QString emailText() const;
    QList<QPushButton*> rows() const { return m_rows; }

    static QString waitingHelp(int count);
    static QString runningHelp(int count);

public Q_SLOTS:
    void refresh();

private:
    RootModel& m_model;
    QLabel* m_email;
    QString m_shownEmail;
    QList<QPushButton*> m_rows;
    void paintBadgeText();

    QLabel* m_badge;
    bool m_badgeRunning = false;
    int m_badgeCount = 0;
    // The running badge's dot fades between 0.35 and 1 for as long as the badge shows.
    QVariantAnimation* m_pulse;
    double m_dotOpacity = 1;
};

} // namespace qv

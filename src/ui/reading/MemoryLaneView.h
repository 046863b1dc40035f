#pragma once

// The dossier's memory tab: a waiting row while the memory lane is fetched, the failure sentence when
// the fetch failed, and once the reply is there "The count", a grid of stat plates, and "Moments worth
// keeping", the picked messages as quotes or, when the messages themselves were not kept, as a list of
// who and when. It has no controls and starts nothing; the dossier loads the model when the tab opens.

#include "core/insights/MemoryLaneModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace qv {

class MemoryLaneView : public QWidget
{
    Q_OBJECT

public:
    static constexpr char waitingText[] = "Looking for the good ones";
    static constexpr char nothingNote[] = "Nothing here scored high enough on warmth or repair to pull out. That is "
                                          "about these messages, not about the two of you.";
    static constexpr char quotesNote[] = "Word for word. Picked for warmth and for making up, not for how they sound.";
    static constexpr char datesNote[] = "The best moments in this thread, by date. The messages themselves were not "
                                        "kept on our side, so there is nothing to quote.";

    MemoryLaneView(MemoryLaneModel& model, double width, QString partner, QWidget* parent = nullptr);

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* waitingRow() const;
    QWidget* countSection(const MemoryLanePacket& packet) const;
    QWidget* memories(const MemoryLanePacket& packet) const;

    QPointer<MemoryLaneModel> m_model;
    QString m_partner;
    QVBoxLayout* m_stack;
    bool m_rebuildPending = false;
};

} // namespace qv

#pragma once

// A clock that stands still wherever it is put, so a sample shows one instant of the reveal.

#include "core/util/Clock.h"

#include <QDateTime>

namespace qv::gallery {

class StillClock : public Clock
{
public:
    QDateTime now() const override { return now_; }
    std::chrono::milliseconds monotonic() const override { return std::chrono::milliseconds(now_.toMSecsSinceEpoch()); }
    void set(const QDateTime& at) { now_ = at; }

private:
    QDateTime now_ = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);
};

} // namespace qv::gallery

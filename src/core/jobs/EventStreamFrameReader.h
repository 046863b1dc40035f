#pragma once

// Cuts the text of a job's server-sent-event stream into frames and reads each frame's data as a
// job snapshot. Fed chunk by chunk as the text arrives; a frame is read as soon as the blank line
// that closes it is in. Frames are separated by "\r\n\r\n" or "\n\n" and by nothing else; inside a
// frame only the "event" and "data" fields count, "ping" and "error" events carry no snapshot, and a
// frame that reads as no snapshot is dropped quietly.
//
// The text still waiting for its separator is capped, and the cap is checked as text arrives: a
// stream that never closes a frame would otherwise hold ever more memory for as long as the
// connection lasts.

#include "core/jobs/JobSnapshot.h"

#include <optional>

#include <QList>
#include <QString>
#include <QStringView>

namespace qv {

class EventStreamFrameReader
{
public:
    // The longest unterminated frame kept, in UTF-16 code units.
    static constexpr qsizetype maxPendingLength = 1048576;

    // Adds one chunk of text and returns the snapshots of the frames it completes, in order. Once
    // the pending text passes the cap the reader has overflowed: it drops that text, reads nothing
    // more, and the stream should end with an error.
    QList<JobSnapshot> append(QStringView chunk);
    QList<JobSnapshot> append(const QString& chunk) { return append(QStringView(chunk)); }

    // The end of the body: the text after the last separator is read as one last frame.
    QList<JobSnapshot> finish();

    bool hasOverflowed() const { return m_overflowed; }
    // The text still waiting for its separator, in UTF-16 code units.
    qsizetype pendingLength() const { return m_pending.size(); }

    // Reads one frame's text; none for comments only, "ping" and "error" events, frames without
    // data, and data that is not a job snapshot.
    static std::optional<JobSnapshot> decodeFrame(QStringView frame);

private:
    // How much text is taken in before the pending text is cut into frames and checked.
    static constexpr qsizetype sliceLength = 16384;

    void readFrames(QList<JobSnapshot>& snapshots);

    QString m_pending;
    // Where the next search for a separator may start: no separator begins before it.
    qsizetype m_searchFrom = 0;
    bool m_overflowed = false;
};

} // namespace qv

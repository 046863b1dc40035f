#include "core/jobs/EventStreamFrameReader.h"

#include "core/api/JsonBounds.h"

#include <algorithm>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringView>

namespace qv {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Non-empty lines of a frame; a carriage return followed by a line feed is one break, and empty
// lines drop out, so splitting at every break character gives the same lines.
QList<QStringView> lines(QStringView frame)
{
    QList<QStringView> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= frame.size(); ++i) {
        if (i == frame.size() || isLineBreak(frame.at(i))) {
            if (i > start)
                result.append(frame.mid(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

} // namespace

std::optional<JobSnapshot> EventStreamFrameReader::decodeFrame(QStringView frame)
{
    QString event;
    QString data;
    for (const QStringView line : lines(frame)) {
        if (line.startsWith(QLatin1Char(':')))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QStringView field = line.left(colon);
        QStringView value = line.mid(colon + 1);
        if (value.startsWith(QLatin1Char(' ')))
            value = value.mid(1);
        if (field == QLatin1String("event")) {
            event = value.toString();
        } else if (field == QLatin1String("data")) {
            if (!data.isEmpty())
                data.append(QLatin1Char('\n'));
            data.append(value);
        }
    }
    if (event == QLatin1String("ping") || event == QLatin1String("error") || data.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = JsonBounds::parse(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return JobSnapshot::fromJson(document.object());
}

QList<JobSnapshot> EventStreamFrameReader::append(QStringView chunk)
{
    QList<JobSnapshot> snapshots;
    // Taken a slice at a time, so the cap holds however large a chunk is.
    while (!m_overflowed && !chunk.isEmpty()) {
        const QStringView slice = chunk.left(sliceLength);
        chunk = chunk.mid(slice.size());
        m_pending.append(slice);
        readFrames(snapshots);
    }
    return snapshots;
}

void EventStreamFrameReader::readFrames(QList<JobSnapshot>& snapshots)
{
    const QStringView pending(m_pending);
    qsizetype start = 0;
    qsizetype from = m_searchFrom;
    // Where each separator next occurs at or after `from`; -1 when it does not occur again. Kept
    // between frames, so a burst of short frames is read in one pass.
    qsizetype crlf = pending.indexOf(u"\r\n\r\n", from);
    qsizetype lf = pending.indexOf(u"\n\n", from);
    while (crlf >= 0 || lf >= 0) {
        const bool crlfFirst = crlf >= 0 && (lf < 0 || crlf < lf);
        const qsizetype at = crlfFirst ? crlf : lf;
        if (std::optional<JobSnapshot> snapshot = decodeFrame(pending.mid(start, at - start)))
            snapshots.append(std::move(*snapshot));
        start = at + (crlfFirst ? 4 : 2);
        from = start;
        if (crlf >= 0 && crlf < from)
            crlf = pending.indexOf(u"\r\n\r\n", from);
        if (lf >= 0 && lf < from)
            lf = pending.indexOf(u"\n\n", from);
    }
    m_pending.remove(0, start);
    // A separator may straddle the end of this text and the next; its first three characters may
    // already be here.
    m_searchFrom = std::max<qsizetype>(0, m_pending.size() - 3);
    if (m_pending.size() > maxPendingLength) {
        m_overflowed = true;
        m_pending.clear();
        m_searchFrom = 0;
    }
}

QList<JobSnapshot> EventStreamFrameReader::finish()
{
    QList<JobSnapshot> snapshots;
    if (m_overflowed)
        return snapshots;
    if (std::optional<JobSnapshot> snapshot = decodeFrame(m_pending))
        snapshots.append(std::move(*snapshot));
    m_pending.clear();
    m_searchFrom = 0;
    return snapshots;
}

} // namespace qv

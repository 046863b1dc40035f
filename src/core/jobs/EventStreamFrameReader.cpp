#include "core/jobs/EventStreamFrameReader.h"

#include <algorithm>

#include <QJsonDocument>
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

std::optional<JobSnapshot> EventStreamFrameReader::decodeFrame(const QString& frame)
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
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return JobSnapshot::fromJson(document.object());
}

QList<JobSnapshot> EventStreamFrameReader::append(const QString& chunk)
{
    QList<JobSnapshot> snapshots;
    if (m_overflowed)
        return snapshots;
    m_pending.append(chunk);
    for (;;) {
        const qsizetype crlf = m_pending.indexOf(QLatin1String("\r\n\r\n"), m_searchFrom);
        const qsizetype lf = m_pending.indexOf(QLatin1String("\n\n"), m_searchFrom);
        if (crlf < 0 && lf < 0)
            break;
        const bool crlfFirst = crlf >= 0 && (lf < 0 || crlf < lf);
        const qsizetype at = crlfFirst ? crlf : lf;
        const qsizetype separatorLength = crlfFirst ? 4 : 2;
        if (std::optional<JobSnapshot> snapshot = decodeFrame(m_pending.left(at)))
            snapshots.append(std::move(*snapshot));
        m_pending.remove(0, at + separatorLength);
        m_searchFrom = 0;
    }
    // A separator may straddle the end of this chunk and the next; its first three characters
    // may already be here.
    m_searchFrom = std::max<qsizetype>(0, m_pending.size() - 3);
    if (m_pending.size() > maxPendingLength) {
        m_overflowed = true;
        m_pending.clear();
        m_searchFrom = 0;
    }
    return snapshots;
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

#include "core/api/TextChunker.h"

namespace qv {

const QByteArray TextChunker::defaultFlushBytes("\n ");

TextChunker::TextChunker(const QByteArray& flushBytes)
{
    for (const char byte : flushBytes)
        m_flush.set(uchar(byte));
    m_pending.reserve(threshold);
}

qsizetype TextChunker::incompleteTail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const uchar lead = uchar(bytes[size - back]);
        if ((lead & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        const int needed = (lead >= 0xC2 && lead <= 0xDF) ? 2
            : (lead >= 0xE0 && lead <= 0xEF)              ? 3
            : (lead >= 0xF0 && lead <= 0xF4)              ? 4
                                                          : 1;
        if (needed <= back)
            return 0;
        // The second byte narrows what may follow some leads (no overlongs, surrogates or
        // values past U+10FFFF); a sequence that already broke that rule is invalid, not pending.
        if (back >= 2) {
            const uchar second = uchar(bytes[size - back + 1]);
            const bool fits = (lead == 0xE0) ? second >= 0xA0
                : (lead == 0xED)             ? second <= 0x9F
                : (lead == 0xF0)             ? second >= 0x90
                : (lead == 0xF4)             ? second <= 0x8F
                                             : true;
            if (!fits)
                return 0;
        }
        return back;
    }
    return 0;
}

void TextChunker::cut(QStringList& chunks)
{
    const qsizetype tail = incompleteTail(m_pending);
    const qsizetype ready = m_pending.size() - tail;
    if (ready <= 0)
        return;
    chunks.append(QString::fromUtf8(m_pending.constData(), ready));
    m_pending.remove(0, ready);
}

QStringList TextChunker::feed(QByteArrayView bytes)
{
    QStringList chunks;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool flushByte = m_flush.test(uchar(bytes[i]));
        if (flushByte || m_pending.size() + (i - start + 1) >= threshold) {
            m_pending.append(bytes.sliced(start, i - start + 1));
            start = i + 1;
            cut(chunks);
        }
    }
    m_pending.append(bytes.sliced(start));
    return chunks;
}

QString TextChunker::feedText(QByteArrayView bytes)
{
    // The cuts fall where feed() makes them. A cut after an ASCII byte needs no text of its own:
    // UTF-8 reads the same on either side of an ASCII byte whether or not it is cut there, so the
    // chunks between such cuts are decoded as one. Any other cut is decoded where it falls.
    QString text;
    qsizetype decoded = 0; // m_pending before this is in `text`
    qsizetype cutAt = 0; // where the chunk being filled starts
    const qsizetype before = m_pending.size();
    m_pending.append(bytes);
    const auto decodeUpTo = [&](qsizetype end) {
        if (end > decoded)
            text += QString::fromUtf8(m_pending.constData() + decoded, end - decoded);
        decoded = end;
    };
    for (qsizetype i = before; i < m_pending.size(); ++i) {
        const uchar byte = uchar(m_pending[i]);
        if (!m_flush.test(byte) && i + 1 - cutAt < threshold)
            continue;
        const qsizetype ready = i + 1 - incompleteTail(QByteArrayView(m_pending.constData() + cutAt, i + 1 - cutAt));
        if (ready <= cutAt)
            continue;
        if (ready != i + 1 || byte >= 0x80)
            decodeUpTo(ready);
        cutAt = ready;
    }
    decodeUpTo(cutAt);
    m_pending.remove(0, cutAt);
    return text;
}

QString TextChunker::finish()
{
    const qsizetype ready = m_pending.size() - incompleteTail(m_pending);
    const QString last = ready > 0 ? QString::fromUtf8(m_pending.constData(), ready) : QString();
    m_pending.clear();
    return last;
}

} // namespace qv

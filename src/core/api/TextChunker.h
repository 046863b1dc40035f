#pragma once

// Cuts a UTF-8 byte stream into text chunks as it arrives. A chunk ends after any byte of the flush
// set (by default a newline or a space) or when 16384 bytes have piled up. A chunk never splits a
// character: at a cut, an incomplete character at the end (at most 3 bytes) waits for the bytes
// that complete it, while bytes that can never become valid UTF-8 are delivered as U+FFFD, so one
// bad byte never stalls the stream or swallows the text after it. Never yields an empty chunk.

#include <bitset>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qv {

class TextChunker
{
public:
    static constexpr qsizetype threshold = 16384;
    static const QByteArray defaultFlushBytes; // "\n" and " "

    explicit TextChunker(const QByteArray& flushBytes = defaultFlushBytes);

    // The chunks completed by these bytes, in order.
    QStringList feed(QByteArrayView bytes);
    // The same chunks joined into one text (empty when none was completed), made without a string
    // per chunk: for a reader that only appends them, a body of millions of short chunks.
    QString feedText(QByteArrayView bytes);
    // At the end of the stream: what is pending, without an incomplete last character; empty
    // when nothing is left.
    QString finish();

    // How many bytes at the end of `bytes` are the start of a character still missing bytes.
    static qsizetype incompleteTail(QByteArrayView bytes);

private:
    void cut(QStringList& chunks);

    std::bitset<256> m_flush;
    QByteArray m_pending;
};

} // namespace qv

#pragma once

// A reply body undone from the compression the service put on it, a piece at a time as it
// arrives. The client asks for gzip or deflate only and expands them itself: the network layer's
// own decoding offers an encoding whose long bodies it ends early while still reporting success,
// and the reply caps must count the bytes a body expands to as they come, not what is left once
// the whole body is in memory.

#include <QByteArray>
#include <QByteArrayView>

struct z_stream_s;

namespace qv {

class BodyInflater
{
public:
    // What the client sends as "Accept-Encoding".
    static const QByteArray acceptedEncodings;

    // `encoding` is the reply's "Content-Encoding"; none (or "identity") passes the bytes as they are.
    explicit BodyInflater(QByteArrayView encoding);
    ~BodyInflater();
    BodyInflater(const BodyInflater&) = delete;
    BodyInflater& operator=(const BodyInflater&) = delete;

    // False for an encoding the client did not ask for.
    bool isSupported() const { return m_kind != Kind::unsupported; }
    bool isPlain() const { return m_kind == Kind::plain; }

    // For a compressed body (a plain one is read as it comes): appends what `piece` expands to onto
    // `out`, stopping once `out` holds `maxSize` bytes (the rest of the piece is then dropped: the
    // caller's cap is passed). False when the bytes are not a stream of the encoding, or the body is
    // not compressed in one the client asked for.
    bool feed(QByteArrayView piece, QByteArray& out, qsizetype maxSize);

    // Whether the compressed stream came to its end; a plain body always has.
    bool isComplete() const { return m_kind == Kind::plain || m_ended; }

private:
    enum class Kind { plain, zlib, unsupported };

    bool start(int windowBits);
    bool inflateInto(QByteArrayView piece, QByteArray& out, qsizetype maxSize);

    Kind m_kind = Kind::plain;
    z_stream_s* m_stream = nullptr;
    bool m_deflate = false;
    bool m_fed = false;
    bool m_ended = false;
};

} // namespace qv

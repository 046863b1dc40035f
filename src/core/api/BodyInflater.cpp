#include "core/api/BodyInflater.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

namespace qv {

namespace {

// Enough room to expand into at a time that a small body is not expanded in crumbs.
constexpr qsizetype expandStep = 64 * 1024;

} // namespace

const QByteArray BodyInflater::acceptedEncodings = QByteArrayLiteral("gzip, deflate");

BodyInflater::BodyInflater(QByteArrayView encoding)
{
    const QByteArray name = encoding.trimmed().toByteArray().toLower();
    if (name.isEmpty() || name == "identity")
        return;
    m_deflate = name == "deflate";
    // zlib tells the gzip and zlib wrappings apart by their headers.
    if ((m_deflate || name == "gzip" || name == "x-gzip") && start(MAX_WBITS + 32))
        m_kind = Kind::zlib;
    else
        m_kind = Kind::unsupported;
}

BodyInflater::~BodyInflater()
{
    if (m_stream)
        inflateEnd(m_stream);
    delete m_stream;
}

bool BodyInflater::start(int windowBits)
{
    if (m_stream) {
        inflateEnd(m_stream);
        delete m_stream;
    }
    m_stream = new z_stream {};
    if (inflateInit2(m_stream, windowBits) == Z_OK)
        return true;
    delete m_stream;
    m_stream = nullptr;
    return false;
}

bool BodyInflater::feed(QByteArrayView piece, QByteArray& out, qsizetype maxSize)
{
    if (m_kind != Kind::zlib)
        return false;
    const bool first = !m_fed;
    m_fed = true;
    const qsizetype before = out.size();
    if (inflateInto(piece, out, maxSize))
        return true;
    // Some services send "deflate" as a bare stream without the zlib wrapping that names it.
    if (!first || !m_deflate || out.size() != before || !start(-MAX_WBITS))
        return false;
    return inflateInto(piece, out, maxSize);
}

bool BodyInflater::inflateInto(QByteArrayView piece, QByteArray& out, qsizetype maxSize)
{
    constexpr qsizetype zlibMost = std::numeric_limits<uInt>::max();
    while (!m_ended && out.size() < maxSize) {
        if (m_stream->avail_in == 0) {
            if (piece.isEmpty())
                break;
            const QByteArrayView input = piece.first(std::min(piece.size(), zlibMost));
            piece = piece.sliced(input.size());
            m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            m_stream->avail_in = uInt(input.size());
        }
        // Grows by doubling, never past the one byte over the cap that ends the read.
        const qsizetype at = out.size();
        const qsizetype room = std::min({maxSize - at, std::max(expandStep, out.capacity() - at), zlibMost});
        if (out.capacity() < at + room)
            out.reserve(std::min(std::max(at + room, 2 * out.capacity()), maxSize));
        out.resize(at + room);
        m_stream->next_out = reinterpret_cast<Bytef*>(out.data() + at);
        m_stream->avail_out = uInt(room);
        const int result = inflate(m_stream, Z_NO_FLUSH);
        out.resize(at + room - qsizetype(m_stream->avail_out));
        if (result == Z_STREAM_END)
            m_ended = true; // what follows the stream's end is not part of the body
        else if (result == Z_BUF_ERROR && m_stream->avail_in == 0 && piece.isEmpty())
            break; // all of this piece is in; the rest of the stream is still to come
        else if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
    }
    // Whatever input is left belongs to a piece the caller no longer holds.
    m_stream->next_in = nullptr;
    m_stream->avail_in = 0;
    return true;
}

} // namespace qv

#include "core/report/RawJSON.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that end a bare word where it stands.
bool endsWord(char c)
{
    return c == ',' || c == ']' || c == '}' || c == ':' || c == '"' || c == '[' || c == '{' || isSpace(c);
}

// Bytes a walk over a part stops at: a text's opening quote and the brackets.
bool isStop(char c)
{
    return c == '"' || c == '{' || c == '}' || c == '[' || c == ']';
}

// The first stop in [from, size), or size. A reply is mostly numbers, keys and separators between
// its stops; they are passed sixteen bytes at a time where the processor can.
qsizetype nextStop(const char* data, qsizetype from, qsizetype size)
{
#ifdef __SSE2__
    // Setting the 0x20 bit takes '[' to '{' and ']' to '}', and no other byte to either.
    const __m128i fold = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    for (; from + 16 <= size; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i folded = _mm_or_si128(bytes, fold);
        const __m128i stops = _mm_or_si128(
            _mm_cmpeq_epi8(bytes, quote), _mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)));
        if (const int mask = _mm_movemask_epi8(stops))
            return from + __builtin_ctz(unsigned(mask));
    }
#endif
    while (from < size && !isStop(data[from]))
        ++from;
    return from;
}

} // namespace

qsizetype RawJSON::skipSpace(QByteArrayView json, qsizetype at)
{
    while (at < json.size() && isSpace(json[at]))
        ++at;
    return at;
}

qsizetype RawJSON::textEnd(QByteArrayView json, qsizetype start)
{
    const char* data = json.data();
    const qsizetype size = json.size();
    for (qsizetype from = start; from < size;) {
        const void* found = std::memchr(data + from, '"', size_t(size - from));
        if (!found)
            return -1;
        const qsizetype quote = static_cast<const char*>(found) - data;
        qsizetype slashes = 0;
        while (quote - slashes > start && data[quote - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return quote;
        from = quote + 1;
    }
    return -1;
}

qsizetype RawJSON::valueEnd(QByteArrayView json, qsizetype at, int depthLimit)
{
    const char* data = json.data();
    const qsizetype size = json.size();
    if (at >= size)
        return -1;
    if (data[at] == '"') {
        const qsizetype end = textEnd(json, at + 1);
        return end < 0 ? -1 : end + 1;
    }
    if (data[at] != '{' && data[at] != '[') {
        qsizetype end = at;
        while (end < size && !endsWord(data[end]))
            ++end;
        return end > at ? end : -1;
    }
    // Only the depth is counted: a closing bracket of the other kind ends a part as well, and the
    // parser refuses the text that holds it.
    int depth = 0;
    for (qsizetype i = at; (i = nextStop(data, i, size)) < size; ++i) {
        switch (data[i]) {
        case '"': {
            const qsizetype end = textEnd(json, i + 1);
            if (end < 0)
                return -1;
            i = end;
            break;
        }
        case '{':
        case '[':
            if (++depth > depthLimit)
                return -1;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return i + 1;
            break;
        default:
            break;
        }
    }
    return -1;
}

} // namespace qv

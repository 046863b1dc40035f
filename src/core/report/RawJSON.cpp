#include "core/report/RawJSON.h"

#include <cstring>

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
    for (qsizetype i = at; i < size; ++i) {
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

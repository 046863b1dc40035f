#include "core/api/JsonBounds.h"

#include <string>

namespace qv::JsonBounds {

namespace {

// The index just past the string that starts with the quote at `at`; the size when it never ends.
qsizetype skipString(const char* data, qsizetype size, qsizetype at)
{
    for (qsizetype i = at + 1; i < size; ++i) {
        if (data[i] == '\\')
            ++i;
        else if (data[i] == '"')
            return i + 1;
    }
    return size;
}

bool closes(char open, char close)
{
    return (open == '[' && close == ']') || (open == '{' && close == '}');
}

// The index just past the bracket that closes the container opening at `at`; -1 when the brackets
// do not match or the container never closes. Its own stack, as deep as the value nests: a value
// that is dropped is still checked to be whole.
qsizetype skipContainer(const char* data, qsizetype size, qsizetype at)
{
    std::string open(1, data[at]);
    for (qsizetype i = at + 1; i < size; ++i) {
        const char c = data[i];
        if (c == '"') {
            i = skipString(data, size, i) - 1;
        } else if (c == '[' || c == '{') {
            open.push_back(c);
        } else if (c == ']' || c == '}') {
            if (!closes(open.back(), c))
                return -1;
            open.pop_back();
            if (open.empty())
                return i + 1;
        }
    }
    return -1;
}

} // namespace

Pruned prune(const QByteArray& json, int depthLimit, qint64 containerLimit)
{
    Pruned result;
    const char* data = json.constData();
    const qsizetype size = json.size();
    // The containers open at this point, innermost last; never deeper than the bound.
    std::string open;
    // The start of the input not yet copied to the output, which exists only once a value is replaced.
    qsizetype copiedTo = 0;
    QByteArray out;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '"') {
            i = skipString(data, size, i) - 1;
        } else if (c == '[' || c == '{') {
            if (qsizetype(open.size()) < depthLimit && result.containers < containerLimit) {
                open.push_back(c);
                ++result.containers;
                continue;
            }
            const qsizetype end = skipContainer(data, size, i);
            if (end < 0) {
                result.malformed = true;
                break;
            }
            out.append(data + copiedTo, i - copiedTo);
            out.append("null", 4);
            ++result.replaced;
            copiedTo = end;
            i = end - 1;
        } else if (c == ']' || c == '}') {
            if (open.empty() || !closes(open.back(), c)) {
                result.malformed = true;
                break;
            }
            open.pop_back();
        }
    }
    if (result.replaced == 0 || result.malformed) {
        result.bytes = json;
        return result;
    }
    out.append(data + copiedTo, size - copiedTo);
    result.bytes = std::move(out);
    return result;
}

QJsonDocument parse(const QByteArray& json, QJsonParseError* error, int depthLimit, qint64 containerLimit)
{
    const Pruned pruned = prune(json, depthLimit, containerLimit);
    if (pruned.malformed) {
        if (error)
            *error = QJsonParseError {0, QJsonParseError::IllegalValue};
        return {};
    }
    return QJsonDocument::fromJson(pruned.bytes, error);
}

} // namespace qv::JsonBounds

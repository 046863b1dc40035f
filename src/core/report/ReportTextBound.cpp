#include "core/report/ReportTextBound.h"

#include "core/report/RawJSON.h"

#include "core/util/TextBound.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// The bounded value, or none when nothing in it needed a cut (the common case, which then costs
// no copy at all).
std::optional<QJsonValue> cutIfLong(const QJsonValue& value);

std::optional<QJsonValue> cutIfLong(const QJsonArray& array)
{
    std::optional<QJsonArray> changed;
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (std::optional<QJsonValue> element = cutIfLong(array.at(i))) {
            if (!changed)
                changed = array;
            changed->replace(i, *element);
        }
    }
    if (!changed)
        return std::nullopt;
    return QJsonValue(*changed);
}

std::optional<QJsonValue> cutIfLong(const QJsonObject& object)
{
    std::optional<QJsonObject> changed;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        std::optional<QJsonValue> member = cutIfLong(it.value());
        const bool longKey = key.size() > ReportTextBound::maximumLength;
        if (!member && !longKey)
            continue;
        if (!changed)
            changed = object;
        if (longKey)
            changed->remove(key);
        changed->insert(longKey ? ReportTextBound::bounded(key) : key, member ? *member : it.value());
    }
    if (!changed)
        return std::nullopt;
    return QJsonValue(*changed);
}

std::optional<QJsonValue> cutIfLong(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: {
        const QString text = value.toString();
        if (text.size() <= ReportTextBound::maximumLength)
            return std::nullopt;
        return QJsonValue(ReportTextBound::bounded(text));
    }
    case QJsonValue::Array:
        return cutIfLong(value.toArray());
    case QJsonValue::Object:
        return cutIfLong(value.toObject());
    default:
        return std::nullopt;
    }
}

// A UTF-16 unit takes at most six bytes of JSON text (\uXXXX), so a value's start this long reads as
// more than the bound plus the code point after the cut: all that bounding the whole value reads.
constexpr qsizetype keptBytes = 6 * (ReportTextBound::maximumLength + 2);

// What is dropped is checked this much at a time, each part read as a text of its own.
constexpr qsizetype checkedBytes = qsizetype(1) << 20;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Steps through the contents of one JSON string, a code point or an escape at a time, and says
// where the contents may be cut: where a code point starts, outside an escape, and not between the
// two escaped halves of a surrogate pair. Each piece between two such places reads alone as it
// reads in the whole.
class StringWalk
{
public:
    StringWalk(const QByteArray& json, qsizetype at)
        : m_data(json.constData())
        , m_size(json.size())
        , m_at(at)
    {
    }

    qsizetype at() const { return m_at; }
    bool atEnd() const { return m_at >= m_size || m_data[m_at] == '"'; }
    // Only at the closing quote; a text that runs to the end has none, and the reader refuses it.
    bool closed() const { return m_at < m_size; }

    bool canCut() const
    {
        const uchar c = uchar(m_data[m_at]);
        const bool continuation = (c & 0xC0) == 0x80;
        return !continuation && !(c == '\\' && m_afterHighSurrogate);
    }

    void next()
    {
        m_afterHighSurrogate = false;
        if (m_data[m_at] != '\\') {
            ++m_at;
            return;
        }
        if (m_at + 6 <= m_size && m_data[m_at + 1] == 'u') {
            int unit = 0;
            for (qsizetype i = m_at + 2; i < m_at + 6 && unit >= 0; ++i) {
                const int digit = hexDigit(m_data[i]);
                unit = digit < 0 ? -1 : unit * 16 + digit;
            }
            if (unit >= 0) {
                m_afterHighSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
                m_at += 6;
                return;
            }
        }
        m_at = std::min(m_at + 2, m_size);
    }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_at;
    bool m_afterHighSurrogate = false;
};

// Whether bytes [from, to) of `json` read as the contents of a JSON string.
bool readsAsText(const QByteArray& json, qsizetype from, qsizetype to)
{
    QByteArray alone;
    alone.reserve(to - from + 4);
    alone.append("[\"").append(json.constData() + from, to - from).append("\"]");
    QJsonParseError error;
    QJsonDocument::fromJson(alone, &error);
    return error.error == QJsonParseError::NoError;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first quote at or after `from`; -1 when there is none.
qsizetype nextQuote(const char* data, qsizetype size, qsizetype from)
{
    if (from >= size)
        return -1;
    const void* found = std::memchr(data + from, '"', size_t(size - from));
    return found ? static_cast<const char*>(found) - data : -1;
}

// Where the contents of the string that starts at `start` end: its closing quote, or `size` when it
// has none. A quote closes the string unless an odd run of backslashes stands before it, which is
// where a walk of it escape by escape (StringWalk) stops too.
qsizetype contentsEnd(const char* data, qsizetype size, qsizetype start)
{
    const qsizetype end = RawJSON::textEnd(QByteArrayView(data, size), start);
    return end < 0 ? size : end;
}

// A string too long to keep whole, walked escape by escape from its contents' `start`.
struct LongText
{
    // Where its kept start ends; -1 when it is too short to cut.
    qsizetype cut = -1;
    // Its closing quote, when `closed`.
    qsizetype end = 0;
    bool closed = false;
    // Whether what follows the cut reads as JSON text, checked a part at a time.
    bool readable = true;
};

LongText walkLong(const QByteArray& json, qsizetype start)
{
    LongText text;
    StringWalk walk(json, start);
    qsizetype checkedTo = -1;
    while (!walk.atEnd()) {
        if (walk.canCut()) {
            if (text.cut < 0 && walk.at() - start >= keptBytes) {
                text.cut = walk.at();
                checkedTo = text.cut;
            } else if (text.cut >= 0 && walk.at() - checkedTo >= checkedBytes) {
                if (!readsAsText(json, checkedTo, walk.at())) {
                    text.readable = false;
                    return text;
                }
                checkedTo = walk.at();
            }
        }
        walk.next();
    }
    text.end = walk.at();
    text.closed = walk.closed();
    if (text.closed && text.cut >= 0 && !readsAsText(json, checkedTo, text.end))
        text.readable = false;
    return text;
}

// Bytes looked at together when no escape is among them: every quote there opens or closes a text,
// and a text that opens and closes within them is far too short to bound.
constexpr qsizetype windowBytes = 4096;
static_assert(windowBytes < ReportTextBound::maximumLength);

// How many quotes [from, to) holds, counted in blocks short enough for a byte to hold the count,
// which the compiler turns into vector compares.
int quotesIn(const char* from, const char* to)
{
    int quotes = 0;
    while (from < to) {
        const char* block = from + std::min<std::ptrdiff_t>(to - from, 255);
        unsigned char count = 0;
        for (; from < block; ++from)
            count += *from == '"';
        quotes += count;
    }
    return quotes;
}

// The last quote in [from, to); -1 when there is none.
qsizetype lastQuote(const char* data, qsizetype from, qsizetype to)
{
    for (qsizetype at = to - 1; at >= from; --at) {
        if (data[at] == '"')
            return at;
    }
    return -1;
}

// The texts of one reply read one at a time, each from its opening quote: which may read as longer
// than the bound, and which long values to shorten.
class TextScan
{
public:
    explicit TextScan(const QByteArray& json)
        : m_json(json)
    {
    }

    // Reads the text that opens at `quote`. Its closing quote; none when it has none or a part to
    // drop does not read as text, either of which ends the scan.
    std::optional<qsizetype> read(qsizetype quote)
    {
        const char* data = m_json.constData();
        const qsizetype size = m_json.size();
        const qsizetype start = quote + 1;
        const qsizetype end = contentsEnd(data, size, start);
        if (end - start > ReportTextBound::maximumLength)
            m_result.mayExceedBound = true;
        // Only a text longer than its kept start has anything to drop.
        if (end - start <= keptBytes)
            return end < size ? std::optional(end) : std::nullopt;
        const LongText text = walkLong(m_json, start);
        if (!text.readable) {
            m_unreadable = true;
            return std::nullopt;
        }
        if (!text.closed)
            return std::nullopt;
        if (text.cut < 0)
            return text.end;
        // A key is kept whole: bounded after reading, as ever.
        qsizetype after = text.end + 1;
        while (after < size && isSpace(data[after]))
            ++after;
        if (after < size && data[after] == ':')
            return text.end;
        m_dropped.append({text.cut, text.end});
        m_droppedBytes += text.end - text.cut;
        return text.end;
    }

    void stopEarly() { m_result.mayExceedBound = true; }

    ReportTextBound::Scan result() const
    {
        ReportTextBound::Scan result = m_result;
        if (m_unreadable || m_dropped.isEmpty())
            return result;
        const char* data = m_json.constData();
        QByteArray shortened;
        shortened.reserve(m_json.size() - m_droppedBytes);
        qsizetype from = 0;
        for (const Dropped& part : m_dropped) {
            shortened.append(data + from, part.from - from);
            from = part.to;
        }
        shortened.append(data + from, m_json.size() - from);
        result.shortened = std::move(shortened);
        return result;
    }

private:
    struct Dropped
    {
        qsizetype from;
        qsizetype to;
    };

    const QByteArray& m_json;
    ReportTextBound::Scan m_result;
    QList<Dropped> m_dropped;
    qsizetype m_droppedBytes = 0;
    bool m_unreadable = false;
};

} // namespace

QString ReportTextBound::bounded(const QString& text)
{
    return TextBound::bounded(text, maximumLength);
}

QJsonValue ReportTextBound::bounded(const QJsonValue& value)
{
    std::optional<QJsonValue> changed = cutIfLong(value);
    return changed ? *changed : value;
}

std::optional<QByteArray> ReportTextBound::shortened(const QByteArray& json)
{
    return scan(json).shortened;
}

ReportTextBound::Scan ReportTextBound::scan(const QByteArray& json)
{
    TextScan texts(json);
    const char* data = json.constData();
    const qsizetype size = json.size();
    // `at` is always outside every text; below `escapesUntil` texts are read one at a time.
    qsizetype at = 0;
    qsizetype escapesUntil = 0;
    while (at < size) {
        qsizetype quote = -1;
        if (at >= escapesUntil) {
            const qsizetype end = std::min(at + windowBytes, size);
            if (std::memchr(data + at, '\\', size_t(end - at))) {
                escapesUntil = end;
                quote = nextQuote(data, size, at);
            } else if (quotesIn(data + at, data + end) % 2 == 0) {
                // Without escapes every quote opens or closes a text: an even count closes all it opens.
                at = end;
                continue;
            } else {
                // The last quote opens a text that runs on past the window.
                quote = lastQuote(data, at, end);
            }
        } else {
            quote = nextQuote(data, size, at);
        }
        if (quote < 0)
            break;
        const std::optional<qsizetype> closing = texts.read(quote);
        if (!closing) {
            // What follows was not looked at: should the reader take the reply after all, its tree
            // is walked for the bound.
            texts.stopEarly();
            break;
        }
        at = *closing + 1;
    }
    return texts.result();
}

} // namespace qv

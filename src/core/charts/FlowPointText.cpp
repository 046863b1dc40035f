#include "core/charts/FlowPointText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <QJsonValue>
#include <QString>
#include <QVarLengthArray>

namespace qv {

namespace {

// Deeper text is left to the parser, whose own limit is far beyond any point's.
constexpr int depthLimit = 32;
// A number written longer than this is left to the parser; a time or a reading takes about twenty bytes.
constexpr qsizetype longestNumber = 64;

// The members of a point its readers look at, each found by the first key of its group the object
// holds (FlowPoint(QJsonObject) looks the keys of a group up in this order).
enum Field : int {
    tsMs,
    timestamp,
    ts,
    direction,
    participant_role,
    participantRole,
    sender_role,
    senderRole,
    metrics,
    families_smoothed,
    families,
    top_labels,
    topLabels,
    fieldCount
};

constexpr std::array<QByteArrayView, fieldCount> kFields {"ts_ms", "timestamp", "ts", "direction", "participant_role",
    "participantRole", "sender_role", "senderRole", "metrics", "families_smoothed", "families", "top_labels",
    "topLabels"};

int fieldOf(QByteArrayView key)
{
    for (int field = 0; field < fieldCount; ++field) {
        if (kFields[size_t(field)] == key)
            return field;
    }
    return -1;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

enum class Kind : std::uint8_t { absent, number, text, boolean, null, object, array };

// A value as written, with what a point's readers take from it; containers are only stepped over.
struct Value
{
    Kind kind = Kind::absent;
    double number = 0; // a number, or a Boolean as 1 or 0
    QByteArrayView text;

    // The value as the parser gives it (a container as an empty one), for the readers that take one.
    QJsonValue json() const
    {
        switch (kind) {
        case Kind::number:
            return QJsonValue(number);
        case Kind::text:
            return QJsonValue(QString::fromLatin1(text));
        case Kind::boolean:
            return QJsonValue(number != 0);
        case Kind::object:
            return QJsonValue(QJsonValue::Object);
        case Kind::array:
            return QJsonValue(QJsonValue::Array);
        case Kind::null:
            return QJsonValue(QJsonValue::Null);
        case Kind::absent:
            break;
        }
        return QJsonValue(QJsonValue::Undefined);
    }
};

// FlowPoint::number of the value, without making a QJsonValue of a number.
std::optional<double> numberOf(const Value& value)
{
    if (value.kind == Kind::number)
        return value.number;
    if (value.kind == Kind::text)
        return FlowPoint::number(value.json());
    return std::nullopt;
}

struct LabelItem
{
    Value label;
    Value score;
};

// A member "top_labels" or "topLabels": read as labels only when it is a list of objects.
struct LabelList
{
    bool isList = false;
    bool allObjects = true;
    QVarLengthArray<LabelItem, 8> items;

    bool readable() const { return isList && allObjects; }
};

} // namespace

// The cursor over one point's text and what it found there.
class FlowPointText::Reader
{
public:
    Reader(QByteArrayView json, qsizetype longestText)
        : m_at(json.data())
        , m_end(json.data() + json.size())
        , m_longestText(longestText)
    {
    }

    // The point, once the whole text read as one plain object.
    std::optional<FlowPoint> point()
    {
        if (peek() != '{' || !object(1, [this](QByteArrayView key) { return member(key); }))
            return std::nullopt;
        skipSpace();
        if (m_at != m_end)
            return std::nullopt;

        FlowPoint into;
        for (int field = tsMs; field <= ts; ++field) {
            if (m_seen[size_t(field)]) {
                into.tsMs = FlowPoint::timestampMs(m_values[size_t(field)].json());
                break;
            }
        }
        for (int field = direction; field <= senderRole; ++field) {
            const Value& value = m_values[size_t(field)];
            if (m_seen[size_t(field)] && value.kind == Kind::text) {
                into.role = FlowPoint::roleNamed(QString::fromLatin1(value.text));
                break;
            }
        }
        for (std::optional<FlowPoint::Source>& source : m_sources) {
            if (source)
                into.m_sources.append(std::move(*source));
        }
        const LabelList* labels = m_labels[0].readable() ? &m_labels[0]
            : m_labels[1].readable()                     ? &m_labels[1]
                                                         : nullptr;
        if (labels) {
            for (const LabelItem& item : labels->items) {
                if (item.label.kind == Kind::text && item.score.kind != Kind::absent)
                    into.addTopLabel(QString::fromLatin1(item.label.text), numberOf(item.score));
            }
        }
        return into;
    }

private:
    char peek() const { return m_at < m_end ? *m_at : '\0'; }

    void skipSpace()
    {
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
    }

    bool eat(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }

    // The object at the cursor, each member's value read by `member(key)` with the cursor on it.
    template <typename Member> bool object(int depth, const Member& member)
    {
        if (depth > depthLimit || !eat('{'))
            return false;
        skipSpace();
        if (eat('}'))
            return true;
        for (;;) {
            QByteArrayView key;
            if (!text(key))
                return false;
            skipSpace();
            if (!eat(':'))
                return false;
            skipSpace();
            if (!member(key))
                return false;
            skipSpace();
            if (eat(',')) {
                skipSpace();
                continue;
            }
            return eat('}');
        }
    }

    // The list at the cursor, each element read by `element()` with the cursor on it.
    template <typename Element> bool array(int depth, const Element& element)
    {
        if (depth > depthLimit || !eat('['))
            return false;
        skipSpace();
        if (eat(']'))
            return true;
        for (;;) {
            if (!element())
                return false;
            skipSpace();
            if (eat(',')) {
                skipSpace();
                continue;
            }
            return eat(']');
        }
    }

    // A text of ASCII without escapes, its contents in `out`.
    bool text(QByteArrayView& out)
    {
        if (!eat('"'))
            return false;
        const char* start = m_at;
        for (; m_at < m_end; ++m_at) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"')
                break;
            if (c == '\\' || c >= 0x80)
                return false;
        }
        if (m_at == m_end || m_at - start > m_longestText)
            return false;
        out = QByteArrayView(start, m_at - start);
        ++m_at;
        return true;
    }

    // A number as JSON writes it, read to the double the parser gives: a whole number of up to 17
    // digits as the integer it is (so "-0" reads as 0), any other correctly rounded. One the parser
    // might refuse or read otherwise (past the range of a double, or below its normal numbers) is
    // left to it.
    bool number(double& out)
    {
        const char* p = m_at;
        bool whole = true;
        if (p < m_end && *p == '-')
            ++p;
        if (p == m_end || !isDigit(*p))
            return false;
        if (*p == '0') {
            ++p;
        } else {
            while (p < m_end && isDigit(*p))
                ++p;
        }
        if (p < m_end && *p == '.') {
            whole = false;
            if (++p == m_end || !isDigit(*p))
                return false;
            while (p < m_end && isDigit(*p))
                ++p;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            whole = false;
            if (++p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p == m_end || !isDigit(*p))
                return false;
            while (p < m_end && isDigit(*p))
                ++p;
        }
        if (p - m_at > longestNumber)
            return false;
        if (whole && p - m_at <= 18) {
            const bool negative = *m_at == '-';
            std::int64_t n = 0;
            for (const char* digit = m_at + (negative ? 1 : 0); digit < p; ++digit)
                n = n * 10 + (*digit - '0');
            out = double(negative ? -n : n);
        } else {
            double d = 0;
            const std::from_chars_result read = std::from_chars(m_at, p, d);
            if (read.ec != std::errc() || read.ptr != p || !std::isfinite(d) || std::fpclassify(d) == FP_SUBNORMAL)
                return false;
            // The parser keeps a zero as the integer 0, whatever its sign.
            out = d == 0 ? 0.0 : d;
        }
        m_at = p;
        return true;
    }

    bool word(QByteArrayView word)
    {
        if (m_end - m_at < word.size() || std::memcmp(m_at, word.data(), size_t(word.size())) != 0)
            return false;
        m_at += word.size();
        return true;
    }

    // Any value at the cursor; a container is checked and stepped over.
    bool value(Value& out, int depth)
    {
        switch (peek()) {
        case '"':
            out.kind = Kind::text;
            return text(out.text);
        case '{':
            out.kind = Kind::object;
            return object(depth + 1, [this, depth](QByteArrayView) {
                Value ignored;
                return value(ignored, depth + 1);
            });
        case '[':
            out.kind = Kind::array;
            return array(depth + 1, [this, depth] {
                Value ignored;
                return value(ignored, depth + 1);
            });
        case 't':
            out.kind = Kind::boolean;
            out.number = 1;
            return word("true");
        case 'f':
            out.kind = Kind::boolean;
            out.number = 0;
            return word("false");
        case 'n':
            out.kind = Kind::null;
            return word("null");
        default:
            out.kind = Kind::number;
            return number(out.number);
        }
    }

    // One member of the point's object.
    bool member(QByteArrayView key)
    {
        const int field = fieldOf(key);
        Value ignored;
        if (field < 0)
            return value(ignored, 1);
        // A key written twice is left to the parser, which keeps the last.
        if (m_seen[size_t(field)])
            return false;
        m_seen[size_t(field)] = true;
        if (field <= senderRole)
            return value(m_values[size_t(field)], 1);
        if (field <= families) {
            if (peek() != '{')
                return value(ignored, 1);
            std::optional<FlowPoint::Source>& source = m_sources[size_t(field - metrics)];
            source = FlowPoint::Source();
            return sourceObject(*source);
        }
        LabelList& list = m_labels[size_t(field - top_labels)];
        if (peek() != '[')
            return value(ignored, 1);
        list.isList = true;
        return array(2, [this, &list] {
            if (peek() != '{') {
                list.allObjects = false;
                Value element;
                return value(element, 2);
            }
            LabelItem& item = list.items.emplace_back();
            return object(3, [this, &item](QByteArrayView key) {
                Value* into = key == "label" ? &item.label : key == "score" ? &item.score : nullptr;
                Value other;
                if (!into)
                    return value(other, 3);
                return into->kind == Kind::absent && value(*into, 3);
            });
        });
    }

    // A source's object: the readings under known signal keys, each key written once.
    bool sourceObject(FlowPoint::Source& source)
    {
        std::uint64_t seen = 0;
        static_assert(FlowPoint::Source::knownKeyCount <= 64);
        return object(2, [this, &source, &seen](QByteArrayView key) {
            Value entry;
            if (!value(entry, 2))
                return false;
            const int slot = FlowPoint::knownKeySlot(key);
            if (slot < 0)
                return true;
            const std::uint64_t bit = std::uint64_t(1) << slot;
            if (seen & bit)
                return false;
            seen |= bit;
            if (const std::optional<double> reading = numberOf(entry))
                source.setSlot(slot, *reading);
            return true;
        });
    }

    const char* m_at;
    const char* m_end;
    qsizetype m_longestText;
    std::array<bool, fieldCount> m_seen {};
    std::array<Value, senderRole + 1> m_values {};
    std::array<std::optional<FlowPoint::Source>, 3> m_sources;
    std::array<LabelList, 2> m_labels;
};

std::optional<FlowPoint> FlowPointText::read(QByteArrayView text, qsizetype longestText)
{
    return Reader(text, longestText).point();
}

} // namespace qv

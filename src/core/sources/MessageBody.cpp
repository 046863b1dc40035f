/*
 * Extracts a message's text from an archived blob by trying three readers in turn and taking the
 * first that yields something after cleaning. The typed-stream reader finds a class name and a
 * length-prefixed string behind it, the keyed-archive reader is tried next, and the last resort
 * scans the raw bytes for the longest run that decodes as text. Cleaning comes before trimming in
 * each case, and a string that ends up blank passes control to the next reader.
 */
#include "core/sources/MessageBody.h"

#include "core/sources/KeyedArchive.h"
#include "core/sources/SourceText.h"

#include <cstring>

#include <QStringDecoder>

namespace qv::MessageBody {

namespace {

constexpr char stringClassName[] = "NSString";
// Leaves out the terminating zero of the array above.
constexpr qsizetype classNameLength = 8;
constexpr qsizetype valueWindow = 16;

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    // Stateless, so a sequence cut off at the end counts as an error instead of being held back
    // for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> usable(const QString& candidate)
{
    QString text = cleaned(candidate).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Tab through carriage return (0x09 to 0x0D) stay inside a run, as do all bytes from 0x20 up, so
// multi-byte UTF-8 characters are not split.
bool isRunBreak(unsigned char byte)
{
    return byte <= 0x08 || (byte >= 0x0E && byte <= 0x1F);
}

// The archive's own class names and header words are runs too; they are never the message.
bool isArchiveWord(const QString& text)
{
    return text.startsWith(QLatin1String("NS")) || text.startsWith(QLatin1String("__k"))
        || text.startsWith(QLatin1String("streamtyped"));
}

std::optional<QString> longestReadableRun(QByteArrayView bytes)
{
    std::optional<QString> best;
    qsizetype bestCount = 0;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    // Goes one step past the last byte so that a run reaching the end is closed too.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !isRunBreak(static_cast<unsigned char>(bytes[i])))
            continue;
        if (i > start) {
            if (std::optional<QString> decoded = strictUtf8(bytes.sliced(start, i - start))) {
                QString text = cleaned(*decoded).trimmed();
                // A run can only beat the best when it has more code units than the best has clusters.
                if (text.size() > bestCount && text.size() >= 2 && !isArchiveWord(text)) {
                    const qsizetype count = SourceText::graphemeCount(text);
                    // Strictly greater, so the earliest of equally long runs is kept.
                    if (count >= 2 && count > bestCount) {
                        bestCount = count;
                        best = std::move(text);
                    }
                }
            }
        }
        start = i + 1;
    }
    return best;
}

} // namespace

QString cleaned(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Works on single UTF-16 units. None of the dropped values is a surrogate, so pairs stay
    // whole. A carriage return is dropped, which turns CRLF into a line feed.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0xFFFC)
            continue;
        const bool control = u <= 0x1F || (u >= 0x7F && u <= 0x9F);
        if (control && u != u'\t' && u != u'\n')
            continue;
        out.append(c);
    }
    return out;
}

std::optional<QString> typedStreamString(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    if (size <= classNameLength)
        return std::nullopt;
    const qsizetype name = bytes.indexOf(QByteArrayView(stringClassName, classNameLength));
    if (name < 0)
        return std::nullopt;
    const qsizetype windowStart = name + classNameLength;
    // The "+" marker must come within 16 bytes of the class name, so one further on in the data is
    // not taken for it.
    const qsizetype windowEnd = std::min(windowStart + valueWindow, size);
    qsizetype plus = -1;
    for (qsizetype i = windowStart; i < windowEnd; ++i) {
        if (bytes[i] == '+') {
            plus = i;
            break;
        }
    }
    if (plus < 0 || plus + 1 >= size)
        return std::nullopt;

    const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char prefix = byteAt(plus + 1);
    quint64 length = 0;
    qsizetype textStart = 0;
    // The length counts bytes, not characters. Up to 0x7F the prefix is the length itself; 0x81
    // and 0x82 announce two or four bytes, lowest first. After "+", the bytes 81 2C 01 mean
    // 0x012C, or 300 bytes, starting four past the "+".
    if (prefix <= 0x7F) {
        length = prefix;
        textStart = plus + 2;
    } else if (prefix == 0x81) {
        if (plus + 3 >= size)
            return std::nullopt;
        length = quint64(byteAt(plus + 2)) | quint64(byteAt(plus + 3)) << 8;
        textStart = plus + 4;
    } else if (prefix == 0x82) {
        if (plus + 5 >= size)
            return std::nullopt;
        length = quint64(byteAt(plus + 2)) | quint64(byteAt(plus + 3)) << 8 | quint64(byteAt(plus + 4)) << 16
            | quint64(byteAt(plus + 5)) << 24;
        textStart = plus + 6;
    } else {
        return std::nullopt;
    }
    // The checks above keep textStart at or below size, so the subtraction cannot go negative
    // before it is made unsigned.
    if (length == 0 || length > quint64(size - textStart))
        return std::nullopt;
    return strictUtf8(bytes.sliced(textStart, qsizetype(length)));
}

std::optional<QString> textFromAttributedBody(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (std::optional<QString> stored = typedStreamString(bytes))
        if (std::optional<QString> text = usable(*stored))
            return text;
    if (std::optional<QString> archived = KeyedArchive::attributedStringText(bytes))
        if (std::optional<QString> text = usable(*archived))
            return text;
    return longestReadableRun(bytes);
}

} // namespace qv::MessageBody

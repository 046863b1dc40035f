#include "core/report/SetAsideMember.h"

#include "core/report/ReportPayload.h"
#include "core/report/ReportTextBound.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

namespace qv {

namespace {

// Raw DEFLATE of the pieces in turn, at the fastest level: the text is a list of like records and
// packs well at any level, and the reply's decode waits for it. Empty when zlib fails.
QByteArray deflateRaw(std::initializer_list<QByteArrayView> pieces)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray output;
    char chunk[64 * 1024];
    int result = Z_OK;
    const QByteArrayView* last = pieces.end() - 1;
    for (const QByteArrayView* piece = pieces.begin(); piece != pieces.end() && result != Z_STREAM_ERROR; ++piece) {
        // zlib counts input in 32 bits: a longer piece goes in parts.
        qsizetype at = 0;
        do {
            const qsizetype part = std::min<qsizetype>(piece->size() - at, 1 << 30);
            const bool finish = piece == last && at + part == piece->size();
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece->data() + at));
            stream.avail_in = uInt(part);
            do {
                stream.next_out = reinterpret_cast<Bytef*>(chunk);
                stream.avail_out = sizeof(chunk);
                result = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
                output.append(chunk, qsizetype(sizeof(chunk) - stream.avail_out));
            } while (result == Z_OK && (stream.avail_out == 0 || stream.avail_in != 0));
            at += part;
        } while (at < piece->size() && result == Z_OK);
    }
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return {};
    output.squeeze();
    return output;
}

} // namespace

std::optional<SetAsideMember> SetAsideMember::ofText(const QString& key, QByteArrayView text)
{
    QByteArray deflated = deflateRaw({"[", text, "]"});
    if (deflated.isEmpty())
        return std::nullopt;
    return SetAsideMember {key, std::move(deflated), text.size() + 2};
}

std::optional<QJsonValue> SetAsideMember::value() const
{
    if (deflated.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> text = ReportPayload::inflateRaw(deflated, textSize);
    if (!text || text->size() != textSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*text, &error);
    text.reset();
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return ReportTextBound::bounded(document.array().at(0));
}

std::optional<JSONValue> SetAsideMember::restoredInto(const JSONValue& object) const
{
    if (!object.isObject())
        return std::nullopt;
    const std::optional<QJsonValue> member = value();
    if (!member)
        return std::nullopt;
    QJsonObject whole = object.anyValue().toObject();
    whole.insert(key, *member);
    return JSONValue(QJsonValue(whole));
}

} // namespace qv

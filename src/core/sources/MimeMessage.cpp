#include "core/sources/MimeMessage.h"

#include "core/sources/HtmlText.h"

#include <utility>
#include <vector>

// GMime pulls in GLib's object headers, which use the word Qt reserves for its signals.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <QStringDecoder>

namespace qv {

namespace {

struct Unref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using Owned = std::unique_ptr<T, Unref>;

void ignoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer)
{
}

void initialise()
{
    static const bool done = [] {
        g_mime_init();
        // The library's own complaints about malformed input would otherwise reach stderr.
        g_log_set_handler(
            "GMime", GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION), ignoreLog, nullptr);
        return true;
    }();
    Q_UNUSED(done);
}

// A message is plain text unless its header says otherwise; declared UTF-8 and US-ASCII, and no
// declaration at all, are read as UTF-8 when the bytes are valid UTF-8 and as ISO Latin 1
// otherwise, which is how mail from clients that mislabel their 8-bit text reads best.
bool readAsUtf8(const char* charset)
{
    return !charset || g_ascii_strcasecmp(charset, "utf-8") == 0 || g_ascii_strcasecmp(charset, "utf8") == 0
        || g_ascii_strcasecmp(charset, "us-ascii") == 0 || g_ascii_strcasecmp(charset, "ascii") == 0;
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(bytes);
    return !utf8.hasError();
}

QString utf8OrLatin1(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// A part's content with its transfer encoding undone and line ends as line feeds; converted to
// UTF-8 when it declares a character set other than UTF-8 or ASCII that the library knows.
struct Content
{
    QByteArray bytes;
    bool isUtf8 = false; // converted from the declared character set
};

Content decodedContent(GMimePart* part)
{
    Content content;
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return content;
    const Owned<GMimeStream> memory(g_mime_stream_mem_new());
    const Owned<GMimeStream> filtered(g_mime_stream_filter_new(memory.get()));
    const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    if (!readAsUtf8(charset)) {
        if (GMimeFilter* convert = g_mime_filter_charset_new(charset, "UTF-8")) {
            g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), convert);
            g_object_unref(convert);
            content.isUtf8 = true;
        }
    }
    GMimeFilter* lineEnds = g_mime_filter_dos2unix_new(FALSE);
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), lineEnds);
    g_object_unref(lineEnds);
    g_mime_data_wrapper_write_to_stream(wrapper, filtered.get());
    g_mime_stream_flush(filtered.get());
    const GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    if (array && array->len > 0)
        content.bytes = QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
    return content;
}

bool isAttachment(GMimeObject* object)
{
    const char* disposition = g_mime_object_get_disposition(object);
    if (disposition && g_ascii_strcasecmp(disposition, GMIME_DISPOSITION_ATTACHMENT) == 0)
        return true;
    // Mail attaches files inline as often as not; a body part never carries a file name.
    return GMIME_IS_PART(object) && g_mime_part_get_filename(GMIME_PART(object)) != nullptr;
}

bool isText(GMimeObject* object, const char* subtype)
{
    return GMIME_IS_PART(object) && !isAttachment(object)
        && g_mime_content_type_is_type(g_mime_object_get_content_type(object), "text", subtype);
}

// A multipart whose declared boundary never appears keeps all of its parts in its prologue. When
// that text begins its parts with another delimiter line, the parts are read again with the
// boundary they really use.
GMimeObject* recoveredParts(GMimeMultipart* multipart)
{
    const char* prologue = g_mime_multipart_get_prologue(multipart);
    if (!prologue)
        return nullptr;
    const QByteArrayView text(prologue);
    QByteArray boundary;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(at, end - at);
        if (line.startsWith("--")) {
            boundary = line.sliced(2).trimmed().toByteArray();
            break;
        }
        at = end + 1;
    }
    if (boundary.isEmpty() || boundary.contains('"') || boundary.contains('\\'))
        return nullptr;
    const QByteArray rebuilt = "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n" + text.toByteArray();
    const Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(rebuilt.constData(), size_t(rebuilt.size())));
    const Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GMimeObject* object = g_mime_parser_construct_part(parser.get(), nullptr);
    if (object && GMIME_IS_MULTIPART(object) && g_mime_multipart_get_count(GMIME_MULTIPART(object)) > 0)
        return object;
    if (object)
        g_object_unref(object);
    return nullptr;
}

} // namespace

struct MimeMessage::Data
{
    Owned<GMimeMessage> message;
};

MimeMessage::MimeMessage(std::unique_ptr<Data> data)
    : m_data(std::move(data))
{
}

MimeMessage::MimeMessage(MimeMessage&&) noexcept = default;
MimeMessage& MimeMessage::operator=(MimeMessage&&) noexcept = default;
MimeMessage::~MimeMessage() = default;

std::optional<MimeMessage> MimeMessage::parse(QByteArrayView bytes)
{
    initialise();
    const Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), size_t(bytes.size())));
    const Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GMimeMessage* message = g_mime_parser_construct_message(parser.get(), nullptr);
    if (!message)
        return std::nullopt;
    auto data = std::make_unique<Data>();
    data->message.reset(message);
    return MimeMessage(std::move(data));
}

std::optional<QString> MimeMessage::header(const char* name) const
{
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(m_data->message.get()));
    GMimeHeader* header = headers ? g_mime_header_list_get_header(headers, name) : nullptr;
    if (!header)
        return std::nullopt;
    const char* value = g_mime_header_get_value(header);
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

QString MimeMessage::bodyText() const
{
    // Depth first in the order the parts were written, without recursion: a message from outside
    // may nest parts as deep as it likes.
    Owned<GMimeObject> recovered;
    std::vector<std::pair<GMimeObject*, int>> pending; // a part and how deep it sits
    if (GMimeObject* root = g_mime_message_get_mime_part(m_data->message.get()))
        pending.emplace_back(root, 0);
    GMimePart* html = nullptr;
    GMimePart* plain = nullptr;
    while (!pending.empty() && !plain) {
        const auto [object, depth] = pending.back();
        pending.pop_back();
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            // One repair near the top, where a mislabelled boundary sits in real mail; the library
            // also leaves parts nested beyond its depth limit in a prologue, and those stay unread.
            if (count == 0 && !recovered && depth < 8) {
                recovered.reset(recoveredParts(multipart));
                if (recovered)
                    pending.emplace_back(recovered.get(), depth + 1);
                continue;
            }
            for (int i = count - 1; i >= 0; --i)
                pending.emplace_back(g_mime_multipart_get_part(multipart, i), depth + 1);
        } else if (isText(object, "plain")) {
            plain = GMIME_PART(object);
        } else if (!html && isText(object, "html")) {
            html = GMIME_PART(object);
        }
        // Attached messages (message/rfc822) are someone else's words and are not entered.
    }
    if (plain) {
        const Content content = decodedContent(plain);
        return content.isUtf8 ? QString::fromUtf8(content.bytes) : utf8OrLatin1(content.bytes);
    }
    if (html) {
        const Content content = decodedContent(html);
        // Without a usable declaration in the header the document's own one decides.
        const bool utf8 = content.isUtf8 || isUtf8(content.bytes);
        return HtmlText::plainText(content.bytes, utf8 ? "UTF-8" : "");
    }
    return {};
}

} // namespace qv

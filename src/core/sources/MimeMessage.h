#pragma once

// One Internet mail message as a reader sees it: its headers unfolded with their encoded words
// decoded, and its body text decoded from whatever MIME structure, transfer encoding and
// character set it was sent in. The body text is the first plain-text part that is not an
// attachment or, for a message that has only HTML, the text of its first HTML part; attachments
// are never read as text. Broken structure is read as far as it goes.

#include <memory>
#include <optional>

#include <QByteArrayView>
#include <QString>

namespace qv {

class MimeMessage
{
public:
    // Nothing when the bytes hold no message at all.
    static std::optional<MimeMessage> parse(QByteArrayView bytes);

    MimeMessage(MimeMessage&&) noexcept;
    MimeMessage& operator=(MimeMessage&&) noexcept;
    ~MimeMessage();

    // The first header of that name (any letter case), decoded, unfolded and without leading space.
    std::optional<QString> header(const char* name) const;

    // The body's text, lines ending in a line feed; empty when the message has no readable text.
    QString bodyText() const;

private:
    struct Data;
    explicit MimeMessage(std::unique_ptr<Data> data);

    std::unique_ptr<Data> m_data;
};

} // namespace qv

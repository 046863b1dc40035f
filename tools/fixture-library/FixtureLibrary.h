#pragma once

// A made-up but lifelike Library folder: Messages conversations of every size, one-to-one and
// group, and Mail correspondents above and below the five-message bar, spread over the two years
// before a given moment. The same options always write the same content.

#include <QDateTime>
#include <QString>

namespace qv::fixture {

struct Options
{
    int conversations = 36;
    int correspondents = 14; // with five messages or more; a few lighter senders come on top
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The address the mail "sent" by the user comes from.
    QString ownAddress = QStringLiteral("you@example.com");
};

struct Written
{
    int conversations = 0;
    qint64 messages = 0;
    int mailFiles = 0;
};

// Writes <home>/Library/Messages/chat.db and <home>/Library/Mail/V10/…; replaces an earlier one.
// Throws std::runtime_error with the reason when a file cannot be written.
Written writeLibrary(const QString& home, const Options& options);

} // namespace qv::fixture

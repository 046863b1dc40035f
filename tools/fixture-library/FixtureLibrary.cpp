/*
 * Writes a made-up macOS Library under a given home: a Messages database and a Mail folder.
 * writeLibrary() makes the folders, then one Writer fills in the chats and after them the mail,
 * both adding to the same Written totals. Texts, dates and message shapes are drawn from the
 * Writer's single generator, whose seed is fixed, so the same options repeat the same draws, and a
 * draw added, removed or moved changes what comes after it. Above 200 conversations or
 * correspondents, the hand-chosen sizes give way to random ones.
 */
#include "FixtureLibrary.h"

#include "SourceFixtures.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace qv::fixture {

namespace {

// Seconds from 1970 to 2001-01-01, the Messages database's reference date.
constexpr qint64 referenceOffset = 978307200;

// This list and the next hold 40 entries each, and person() counts on that for its 1600 different
// names. Changing either length renames most people and needs that sum worked out again.
const QStringList firstNames {"Maya", "Jonas", "Priya", "Theo", "Amara", "Luca", "Hana", "Mateo", "Noor", "Elliot",
    "Sofia", "Kwame", "Ines", "Felix", "Zara", "Oskar", "Leila", "Ravi", "Clara", "Diego", "Aiko", "Samir", "Freya",
    "Tomás", "Ada", "Nikolai", "Esme", "Yusuf", "Greta", "Malik", "Iris", "Chen", "Lotte", "Omar", "Beatriz", "Hugo",
    "Saoirse", "Arjun", "Wren", "Emil"};
const QStringList lastNames {"Reyes", "Becker", "Natarajan", "Walsh", "Okafor", "Romano", "Sato", "Alvarez", "Haddad",
    "Park", "Lindqvist", "Mensah", "Duarte", "Novak", "Ahmed", "Berg", "Karimi", "Iyer", "Fischer", "Morales", "Tanaka",
    "Khoury", "Olsen", "Ferreira", "Lovelace", "Petrov", "Hale", "Demir", "Jansen", "Brooks", "Moreau", "Wei",
    "de Vries", "Farouk", "Costa", "Laurent", "Byrne", "Mehta", "Ellis", "Holm"};
const QStringList groupNames {"Family", "Book club", "Climbing crew", "Flat 4B", "Wedding planning 💍", "Sunday league",
    "Design team", "Mum & Dad", "Lisbon trip", "Running club", "Cousins", "Board games night"};
const QStringList domains {"icloud.com", "gmail.com", "fastmail.com", "proton.me", "outlook.com", "me.com"};

// One-word replies and emoji are mixed in, so both ways of storing a message's words meet text
// outside ASCII.
const QStringList lines {"Are you around this weekend?", "Running about ten minutes late, sorry!",
    "Did you see the match last night?", "Haha yes, exactly that", "Can you send me the address again?",
    "Just landed ✈️", "I'll bring the salad", "That sounds lovely, count me in", "Call you after work?",
    "Thank you so much for yesterday, it meant a lot", "Ok", "👍", "On my way", "Happy birthday!! 🎉",
    "Did you manage to book the table?", "I think I left my scarf at yours", "Miss you already",
    "The train is delayed again…", "Can we move it to Thursday?", "Honestly I'm exhausted, early night for me",
    "Look at this photo from the hike", "Let me know when you're home safe", "Sure, no problem",
    "What time works for you?", "I finished the book, the ending!!", "We should do this more often", "Dinner at 7?",
    "Sorry, missed your call", "Good luck today, you've got this", "Love that", "I'm so proud of you",
    "Traffic is terrible, going to be late", "Can you pick up milk on the way?",
    "Let's talk tomorrow, it's been a long day", "That's hilarious 😂", "Got the tickets!", "Where are you?",
    "Just finished the presentation, went well I think", "Sending you the notes now", "Are we still on for Friday?",
    "I made the soup you recommended", "Haven't heard from you in a while, all good?", "Yes!", "No worries at all",
    "Feeling much better today, thanks for asking", "Did the parcel arrive?", "Rain again 🙄",
    "Fancy a coffee this afternoon?", "I'll call you in five", "Congratulations!! That's huge news"};

// Kept to ASCII, because email() puts the subject into the header as it stands, without the
// encoding that names get.
const QStringList subjects {"Catching up", "Plans for the spring", "Re: the photos", "Quick question",
    "Notes from Tuesday", "Re: dinner on Saturday", "The flat", "Your draft", "Re: Lisbon", "Thank you",
    "Re: invoice for March", "Weekend?", "Long overdue letter", "Re: Re: the garden"};
// Nothing here goes beyond Latin-1, since personShape() may pick a Latin-1 body for any of these
// texts.
const QStringList paragraphs {
    "It was so good to see you last week. I keep thinking about what you said about the move.",
    "I've attached the photos from the trip; the ones by the lake came out beautifully.",
    "Could you have a look at the draft before Friday? No rush if you're swamped.",
    "We're thinking of coming up in April, would that suit you?", "Thanks for sorting out the booking, I owe you one.",
    "The meeting ran long, so I'll send a proper summary tomorrow morning.",
    "Mum asked after you again. She'd love a call when you have a moment.",
    "I finally finished the garden fence, it only took three weekends.",
    "Sorry for the slow reply, it has been a hectic month at work.",
    "Let's find a date that works for everyone and stick to it this time."};

class Writer
{
public:
    explicit Writer(const Options& options)
        : m_options(options)
        , m_random(20240611)
    {
    }

    // Gives 0 to n - 1. For n of 1 or less it answers 0 without drawing, so a choice with one
    // outcome leaves the random sequence where it was.
    int below(int n) { return n <= 1 ? 0 : int(m_random.bounded(n)); }
    // The list must not be empty: below() would answer 0 and there would be no entry to return.
    template <typename T> const T& pick(const QList<T>& list) { return list.at(below(int(list.size()))); }

    // Gives the same name for the same number. The first name repeats every 40 people, and i / 40
    // then moves the last name on by one: 1 takes entries 1 and 7, 41 takes entries 1 and 8. Names
    // are all different up to 1599, and 1600 is 0 again.
    QString person(int i) const
    {
        const QString name = firstNames.at(i % firstNames.size()) + QLatin1Char(' ')
            + lastNames.at((i / firstNames.size() + i * 7) % lastNames.size());
        return name;
    }
    QString address(int i) const
    {
        // "Tomás de Vries" writes as tomas.de.vries: accents dropped, spaces as dots.
        QString local
            = person(i).normalized(QString::NormalizationForm_D).toLower().replace(QLatin1Char(' '), QLatin1Char('.'));
        // Form D has split an accented letter into the plain letter and its mark, so only the mark
        // goes here. Without that step the whole letter would be lost, and capitals would be too
        // if they weren't lowered first.
        local.remove(QRegularExpression(QStringLiteral("[^a-z.]")));
        // From 1600 on names repeat, so the number keeps the addresses apart. It is added after
        // the clean-up, which would strip digits.
        if (i >= firstNames.size() * lastNames.size())
            local += QString::number(i);
        return local + QLatin1Char('@') + domains.at(i % domains.size());
    }

    // `count` moments between `from` and `to`, oldest first, bunched into conversations of a few
    // messages the way chats are.
    QList<QDateTime> moments(int count, const QDateTime& from, const QDateTime& to)
    {
        // Stays empty for a count of 0.
        QList<QDateTime> out;
        // At least a minute, so there is a range to draw from even when both ends coincide.
        const qint64 span = std::max<qint64>(60, from.secsTo(to));
        QDateTime burst = from;
        for (int i = 0; i < count; ++i) {
            // The divisor is drawn anew for each message, from 3 to 8. Message 0 always starts a
            // conversation, 1 and 2 never do, and 3 does only when the divisor is 3.
            if (i % (3 + below(6)) == 0)
                burst = from.addSecs(qint64(m_random.bounded(double(span))));
            // Messages of one conversation follow each other by 20 to 619 seconds.
            burst = burst.addSecs(20 + below(600));
            // A conversation begun near the end could run past it, so it is held at `to`; several
            // messages may then share that moment.
            out.append(std::min(burst, to));
        }
        // Conversations start at random points and may overlap, so the list isn't in order until
        // now.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Replaces the database at `path` with one holding the configured number of conversations,
    // each with its own people, and counts what it wrote.
    void messages(const QString& path, Written& written)
    {
        QFile::remove(path);
        test::ChatDbBuilder db(path);
        // One transaction spans all the inserts, so SQLite doesn't have to commit each row by
        // itself.
        db.exec("BEGIN");
        // From one message to a few thousand, in mixed order. The 36 sizes start over after the
        // last, so conversation 36 has 2412 messages like conversation 0.
        const QList<int> sizes {2412, 860, 340, 120, 55, 18, 7, 3, 1280, 410, 95, 30, 12, 5, 640, 220, 75, 26, 9, 2,
            1650, 33, 150, 48, 4, 510, 88, 14, 1, 270, 62, 21, 6, 990, 130, 40};
        const bool many = m_options.conversations > 200;
        // Moves on for each member, so no number is used in two conversations.
        int nextPerson = 0;
        for (int c = 0; c < m_options.conversations; ++c) {
            // Every fifth conversation, starting with number 3, is a group of two to six others.
            const bool group = c % 5 == 3;
            // In a large library most chats have 1 to 60 messages, and every fiftieth may have up
            // to 900.
            const int size = many ? 1 + below(c % 50 == 0 ? 900 : 60) : sizes.at(c % sizes.size());
            QList<qint64> handles;
            QStringList handleIds;
            const int members = group ? 2 + below(5) : 1;
            for (int m = 0; m < members; ++m) {
                const int who = nextPerson++;
                // A third of the people write from an e-mail address, the others from a number.
                // The remainder is taken before the addition, which keeps seven digits: person 1
                // gives 1007919.
                const QString id
                    = who % 3 == 0 ? address(who) : QStringLiteral("+1555%1").arg(1000000 + who * 7919 % 9000000);
                handles.append(db.addHandle(id));
                handleIds.append(id);
            }
            qint64 chat = 0;
            if (group) {
                // Groups 3, 8, 13 and so on take the names in order, and the twelve last up to
                // conversation 58. After that, and throughout a large library, a random name gets
                // the conversation's number, so that no two groups are called the same.
                const QString name = c / 5 < groupNames.size() && !many
                    ? groupNames.at(c / 5)
                    : pick(groupNames) + QLatin1Char(' ') + QString::number(c);
                // One group was never named: the list shows its raw identifier, as on a real Mac.
                const bool unnamed = c == 8;
                chat = db.addChat(QStringLiteral("chat%1").arg(qint64(431000000000) + c * 7919),
                    unnamed ? std::optional<QString>() : std::optional<QString>(name), handles);
            } else {
                // A one-to-one chat has no name of its own; the list shows the other person's handle.
                chat = db.addChat(handleIds.first(), QString(), handles);
            }
            // Most chats ran for months; some ended long ago, some started last month.
            const QDateTime end = m_options.now.addSecs(-qint64(below(c % 4 == 0 ? 300 : 20)) * 86400 - below(86400));
            // Longer chats reach further back, up to 729 days: 120 messages span 80 to 479 days,
            // while 2412 messages always hit the limit. In a large library the span is 1 to 700
            // days whatever the size.
            const QDateTime start = end.addDays(-(many ? 1 + below(700) : std::min(729, 20 + size / 2 + below(400))));
            const QList<QDateTime> when = moments(size, start, end);
            for (const QDateTime& at : when) {
                const bool mine = below(100) < 45;
                // Handle 0 goes with the owner's own messages; others come from a random member.
                const qint64 handle = mine ? 0 : handles.at(below(int(handles.size())));
                // Nanoseconds since 2001. The moments are whole seconds, so a random fraction
                // fills the last nine digits: ten seconds after the reference date gives
                // 10000000000 plus that fraction.
                const qint64 raw = (at.toSecsSinceEpoch() - referenceOffset) * 1000000000LL + below(1000000000);
                const QString text = pick(lines);
                // Newer databases keep the words only in the archived body.
                if (below(100) < 35)
                    db.addMessage(chat, std::nullopt, raw, mine ? 1 : 0, handle, test::BodyBlob::typedStream(text));
                else
                    db.addMessage(chat, text, raw, mine ? 1 : 0, handle);
                ++written.messages;
            }
            ++written.conversations;
        }
        db.exec("COMMIT");
        db.close();
    }

    // Deletes the tree at `root` and writes one account with an inbox and a sent mailbox, one
    // .emlx file for each message.
    void mail(const QString& root, Written& written)
    {
        QDir(root).removeRecursively();
        const QString account = root + QStringLiteral("/3F2A9C1E-7B4D-4E55-9A61-0C8D2E7F1B34");
        const QString inbox
            = account + QStringLiteral("/INBOX.mbox/8E1C5A27-44D0-4B8B-A0E3-5F6D7C9B2A10/Data/Messages");
        const QString sent
            = account + QStringLiteral("/Sent Messages.mbox/1B7E3D95-2C64-4F0A-8D21-9E5A4C3B7F68/Data/Messages");
        QDir().mkpath(inbox);
        QDir().mkpath(sent);
        QDir().mkpath(root + QStringLiteral("/MailData"));
        // Only a few words of plain text, so the messages can be found through their own files
        // alone.
        writeFile(root + QStringLiteral("/MailData/Envelope Index"), "not a message");

        const bool many = m_options.correspondents > 200;
        const QList<int> counts {62, 41, 27, 19, 14, 11, 9, 8, 7, 6, 6, 5, 5, 5};
        // One counter serves both mailboxes, so a file name is never used twice.
        int fileId = 1000;
        for (int i = 0; i < m_options.correspondents; ++i) {
            // Starts at 500, apart from the people of the chats as long as those number fewer than
            // 500.
            const int who = 500 + i;
            // Never under five messages, while the light senders below stop at four.
            const int count = many ? 5 + below(2) : (i < counts.size() ? counts.at(i) : 5 + below(25));
            const QDateTime end = m_options.now.addDays(-below(120));
            const QDateTime start = end.addDays(-(30 + below(690)));
            const QList<QDateTime> when = moments(count, start, end);
            for (int k = 0; k < count; ++k) {
                // The second of every three messages is the owner's, so even the smallest exchange
                // of five has two sent and three received.
                const bool mine = k % 3 == 1;
                const Party them {person(who), address(who)};
                const Party me {QStringLiteral("You"), m_options.ownAddress};
                const QByteArray message
                    = email(mine ? me : them, mine ? them : me, when.at(k), mine, person(who), personShape());
                writeFile((mine ? sent : inbox) + QStringLiteral("/%1.emlx").arg(fileId++), test::emlx(message));
                ++written.mailFiles;
            }
        }
        // Senders under the bar: receipts, newsletters and people written to once or twice.
        const QList<std::pair<Party, int>> light {
            {{QStringLiteral("Corner Bakery"), QStringLiteral("orders@cornerbakery.example")}, 4},
            {{QStringLiteral("The Weekly Read"), QStringLiteral("newsletter@weeklyread.example")}, 3},
            {{QStringLiteral("Rail Tickets"), QStringLiteral("no-reply@rail.example")}, 2},
            {{person(9000), address(9000)}, 2}, {{person(9001), address(9001)}, 1},
            {{QStringLiteral("Library Notices"), QStringLiteral("notices@citylibrary.example")}, 4}};
        const Party me {QStringLiteral("You"), m_options.ownAddress};
        // All of these are received and none answered, spread over the last 600 days. The two
        // people share the names of persons 1000 and 1001, but their addresses end in their own
        // numbers, so they remain separate senders.
        for (const auto& [from, count] : light) {
            const QList<QDateTime> when = moments(count, m_options.now.addDays(-600), m_options.now);
            // Shops and newsletters send HTML alone.
            const bool isPerson = !from.address.endsWith(QLatin1String(".example"));
            for (const QDateTime& at : when) {
                writeFile(inbox + QStringLiteral("/%1.emlx").arg(fileId++),
                    test::emlx(
                        email(from, me, at, false, from.name, isPerson ? personShape() : test::MailShape::htmlOnly)));
                ++written.mailFiles;
            }
        }
        // A message Mail has only begun to download has no body yet and counts for nothing.
        writeFile(inbox + QStringLiteral("/%1.partial.emlx").arg(fileId++), test::emlx("From: x@y.example\n\n"));
    }

private:
    struct Party
    {
        QString name;
        QString address;
    };

    // Mostly what Mail sends (quoted-printable plain text beside HTML), with attachments now and
    // then, and the other shapes other clients write.
    test::MailShape personShape()
    {
        // Out of 20: 11 alternative, 3 with attachments, 2 nested, and one each for the four
        // remaining shapes.
        const int roll = below(20);
        if (roll < 11)
            return test::MailShape::alternative;
        if (roll < 14)
            return test::MailShape::withAttachments;
        if (roll < 16)
            return test::MailShape::relatedWithNestedMixed;
        if (roll < 17)
            return test::MailShape::base64Utf8;
        if (roll < 18)
            return test::MailShape::base64Latin1;
        if (roll < 19)
            return test::MailShape::htmlOnly;
        return test::MailShape::plain;
    }

    // Builds one message between the two parties; `theirName` is the other person's name whichever
    // way the message goes, and the owner's greeting uses its first word.
    QByteArray email(const Party& from, const Party& to, const QDateTime& at, bool mine, const QString& theirName,
        test::MailShape shape)
    {
        // The C locale keeps day and month names in English, as mail headers require, whatever the
        // system's language. The time is turned to UTC to match the fixed +0000.
        const QString date = QLocale::c().toString(at.toUTC(), QStringLiteral("ddd, d MMM yyyy HH:mm:ss")) + " +0000";
        QString body = (mine ? QStringLiteral("Hi %1,\n\n").arg(theirName.section(QLatin1Char(' '), 0, 0))
                             : QStringLiteral("Hello!\n\n"))
            + pick(paragraphs) + QLatin1Char(' ') + pick(paragraphs) + QStringLiteral("\n\nTalk soon\n");
        // A third of the messages end in a quoted reply. Half of the rest, another third, get a
        // signature after the usual "-- " line, and the others get neither.
        if (below(3) == 0)
            body += QStringLiteral("\nOn %1, someone wrote:\n> an earlier message that is quoted\n").arg(date);
        else if (below(2) == 0)
            body += QStringLiteral("-- \nSent from my phone\n");
        // Names beyond ASCII travel as encoded words, with the address folded onto a line of its own.
        const QByteArray headers = test::MimeMail::addressHeader("From", from.name, from.address)
            + test::MimeMail::addressHeader("To", to.name, to.address) + "Subject: " + pick(subjects).toUtf8()
            + "\nDate: " + date.toUtf8() + "\n";
        return test::mailMessage(shape, headers, body);
    }

    // Overwrites the file and throws if it can't be opened or takes fewer bytes than given. The
    // folder has to exist already.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error(("Couldn't write " + path + ": " + file.errorString()).toStdString());
    }

    // A reference, so the options must outlive the Writer, as they do within writeLibrary().
    const Options& m_options;
    QRandomGenerator m_random;
};

} // namespace

// Replaces Messages/chat.db and Mail/V10 under the home's Library, so `home` must not be one whose
// data is still wanted. Throws when a folder or mail file can't be written, leaving behind what
// was written until then.
Written writeLibrary(const QString& home, const Options& options)
{
    const QString library = QDir(home).filePath(QStringLiteral("Library"));
    if (!QDir().mkpath(library + QStringLiteral("/Messages")) || !QDir().mkpath(library + QStringLiteral("/Mail")))
        throw std::runtime_error(("Couldn't create " + library).toStdString());
    Writer writer(options);
    Written written;
    // The chats come before the mail because both draw from one sequence; swapped, the same
    // options would give other contents.
    writer.messages(library + QStringLiteral("/Messages/chat.db"), written);
    writer.mail(library + QStringLiteral("/Mail/V10"), written);
    return written;
}

} // namespace qv::fixture

#pragma once

// The two display names of a conversation, carried by the counted signals and the exhibits.

#include <QString>

namespace qv {

// "You" and "Them" when the report gives no names.
struct ParticipantNames
{
    QString you = QStringLiteral("You");
    QString partner = QStringLiteral("Them");

    friend bool operator==(const ParticipantNames&, const ParticipantNames&) = default;
};

} // namespace qv

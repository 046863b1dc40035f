#pragma once

// One earlier turn of a conversation with a report, sent back to the service as history.

#include <QJsonObject>
#include <QString>

namespace qv {

struct ReportChatTurn
{
    QString role;
    QString content;

    static ReportChatTurn user(QString content) { return { QStringLiteral("user"), std::move(content) }; }
    static ReportChatTurn assistant(QString content) { return { QStringLiteral("assistant"), std::move(content) }; }

    QJsonObject toJson() const { return { { QStringLiteral("role"), role }, { QStringLiteral("content"), content } }; }

    friend bool operator==(const ReportChatTurn&, const ReportChatTurn&) = default;
};

} // namespace qv

#pragma once

// The small records that hang off a narrated scene or report: a quoted message, the turning point a
// scene points to, a scene's call to action and the report's answer to the user's question. Quotes
// and turning points read every field on its own; the call to action and the answer are all or
// nothing, since half of either would read as a different sentence.

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>

namespace qv {

struct SceneQuote
{
    QString quote; // trimmed; empty when missing
    std::optional<QString> speaker;
    std::optional<double> tsMs;
    std::optional<QString> whenLabel;

    // The timestamp and the start of the quote: the same moment quoted twice is the same quote.
    QString id() const;

    static std::optional<SceneQuote> decode(const QJsonValue& value);
    // A list of quotes; absent when it is not a list or any element is not an object.
    static std::optional<QList<SceneQuote>> decodeList(const QJsonValue& value);

    friend bool operator==(const SceneQuote&, const SceneQuote&) = default;
};

struct TurningPoint
{
    std::optional<QString> windowLabel;
    std::optional<QString> verdict;
    std::optional<double> startTsMs;
    std::optional<double> endTsMs;
    QList<SceneQuote> quotePair; // at most two, none with an empty text

    bool isEmpty() const;

    static std::optional<TurningPoint> decode(const QJsonValue& value);

    friend bool operator==(const TurningPoint&, const TurningPoint&) = default;
};

struct SceneCTA
{
    std::optional<QString> label;
    std::optional<QString> body;

    static std::optional<SceneCTA> decode(const QJsonValue& value);

    friend bool operator==(const SceneCTA&, const SceneCTA&) = default;
};

struct QuestionResponse
{
    std::optional<QString> question;
    std::optional<QString> status;
    std::optional<QString> answer;
    std::optional<QString> limitation;
    std::optional<QString> nextStep;

    static std::optional<QuestionResponse> decode(const QJsonValue& value);

    friend bool operator==(const QuestionResponse&, const QuestionResponse&) = default;
};

// A strict optional text field: missing or null is absent (true), text is read, anything else fails
// the record (false).
bool readStrictText(const QJsonValue& value, std::optional<QString>& out);

} // namespace qv

#pragma once

// The closing read's return to the question the user asked: the question in quotation marks and,
// under it, the answer and the limitation the report gives, or, when it gives neither, the sentence
// that the saved report holds no grounded answer; then the one next step. Shown only when the
// question has words.

#include "core/report/SceneParts.h"

#include <optional>

#include <QWidget>

namespace qv {

class QuestionAnswer : public QWidget
{
    Q_OBJECT

public:
    static inline const QString fallback = QStringLiteral(
        "This saved report does not contain a grounded answer to your question. The insights can help you "
        "examine it, but they do not establish an answer.");

    // What the block shows, each text as displayed.
    struct Content
    {
        QString question; // between curly quotes
        std::optional<QString> answer;
        bool showsFallback = false;
        std::optional<QString> limitation;
        std::optional<QString> nextStep;
        friend bool operator==(const Content&, const Content&) = default;
    };

    explicit QuestionAnswer(const std::optional<QuestionResponse>& response, QWidget* parent = nullptr);

    // None when there is no response or its question is blank.
    static std::optional<Content> content(const std::optional<QuestionResponse>& response);

    // Every text on the block, in order (for tests and assistive technologies).
    QStringList texts() const { return texts_; }

private:
    QStringList texts_;
};

} // namespace qv

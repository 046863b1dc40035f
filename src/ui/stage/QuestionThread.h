#pragma once

// The thread from a scene back to the question the user asked: on the first scene "What you wanted to
// understand" with the question in quotation marks, later "Your question"; then how this scene speaks
// to it. Indented beside a 2-point accent rule. Only when the report has a question and the scene a
// connection to it.

#include "core/report/CinematicReport.h"

#include <optional>

#include <QWidget>

namespace qv {

class RevealModel;

class QuestionThread : public QWidget
{
    Q_OBJECT

public:
    QuestionThread(const RevealModel& model, const CinematicScene& scene, QWidget* parent = nullptr);

    // The user's question, trimmed, when there is one.
    static std::optional<QString> question(const std::optional<CinematicReport>& report);
    static bool shows(const std::optional<CinematicReport>& report, const CinematicScene& scene);
    static QString title(bool firstScene);
};

} // namespace qv

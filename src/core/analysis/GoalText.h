#pragma once

// The limit on the relationship form's goal: the user's own question, kept to 2000 characters as
// the user sees them (an emoji or an accented letter counts once, and is never split).

#include <QString>

namespace qv::GoalText {

inline constexpr int maxCharacters = 2000;

// The first `limit` user-perceived characters of `text`; the text itself when it is not longer.
QString clamped(const QString& text, int limit = maxCharacters);

} // namespace qv::GoalText

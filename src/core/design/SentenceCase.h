#pragma once

// The sentence-case rule of the report's small labels: a label that arrives all in capitals
// ("AVERAGE REPLY TIME") is shown as "Average reply time"; anything with a lower-case letter, or
// without letters, is shown as written.

#include <QString>

namespace qv::Vitrel {

QString sentenceCase(const QString& text);

} // namespace qv::Vitrel

#pragma once

// Small text rules shared by the local readers: trimming as the readers define it and counting
// user-perceived characters (extended grapheme clusters) rather than UTF-16 units.

#include <QString>
#include <QStringView>

namespace qv::SourceText {

// Removes spaces (Unicode Zs) and tabs at both ends; line breaks stay.
QString trimmedSpacesAndTabs(QStringView text);

// Number of user-perceived characters, counting no further than `limit` when it is positive.
qsizetype graphemeCount(QStringView text, qsizetype limit = 0);

// The first `count` user-perceived characters of `text`.
QString leftGraphemes(const QString& text, qsizetype count);

} // namespace qv::SourceText

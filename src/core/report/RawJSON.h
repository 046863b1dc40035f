#pragma once

// Steps over JSON text without parsing it: where a value ends, where the next token starts. It reads
// only the structure (quotes, escapes and brackets) and checks nothing else, so what it finds in text
// that is not valid JSON means nothing: a caller lets the parser judge the text it keeps. Pure
// functions: safe on any thread.

#include <QByteArrayView>

namespace qv {

class RawJSON
{
public:
    // The first byte at or after `at` that is not JSON white space; the text's size when none is.
    static qsizetype skipSpace(QByteArrayView json, qsizetype at);

    // One past the end of the value that starts at `at` (a text, an object, an array or a bare
    // word such as a number); -1 when it does not end within the text or nests more than
    // `depthLimit` objects and arrays deep.
    static qsizetype valueEnd(QByteArrayView json, qsizetype at, int depthLimit = 1 << 20);

    // The closing quote of the text whose contents start at `start` (just after its opening quote):
    // the first quote with an even run of backslashes before it; -1 when it has none.
    static qsizetype textEnd(QByteArrayView json, qsizetype start);
};

} // namespace qv

#pragma once

// Every text of a report held to a length that any view lays out at once. The reply caps let the
// service send a single text of hundreds of megabytes, which laid out whole would hold the window for
// minutes; the report is bounded once, as its reply is read, so no view ever meets a longer text.
// Pure functions: safe on any thread.

#include <optional>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace qv {

class ReportTextBound
{
public:
    // Far beyond any text a report's views show in full (a headline, a quote, a paragraph).
    static constexpr qsizetype maximumLength = 10'000;

    // `text` when it is at most `maximumLength` long; otherwise its longest start that ends on a
    // grapheme boundary and leaves room for "…", followed by "…".
    static QString bounded(const QString& text);

    // The tree with every string and every object key bounded. Parts that needed no cut are shared
    // with `value`, not copied.
    static QJsonValue bounded(const QJsonValue& value);

    // JSON text whose string values far over the bound are shortened in the raw bytes, to a start
    // that still bounds to the same text, so that the parser never holds a long text whole (decoded,
    // a 50 MB text costs three times its size). Reading the result and bounding it gives what
    // reading `json` and bounding it would. None when no value was shortened, or when a dropped
    // part was not valid JSON text: `json` is then read as it is, and its fault reported as ever.
    static std::optional<QByteArray> shortened(const QByteArray& json);

    // What one pass over a reply's JSON text finds about its texts.
    struct Scan
    {
        // As `shortened()` gives it.
        std::optional<QByteArray> shortened;
        // Whether some text, key or value, may read as longer than the bound. A text written in at
        // most `maximumLength` bytes never reads as more UTF-16 units, so when this is false the
        // read tree is bounded already and need not be walked.
        bool mayExceedBound = false;
    };
    // `shortened()` and the check above in one pass, which steps over stretches of the reply without
    // escapes a few kilobytes at a time rather than text by text.
    static Scan scan(const QByteArray& json);
};

} // namespace qv

#pragma once

// Inline Markdown of one paragraph of service text, read safely into plain runs: emphasis, strong
// emphasis, code spans, strikethrough and links are read; nothing else is. Block syntax at the start
// of the paragraph (heading marks, quote marks, list markers, rules, fences) stays as typed, raw HTML
// stays as typed text, an image is never loaded (its alt text stands in its place) and a link keeps
// its address only when it is a web address (http or https with a host): any other link is its text
// alone. The reader never fails; text it cannot read as Markdown stays as written. Headless: no
// painting, no documents.

#include <QList>
#include <QString>
#include <QUrl>

namespace qv {

struct InlineMarkdown
{
    // A run of text with the same look.
    struct Span
    {
        QString text;
        bool strong = false;
        bool emphasis = false;
        bool code = false;
        bool strikethrough = false;
        // The web address the run opens; empty when it opens nothing.
        QString link;

        friend bool operator==(const Span&, const Span&) = default;
    };

    static QList<Span> parse(const QString& paragraph);
    // The shown text of the runs, joined.
    static QString plainText(const QList<Span>& spans);
    // Whether a link to `url` may be opened: http or https with a host.
    static bool isOpenable(const QUrl& url);
};

} // namespace qv

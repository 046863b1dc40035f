#include "core/sources/HtmlText.h"

#include <climits>
#include <cstring>
#include <memory>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace qv::HtmlText {

namespace {

enum class Kind { inlineElement, block, lineBreak, quote, preformatted, cell, hidden };

Kind kindOf(const xmlChar* name)
{
    static constexpr const char* blocks[] = {"address", "article", "aside", "caption", "center", "dd", "details",
        "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
        "h4", "h5", "h6", "header", "hgroup", "hr", "li", "main", "menu", "nav", "ol", "p", "section", "summary",
        "table", "tbody", "tfoot", "thead", "tr", "ul"};
    static constexpr const char* hidden[]
        = {"head", "script", "style", "title", "template", "object", "iframe", "svg", "math"};
    const char* n = reinterpret_cast<const char*>(name);
    if (!n)
        return Kind::inlineElement;
    if (strcasecmp(n, "br") == 0)
        return Kind::lineBreak;
    if (strcasecmp(n, "blockquote") == 0)
        return Kind::quote;
    if (strcasecmp(n, "pre") == 0 || strcasecmp(n, "textarea") == 0)
        return Kind::preformatted;
    if (strcasecmp(n, "td") == 0 || strcasecmp(n, "th") == 0)
        return Kind::cell;
    for (const char* b : blocks)
        if (strcasecmp(n, b) == 0)
            return Kind::block;
    for (const char* h : hidden)
        if (strcasecmp(n, h) == 0)
            return Kind::hidden;
    return Kind::inlineElement;
}

// Lays text out the way a reader sees it: runs of white space become one space, blocks start new
// lines, and every line inside a quote, at any depth, begins with "> " (one mark whatever the
// depth, so that a deeply nested reply chain cannot multiply the text).
class Writer
{
public:
    void open(Kind kind)
    {
        switch (kind) {
        case Kind::block:
            endLine();
            break;
        case Kind::lineBreak:
            newLine();
            break;
        case Kind::quote:
            endLine();
            ++m_quoteDepth;
            break;
        case Kind::preformatted:
            endLine();
            ++m_preDepth;
            break;
        case Kind::cell:
            m_pendingSpace = !m_atLineStart;
            break;
        case Kind::inlineElement:
        case Kind::hidden:
            break;
        }
    }

    void close(Kind kind)
    {
        switch (kind) {
        case Kind::block:
            endLine();
            break;
        case Kind::quote:
            endLine();
            --m_quoteDepth;
            break;
        case Kind::preformatted:
            endLine();
            --m_preDepth;
            break;
        case Kind::cell:
            m_pendingSpace = !m_atLineStart;
            break;
        case Kind::lineBreak:
        case Kind::inlineElement:
        case Kind::hidden:
            break;
        }
    }

    void text(const xmlChar* utf8)
    {
        if (!utf8)
            return;
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8));
        for (const QChar c : text) {
            if (m_preDepth > 0) {
                if (c == QLatin1Char('\n'))
                    newLine();
                else if (c != QLatin1Char('\r'))
                    put(c == QChar::Nbsp ? QLatin1Char(' ') : c);
            } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                || c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
                m_pendingSpace = !m_atLineStart;
            } else {
                if (m_pendingSpace)
                    put(QLatin1Char(' '));
                // A non-breaking space is a space to the reader; the later rules match plain spaces.
                put(c == QChar::Nbsp ? QLatin1Char(' ') : c);
            }
        }
    }

    QString result()
    {
        while (m_out.endsWith(QLatin1Char('\n')) || m_out.endsWith(QLatin1Char(' ')))
            m_out.chop(1);
        return m_out;
    }

private:
    void put(QChar c)
    {
        if (m_atLineStart) {
            if (m_quoteDepth > 0)
                m_out += QLatin1String("> ");
            m_atLineStart = false;
        }
        m_out += c;
        m_pendingSpace = false;
    }

    void newLine()
    {
        if (m_atLineStart && m_quoteDepth > 0)
            m_out += QLatin1String(">");
        m_out += QLatin1Char('\n');
        m_atLineStart = true;
        m_pendingSpace = false;
    }

    void endLine()
    {
        if (!m_atLineStart)
            newLine();
    }

    QString m_out;
    int m_quoteDepth = 0;
    int m_preDepth = 0;
    bool m_atLineStart = true;
    bool m_pendingSpace = false;
};

// Walks the tree without recursion: a document from outside may nest as deep as it likes.
void walk(xmlNode* root, Writer& writer)
{
    xmlNode* node = root->children;
    while (node) {
        xmlNode* down = nullptr;
        if (node->type == XML_ELEMENT_NODE) {
            const Kind kind = kindOf(node->name);
            if (kind != Kind::hidden) {
                writer.open(kind);
                if (node->children)
                    down = node->children;
                else
                    writer.close(kind);
            }
        } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            writer.text(node->content);
        }
        if (down) {
            node = down;
            continue;
        }
        while (!node->next) {
            node = node->parent;
            if (!node || node == root)
                return;
            if (node->type == XML_ELEMENT_NODE)
                writer.close(kindOf(node->name));
        }
        node = node->next;
    }
}

struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

} // namespace

QString plainText(QByteArrayView html, const char* encoding)
{
    if (html.isEmpty() || html.size() > INT_MAX)
        return {};
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(initialised);
    // Lenient about broken markup, silent about it, and never reaching the network. Long reply
    // chains nest deeper than the parser's default limit, past which it drops the rest of the
    // document; the walk below does not recurse, so deep documents are safe to keep whole.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
        | XML_PARSE_HUGE | (encoding && *encoding ? HTML_PARSE_IGNORE_ENC : 0);
    const std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(html.data(), int(html.size()), nullptr, encoding && *encoding ? encoding : nullptr, options));
    if (!doc)
        return {};
    Writer writer;
    walk(reinterpret_cast<xmlNode*>(doc.get()), writer);
    return writer.result();
}

} // namespace qv::HtmlText

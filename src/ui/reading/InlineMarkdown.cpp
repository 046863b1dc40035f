/*
 * Reads one paragraph of Markdown into a flat list of styled spans. parse sets aside a leading
 * block marker, and a Reader takes the rest: it pairs the brackets once, scans from left to right
 * into atoms, pairs the delimiter runs into styles and flattens the atoms into spans. Link text
 * goes through the same scan by recursion, over positions in the same string. What does not form
 * valid syntax stays as literal text, so there is no error to report.
 */
#include "ui/reading/InlineMarkdown.h"

#include <array>
#include <optional>
#include <vector>

namespace qv {

namespace {

// The four ranges run from ! to /, from : to @, from [ to ` and from { to ~. Only these characters
// can be escaped with a backslash.
bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

// Wider than the ASCII test because it serves the flanking rules, where a typographic quote or a
// currency sign next to a delimiter counts as punctuation too.
bool isPunctuation(QChar c)
{
    return isAsciiPunctuation(c) || c.isPunct() || c.isSymbol();
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// How much of the paragraph's start is block syntax, to be shown as typed; the whole paragraph for
// a rule.
qsizetype blockPrefix(const QString& s)
{
    // front() below needs at least one character.
    if (s.isEmpty())
        return 0;
    const QChar first = s.front();
    // A rule: three or more of one of - * _, with nothing else but blanks.
    if (first == u'-' || first == u'*' || first == u'_') {
        // "* * *" has three marks and nothing else but blanks, so all five characters are the
        // prefix. "**" has too few marks, and "***a" stops at the letter.
        int marks = 0;
        bool onlyMarks = true;
        for (QChar c : s) {
            if (c == first)
                ++marks;
            else if (!isBlank(c)) {
                onlyMarks = false;
                break;
            }
        }
        if (onlyMarks && marks >= 3)
            return s.size();
    }
    const auto runOf = [&](QChar c) {
        qsizetype n = 0;
        while (n < s.size() && s[n] == c)
            ++n;
        return n;
    };
    // The end of the paragraph ends a marker as well as a blank does, so a lone "#" or "-" counts
    // as one.
    const auto endsMarker = [&](qsizetype at) { return at >= s.size() || isBlank(s[at]); };
    // Only the fence is the prefix: "```cpp" returns 3, and "cpp" is then read as inline text.
    if (first == u'`' || first == u'~') {
        if (const qsizetype run = runOf(first); run >= 3)
            return run;
    }
    // "## Title" gives 2. "#tag" gives 0 because no blank follows, and so does a run of seven.
    if (first == u'#') {
        if (const qsizetype run = runOf(first); run <= 6 && endsMarker(run))
            return run;
    }
    if (first == u'>')
        return 1;
    // Tells a list item from emphasis: in "* item" the star is a marker, while "*word*" falls
    // through and is left to the reader.
    if ((first == u'-' || first == u'+' || first == u'*') && endsMarker(1))
        return 1;
    // "12. x" gives 3, the digits and the dot. "3.5" gives 0 because no blank follows the dot, and
    // ten digits give 0 because after nine the next character is neither a dot nor a bracket.
    if (first.isDigit()) {
        qsizetype n = 0;
        while (n < s.size() && n < 9 && s[n].isDigit())
            ++n;
        if (n < s.size() && (s[n] == u'.' || s[n] == u')') && endsMarker(n + 1))
            return n + 1;
    }
    return 0;
}

// One piece of a paragraph between reading and flattening: literal text, a code span, a link (its
// text already read) or a run of delimiter characters that may open or close emphasis.
struct Atom
{
    enum class Kind { text, code, link, delimiter };

    Kind kind = Kind::text;
    QString text;
    QList<InlineMarkdown::Span> children; // link
    QString href; // link, only when openable
    QChar delimiter;
    int count = 0; // delimiter characters still unmatched
    // The length of the run as written. count shrinks as pairs are made, but the rule about
    // multiples of three needs the first length.
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
    // These three are set by matchEmphasis on whatever lies between a matched pair, and flatten
    // adds them to the spans.
    bool strong = false;
    bool emphasis = false;
    bool strikethrough = false;
};

Atom atomOf(Atom::Kind kind, QString text = {})
{
    Atom atom;
    atom.kind = kind;
    atom.text = std::move(text);
    return atom;
}

InlineMarkdown::Span spanOf(QString text)
{
    InlineMarkdown::Span span;
    span.text = std::move(text);
    return span;
}

// Works on a reference to the source, which therefore has to outlive the reader. Positions are
// absolute in that string even inside nested links, so one table of bracket pairs serves each
// level.
class Reader
{
public:
    // Links deeper than this inside one another are read as text.
    static constexpr int deepestLink = 16;

    // The table covers the whole source, the prefix included, so a position can be used as an
    // index directly. Pairing the brackets here once saves each "[" a search of its own.
    Reader(const QString& source, qsizetype from)
        : s(source)
        , closeOf(size_t(source.size()), -1)
    {
        matchBrackets(from);
    }

    // "a **b** c" becomes the atoms "a ", a run of two, "b", a run of two and " c". Pairing marks
    // "b" strong and uses up both runs, so three spans come out.
    QList<InlineMarkdown::Span> read(qsizetype from, qsizetype to)
    {
        std::vector<Atom> atoms;
        QString literal;
        // Called before any other atom is added, so that the literal text gathered so far keeps
        // its place ahead of it.
        const auto flush = [&] {
            if (!literal.isEmpty()) {
                atoms.push_back(atomOf(Atom::Kind::text, literal));
                literal.clear();
            }
        };
        qsizetype i = from;
        while (i < to) {
            const QChar c = s[i];
            // The backslash is dropped and the character goes straight into the literal, where it
            // can no longer act as a delimiter. Before a letter the backslash is ordinary text and
            // stays.
            if (c == u'\\' && i + 1 < to && isAsciiPunctuation(s[i + 1])) {
                literal.append(s[i + 1]);
                i += 2;
            } else if (c == u'`') {
                // A backtick run is taken whole even without a matching close: in "``a`" both
                // opening backticks become text, and the second is not tried again as a run of
                // one.
                const qsizetype run = runLength(i, to, c);
                if (const std::optional<qsizetype> close = codeClose(i + run, to, run)) {
                    flush();
                    atoms.push_back(atomOf(Atom::Kind::code, codeText(i + run, *close)));
                    i = *close + run;
                } else {
                    literal.append(s.mid(i, run));
                    i += run;
                }
            } else if (c == u'<') {
                if (const std::optional<qsizetype> end = autolinkEnd(i, to)) {
                    flush();
                    // The address without its angle brackets serves as both target and text.
                    atoms.push_back(linkAtom(s.mid(i + 1, *end - i - 1), {spanOf(s.mid(i + 1, *end - i - 1))}));
                    i = *end + 1;
                } else {
                    literal.append(c);
                    ++i;
                }
            } else if ((c == u'[' || (c == u'!' && i + 1 < to && s[i + 1] == u'[')) && depth < deepestLink) {
                const bool image = c == u'!';
                const qsizetype open = image ? i + 1 : i;
                std::optional<qsizetype> close;
                // A closing bracket at or past `to` lies outside the part being read and counts as
                // missing.
                if (const qsizetype found = closeOf[size_t(open)]; found >= 0 && found < to)
                    close = found;
                std::optional<std::pair<QString, qsizetype>> target;
                if (close)
                    target = destination(*close + 1, to);
                // Only the bracket itself becomes text, and reading goes on right after it, so
                // emphasis inside "[a *b*]" still works when no target follows.
                if (!target) {
                    literal.append(s.mid(i, open - i + 1));
                    i = open + 1;
                    continue;
                }
                flush();
                // Counts the links being read inside one another. At deepestLink the branch above
                // is no longer taken, which bounds the recursion.
                ++depth;
                QList<InlineMarkdown::Span> inner = read(open + 1, *close);
                --depth;
                if (image) {
                    // Never loaded: the alt text stands where the picture would be.
                    atoms.push_back(atomOf(Atom::Kind::text, InlineMarkdown::plainText(inner)));
                } else {
                    atoms.push_back(linkAtom(target->first, std::move(inner)));
                }
                i = target->second;
            } else if (c == u'*' || c == u'_' || c == u'~') {
                // The whole run becomes one atom; how many of its characters are used is settled
                // later, when the runs are paired.
                const qsizetype run = runLength(i, to, c);
                flush();
                atoms.push_back(delimiterAtom(i, run, c));
                i += run;
            } else {
                literal.append(c);
                ++i;
            }
        }
        flush();
        // Only atoms of this call are paired, so emphasis opened inside a link's text cannot close
        // outside it. Styles around the link still reach its text, through the flags on the link
        // atom.
        matchEmphasis(atoms);
        return flatten(atoms);
    }

private:
    qsizetype runLength(qsizetype at, qsizetype to, QChar c) const
    {
        qsizetype n = 0;
        while (at + n < to && s[at + n] == c)
            ++n;
        return n;
    }

    // The start of the backtick run of exactly `run` that closes a code span opened before `from`.
    std::optional<qsizetype> codeClose(qsizetype from, qsizetype to, qsizetype run) const
    {
        qsizetype i = from;
        while (i < to) {
            if (s[i] == u'`') {
                const qsizetype n = runLength(i, to, u'`');
                if (n == run)
                    return i;
                // Skips a run of another length as a whole, so that part of it is never taken for
                // the close: looking for one backtick in "a``b`" finds the one at index 4.
                i += n;
            } else {
                ++i;
            }
        }
        return std::nullopt;
    }

    QString codeText(qsizetype from, qsizetype to) const
    {
        QString text = s.mid(from, to - from);
        bool allSpaces = true;
        for (QChar c : text)
            allSpaces = allSpaces && c == u' ';
        // Takes one space off each end, which lets code begin or end with a backtick: "`` `a` ``"
        // shows `a` with its backticks. Code of nothing but spaces is left alone.
        if (text.size() >= 2 && text.front() == u' ' && text.back() == u' ' && !allSpaces)
            text = text.mid(1, text.size() - 2);
        return text;
    }

    // "<scheme:address>": the index of the closing ">".
    std::optional<qsizetype> autolinkEnd(qsizetype at, qsizetype to) const
    {
        qsizetype i = at + 1;
        const qsizetype schemeStart = i;
        while (
            i < to && (s[i].isLetterOrNumber() || s[i] == u'+' || s[i] == u'.' || s[i] == u'-') && s[i].unicode() < 128)
            ++i;
        const qsizetype schemeLength = i - schemeStart;
        // The scheme needs 2 to 32 ASCII characters, a letter first and a colon after it. "<b>"
        // fails for want of a colon, and "<a:b>" because its scheme has one character.
        if (schemeLength < 2 || schemeLength > 32 || !s[schemeStart].isLetter() || i >= to || s[i] != u':')
            return std::nullopt;
        for (++i; i < to; ++i) {
            const QChar c = s[i];
            if (c == u'>')
                return i;
            if (c == u'<' || c.isSpace() || c.unicode() < 0x20)
                return std::nullopt;
        }
        return std::nullopt;
    }

    // Pairs every "[" with the "]" that closes it, in one pass that skips escapes and code spans as
    // the reading does; an unmatched "[" keeps -1.
    void matchBrackets(qsizetype from)
    {
        // A stack, so each "]" closes the nearest "[" still open: in "[a [b] c]" index 3 pairs
        // with 5 and index 0 with 8.
        std::vector<qsizetype> open;
        const qsizetype to = s.size();
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = s[i];
            if (c == u'\\' && i + 1 < to && isAsciiPunctuation(s[i + 1])) {
                ++i;
            } else if (c == u'`') {
                const qsizetype run = runLength(i, to, c);
                // Stops on the last backtick of the skipped part, because the loop's own step then
                // moves past it.
                if (const std::optional<qsizetype> close = codeClose(i + run, to, run))
                    i = *close + run - 1;
                else
                    i += run - 1;
            } else if (c == u'[') {
                open.push_back(i);
            } else if (c == u']' && !open.empty()) {
                closeOf[size_t(open.back())] = i;
                open.pop_back();
            }
        }
    }

    // "(address "title")" right after a link's text: the address, unescaped, and where the link ends.
    std::optional<std::pair<QString, qsizetype>> destination(qsizetype at, qsizetype to) const
    {
        // The parenthesis has to touch the closing bracket; with a blank between them there is no
        // link.
        if (at >= to || s[at] != u'(')
            return std::nullopt;
        qsizetype i = at + 1;
        const auto skipBlanks = [&] {
            while (i < to && isBlank(s[i]))
                ++i;
        };
        skipBlanks();
        QString address;
        // In angle brackets the address may hold blanks and unbalanced parentheses. Another "<",
        // or the end of the range before ">", rejects the link.
        if (i < to && s[i] == u'<') {
            for (++i;; ++i) {
                if (i >= to || s[i] == u'<')
                    return std::nullopt;
                if (s[i] == u'>') {
                    ++i;
                    break;
                }
                if (s[i] == u'\\' && i + 1 < to && isAsciiPunctuation(s[i + 1]))
                    ++i;
                address.append(s[i]);
            }
        } else {
            // Balanced parentheses belong to the address: "(a(b)c)" gives "a(b)c". A ")" met at
            // depth 0 ends it, and the decrement in that test leaves the depth at -1, which the
            // check below lets through.
            int depth = 0;
            for (; i < to; ++i) {
                const QChar c = s[i];
                if (c.isSpace() || c.unicode() < 0x20)
                    break;
                if (c == u'\\' && i + 1 < to && isAsciiPunctuation(s[i + 1])) {
                    address.append(s[++i]);
                    continue;
                }
                if (c == u'(')
                    ++depth;
                if (c == u')' && depth-- == 0)
                    break;
                address.append(c);
            }
            // An inner parenthesis was still open when a blank or the end came, as in "(a(b c)",
            // so this is not a target.
            if (depth > 0)
                return std::nullopt;
        }
        skipBlanks();
        // The title is only stepped over and is not part of the result. It has to be closed by its
        // own kind of quote, or by ")" if it began with "(".
        if (i < to && (s[i] == u'"' || s[i] == u'\'' || s[i] == u'(')) {
            const QChar close = s[i] == u'(' ? u')' : s[i];
            for (++i;; ++i) {
                if (i >= to)
                    return std::nullopt;
                if (s[i] == u'\\' && i + 1 < to && isAsciiPunctuation(s[i + 1])) {
                    ++i;
                    continue;
                }
                if (s[i] == close) {
                    ++i;
                    break;
                }
            }
            skipBlanks();
        }
        // After the address and the title only the closing parenthesis may follow. The position
        // returned is the one just past it, where reading goes on.
        if (i >= to || s[i] != u')')
            return std::nullopt;
        return std::pair {address, i + 1};
    }

    // An address that isOpenable refuses leaves href empty, and flatten then shows the text
    // without a link, so no words are lost.
    static Atom linkAtom(const QString& address, QList<InlineMarkdown::Span> text)
    {
        Atom atom = atomOf(Atom::Kind::link);
        atom.children = std::move(text);
        const QUrl url(address.trimmed(), QUrl::TolerantMode);
        if (InlineMarkdown::isOpenable(url))
            atom.href = url.toString(QUrl::FullyEncoded);
        return atom;
    }

    // Decides from the two neighbours whether a run can open, close or do both. In "a * b" the
    // star has blanks on both sides and does neither; in "2*3" it can do both. The neighbours come
    // from the whole string, so at the start of a link's text the "[" is the one before.
    Atom delimiterAtom(qsizetype at, qsizetype run, QChar c) const
    {
        // The ends of the paragraph count as white space.
        const QChar before = at > 0 ? s[at - 1] : QChar(u' ');
        const QChar after = at + run < s.size() ? s[at + run] : QChar(u' ');
        const bool leftFlanking
            = !after.isSpace() && (!isPunctuation(after) || before.isSpace() || isPunctuation(before));
        const bool rightFlanking
            = !before.isSpace() && (!isPunctuation(before) || after.isSpace() || isPunctuation(after));
        Atom atom = atomOf(Atom::Kind::delimiter, QString(run, c));
        atom.delimiter = c;
        atom.count = atom.original = int(std::min<qsizetype>(run, 1 << 20));
        // The underscore is stricter so that words keep theirs: the one in "snake_case" has
        // letters on both sides and can neither open nor close, while a star in that place could
        // do both.
        if (c == u'_') {
            atom.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            atom.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        } else if (c == u'~' && run > 2) {
            // Three or more tildes strike nothing through.
            atom.kind = Atom::Kind::text;
        } else {
            atom.canOpen = leftFlanking;
            atom.canClose = rightFlanking;
        }
        return atom;
    }

    static int delimiterIndex(QChar c) { return c == u'*' ? 0 : (c == u'_' ? 1 : 2); }

    // Pairs delimiter runs into emphasis, strong emphasis and strikethrough, closers from left to
    // right each with the nearest opener that fits; the bounds below which a search already failed
    // keep the whole pass linear in the number of runs.
    static void matchEmphasis(std::vector<Atom>& atoms)
    {
        // Used as a stack of runs in text order, the nearest last. The bounds in `bottom` are
        // positions in this list, not in atoms.
        std::vector<size_t> openers; // indices of atoms that may still open
        std::array<std::array<size_t, 6>, 3> bottom {}; // per character, per (closer can open, length % 3)
        for (size_t closer = 0; closer < atoms.size(); ++closer) {
            Atom& close = atoms[closer];
            if (close.kind != Atom::Kind::delimiter)
                continue;
            // One closer may serve several pairs: in "***a***" the first round uses two characters
            // for strong, the second uses the last one for emphasis, and both runs are spent.
            while (close.canClose && close.count > 0) {
                const int d = delimiterIndex(close.delimiter);
                // Slots 0 to 2 are for runs that can only close and 3 to 5 for those that can also
                // open. The rule about multiples of three depends on both values, so each
                // combination keeps its own bound.
                const size_t slot = (close.canOpen ? 3 : 0) + size_t(close.original % 3);
                size_t& floor = bottom[size_t(d)][slot];
                std::optional<size_t> found;
                size_t k = openers.size();
                while (k > floor) {
                    --k;
                    const Atom& open = atoms[openers[k]];
                    if (open.delimiter != close.delimiter || open.count == 0)
                        continue;
                    // Tildes pair only at equal counts, so "~~a~" stays as typed.
                    if (close.delimiter == u'~') {
                        if (open.count != close.count)
                            continue;
                    } else if ((open.canClose || close.canOpen) && (open.original + close.original) % 3 == 0
                        && !(open.original % 3 == 0 && close.original % 3 == 0)) {
                        // In "*a**b*" the middle run can both open and close, and 1 + 2 is a
                        // multiple of three, so it pairs with neither single star. The outer stars
                        // find each other, and "a**b" is emphasised as a whole.
                        continue;
                    }
                    found = k;
                    break;
                }
                if (!found) {
                    // The openers now on the stack have failed for this kind of closer, so its
                    // next search stops above them.
                    floor = openers.size();
                    break;
                }
                const size_t opener = openers[*found];
                Atom& open = atoms[opener];
                // Tildes are used up all at once. Stars and underscores go two at a time for
                // strong when both runs still have two, and otherwise one at a time for emphasis.
                const int use = close.delimiter == u'~' ? close.count : (open.count >= 2 && close.count >= 2 ? 2 : 1);
                // Delimiter atoms in between are marked as well, so their leftover characters
                // carry the style of the text around them.
                for (size_t between = opener + 1; between < closer; ++between) {
                    Atom& inside = atoms[between];
                    if (close.delimiter == u'~')
                        inside.strikethrough = true;
                    else if (use == 2)
                        inside.strong = true;
                    else
                        inside.emphasis = true;
                }
                open.count -= use;
                close.count -= use;
                // Runs between the pair can no longer open anything.
                openers.resize(*found + (open.count > 0 ? 1 : 0));
                // The stack has become shorter and new openers will fill the freed positions. A
                // bound left above its size would make later searches pass over them.
                for (auto& perChar : bottom)
                    for (size_t& b : perChar)
                        b = std::min(b, openers.size());
            }
            // Added only after its attempts to close, so a run cannot pair with itself; whatever
            // it has left may open for a later closer.
            if (close.canOpen && close.count > 0)
                openers.push_back(closer);
        }
    }

    // Turns atoms into spans in order, joining neighbours that look alike. Since unmatched
    // delimiters become text here, "a", "**" and "b" of the same style end up as the single span
    // "a**b".
    static QList<InlineMarkdown::Span> flatten(const std::vector<Atom>& atoms)
    {
        QList<InlineMarkdown::Span> out;
        const auto add = [&out](InlineMarkdown::Span span) {
            // A delimiter run that was used up has no characters left and disappears here.
            if (span.text.isEmpty())
                return;
            if (!out.isEmpty()) {
                InlineMarkdown::Span& last = out.back();
                // The probe takes over the last span's text, so the comparison depends only on the
                // remaining properties, such as style and link.
                InlineMarkdown::Span probe = span;
                probe.text = last.text;
                if (probe == last) {
                    last.text += span.text;
                    return;
                }
            }
            out.append(std::move(span));
        };
        for (const Atom& atom : atoms) {
            const auto styled = [&atom](InlineMarkdown::Span span) {
                // Combined rather than assigned, because a link's spans bring styles from their
                // own reading: emphasis inside a link within strong text comes out as both.
                span.strong = span.strong || atom.strong;
                span.emphasis = span.emphasis || atom.emphasis;
                span.strikethrough = span.strikethrough || atom.strikethrough;
                return span;
            };
            switch (atom.kind) {
            case Atom::Kind::text:
                add(styled(spanOf(atom.text)));
                break;
            case Atom::Kind::code: {
                InlineMarkdown::Span span = spanOf(atom.text);
                span.code = true;
                add(styled(span));
                break;
            }
            case Atom::Kind::delimiter:
                // Only the characters left unmatched are shown: "**a*" uses one star of the first
                // run and shows the other before the emphasised "a".
                add(styled(spanOf(QString(atom.count, atom.delimiter))));
                break;
            case Atom::Kind::link:
                for (InlineMarkdown::Span span : atom.children) {
                    // A link nested in another keeps its own address; the outer one fills only the
                    // spans without any.
                    if (!atom.href.isEmpty() && span.link.isEmpty())
                        span.link = atom.href;
                    add(styled(std::move(span)));
                }
                break;
            }
        }
        return out;
    }

    const QString& s;
    // For each "[" the position of the "]" that closes it, and -1 at every other position.
    std::vector<qsizetype> closeOf;
    int depth = 0;
};

} // namespace

// The prefix is a span of its own without style: "# Title" gives "#" and " Title". When the prefix
// is the whole paragraph, as for a rule, no reader is made, and an empty paragraph gives an empty
// list.
QList<InlineMarkdown::Span> InlineMarkdown::parse(const QString& paragraph)
{
    const qsizetype prefix = blockPrefix(paragraph);
    QList<Span> out;
    if (prefix > 0)
        out.append(spanOf(paragraph.left(prefix)));
    if (prefix < paragraph.size()) {
        Reader reader(paragraph, prefix);
        out.append(reader.read(prefix, paragraph.size()));
    }
    return out;
}

QString InlineMarkdown::plainText(const QList<Span>& spans)
{
    QString text;
    for (const Span& span : spans)
        text += span.text;
    return text;
}

// Asks for a host as well as a scheme of http or https, so relative addresses and those with other
// schemes are refused. linkAtom relies on this alone to decide whether a span gets a link.
bool InlineMarkdown::isOpenable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace qv

#include "core/stage/CinematicCopy.h"

#include <array>
#include <utility>

#include <QList>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace qv::CinematicCopy {

namespace {

// The copy's patterns behave like the service's own (ICU) dialect only with Unicode properties on:
// \s, \d and \b then know more than ASCII.
QRegularExpression compiled(const QString& pattern, bool caseInsensitive)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(pattern, options);
    expression.optimize();
    return expression;
}

// A participant word group inside parentheses, one or two braces on either side, square or angle
// brackets, or percent signs.
QString wrapToken(const QString& words)
{
    const QString group = QStringLiteral("(?:") + words + u')';
    return QStringLiteral("(?:\\(\\s*") + group + QStringLiteral("\\s*\\)|\\{\\{?\\s*") + group
        + QStringLiteral("\\s*\\}?\\}|\\[\\s*") + group + QStringLiteral("\\s*\\]|<\\s*") + group
        + QStringLiteral("\\s*>|%\\s*") + group + QStringLiteral("\\s*%)");
}

// Cheap scans that rule a pattern out before the expression runs; each answers true whenever the
// pattern could match, so skipping on false never changes a result. Most copy needs only a few of
// the rewrites, and display() runs over every line of a report.

// Every character \\s matches with Unicode properties on: the separators, tab to carriage return,
// next line, and the Mongolian vowel separator that \\h still counts.
bool isSpaceLike(QChar c)
{
    return c.unicode() == u' ' || (c.unicode() > 0x7f ? c.isSpace() || c.unicode() == 0x180E : c.isSpace());
}

template <typename Test> bool anyAt(QStringView text, Test test)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (test(text[i].unicode(), i + 1 < text.size() ? text[i + 1] : QChar()))
            return true;
    }
    return false;
}

bool hasTokenWrapper(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar) { return c == u'(' || c == u'{' || c == u'[' || c == u'<' || c == u'%'; });
}

bool hasBrace(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar) { return c == u'{'; });
}

bool hasPercent(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar) { return c == u'%'; });
}

// "you" or "they" in any letter case; no other character folds to these letters.
bool hasSubject(QStringView text)
{
    const auto at
        = [text](qsizetype i, char16_t lower) { return i < text.size() && (text[i].unicode() | 0x20) == lower; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode() | 0x20;
        if (c == u'y' && at(i + 1, u'o') && at(i + 2, u'u'))
            return true;
        if (c == u't' && at(i + 1, u'h') && at(i + 2, u'e') && at(i + 3, u'y'))
            return true;
    }
    return false;
}

bool hasCurlyDouble(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar) { return c >= 0x201C && c <= 0x201F; });
}

bool hasCurlySingle(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar) { return c >= 0x2018 && c <= 0x201B; });
}

bool hasDoubleRun(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar next) { return c == u'"' && next == u'"'; });
}

bool hasSingleRun(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar next) { return c == u'\'' && next == u'\''; });
}

// Anything but single plain spaces between words.
bool hasUnevenSpace(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar next) {
        return isSpaceLike(QChar(c)) && (c != u' ' || (!next.isNull() && isSpaceLike(next)));
    });
}

bool hasDots(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar next) { return c == u'.' && next == u'.'; });
}

bool hasRepeatedMark(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar next) { return (c == u'!' || c == u'?') && next == QChar(c); });
}

bool isClosingMark(QChar c)
{
    return c == u',' || c == u'.' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u'\u2026';
}

bool hasSpaceBeforeMark(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar next) { return isSpaceLike(QChar(c)) && isClosingMark(next); });
}

bool hasTightSeparator(QStringView text)
{
    return anyAt(text, [](char16_t c, QChar next) {
        return (c == u',' || c == u';' || c == u':') && !next.isNull() && !isSpaceLike(next) && !next.isDigit();
    });
}

bool hasCapitalSubject(QStringView text)
{
    return anyAt(
        text, [](char16_t c, QChar next) { return (c == u'Y' && next == u'o') || (c == u'T' && next == u'h'); });
}

bool hasSentenceStart(QStringView text)
{
    if (!text.isEmpty() && text[0] >= u'a' && text[0] <= u'z')
        return true;
    return anyAt(text, [](char16_t c, QChar next) {
        return (c == u'.' || c == u'!' || c == u'?' || c == u'\u2026') && !next.isNull() && isSpaceLike(next);
    });
}

struct Rewrite
{
    QRegularExpression pattern;
    QString replacement; // \1 stands for group 1
    bool (*mayMatch)(QStringView) = nullptr;
};

struct Patterns
{
    std::array<Rewrite, 6> tokens;
    std::array<Rewrite, 7> agreement;
    std::array<Rewrite, 9> typography;
    QRegularExpression midSentenceCapital;
    QRegularExpression sentenceStart;
    QRegularExpression sentence;
    QRegularExpression clauseBreak;
};

const Patterns& patterns()
{
    static const Patterns built = [] {
        const QString userToken = wrapToken(QStringLiteral("user"));
        const QString contactToken = wrapToken(QStringLiteral("contact|partner|other"));
        const QString possessive = QStringLiteral("(['\u2019]s)");
        const auto ci = [](const QString& pattern, const QString& replacement, bool (*mayMatch)(QStringView)) {
            return Rewrite {compiled(pattern, true), replacement, mayMatch};
        };
        // The subject "you" or "they" followed by a singular verb; the apostrophe of the negative may
        // be straight or curly, since the copy is tidied only afterwards.
        const auto agree = [&](const QString& verb, const QString& plural) {
            return ci(QStringLiteral("\\b(you|they)\\s+") + verb + QStringLiteral("\\b"),
                QStringLiteral("\\1 ") + plural, nullptr);
        };
        return Patterns {
            .tokens = {
                ci(userToken + possessive, QStringLiteral("your"), hasTokenWrapper),
                ci(contactToken + possessive, QStringLiteral("their"), hasTokenWrapper),
                ci(userToken, QStringLiteral("you"), hasTokenWrapper),
                ci(contactToken, QStringLiteral("they"), hasTokenWrapper),
                ci(QStringLiteral("\\{\\{?\\s*[a-z0-9_.-]+\\s*\\}?\\}"), QString(), hasBrace),
                // A placeholder name starts with a letter or "_", so "40%-60%" keeps its numbers.
                ci(QStringLiteral("%[a-z_][a-z0-9_.-]*%"), QString(), hasPercent),
            },
            .agreement = {
                agree(QStringLiteral("was"), QStringLiteral("were")),
                agree(QStringLiteral("is"), QStringLiteral("are")),
                agree(QStringLiteral("has"), QStringLiteral("have")),
                agree(QStringLiteral("does"), QStringLiteral("do")),
                agree(QStringLiteral("wasn['\u2019]t"), QStringLiteral("weren't")),
                agree(QStringLiteral("isn['\u2019]t"), QStringLiteral("aren't")),
                agree(QStringLiteral("hasn['\u2019]t"), QStringLiteral("haven't")),
            },
            .typography = {
                ci(QStringLiteral("[\u201C\u201D\u201E\u201F]"), QStringLiteral("\""), hasCurlyDouble),
                ci(QStringLiteral("[\u2018\u2019\u201A\u201B]"), QStringLiteral("'"), hasCurlySingle),
                ci(QStringLiteral("\"{2,}"), QStringLiteral("\""), hasDoubleRun),
                ci(QStringLiteral("'{2,}"), QStringLiteral("'"), hasSingleRun),
                ci(QStringLiteral("\\s+"), QStringLiteral(" "), hasUnevenSpace),
                ci(QStringLiteral("\\.{3,}"), QStringLiteral("\u2026"), hasDots),
                ci(QStringLiteral("([!?])\\1+"), QStringLiteral("\\1"), hasRepeatedMark),
                ci(QStringLiteral("\\s+([,.;:!?\u2026])"), QStringLiteral("\\1"), hasSpaceBeforeMark),
                ci(QStringLiteral("([,;:])(?=[^\\s\\d])"), QStringLiteral("\\1 "), hasTightSeparator),
            },
            .midSentenceCapital
            = compiled(QStringLiteral("([a-z0-9,;:)\"'\u2019]\\s+)(You|They)\\b"), false),
            .sentenceStart = compiled(QStringLiteral("(^|[.!?\u2026]\\s+)([a-z])"), false),
            .sentence = compiled(QStringLiteral("(?:[^.!?\u2026]|\\.(?=\\d))+[.!?\u2026]*\\s*"), false),
            .clauseBreak = compiled(QStringLiteral("(?<=[,;:])\\s+|\\s+(?=[\u2014\u2013-]\\s)"
                                                   "|\\s+(?=\\b(?:but|and|while|because|so|then|yet|though)\\b)"),
                true),
        };
    }();
    return built;
}

void apply(QString& text, const Rewrite& rewrite)
{
    if (!rewrite.mayMatch || rewrite.mayMatch(text))
        text.replace(rewrite.pattern, rewrite.replacement);
}

// Group 1 kept, group 2 recased; every match is found on the text as it was before the step.
QString recaseGroupTwo(const QString& text, const QRegularExpression& pattern, bool upper)
{
    QString result;
    qsizetype copied = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(copied, match.capturedStart(2) - copied);
        result += upper ? match.captured(2).toUpper() : match.captured(2).toLower();
        copied = match.capturedEnd(2);
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

// Spaces and tabs only; line breaks stay.
bool isBlankOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedOfSpaces(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrTab(text[start]))
        ++start;
    while (end > start && isBlankOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace

QString display(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    return normalize(resolveParticipantTokens(*text));
}

QString resolveParticipantTokens(const QString& text)
{
    const Patterns& all = patterns();
    QString result = text;
    for (const Rewrite& rewrite : all.tokens)
        apply(result, rewrite);
    // Agreement only ever rewrites the verb, so one look for a subject serves every row.
    if (hasSubject(result)) {
        for (const Rewrite& rewrite : all.agreement)
            apply(result, rewrite);
    }
    return result;
}

QString normalize(const QString& text)
{
    const Patterns& all = patterns();
    QString result = text;
    for (const Rewrite& rewrite : all.typography)
        apply(result, rewrite);
    result = result.trimmed();
    // A lone double quote would open a quotation that never closes.
    if (result.count(u'"') % 2 != 0)
        result.remove(u'"');
    if (hasCapitalSubject(result))
        result = recaseGroupTwo(result, all.midSentenceCapital, false);
    if (hasSentenceStart(result))
        result = recaseGroupTwo(result, all.sentenceStart, true);
    return result.trimmed();
}

int wordCount(QStringView text)
{
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

QStringList sentences(const QString& text)
{
    QStringList result;
    for (auto it = patterns().sentence.globalMatch(text); it.hasNext();) {
        const QString piece = trimmedOfSpaces(it.next().capturedView());
        if (!piece.isEmpty())
            result.append(piece);
    }
    if (result.isEmpty())
        result.append(text);
    return result;
}

QStringList clauses(const QString& text)
{
    QStringList result;
    const QList<QStringView> pieces = QStringView(text).split(patterns().clauseBreak);
    for (QStringView piece : pieces) {
        QString clause = trimmedOfSpaces(piece);
        if (!clause.isEmpty())
            result.append(std::move(clause));
    }
    return result;
}

int characterCount(QStringView text)
{
    bool simple = true;
    for (QChar c : text) {
        // Below U+0300 only CR LF joins two code units into one character.
        if (c.unicode() >= 0x300 || c == u'\r') {
            simple = false;
            break;
        }
    }
    if (simple)
        return int(text.size());
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    int count = 0;
    while (boundaries.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace qv::CinematicCopy

#include "core/sources/VitrelVeil.h"

#include "core/sources/SourceText.h"

#include <array>
#include <memory>
#include <unordered_map>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qv::VitrelVeil {

namespace {

struct Rule
{
    const char* name;
    const char16_t* pattern;
    const char16_t* replacement;
    uint32_t flags;
    bool Options::*enabled;
};

// Applied in this order: each rule sees the text as the rules before it left it.
const std::array<Rule, 5> rules { {
    { "cards", uR"(\b(?:\d[ -]*?){13,19}\b)", u"[card]", 0, &Options::creditCards },
    { "emails", uR"(\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}\b)", u"[email]", UREGEX_CASE_INSENSITIVE,
        &Options::emails },
    { "urls", uR"(\b(?:https?://|www\.)[^\s<>"']+)", u"[link]", UREGEX_CASE_INSENSITIVE, &Options::urls },
    { "phones", uR"((?:\+?\d{1,3}[ .-]?)?(?:\(\d{3}\)|\d{3})[ .-]?\d{3}[ .-]?\d{4}\b)", u"[phone]", 0,
        &Options::phones },
    { "addresses",
        uR"(\b\d{1,5}\s+(?:[A-Z][a-z]+\s){1,3}(?:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Way|Place|Pl)\b\.?)",
        u"[address]", UREGEX_CASE_INSENSITIVE, &Options::addresses },
} };

// The fewest decimal digits (Unicode Nd, as "\d" means) a rule's match holds; the rule cannot match
// a text with fewer, which spares most messages the regex entirely.
constexpr std::array<int, 5> digitsNeeded { 13, 0, 0, 10, 1 };

// The first four rules are line-local (see redact()); texts longer than this are split into lines.
constexpr size_t lineLocalRules = 4;
constexpr qsizetype lineSplitThreshold = 4096;

std::unique_ptr<icu::RegexPattern> compile(const char16_t* pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), flags, error, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

// Compiled once for the process; a pattern is immutable and safe to share between threads.
const std::array<std::unique_ptr<icu::RegexPattern>, 5>& rulePatterns()
{
    static const std::array<std::unique_ptr<icu::RegexPattern>, 5> patterns = [] {
        std::array<std::unique_ptr<icu::RegexPattern>, 5> made;
        for (size_t i = 0; i < rules.size(); ++i)
            made[i] = compile(rules[i].pattern, rules[i].flags);
        return made;
    }();
    return patterns;
}

// Matchers carry state, so each thread keeps its own.
std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    if (U_FAILURE(status))
        return nullptr;
    return matcher;
}

icu::RegexMatcher* ruleMatcher(size_t index)
{
    thread_local std::array<std::unique_ptr<icu::RegexMatcher>, 5> matchers;
    if (!matchers[index] && rulePatterns()[index])
        matchers[index] = matcherFor(*rulePatterns()[index]);
    return matchers[index].get();
}

// "\b", the name with every ASCII character other than a letter or digit quoted, "\b".
icu::UnicodeString namePattern(const QString& name)
{
    icu::UnicodeString pattern(u"\\b");
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain
            = u >= 0x80 || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!plain)
            pattern.append(u'\\');
        pattern.append(u);
    }
    pattern.append(u"\\b");
    return pattern;
}

struct NameMatcher
{
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
};

// The same one or two names come with every message of a thread.
icu::RegexMatcher* nameMatcher(const QString& name)
{
    thread_local std::unordered_map<QString, NameMatcher> cache;
    if (auto found = cache.find(name); found != cache.end())
        return found->second.matcher.get();
    if (cache.size() >= 32)
        cache.clear();
    NameMatcher entry;
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    entry.pattern.reset(icu::RegexPattern::compile(namePattern(name), UREGEX_CASE_INSENSITIVE, error, status));
    if (U_FAILURE(status))
        entry.pattern.reset();
    if (entry.pattern)
        entry.matcher = matcherFor(*entry.pattern);
    icu::RegexMatcher* matcher = entry.matcher.get();
    cache.emplace(name, std::move(entry));
    return matcher;
}

int digitCount(QStringView text, int enough)
{
    int count = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size && count < enough; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            count += c >= u'0' && c <= u'9';
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        count += u_isdigit(UChar32(c)) ? 1 : 0;
    }
    return count;
}

// Replaces every match by `token` and returns how many there were.
int replaceAll(icu::RegexMatcher& matcher, QString& text, QStringView token)
{
    const icu::UnicodeString input(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    matcher.reset(input);
    UErrorCode status = U_ZERO_ERROR;
    QString out;
    int count = 0;
    int32_t copied = 0;
    while (matcher.find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher.start(status);
        const int32_t end = matcher.end(status);
        if (U_FAILURE(status))
            break;
        if (count == 0)
            out.reserve(text.size());
        out.append(QStringView(text).mid(copied, start - copied));
        out.append(token);
        copied = end;
        ++count;
    }
    // Drop the matcher's reference to the text before the text changes.
    static const icu::UnicodeString nothing;
    matcher.reset(nothing);
    if (count == 0)
        return 0;
    out.append(QStringView(text).mid(copied));
    text = std::move(out);
    return count;
}

bool mightMatch(size_t rule, QStringView text, int digits)
{
    if (digits < digitsNeeded[rule])
        return false;
    if (rule == 1)
        return text.contains(QLatin1Char('@'));
    if (rule == 2)
        return text.contains(QLatin1Char(':')) || text.contains(QLatin1Char('.'));
    return true;
}

// Whether any switched-on rule of [from, to) could match `text`.
bool anyMightMatch(QStringView text, const Options& options, size_t from, size_t to)
{
    const int digits = digitCount(text, 13);
    for (size_t i = from; i < to; ++i)
        if ((options.*rules[i].enabled) && mightMatch(i, text, digits))
            return true;
    return false;
}

// Rules [from, to) of the table on one text, each skipped when a cheap check shows it cannot match.
void applyRules(QString& text, const Options& options, size_t from, size_t to, std::array<int, 5>& counts)
{
    const int digits = digitCount(text, 13);
    for (size_t i = from; i < to; ++i) {
        // Replacements only remove digits, so the first count stays an upper bound.
        if (!(options.*rules[i].enabled) || !mightMatch(i, text, digits))
            continue;
        if (icu::RegexMatcher* matcher = ruleMatcher(i))
            counts[i] += replaceAll(*matcher, text, QStringView(rules[i].replacement));
    }
}

// The line-local rules over a long text, one line at a time; lines no rule can match are not
// copied at all.
void applyLineLocalRules(QString& text, const Options& options, std::array<int, 5>& counts)
{
    QString out;
    bool changed = false;
    qsizetype copied = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).sliced(start, end - start);
        if (anyMightMatch(line, options, 0, lineLocalRules)) {
            QString piece = line.toString();
            applyRules(piece, options, 0, lineLocalRules, counts);
            if (piece != line) {
                if (!changed)
                    out.reserve(text.size());
                changed = true;
                out.append(QStringView(text).sliced(copied, start - copied));
                out.append(piece);
                copied = end;
            }
        }
        start = end + 1;
    }
    if (!changed)
        return;
    out.append(QStringView(text).sliced(copied));
    text = std::move(out);
}

} // namespace

int Result::total() const
{
    int sum = 0;
    for (const auto& [key, count] : counts)
        sum += count;
    return sum;
}

Result redact(const QString& text, const Options& options, const QStringList& participantNames)
{
    Result result { text, {} };
    std::array<int, 5> counts {};

    // Cards, e-mails, links and phones never match across a line feed, and a line feed reads like
    // the start or end of the text to "\b"; so a long text with many lines is redacted line by
    // line for these four, where the cheap checks skip most lines. The result is the same.
    if (text.size() > lineSplitThreshold && text.contains(QLatin1Char('\n')))
        applyLineLocalRules(result.text, options, counts);
    else
        applyRules(result.text, options, 0, lineLocalRules, counts);
    applyRules(result.text, options, lineLocalRules, rules.size(), counts);
    for (size_t i = 0; i < rules.size(); ++i)
        if (counts[i] > 0)
            result.counts[QString::fromLatin1(rules[i].name)] = counts[i];

    if (options.namesInText) {
        for (const QString& name : participantNames) {
            if (SourceText::graphemeCount(name, 3) < 3)
                continue;
            icu::RegexMatcher* matcher = nameMatcher(name);
            if (!matcher)
                continue;
            if (const int count = replaceAll(*matcher, result.text, u"[name]"))
                result.counts[QStringLiteral("names")] += count;
        }
    }
    return result;
}

} // namespace qv::VitrelVeil

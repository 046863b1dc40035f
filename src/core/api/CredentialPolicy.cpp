/*
 * Judges the credentials typed into a form and makes a user name out of an e-mail address. Text is
 * cut by characters() into user-perceived characters, which the small predicates then class one at
 * a time, so a letter with its combining marks counts once. The password rules are a list of
 * labelled tests that unmetPasswordRequirements() runs in order. User names are measured in
 * characters but admitted by code point, and the e-mail test needs only code points and plain
 * searches.
 */
#include "core/api/CredentialPolicy.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qv {

namespace {

char32_t firstScalar(const QString& character)
{
    // Empty text gives code point 0, which has none of the properties tested below.
    return character.isEmpty() ? 0 : character.toUcs4().value(0);
}

bool singleScalar(const QString& character)
{
    return character.toUcs4().size() == 1;
}

bool has(char32_t scalar, UProperty property)
{
    return u_hasBinaryProperty(UChar32(scalar), property);
}

// Letters, marks and numbers (general categories L, M and N), and "_".
bool usernameAllowed(char32_t scalar)
{
    // "_" is connector punctuation, outside the three category groups, so it needs a test of its
    // own.
    if (scalar == U'_')
        return true;
    return (U_GET_GC_MASK(UChar32(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isCased(const QString& character)
{
    if (singleScalar(character) && has(firstScalar(character), UCHAR_CASED))
        return true;
    // "e" followed by U+0301 is one character but two code points, so no single property answers
    // for it; it is cased because toUpper() changes it.
    return character.toLower() != character || character.toUpper() != character;
}

bool isLowercase(const QString& character)
{
    // The property also covers letters without a counterpart: "ª" is lowercase though it has no
    // uppercase form.
    if (singleScalar(character))
        return has(firstScalar(character), UCHAR_LOWERCASE);
    // Comparing alone is not enough: a digit with a combining mark equals its own lower case, and
    // only isCased() keeps it out.
    return character.toLower() == character && isCased(character);
}

bool isUppercase(const QString& character)
{
    if (singleScalar(character))
        return has(firstScalar(character), UCHAR_UPPERCASE);
    return character.toUpper() == character && isCased(character);
}

bool isNumeric(const QString& character)
{
    // Every numeric type counts, not just the digits 0 to 9, so "½" is a number here.
    return u_getIntPropertyValue(UChar32(firstScalar(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetter(const QString& character)
{
    return has(firstScalar(character), UCHAR_ALPHABETIC);
}

bool isWhitespace(const QString& character)
{
    return has(firstScalar(character), UCHAR_WHITE_SPACE);
}

// Empty text has no characters, so the answer is then false whatever the predicate.
template <typename Predicate> bool anyCharacter(const QString& text, Predicate predicate)
{
    const QList<QString> characters = CredentialPolicy::characters(text);
    return std::any_of(characters.begin(), characters.end(), predicate);
}

// Tab and the space separators (Zs); line breaks are not trimmed.
bool isHorizontalWhitespace(char32_t scalar)
{
    // Tab is a control character, not a space separator, hence the separate test.
    return scalar == U'\t' || u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
}

} // namespace

QList<QString> CredentialPolicy::characters(const QString& text)
{
    QList<QString> characters;
    if (text.isEmpty())
        return characters;
    UErrorCode status = U_ZERO_ERROR;
    // The root locale keeps the count, and so the verdict on a password, independent of the user's
    // language.
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        // Without ICU's data every code point counts as one character.
        for (const uint scalar : text.toUcs4())
            characters.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&scalar), 1));
        return characters;
    }
    // This constructor aliases the buffer of `text` instead of copying it, so `text` must stay
    // unchanged while the iterator is in use.
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    iterator->setText(unicode);
    int32_t start = iterator->first();
    // Boundaries are UTF-16 offsets, the same units that mid() takes. For "ab" they are 0, 1 and
    // 2, which gives the pieces (0, 1) and (1, 1) before DONE ends the loop.
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        characters.append(text.mid(start, end - start));
    return characters;
}

const QList<CredentialPolicy::Requirement>& CredentialPolicy::passwordRequirements()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QList<Requirement> requirements {
        { QStringLiteral("length"), QStringLiteral("At least 8 characters"),
            [](const QString& password) { return characters(password).size() >= minimumPasswordLength; } },
        { QStringLiteral("lower"), QStringLiteral("One lowercase letter"),
            [](const QString& password) { return anyCharacter(password, isLowercase); } },
        { QStringLiteral("upper"), QStringLiteral("One uppercase letter"),
            [](const QString& password) { return anyCharacter(password, isUppercase); } },
        { QStringLiteral("number"), QStringLiteral("One number"),
            [](const QString& password) { return anyCharacter(password, isNumeric); } },
        { QStringLiteral("symbol"), QStringLiteral("One special character"),
            [](const QString& password) {
                // A special character is whatever the other classes leave over, "_" and emoji
                // included. "Abcdef1!" meets all five rules: 8 characters, with "!" as the symbol.
                return anyCharacter(
                    password, [](const QString& c) { return !isLetter(c) && !isNumeric(c) && !isWhitespace(c); });
            } },
    };
    return requirements;
}

// An empty result means the password passes; an empty password fails all five.
QList<CredentialPolicy::Requirement> CredentialPolicy::unmetPasswordRequirements(const QString& password)
{
    QList<Requirement> unmet;
    for (const Requirement& requirement : passwordRequirements())
        if (!requirement.isSatisfied(password))
            unmet.append(requirement);
    return unmet;
}

bool CredentialPolicy::isValidEmail(const QString& email)
{
    // Trimming works on a copy for this test only; the caller's string keeps its outer spaces.
    QList<uint> scalars = email.toUcs4();
    while (!scalars.isEmpty() && isHorizontalWhitespace(scalars.first()))
        scalars.removeFirst();
    // The first loop may have emptied the list, as it does for text of spaces alone, so emptiness
    // is checked again before last().
    while (!scalars.isEmpty() && isHorizontalWhitespace(scalars.last()))
        scalars.removeLast();
    const QString trimmed = QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), scalars.size());

    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    // -1 means there is no "@", and 0 that nothing stands before it.
    if (at <= 0)
        return false;
    const QString domain = trimmed.mid(at + 1);
    if (!domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')))
        return false;
    return !trimmed.contains(QLatin1Char(' '));
}

bool CredentialPolicy::isValidUsername(const QString& username)
{
    const qsizetype count = characters(username).size();
    if (count < usernameMinimum || count > usernameMaximum)
        return false;
    // Each code point must be allowed, marks included: "e" with U+0301 counts once towards the
    // length, yet both parts are checked.
    const QList<uint> scalars = username.toUcs4();
    return std::all_of(scalars.begin(), scalars.end(), usernameAllowed);
}

QString CredentialPolicy::usernameDerivedFrom(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    const QString local = at < 0 ? email : email.left(at);
    QList<QString> result;
    for (const QString& character : characters(local)) {
        const QList<uint> scalars = character.toUcs4();
        // One disallowed code point replaces the whole character, so an emoji made of several
        // becomes a single "_".
        result.append(std::all_of(scalars.begin(), scalars.end(), usernameAllowed) ? character : QStringLiteral("_"));
        if (result.size() == usernameMaximum)
            break;
    }
    while (result.size() < usernameMinimum)
        result.append(QStringLiteral("_"));
    return result.join(QString());
}

} // namespace qv

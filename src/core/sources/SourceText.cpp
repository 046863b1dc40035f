#include "core/sources/SourceText.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

namespace qv::SourceText {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// One character iterator per thread: ICU break iterators are not safe to share, and making one per
// call costs more than the count itself.
icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return iterator.get();
}

// Walks grapheme boundaries; returns the UTF-16 offset after `count` clusters (or the text's end)
// and the number of clusters passed.
std::pair<qsizetype, qsizetype> advance(QStringView text, qsizetype count)
{
    if (text.isEmpty())
        return { 0, 0 };
    icu::BreakIterator* iterator = characterIterator();
    if (!iterator) // ICU without its data: fall back to code units, which only over-counts
        return { count > 0 ? std::min(count, text.size()) : text.size(),
            count > 0 ? std::min(count, text.size()) : text.size() };
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    if (U_FAILURE(status))
        return { text.size(), text.size() };
    iterator->setText(ut, status);
    qsizetype clusters = 0;
    qsizetype offset = 0;
    for (int32_t next = iterator->next(); next != icu::BreakIterator::DONE; next = iterator->next()) {
        ++clusters;
        offset = next;
        if (count > 0 && clusters == count)
            break;
    }
    // Leave the iterator pointing at nothing that outlives this call.
    UText* empty = utext_openUChars(nullptr, nullptr, 0, &status);
    iterator->setText(empty, status);
    utext_close(empty);
    utext_close(ut);
    return { offset, clusters };
}

} // namespace

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

qsizetype graphemeCount(QStringView text, qsizetype limit)
{
    return advance(text, limit).second;
}

QString leftGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    // A cluster is at least one code unit, so a text this short is already within the count.
    if (text.size() <= count)
        return text;
    return text.left(advance(text, count).first);
}

} // namespace qv::SourceText

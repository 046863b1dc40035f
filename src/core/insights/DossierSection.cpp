/*
 * Keeps the dossier's tabs in one constant table, from which the rail order, the labels, the
 * tooltips and the lookup by label are all read. shown() narrows that list for a particular job,
 * and the two width functions size the panels' columns independently of the table.
 */
#include "core/insights/DossierSection.h"

#include "core/report/ReportAPI.h"

#include <algorithm>

namespace qv::DossierSections {

namespace {

struct Entry
{
    DossierSection section;
    const char16_t* raw;
    const char16_t* summary;
};

// The rows must stand in the order of the DossierSection enumerators, because entry() uses the
// enumerator's value as the index. A new tab needs its row at the same position, or labels and
// tooltips shift to the wrong tabs.
constexpr Entry entries[] = {
    {DossierSection::overview, u"Overview",
        u"Your score, the headline insights, and the main chart \u2014 the whole read in one place."},
    {DossierSection::chat, u"Chat",
        u"Ask this conversation anything. Answers come from what was measured in it, with the measurement behind "
        u"every sentence."},
    {DossierSection::deep, u"Deep analysis",
        u"A model reads the finished report and writes it out \u2014 the rhythm, the turn, and what each path forward "
        u"looks like."},
    {DossierSection::insights, u"Insights",
        u"What to watch, the patterns that keep repeating, and where things changed."},
    {DossierSection::metrics, u"All metrics",
        u"Every measurement the analysis made, with how sure it is about each one."},
    {DossierSection::charts, u"Chart builder",
        u"Pick up to four signals, two each, and watch them move across the whole thread."},
    {DossierSection::memory, u"Memory Lane",
        u"The good ones. Affection, apologies, and the days that held the most of both."},
    {DossierSection::evidence, u"Evidence", u"The actual messages behind each insight, exactly as they were sent."},
};

const Entry& entry(DossierSection section)
{
    return entries[int(section)];
}

constexpr double sideMargins = 96;

} // namespace

const QList<DossierSection>& all()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<DossierSection> sections = [] {
        QList<DossierSection> list;
        for (const Entry& e : entries)
            list.append(e.section);
        return list;
    }();
    return sections;
}

QString rawValue(DossierSection section)
{
    return QString::fromUtf16(entry(section).raw);
}

std::optional<DossierSection> fromRawValue(const QString& text)
{
    for (const Entry& e : entries) {
        if (text == QString::fromUtf16(e.raw))
            return e.section;
    }
    return std::nullopt;
}

QString summary(DossierSection section)
{
    return QString::fromUtf16(entry(section).summary);
}

QList<DossierSection> shown(const QString& jobId)
{
    // This is a copy, so removing the chat below leaves the shared list from all() untouched.
    QList<DossierSection> sections = all();
    if (jobId == ReportAPI::sampleJobId)
        sections.removeAll(DossierSection::chat);
    return sections;
}

// A window narrower than the margins gives a column of nothing rather than a negative width.
double narrowWidth(double width)
{
    // A width of 900 leaves 804 and is capped at 780, 600 gives 504, and 80 would give -16 and
    // becomes 0.
    return std::max(0.0, std::min(width - sideMargins, 780.0));
}

double wideWidth(double width)
{
    return std::max(0.0, std::min(width - sideMargins, 1180.0));
}

} // namespace qv::DossierSections

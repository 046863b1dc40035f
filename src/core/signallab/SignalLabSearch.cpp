/*
 * Filters and ranks the library for a search query, and works out the next selection when signals
 * are toggled, submitted, added in bulk or taken from a lens. Selections are passed in and
 * returned as new lists, with maxVisible limiting what is added.
 */
#include "core/signallab/SignalLabSearch.h"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QRegularExpression>

namespace qv::SignalLabSearch {

QStringList terms(const QString& query)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return query.toLower().split(space, Qt::SkipEmptyParts);
}

qint64 total(
    const SignalLabData& data, const QHash<QString, SignalLabMath::Sparkline>& sparklines, const QString& label)
{
    // The sparkline's total is copied from the source, so both lookups agree and ranking also
    // works with an empty sparkline table.
    if (const auto it = sparklines.constFind(label); it != sparklines.cend())
        return it->total;
    if (const auto it = data.sources().constFind(label); it != data.sources().cend())
        return it->total;
    return 0;
}

QList<Match> matches(const SignalLabData& data, const QHash<QString, SignalLabMath::Sparkline>& sparklines,
    const QString& query, const QString& family)
{
    const QStringList words = terms(query);
    QList<Match> out;
    for (const SignalLabData::Signal& signal : data.library()) {
        if (family != QStringView(allFamilies) && family != signal.family)
            continue;
        // An empty query has no words, so all_of is true and the whole family is listed, ordered
        // by total alone.
        const bool holdsAll = std::all_of(
            words.cbegin(), words.cend(), [&](const QString& word) { return signal.search.contains(word); });
        if (!holdsAll)
            continue;
        const bool leads = !words.isEmpty() && signal.name.toLower().startsWith(words.front());
        out.append({signal, total(data, sparklines, signal.label), leads});
    }
    // A stable sort keeps library order between matches with equal totals.
    std::stable_sort(out.begin(), out.end(), [](const Match& a, const Match& b) {
        if (a.nameLeads != b.nameLeads)
            return a.nameLeads;
        return a.total > b.total;
    });
    return out;
}

QStringList toggle(const QStringList& selected, const QString& label, bool add, int maxVisible)
{
    QStringList next = selected;
    if (!add) {
        next.removeAll(label);
        return next;
    }
    if (next.contains(label) || next.size() >= maxVisible)
        return next;
    next.append(label);
    return next;
}

std::optional<QStringList> submit(const QStringList& selected, const QList<Match>& matches, int maxVisible)
{
    if (matches.isEmpty())
        return std::nullopt;
    // If the top match is already selected or the selection is full, the result is the unchanged
    // selection, not none.
    return toggle(selected, matches.front().signal.label, true, maxVisible);
}

QStringList addMatches(const QStringList& selected, const QList<Match>& matches, int maxVisible)
{
    QStringList next = selected;
    // The check reads the old selection, not next, so matches must not repeat a label.
    for (const Match& match : matches)
        if (!selected.contains(match.signal.label))
            next.append(match.signal.label);
    // Cutting from the end drops the newest additions first.
    if (next.size() > maxVisible)
        next.resize(std::max(maxVisible, 0));
    return next;
}

QStringList lensSelection(const SignalLabData::Lens& lens, int maxVisible)
{
    // The clamp matters because mid() takes a length of -1 as everything to the end.
    return lens.labels.mid(0, std::max(maxVisible, 0));
}

QString compact(qint64 n)
{
    const QLocale locale;
    static constexpr double sizes[] = {1e3, 1e6, 1e9, 1e12};
    static constexpr char suffixes[] = {'K', 'M', 'B', 'T'};
    const double magnitude = std::abs(double(n));
    if (magnitude < sizes[0])
        return locale.toString(n);
    size_t unit = 0;
    // 2,500,000 stops at M with 2.5; values past the last size stay in T.
    while (unit + 1 < std::size(sizes) && magnitude >= sizes[unit + 1])
        ++unit;
    double scaled = std::round(magnitude / sizes[unit] * 10) / 10;
    // 999,960 rounds to 1000K, which reads 1M.
    if (scaled >= 1000 && unit + 1 < std::size(sizes)) {
        ++unit;
        scaled = std::round(magnitude / sizes[unit] * 10) / 10;
    }
    const bool whole = scaled == std::floor(scaled);
    // The sign, dropped for scaling, returns here: -1500 gives -1.5K, while 2000 gives 2K without
    // a decimal.
    const QString digits = locale.toString(std::copysign(scaled, double(n)), 'f', whole ? 0 : 1);
    return digits + QLatin1Char(suffixes[unit]);
}

} // namespace qv::SignalLabSearch

#pragma once

// What the signal finder does with its query, family tab and the lab's selection: the ranked list of
// matching signals, adding and removing labels within the cap, Return in the search field, the
// add-all and clear actions, lens presets, and the short way it prints a total. Pure functions over
// a data set; the finder view only shows their results.

#include "core/signallab/SignalLabData.h"
#include "core/signallab/SignalLabMath.h"

#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::SignalLabSearch {

// The family tab that shows every family.
inline constexpr char16_t allFamilies[] = u"all";

struct Match
{
    SignalLabData::Signal signal;
    qint64 total = 0;
    // The signal's name begins with the query's first term.
    bool nameLeads = false;
};

// The query lower-cased and split at white space, empty pieces dropped.
QStringList terms(const QString& query);
// A signal's total: its sparkline's when there is one, else its source's, else 0.
qint64 total(
    const SignalLabData& data, const QHash<QString, SignalLabMath::Sparkline>& sparklines, const QString& label);
// The library signals of the family (or all) holding every term in their search text; those whose
// name begins with the first term first, then by total, library order among equals.
QList<Match> matches(const SignalLabData& data, const QHash<QString, SignalLabMath::Sparkline>& sparklines,
    const QString& query, const QString& family);
// Adds the label at the end (not twice, never beyond `maxVisible`), or removes every occurrence.
QStringList toggle(const QStringList& selected, const QString& label, bool add, int maxVisible);
// The selection after Return: the first match added; none when nothing matches (the query stays).
std::optional<QStringList> submit(const QStringList& selected, const QList<Match>& matches, int maxVisible);
// The selection followed by the matches not yet in it, cut to `maxVisible`.
QStringList addMatches(const QStringList& selected, const QList<Match>& matches, int maxVisible);
// A lens's labels cut to `maxVisible`.
QStringList lensSelection(const SignalLabData::Lens& lens, int maxVisible);
// A whole number in the short form of the current locale: 950, 1.2K, 15K.
QString compact(qint64 n);

} // namespace qv::SignalLabSearch

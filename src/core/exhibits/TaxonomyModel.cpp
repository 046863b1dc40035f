/*
 * Turns the list of measured labels into the taxonomy model. Labels are grouped by family, and
 * each group is reduced to per-window mean rates, summed counts, a trajectory and the split
 * between the two people. The trajectory is taken from the averaged series, so the averaging comes
 * first. Two helpers stand apart from this: one scores how far a label can be relied on, the other
 * makes a readable name from its id.
 */
#include "core/exhibits/TaxonomyModel.h"

#include "core/exhibits/TaxonomyReading.h"

#include <cmath>

#include <QRegularExpression>

namespace qv {

namespace {

// Per-window mean over the series that have a present finite slot there; absent where none has.
// Labels that share one series (an id the reply names twice, the gaps of labels without a series)
// are read once and weigh as many times as they occur, so the cost follows the distinct series.
SparseSeries meanPerWindow(const std::vector<const SparseSeries*>& series, qsizetype windows)
{
    std::vector<std::pair<const SparseSeries*, int>> distinct;
    // Finds the entry in distinct by data address, which copies of an implicitly shared list have
    // in common.
    QHash<const std::optional<double>*, size_t> place;
    for (const SparseSeries* one : series) {
        const auto found = place.constFind(one->constData());
        // The address alone is not enough: lists of different length may report the same one.
        if (found != place.cend() && distinct[*found].first->size() == one->size()) {
            ++distinct[*found].second;
        } else {
            place.insert(one->constData(), distinct.size());
            distinct.push_back({one, 1});
        }
    }
    SparseSeries result = sparse(windows);
    for (qsizetype w = 0; w < windows; ++w) {
        double sum = 0;
        int seen = 0;
        for (const auto& [one, weight] : distinct) {
            if (w < one->size() && (*one)[w] && std::isfinite(*(*one)[w])) {
                // The weight goes into both sum and count. A series at 0.3 shared by two labels
                // and another at 0.6 give (0.6 + 0.6) / 3 = 0.4.
                sum += *(*one)[w] * weight;
                seen += weight;
            }
        }
        if (seen > 0)
            result[w] = sum / seen;
    }
    return result;
}

TaxonomyFamilyModel familyModel(TaxonomyFamily family, const std::vector<TaxonomyLabel>& group, qsizetype windows)
{
    std::vector<const SparseSeries*> rates;
    std::vector<const SparseSeries*> youRates;
    std::vector<const SparseSeries*> partnerRates;
    double count = 0;
    double you = 0;
    double partner = 0;
    bool anyPerPerson = false;
    for (const TaxonomyLabel& label : group) {
        // The pointers refer to the caller's group. Sorting below works on a copy, so they stay
        // valid.
        rates.push_back(&label.rateSeries);
        youRates.push_back(&label.participantRates.you);
        partnerRates.push_back(&label.participantRates.partner);
        count += label.count;
        you += label.countByParticipant.you.value_or(0);
        partner += label.countByParticipant.partner.value_or(0);
        anyPerPerson = anyPerPerson || label.countByParticipant.you || label.countByParticipant.partner;
    }

    TaxonomyFamilyModel model {.id = family,
        .labels = stableSorted(group, [](const TaxonomyLabel& a, const TaxonomyLabel& b) { return a.count > b.count; }),
        .count = count,
        .rateSeries = meanPerWindow(rates, windows),
        .participantRates = {meanPerWindow(youRates, windows), meanPerWindow(partnerRates, windows)},
        .trajectory = {},
        .participantShare = {},
        .vocabularySize = TaxonomyVocabulary::familySizes().value(family, 0)};
    model.trajectory = SparseMath::trajectory(model.rateSeries);
    // Shares are set only when there is something to divide: counts of 30 and 10 give 0.75 and
    // 0.25, while a total of 0 leaves them at their defaults.
    if (anyPerPerson && you + partner > 0)
        model.participantShare = {you / (you + partner), partner / (you + partner)};
    return model;
}

} // namespace

TaxonomyModel TaxonomyReading::finalize(
    TaxonomyWindows windows, std::vector<TaxonomyLabel> labels, TaxonomyProvenance provenance)
{
    // Read before windows is moved into the model below.
    const qsizetype windowCount = windows.count();
    TaxonomyModel model;
    for (const TaxonomyFamily family : TaxonomyFamily::allCases()) {
        std::vector<TaxonomyLabel> group;
        for (const TaxonomyLabel& label : labels) {
            if (label.family == family)
                group.push_back(label);
        }
        // A family without labels gets no entry, so the model may list fewer than ten.
        if (group.empty())
            continue;
        model.families.push_back(familyModel(family, group, windowCount));
        model.familiesById.insert(family, model.families.back());
    }
    for (const TaxonomyLabel& label : labels)
        model.labelsById.insert(label.id, label);
    // Has to come before labels is moved away, and the index by id above needs the list intact as
    // well.
    model.usable = !labels.empty() && windowCount > 0;
    model.windows = std::move(windows);
    model.labels = std::move(labels);
    model.provenance = std::move(provenance);
    return model;
}

// Multiplies three factors. Support of 20 gives 0.45 + 0.55 * 0.5 = 0.725; with an analyzer value
// of 0.8 that becomes 0.58, and 0.406 when degraded. Support counts in full from 40, and zero or
// negative support still leaves 0.45.
double TaxonomyModel::labelConfidence(double support, std::optional<double> analyzer, bool degraded)
{
    const double s = support / 40;
    // NaN support compares false and counts as full support.
    const double supportFactor = s < 1 ? 0.45 + 0.55 * std::max(s, 0.0) : 1.0;
    // Used when there is no analyzer value. A NaN value counts as 1, and a negative one as 0.
    double analyzerFactor = 0.55;
    if (analyzer)
        analyzerFactor = std::isnan(*analyzer) || *analyzer >= 1 ? 1.0 : std::max(*analyzer, 0.0);
    return supportFactor * analyzerFactor * (degraded ? 0.7 : 1.0);
}

QString TaxonomyModel::humanize(QStringView labelId)
{
    QString text = labelId.trimmed().toString();
    if (text.isEmpty())
        return text;
    // Only the part after the last dot is shown: "repair.soft_start" becomes "Soft Start".
    const QStringList pieces = text.split(u'.', Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        text = pieces.last();
    static const QRegularExpression separators(
        QStringLiteral("[._\\-\\s]+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words = text.split(separators, Qt::SkipEmptyParts);
    for (QString& word : words) {
        // A letter outside the basic plane takes two UTF-16 units, which must be upper-cased
        // together. Calling front() is fine because empty parts were skipped.
        const qsizetype first = word.front().isHighSurrogate() && word.size() > 1 ? 2 : 1;
        word = word.left(first).toUpper() + word.mid(first);
    }
    return words.join(u' ');
}

} // namespace qv

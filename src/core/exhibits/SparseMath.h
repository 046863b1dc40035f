#pragma once

// Arithmetic on short per-window series in which any slot may be missing. A slot that is present
// but not finite counts as missing in every mean and trajectory.

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

#include <QHash>
#include <QList>

namespace qv {

// One optional value per analysis window, in window order. Implicitly shared, so the models that
// hold many long series copy cheaply between the build task and the views.
using SparseSeries = QList<std::optional<double>>;

// A series of n missing slots (none when n is negative).
SparseSeries sparse(long long n);

// How a series moved from its first half to its second half.
struct Trajectory
{
    std::optional<double> earlyMean;
    std::optional<double> lateMean;
    std::optional<double> delta;
    std::optional<double> relativeDelta;

    static Trajectory empty() { return {}; }
    friend bool operator==(const Trajectory&, const Trajectory&) = default;
};

namespace SparseMath {

// Mean of the present finite slots; absent when there is none.
std::optional<double> mean(std::span<const std::optional<double>> values);
// The present finite values, in order.
std::vector<double> defined(std::span<const std::optional<double>> series);
// Early half against late half; an odd middle slot belongs to the late half.
Trajectory trajectory(std::span<const std::optional<double>> series);
// Limits to [0, 1]; a value that is not finite gives 0 (so +infinity gives 0, not 1).
double clamp01(double value);

} // namespace SparseMath

// One measure per series: series that share their data (a label the reply names many times, the
// missing slots of labels without a series) are measured once. Each series measured is kept, so its
// data stays alive and the key of one never stands for another.
template <typename Result> class SeriesMemo
{
public:
    template <typename Measure> const Result& operator()(const SparseSeries& series, Measure measure)
    {
        auto found = m_measured.find(series.constData());
        if (found == m_measured.end() || found->series.size() != series.size())
            found = m_measured.insert(series.constData(), Entry {series, measure(series)});
        return found->result;
    }

    // Distinct series measured so far.
    qsizetype size() const { return m_measured.size(); }

private:
    struct Entry
    {
        SparseSeries series;
        Result result;
    };
    QHash<const std::optional<double>*, Entry> m_measured;
};

// The list (a std::vector or a QList) ordered by `before`, a strict ordering test; elements the test
// puts in neither order keep their input order.
template <typename List, typename Before> List stableSorted(List list, Before before)
{
    std::stable_sort(list.begin(), list.end(), before);
    return list;
}

} // namespace qv

#pragma once

// The signal lab's data set: one entry per day of the relationship, each person's messages that day,
// and for every behaviour signal the report counted, how often each person showed it on each day.
// It is read once per report (from the report's label progression, or from a compact JSON document),
// checked so that every per-day list has exactly one value per day, and then only read.
//
// A data set never changes once built. Copies share one block of storage, so handing it from the
// worker thread that built it to the views costs nothing, and it may be read from any thread.

#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv {

class SignalLabData
{
public:
    // One drawable signal, identified by its label.
    struct Signal
    {
        // A dotted vocabulary label such as "act.repair_attempt", or a free-text label of the report.
        QString label;
        QString name;
        // One of the ten vocabulary family ids, or "report_signals".
        QString family;
        QString familyName;
        // Lower-cased text a search query is matched against.
        QString search;

        friend bool operator==(const Signal&, const Signal&) = default;
    };

    // The per-day counts of one signal; both lists hold exactly one count per day.
    struct Source
    {
        QList<qint64> countsYou;
        QList<qint64> countsThem;
        // The sum of both lists.
        qint64 total = 0;

        friend bool operator==(const Source&, const Source&) = default;
    };

    // A moment where the relationship turned, identified by its time.
    struct TurningPoint
    {
        enum class Direction { recovery, strain };

        // Milliseconds since 1970-01-01 UTC.
        double ts = 0;
        Direction direction = Direction::recovery;

        // "recovery" or "strain".
        static QString rawValue(Direction direction);
        // The direction named exactly `rawValue`, or none.
        static std::optional<Direction> directionFromRawValue(QStringView rawValue);

        friend bool operator==(const TurningPoint&, const TurningPoint&) = default;
    };

    // A named group of signals offered together.
    struct Lens
    {
        QString id;
        QString label;
        QStringList labels;

        friend bool operator==(const Lens&, const Lens&) = default;
    };

    // A window preset as the dock offers it; `id` is a preset of SignalLabMath::range.
    struct Range
    {
        QString id;
        QString label;
        QString display;
        QString short_;

        friend bool operator==(const Range&, const Range&) = default;
    };

    // A group of window presets: the start, the whole, the end.
    struct Zone
    {
        QString id;
        QString label;
        QString short_;
        QList<Range> ranges;

        friend bool operator==(const Zone&, const Zone&) = default;
    };

    // A family with at least one library signal.
    struct FamilyPresence
    {
        QString id;
        QString label;
        int count = 0;

        friend bool operator==(const FamilyPresence&, const FamilyPresence&) = default;
    };

    // Milliseconds in a day.
    static constexpr double day = 86400000.0;

    // The ten vocabulary family ids in display order ("report_signals" is not among them).
    static const QStringList& familyOrder();
    // The display label of each family id, "report_signals" included (eleven entries).
    static const QHash<QString, QString>& familyLabels();
    // The five lenses in their fixed order, before they are narrowed to a data set's signals.
    static const QList<Lens>& lensTable();
    // The three zones of three window presets each.
    static const QList<Zone>& zones();

    // The most report signals (free-text labels) a data set keeps besides the vocabulary's own: a
    // report may name tens of thousands over a few days, far more than the finder can offer. Past
    // it, those with the most counts are kept.
    static constexpr qsizetype maxReportSignals = 100;

    // The empty data set (no days, no signals); a reader never returns one.
    SignalLabData();

    // Reads a report's label progression ("x", "sender_message_counts", "by_sender_counts" and
    // "labels"). None when a required key is missing or mistyped, when there are no days, a day does
    // not read, a message list is shorter than the days, or no signal survives.
    static std::optional<SignalLabData> fromProgression(const QJsonObject& progression, const QString& youLabel,
        const QString& themLabel, const QList<TurningPoint>& turningPoints);
    // A label of the progression's "labels" list, with the display name it is given there.
    struct ListedLabel
    {
        QString label;
        std::optional<QString> displayName;

        friend bool operator==(const ListedLabel&, const ListedLabel&) = default;
    };
    // The text labels of the progression's "labels" list, each once, in the order first listed, so
    // a label listed thousands of times has its per-day counts read once; a label's display name is
    // the last text one it is given.
    static QList<ListedLabel> listedLabels(const QJsonObject& progression);
    // Reads a compact JSON document with "dates", "messageCounts" and "signals"; none on the same
    // grounds, and when the bytes are not a JSON object.
    static std::optional<SignalLabData> fromHomepageJSON(const QByteArray& json, const QString& youLabel,
        const QString& themLabel, const QList<TurningPoint>& turningPoints);

    // The day keys exactly as given, in the order given (not sorted, not de-duplicated).
    const QStringList& dates() const;
    // Each day's start (00:00 UTC) in milliseconds since 1970-01-01 UTC.
    const QList<double>& timestamps() const;
    const QList<qint64>& messagesYou() const;
    const QList<qint64>& messagesThem() const;
    // The signals that can be drawn: vocabulary signals in vocabulary order, then free-text ones (at
    // most maxReportSignals of them).
    const QList<Signal>& library() const;
    // Keyed by exactly the labels of library().
    const QHash<QString, Source>& sources() const;
    const QString& youLabel() const;
    const QString& themLabel() const;
    const QList<TurningPoint>& turningPoints() const;

    // No days or no signals; never true of a data set a reader built.
    bool isEmpty() const;
    // The library signal with this label.
    std::optional<Signal> signal(QStringView label) const;
    // The families with signals, in display order with "report_signals" last.
    QList<FamilyPresence> familiesPresent() const;
    // The lenses narrowed to this data set's signals; a lens left without signals is dropped.
    QList<Lens> lenses() const;
    // What the lab shows when the caller chose nothing: the first lens, else the (at most two)
    // signals with the largest totals.
    QStringList defaultSignals() const;

    // "act.repair_attempt" gives "Repair Attempt".
    static QString humanize(QStringView label);
    // Midnight UTC of the day a text starts with ("2024-03-05", "2024-03-05T18:30:00Z"), in
    // milliseconds; none when it names no real calendar day.
    static std::optional<double> parseDay(QStringView text);

    friend bool operator==(const SignalLabData& a, const SignalLabData& b);

private:
    struct Storage;
    using Counts = QHash<QString, std::pair<QList<qint64>, QList<qint64>>>;

    explicit SignalLabData(std::shared_ptr<const Storage> storage);

    // The builder both readers end in.
    static std::optional<SignalLabData> build(const QStringList& dates, QList<qint64> messagesYou,
        QList<qint64> messagesThem, const Counts& counts, const QHash<QString, QString>& displayNames,
        const QString& youLabel, const QString& themLabel, const QList<TurningPoint>& turningPoints);

    std::shared_ptr<const Storage> d;
};

} // namespace qv

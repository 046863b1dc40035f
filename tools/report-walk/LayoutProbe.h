#pragma once

// Looks at a window as it stands and lists every place where its text does not fit its column: a
// text widget cut short (elided, or given less height than its lines need), a painted text that
// ends in "…" or runs past the visible part of the widget that draws it, two texts drawn over each
// other, and a child wider than its parent (or running out of the window) where nothing scrolls
// sideways. The window's widgets are asked what they hold; painted texts are caught by rendering the
// window once into a device that only records where each text lands.

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

namespace qv::probe {

struct Finding
{
    QString kind; // "elided", "clipped", "overlap", "wider", "outside"
    QString where; // the widget's class and object names from the window down
    QString detail;

    // Equal findings at several places are one fault.
    QString key() const { return kind + QLatin1Char('|') + where + QLatin1Char('|') + detail; }
};

class LayoutProbe
{
public:
    // How far a text or a child may stand past its bounds before it counts: rounding and antialiasing.
    static constexpr double slack = 1.5;
    // How much two texts' letter boxes must share, each way, to count as drawn over each other.
    static constexpr double overlapAtLeast = 2;
    // The most characters of a text quoted in a finding.
    static constexpr int quoted = 60;

    // Checks `window` as it is drawn now; `place` names the screen for the list.
    void check(QWidget* window, const QString& place);

    int places() const { return places_; }
    // Every distinct finding with the places it was seen at, in the order first seen.
    struct Seen
    {
        Finding finding;
        QStringList places;
    };
    const QList<Seen>& seen() const { return seen_; }
    // The findings of the last check.
    const QList<Finding>& last() const { return last_; }

    static QString pathOf(const QWidget* widget, const QWidget* window);
    static QString quote(const QString& text);

private:
    QList<Finding> checkWidgets(QWidget* window);
    QList<Finding> checkPaintedText(QWidget* window);
    void add(const Finding& finding, const QString& place);

    int places_ = 0;
    QList<Seen> seen_;
    QHash<QString, qsizetype> index_;
    QList<Finding> last_;
};

} // namespace qv::probe

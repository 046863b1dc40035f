#pragma once

// The grid of the all-metrics tab: one plate per listed analyzer in as many columns at least 250
// points wide as fit, 12 points apart, each row as tall as its tallest plate. A report can carry
// thousands of analyzers, so the plates are painted, not built as widgets: each plate is measured
// once per column width, a new filter only places the measured plates again, and painting draws
// the plates in view. Opening the tab measures only what it paints (and everything above it); the
// rest is measured a slice at a time while the tab is on screen and stands at a height estimated
// from its texts until then. A jump far down (the end of thousands of plates) measures only the
// plates it paints; when the plates above are measured later and turn out taller or shorter than
// estimated, the enclosing scroll area moves by the difference, so what the user is looking at stays
// where it is, and a view at the end of its page stays at the end. What a plate draws (its texts shaped and placed, its
// split bar) is prepared the first time it is painted at a column width, and plate frames of one size are drawn once,
// so a keystroke that brings back plates already seen only composites them. A click on a plate asks for its detail;
// hovering shows its tooltip. For the keyboard the grid is one Tab stop over its current plate: the arrows, Home and
// End move among the plates (in reading order), the focus ring goes round the current one, and Return, Enter or
// Space asks for its detail.

#include "core/insights/AnalyzerFilter.h"

#include <optional>
#include <vector>

#include <QHash>
#include <QImage>
#include <QList>
#include <QStaticText>
#include <QWidget>

namespace qv {

class AnalyzerGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr double minimumColumn = 250;
    static constexpr double spacing = 12;

    explicit AnalyzerGrid(QWidget* parent = nullptr);

    // Every analyzer of the panel; plates are measured for these.
    void setAnalyzers(const QList<AnalyzerResult>& analyzers);
    // The positions in the analyzer list to show, in order.
    void setShown(const QList<qsizetype>& positions);
    const QList<qsizetype>& shown() const { return m_shown; }
    const AnalyzerPlateContent& content(qsizetype position) const { return m_contents.at(position); }

    // Whether the n-th shown plate is measured at the grid's own width.
    bool isMeasured(qsizetype shownIndex) const;

    int columnCount(double width) const;
    // The rectangle of the n-th shown plate at the current width.
    QRectF plateRect(qsizetype shownIndex) const;
    // The position in the analyzer list of the plate at `point`; -1 off the plates.
    qsizetype positionAt(const QPointF& point) const;

    // The position in the analyzer list of the plate the keyboard is on: the last one moved to or
    // opened while it is shown, else the first shown; -1 when none is.
    qsizetype current() const;
    void setCurrent(qsizetype position);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(int(minimumColumn), 0); }
    // The current plate's rectangle: what the scroll areas round the grid bring into view for the keyboard.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    void activated(qsizetype position);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Measure
    {
        double height = 0;
        QStringList errorLines;
        QStringList headlineLines;
    };
    // A plate's drawing at one column width, placed from the plate's top-left corner.
    struct Prepared
    {
        struct Text
        {
            QStaticText text;
            QFont font;
            QColor color;
            QPointF at; // the top-left of the line, as a top-aligned single line places it
        };
        double column = -1;
        std::vector<Text> texts;
        QRectF warning; // the warning symbol's box; empty without warnings
        QImage bar; // the split bar of a pair, at `barRatio`
        double barRatio = 0;
        QPointF barAt;
        double ruleY = -1; // the confidence row's hairline; below 0 without confidence
    };
    struct Placement
    {
        QList<QRectF> rects;
        double height = 0;
    };

    const Measure& measure(qsizetype position, double columnWidth) const;
    static double plateHeight(const AnalyzerPlateContent& c, qsizetype errorLines, qsizetype headlineLines);
    // The measured height at this column width, else one estimated from the lengths of the texts.
    // In a window not on screen (a picture of the grid) every plate is measured at once.
    double knownHeight(qsizetype position, double columnWidth) const;
    // Measures, in order, the plates of the rows that start above `bottom` at the grid's own width,
    // spending at most `budgetMs` (none when negative); whether any plate was measured.
    bool measureDown(double bottom, qint64 budgetMs);
    // Measures the plates of the rows that overlap `top` to `bottom` as they are placed now; whether
    // any plate was measured.
    bool measureBetween(double top, double bottom);
    // One slice of measuring while the grid is on screen: what is shown, then the rest in order,
    // keeping what is shown in place.
    void measureSlice();
    bool allMeasured() const;
    // Measures the rest a slice per turn of the event loop while the grid is on screen.
    void scheduleMeasure();
    const Placement& placement(double width) const;
    const Prepared& prepared(qsizetype position, double column, const Measure& m, double ratio) const;
    // The plate's fill and edge for a plate at `local` (its offset within a device pixel, its size).
    const QImage& frame(const QRectF& local, bool healthy, double ratio) const;
    void paintPlate(QPainter& p, const QRectF& rect, qsizetype position, const Measure& m, double ratio) const;
    void invalidatePlacement();
    // The shown index a navigation key moves the current plate to; none for another key.
    std::optional<qsizetype> target(const QKeyEvent* key) const;

    QList<AnalyzerPlateContent> m_contents;
    QList<qsizetype> m_shown;
    qsizetype m_current = -1;
    mutable std::vector<Measure> m_measures;
    mutable std::vector<bool> m_measured;
    mutable double m_measuredColumn = -1;
    mutable std::vector<double> m_estimates;
    mutable double m_estimatedColumn = -1;
    mutable std::vector<Prepared> m_prepared;
    mutable QHash<QString, QImage> m_frames;
    mutable Placement m_placement;
    mutable double m_placedWidth = -1;
    bool m_measurePending = false;
    // A paint measured the plates at the end of the page it shows; the next slice keeps it there.
    bool m_keepEnd = false;
};

} // namespace qv

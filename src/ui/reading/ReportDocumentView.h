#pragma once

// The long-form page of one finished report: the whole read as one centred column, for reading rather
// than watching. It shows only what the reveal model already holds (the narrated report and its
// scenes, the job report, the metrics and the timeline), starts no work and keeps no state: it is
// rebuilt from the model whenever one of those changes. The widget is the page without scrolling
// (what the dossier places in its own scrolling tab); body() wraps it in a scroll view of its own.

#include "core/report/MetricsBag.h"

#include <functional>
#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace qv {

class RevealModel;

class ReportDocumentView : public QWidget
{
    Q_OBJECT
    // The width the page is laid out for; the page is built again only when its column changes.
    Q_PROPERTY(double pageWidth READ pageWidth WRITE setPageWidth)

public:
    // One metric the page lists under "What was measured": the ones with a score, a split or a
    // summary.
    struct Measurement
    {
        QString key;
        std::optional<double> score;
        std::optional<std::pair<double, double>> pair; // you, them
        std::optional<QString> summary;
        bool degraded = false;

        const QString& id() const { return key; }
        friend bool operator==(const Measurement&, const Measurement&) = default;
    };

    ReportDocumentView(RevealModel& model, double width, std::function<void()> onPlay, QWidget* parent = nullptr);

    // The page in a vertical scroll view of its own, for showing it on its own.
    static QScrollArea* body(RevealModel& model, double width, std::function<void()> onPlay, QWidget* parent = nullptr);

    // The column is the smaller of width − 96 and 760 points; the display size 4.4 % of it, within 30…46.
    static double columnWidth(double width);
    static double displaySize(double width);
    // The metrics that have a score, a split or a summary, in name order.
    static QList<Measurement> measurements(const MetricsBag& metrics);
    // A whole value as plain digits, anything else to two decimals with a point.
    static QString number(double value);
    // "1 analyzer reported on this thread.", "2 analyzers reported on this thread.".
    static QString measuredNote(qsizetype count);
    static QString evidenceLine(qsizetype count);
    // Scene positions from 0 shown as "01", "02" … "100".
    static QString scenePosition(int position);

    double pageWidth() const { return m_width; }
    void setPageWidth(double width);

private:
    void scheduleRebuild();
    void rebuild();

    QWidget* masthead() const;
    QWidget* stat(const QString& value, const QString& label) const;
    QWidget* anchorRow() const;
    QList<QWidget*> summaryCards() const;
    QWidget* plateSection(const QString& title, const QString& text, std::optional<QColor> edge) const;
    QWidget* actionPlan(const QStringList& steps) const;
    QWidget* measurementSection(const QList<Measurement>& list) const;
    QWidget* measurementRow(const Measurement& measurement) const;
    QWidget* sceneList() const;
    QWidget* sceneCard(const struct CinematicScene& scene, int position) const;
    QWidget* footer() const;

    RevealModel* m_model;
    double m_width;
    std::function<void()> m_onPlay;
    QVBoxLayout* m_outer;
    QWidget* m_page = nullptr;
    bool m_rebuildPending = false;
};

} // namespace qv

#pragma once

// The public sample report as one long, scrolling article: a hero with its key facts, a numbered
// list of contents, the sections with their ribbon charts, an introduction to the chart builder, an
// embedded signal lab over the sample's own data, and a closing block that invites the reader to
// analyse their own messages. Nothing in the application opens it; the tools do.

#include "core/signallab/SampleReport.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace qv {

class SignalLabView;

class SampleReportView : public QWidget
{
    Q_OBJECT

public:
    explicit SampleReportView(SampleReport report, QWidget* parent = nullptr);

    struct Metrics
    {
        double sideMargin = 20;
        double column = 720;
        int labHeight = 760;
    };
    static Metrics metrics(double width);
    // The hero's title without the brand's prefix.
    static QString heroTitle(const QString& title);
    // 01 … 09, 10, … 100.
    static QString sectionNumber(int position);

    // The hero and the first three sections, without scrolling, contents, lab or closing block.
    static QWidget* preview(const SampleReport& report);

    SignalLabView* lab() const { return lab_; }
    QScrollArea* scroller() const { return scroller_; }
    QWidget* closing() const { return closing_; }
    // Scrolls to a section's block (by id), or to the builder introduction for "builder".
    void scrollToAnchor(const QString& anchor);
    // The anchors of the contents rows, in order.
    QStringList contentsAnchors() const { return anchors_; }

Q_SIGNALS:
    // "Analyze your messages" was pressed.
    void startRequested();
    // The closing block came into view.
    void finished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMetrics();
    void checkClosingInView();

    SampleReport report_;
    QScrollArea* scroller_;
    QWidget* page_;
    QVBoxLayout* stack_;
    QList<QWidget*> columnBlocks_;
    QHash<QString, QWidget*> anchorBlocks_;
    QStringList anchors_;
    SignalLabView* lab_ = nullptr;
    QWidget* closing_ = nullptr;
    bool closingShown_ = false;
};

} // namespace qv

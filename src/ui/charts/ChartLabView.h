#pragma once

// The chart builder: the user picks up to four lines from the report's bucketed timeline (a side's
// message count, or any tracked signal for one person), sees them together on one plot with a legend
// of their ranges, and plays them in from the first bucket to the last, or scrubs with the slider.
//
// Two forms: with a close action (the reveal's sheet) it draws its own header with a Close button and
// a line counter and scrolls itself inside the page gutter; without one (the dossier's chart tab) it
// is the bare builder stack for its host to place. Both open on the two message-count lines unless an
// initial selection is given.

#include "core/charts/ChartLab.h"
#include "core/charts/ChartLabPlayback.h"

#include <functional>
#include <optional>

#include <QColor>
#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace qv {

namespace VitrelUI {
class LazyRows;
} // namespace VitrelUI

class ChartLabPlot;

class ChartLabView : public QWidget
{
    Q_OBJECT

public:
    using Selection = ChartLabSelection;
    static constexpr int maxSeries = ChartLab::maxSeries;

    ChartLabView(TimelineSeries timeline, double width, std::function<void()> onClose = {},
        std::optional<QList<Selection>> initialSelection = std::nullopt, QWidget* parent = nullptr);

    bool isFullWindow() const { return bool(m_onClose); }
    const ChartLab& lab() const { return m_lab; }
    ChartLabPlayback& playback() { return m_playback; }

    // A tap on the side toggle of (signal, side); the legend's remove button.
    void toggle(const Selection& selection);
    void remove(const Selection& selection);

    static QColor colour(ChartLab::Colour colour);

    // Texts as shown, for tests and assistive technologies.
    QString lineCounterText() const;
    QString bucketCounterText() const;
    std::optional<QString> dateRangeText() const;
    bool showsEmptyText() const;
    bool showsMixedCaption() const;
    bool showsLimitReached() const;
    QStringList legendTexts() const;
    // The toggle of a picker row made so far; none for a row not near the screen yet.
    QAbstractButton* sideToggle(const Selection& selection) const;
    QAbstractButton* playButton() const { return m_playButton; }
    QAbstractButton* closeButton() const { return m_closeButton; }
    QSlider* slider() const { return m_slider; }
    ChartLabPlot* plot() const { return m_plot; }

    static const QString emptyText;
    static const QString mixedCaption;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildStack();
    QWidget* buildPlaybackCard();
    QWidget* buildPicker();
    QWidget* makePickerRow(const QString& signal);
    void selectionChanged();
    void playheadChanged();
    void playingChanged();
    void tick();
    void applyGutter(double width);

    ChartLab m_lab;
    ChartLabPlayback m_playback;
    std::function<void()> m_onClose;
    std::optional<QList<Selection>> m_initial;
    QTimer m_ticks;

    QWidget* m_header = nullptr;
    QLabel* m_lineCounter = nullptr;
    QAbstractButton* m_closeButton = nullptr;
    QWidget* m_scrollContent = nullptr;
    QWidget* m_empty = nullptr;
    ChartLabPlot* m_plot = nullptr;
    QWidget* m_caption = nullptr;
    QWidget* m_legend = nullptr;
    QVBoxLayout* m_legendRows = nullptr;
    QAbstractButton* m_playButton = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_bucketCounter = nullptr;
    QLabel* m_dateRange = nullptr;
    QLabel* m_limit = nullptr;
    QStringList m_pickerSignals;
    VitrelUI::LazyRows* m_pickerRows = nullptr;
};

} // namespace qv

/*
 * Lets the user pick measurements for each side, draws them as lines and plays them through the
 * timeline. The lab holds the selection and derives lines, scales and colours from it; the
 * playback holds the playhead and whether it runs. A tap in the picker or legend changes the lab,
 * then selectionChanged rebuilds the legend and goes on to playheadChanged, which redraws the
 * plot, counters and slider. The slider and the play button act on the playback, whose signals
 * lead back to the same refreshes. These read widgets from the whole view, so everything is built
 * before the first one runs.
 */
#include "ui/charts/ChartLabView.h"

#include "core/design/MotionSettings.h"
#include "core/design/VitrelValues.h"
#include "ui/charts/ChartLabPlot.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Hairline.h"
#include "ui/design/LazyRows.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/PressableButton.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSlider>

namespace qv {

const QString ChartLabView::emptyText = QStringLiteral("Pick a measurement below to start.");
const QString ChartLabView::mixedCaption
    = QStringLiteral("Counts and scores do not share a scale, so each line is drawn across its own range. The numbers "
                     "themselves are beside each one below.");

namespace {

using Side = ChartLabSelection::Side;

QColor sideColour(Side side)
{
    return side == Side::you ? Vitrel::Palette::you : Vitrel::Palette::them;
}

// A round pressable button with a symbol in its middle.
class RoundButton : public VitrelUI::PressableButton
{
public:
    RoundButton(QColor fill, QColor ink, double symbolSize, QWidget* parent)
        : PressableButton(parent)
        , m_fill(fill)
        , m_ink(ink)
        , m_symbolSize(symbolSize)
    {
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
    }
    // The face is painted by hand from m_symbol, so a new symbol shows only after a repaint is
    // asked for.
    void setSymbol(QString symbol)
    {
        m_symbol = std::move(symbol);
        update();
    }
    const QString& symbol() const { return m_symbol; }

protected:
    double focusRadius() const override { return Vitrel::Radius::pill; }
    void paintFace(QPainter& painter, const QRectF& rect) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(rect);
        const double s = m_symbolSize;
        // Centres a square of the symbol's size on the face: on a face 34 wide, the play button's
        // symbol of 12 leaves 11 on each side.
        const QRectF box(rect.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
        VitrelPaint::symbol(painter, m_symbol, box, m_ink, m_symbol.startsWith(QLatin1String("chevron")) ? 1.8 : 1.6);
    }

private:
    QColor m_fill, m_ink;
    double m_symbolSize;
    QString m_symbol;
};

// "You" or "Them" on a capsule: filled in the side's colour when on.
class SideToggle : public VitrelUI::PressableButton
{
public:
    SideToggle(ChartLabSelection selection, QWidget* parent)
        : PressableButton(parent)
        , m_selection(std::move(selection))
    {
        setText(m_selection.side == Side::you ? QStringLiteral("You") : QStringLiteral("Them"));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The visible text is the same in each row of the picker, so the accessible name takes the
        // selection's whole label instead.
        setAccessibleName(m_selection.label());
    }
    const ChartLabSelection& selection() const { return m_selection; }

    // Measured on "Them" in the heavier weight whatever the toggle says. Both sides of a row
    // therefore get the same width, and turning one on, which changes its font to DemiBold, does
    // not move its neighbour.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(Vitrel::Typography::label(12, QFont::DemiBold));
        return QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Them")) + 24)),
            int(std::ceil(metrics.height() + 14)));
    }

protected:
    // With this empty, a click still emits clicked but leaves the checked state as it was;
    // PickerRow::refresh sets it from the lab, so a choice the lab turns down does not look
    // chosen.
    void nextCheckState() override { } // the builder decides; a tap only asks
    double focusRadius() const override { return Vitrel::Radius::pill; }

    void paintFace(QPainter& painter, const QRectF& rect) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        const QColor side = sideColour(m_selection.side);
        // The focus ring is the colour of a "Them" fill: with the keyboard on it, the fill stands a gap
        // inside the ring, so the ring shows on every fill.
        const double inset = on && showsFocus() ? VitrelUI::FocusMark::width + 1.5 : 0;
        VitrelPaint::fillAndStrokeInside(painter, rect.adjusted(inset, inset, -inset, -inset), 999,
            on ? side : withOpacity(Qt::white, 0.05), on ? QColor(Qt::transparent) : Vitrel::Palette::stroke);
        // Being on is tested before being disabled: a filled toggle needs the ink that reads on
        // its fill, and the grey is for a disabled toggle that is off.
        QColor ink = side;
        if (on)
            ink = Vitrel::Palette::accentInk;
        else if (!isEnabled())
            ink = Vitrel::Palette::textQuaternary;
        painter.setPen(ink);
        painter.setFont(Vitrel::Typography::label(12, on ? QFont::DemiBold : QFont::Normal));
        painter.drawText(rect, Qt::AlignCenter, text());
    }

private:
    ChartLabSelection m_selection;
};

// A measurement's name on one line, cut with an ellipsis where the row is too narrow: a name is the
// service's text, and a label would widen its row to the whole of it.
VitrelUI::TextLine* nameLine(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* line = new VitrelUI::TextLine(text, parent);
    line->setTextFont(font);
    line->setColor(colour);
    return line;
}

// One measurement of the picker: its name over a hairline, and a toggle for each side.
class PickerRow : public QWidget
{
public:
    explicit PickerRow(const QString& signal)
        : m_signal(signal)
    {
        auto* rowColumn = new QVBoxLayout(this);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(0);
        rowColumn->addWidget(new VitrelUI::Hairline(this));
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 11, 0, 11);
        line->setSpacing(10);
        // The name has the row's stretch, so it takes the spare width and keeps the toggles at the
        // right edge.
        line->addWidget(nameLine(ChartLabSelection::displayLabel(signal), Vitrel::Typography::body(14.5),
                            Vitrel::Palette::textShell, this),
            1);
        line->addSpacing(8);
        for (const Side side : {Side::you, Side::them}) {
            auto* toggle = new SideToggle({signal, side}, this);
            // You is at 0 and Them at 1; toggle() looks them up by the same rule, so the two must
            // change together.
            m_toggles[side == Side::you ? 0 : 1] = toggle;
            line->addWidget(toggle);
        }
        rowColumn->addLayout(line);
    }
    const QString& signal() const { return m_signal; }
    SideToggle* toggle(Side side) const { return m_toggles[side == Side::you ? 0 : 1]; }

    // The toggles keep no state of their own: this copies the lab's answer onto them, from
    // makePickerRow for a new row and from selectionChanged for the rows already made.
    void refresh(const ChartLab& lab)
    {
        for (SideToggle* toggle : m_toggles) {
            // setChecked does not emit clicked, the signal makePickerRow connects to, so a refresh
            // cannot change the selection again.
            toggle->setChecked(lab.isOn(toggle->selection()));
            toggle->setEnabled(!lab.isDisabled(toggle->selection()));
            toggle->update();
        }
    }

private:
    QString m_signal;
    std::array<SideToggle*, 2> m_toggles {};
};

// The small cross that ends a legend row. It shows no text, so selectionChanged gives it an
// accessible name and a tooltip that say which line it removes.
class RemoveButton : public VitrelUI::PressableButton
{
public:
    explicit RemoveButton(QWidget* parent)
        : PressableButton(parent)
    {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    double focusRadius() const override { return Vitrel::Radius::pill; }
    void paintFace(QPainter& painter, const QRectF& rect) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        VitrelPaint::symbol(painter, QStringLiteral("xmark"), QRectF(rect.center() - QPointF(4.5, 4.5), QSizeF(9, 9)),
            Vitrel::Palette::textQuaternary, 1.6);
    }
};

// The short bar that ties a legend row to its line on the plot. The colour is fixed when it is
// made: a changed selection builds new legend rows, so there is no setter.
class Swatch : public QWidget
{
public:
    Swatch(QColor colour, QWidget* parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        setFixedSize(14, 3);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawPath(VitrelPaint::roundedRect(QRectF(rect()), 999));
    }

private:
    QColor m_colour;
};

// Paints just the backdrop of the playback controls; the layout set on it places the controls on
// top.
class Card : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VitrelPaint::card(painter, QRectF(rect()), Vitrel::Palette::surface, 22, Vitrel::Palette::stroke);
    }
};

// The full-window header's backdrop: a translucent bar over the page.
class HeaderBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(Vitrel::Palette::surface, 0.6));
    }
};

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    return VitrelUI::plainLabel(text, font, colour, parent);
}

} // namespace

// `width` gives the full window its first gutter, until resizeEvent puts the real width in its
// place; the other layout does not use it.
ChartLabView::ChartLabView(TimelineSeries timeline, double width, std::function<void()> onClose,
    std::optional<QList<Selection>> initialSelection, QWidget* parent)
    : QWidget(parent)
    , m_lab(std::move(timeline))
    , m_onClose(std::move(onClose))
    , m_initial(std::move(initialSelection))
{
    // Comes before any widget is built, because buildPicker reads the signals from the lab. The
    // initial selection is also kept in m_initial, so that showEvent can offer it again.
    m_lab.open(m_initial);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The full window has a header that stays put above a scrolling page; otherwise the same stack
    // goes straight into the column. The header, the line counter and the scroll content are made
    // in the first branch alone, so code that touches them must check for it.
    if (isFullWindow()) {
        VitrelUI::fillBackground(this, Vitrel::Palette::background);
        m_header = new HeaderBar(this);
        auto* row = new QHBoxLayout(m_header);
        row->setSpacing(12);
        auto* close = new RoundButton(withOpacity(Qt::white, 0.06), Vitrel::Palette::textSecondary, 13, m_header);
        close->setSymbol(QStringLiteral("chevron.down"));
        close->setAccessibleName(QStringLiteral("Close"));
        close->setToolTip(QStringLiteral("Close"));
        m_closeButton = close;
        // Calling an empty std::function throws, so without a callback the click does nothing.
        connect(close, &QAbstractButton::clicked, this, [this] {
            if (m_onClose)
                m_onClose();
        });
        row->addWidget(close);
        row->addWidget(label(QStringLiteral("Build a chart"), Vitrel::Typography::label(16, QFont::DemiBold),
            Vitrel::Palette::textShell, m_header));
        row->addStretch(1);
        m_lineCounter = label(QString(), Vitrel::Typography::mono(12), Vitrel::Palette::textQuaternary, m_header);
        row->addWidget(m_lineCounter);
        column->addWidget(m_header);

        auto* scroll = new QScrollArea(this);
        // No stop of its own: Tab goes through its controls, and it scrolls to the one focused.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        VitrelUI::fillBackground(scroll->viewport(), Vitrel::Palette::background);
        m_scrollContent = new QWidget(scroll);
        auto* padded = new QVBoxLayout(m_scrollContent);
        padded->addWidget(buildStack());
        // Takes up the height left over in a tall window, so the stack stays at the top and is not
        // spread out.
        padded->addStretch(1);
        scroll->setWidget(m_scrollContent);
        column->addWidget(scroll, 1);
        // Writes into the layouts of both the header and the scroll content, so it has to wait
        // until the two exist.
        applyGutter(width);
    } else {
        column->addWidget(buildStack());
    }

    connect(&m_playback, &ChartLabPlayback::playheadChanged, this, &ChartLabView::playheadChanged);
    connect(&m_playback, &ChartLabPlayback::isPlayingChanged, this, &ChartLabView::playingChanged);
    connect(&m_ticks, &QTimer::timeout, this, &ChartLabView::tick);
    // Qt's default coarse timer may be off by up to five percent of its interval, which could make
    // playback uneven.
    m_ticks.setTimerType(Qt::PreciseTimer);
    // The signals report changes from here on, so the starting state is drawn by hand. The first
    // call also runs playheadChanged, which fills the plot, the slider and the counters; the
    // second gives the play button its symbol and name.
    selectionChanged();
    playingChanged();
}

// Builds the part both layouts share, from the plot down to the picker. The empty text, the plot,
// the caption and the legend are all added here, and selectionChanged then decides which of them
// show.
QWidget* ChartLabView::buildStack()
{
    auto* stack = new QWidget(this);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);

    m_empty = label(emptyText, Vitrel::Typography::body(14), Vitrel::Palette::textTertiary, stack);
    // The member is held as a plain widget; the cast holds because label() has just made it a
    // QLabel.
    static_cast<QLabel*>(m_empty)->setAlignment(Qt::AlignCenter);
    // Keeps room where the plot will stand, 200 against the plot's band of 250, so the first pick
    // pushes the controls below down by less.
    m_empty->setMinimumHeight(200);
    column->addWidget(m_empty);

    m_plot = new ChartLabPlot(stack);
    column->addWidget(m_plot);
    m_caption = new VitrelUI::WrappedText(
        mixedCaption, Vitrel::Typography::body(12), Vitrel::Palette::textTertiary, 0, stack);
    column->addWidget(m_caption);
    m_legend = new QWidget(stack);
    m_legendRows = new QVBoxLayout(m_legend);
    m_legendRows->setContentsMargins(0, 0, 0, 0);
    m_legendRows->setSpacing(7);
    column->addWidget(m_legend);

    column->addWidget(buildPlaybackCard());
    column->addWidget(buildPicker());
    return stack;
}

// The controls here change m_playback and nothing else; the counter, the date line and the
// slider's resting place are written back by playheadChanged.
QWidget* ChartLabView::buildPlaybackCard()
{
    auto* card = new Card(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* play = new RoundButton(Vitrel::Palette::accent, Vitrel::Palette::accentInk, 12, card);
    m_playButton = play;
    connect(play, &QAbstractButton::clicked, this, [this] { m_playback.toggle(); });
    row->addWidget(play);
    m_slider = new QSlider(Qt::Horizontal, card);
    // A slider counts in whole steps, so the playhead's 0 to 1 is kept in thousandths: step 250 is
    // a playhead of 0.25.
    m_slider->setRange(0, 1000);
    // The arrows and page keys move the playhead; the mark shows the slider has them.
    VitrelUI::FocusMark::install(m_slider, Vitrel::Radius::tick);
    // The negative margin lets the handle stand out of the groove by 5 above and below: 5 + 4 + 5
    // = 14, the same as its width, so a radius of 7 makes it a circle. Change these numbers
    // together.
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
        "QSlider::sub-page:horizontal { border-radius: 2px; background: %2; }"
        "QSlider::handle:horizontal { width: 14px; margin: -5px 0; border-radius: 7px; background: %3; }")
                                .arg(Vitrel::Palette::trackInactive.name(QColor::HexArgb),
                                    Vitrel::Palette::accent.name(), Vitrel::Palette::textPrimary.name()));
    m_slider->setAccessibleName(QStringLiteral("Playhead"));
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_playback.beginScrub(); });
    // This signal comes while the handle is held, and playheadChanged leaves the slider alone
    // during that time, so a drag does not feed back into itself.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) { m_playback.setPlayhead(value / 1000.0); });
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // Keyboard and page steps move the playhead too, as a drag does.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction) {
            m_playback.beginScrub();
            // When actionTriggered is emitted, the step is already in sliderPosition() but not yet
            // in value(), which would still give the old place. SliderMove is passed over above
            // because sliderMoved already handles drags.
            m_playback.setPlayhead(m_slider->sliderPosition() / 1000.0);
        }
    });
    row->addWidget(m_slider, 1);
    m_bucketCounter = label(QString(), Vitrel::Typography::mono(11.5), Vitrel::Palette::textQuaternary, card);
    row->addWidget(m_bucketCounter);
    column->addLayout(row);
    m_dateRange = label(QString(), Vitrel::Typography::body(12), Vitrel::Palette::textQuaternary, card);
    column->addWidget(m_dateRange);
    return card;
}

QWidget* ChartLabView::buildPicker()
{
    auto* picker = new QWidget(this);
    auto* column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->addWidget(label(QStringLiteral("Measurements"), Vitrel::Typography::label(13, QFont::DemiBold),
        Vitrel::Palette::textSecondary, picker));
    heading->addStretch(1);
    m_limit
        = label(QStringLiteral("Limit reached"), Vitrel::Typography::body(12), Vitrel::Palette::textTertiary, picker);
    heading->addWidget(m_limit);
    column->addLayout(heading);
    // A timeline may name thousands of signals: their rows are made as they come near the screen.
    m_pickerSignals = m_lab.pickerSignals();
    // The callback may run long after this method has returned, so it looks up its signal by index
    // in the member list; a local list would be gone by then.
    m_pickerRows = VitrelUI::LazyRows::alike(size_t(m_pickerSignals.size()), 12,
        [this](size_t index) -> QWidget* { return makePickerRow(m_pickerSignals.at(qsizetype(index))); });
    // A row holds nothing but what the builder keeps: far from the screen it is let go.
    m_pickerRows->releaseFarCells(VitrelUI::LazyRows::madeAtOnce);
    column->addWidget(m_pickerRows);
    return picker;
}

// Runs whenever a row is needed, also for one that was let go before, so a row must be able to
// take its whole state from the lab here.
QWidget* ChartLabView::makePickerRow(const QString& signal)
{
    auto* row = new PickerRow(signal);
    for (const Side side : {Side::you, Side::them}) {
        SideToggle* toggle = row->toggle(side);
        // The captured button has the same name as the method and hides it, which is why the call
        // is written with `this->`.
        connect(toggle, &QAbstractButton::clicked, this, [this, toggle] { this->toggle(toggle->selection()); });
    }
    // A new row starts with both toggles off and enabled, whatever the lab holds, so it is brought
    // up to date before it is handed over.
    row->refresh(m_lab);
    return row;
}

// Each side has two colours, so two lines of one side can be told apart: the first You line is
// drawn in `you`, the second in `caution`.
QColor ChartLabView::colour(ChartLab::Colour colour)
{
    switch (colour) {
    case ChartLab::Colour::youFirst:
        return Vitrel::Palette::you;
    case ChartLab::Colour::youSecond:
        return Vitrel::Palette::caution;
    case ChartLab::Colour::themFirst:
        return Vitrel::Palette::them;
    case ChartLab::Colour::themSecond:
        return Vitrel::Palette::positive;
    }
    // Reached only by a value outside the four cases. As the switch has no default, a compiler can
    // warn when a new colour is not handled.
    return Vitrel::Palette::you;
}

// When the lab returns false there is nothing to refresh: the button needs no setting back either,
// since a click leaves its checked state alone.
void ChartLabView::toggle(const Selection& selection)
{
    if (m_lab.toggle(selection))
        selectionChanged();
}

// The way out of the legend. Unlike toggle, it refreshes without asking the lab whether anything
// changed.
void ChartLabView::remove(const Selection& selection)
{
    m_lab.remove(selection);
    selectionChanged();
}

// Brings everything that depends on the selection up to date. Callers change the lab first,
// because all of it is read back from there.
void ChartLabView::selectionChanged()
{
    // A line removed from the keyboard takes its button with it: the keyboard goes on in the legend.
    const VitrelUI::FocusMark::Keeper keeper(this);
    // The empty text and the plot with its legend take turns: one chosen line is enough to swap
    // them. The caption also needs the chosen lines to be of mixed scales.
    const bool any = !m_lab.selected().isEmpty();
    m_empty->setVisible(!any);
    m_plot->setVisible(any);
    m_legend->setVisible(any);
    m_caption->setVisible(any && m_lab.isMixed());

    // takeAt hands over the layout item, while the row's widget would stay a child of the legend
    // and go on showing, so both are deleted. The swatch, the texts and the button go with their
    // row.
    while (QLayoutItem* item = m_legendRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The widget the next row follows in the Tab chain: the legend itself for the first row, then
    // the remove button of the row before, so Tab goes through the rows from top to bottom.
    QWidget* previous = m_legend;
    for (const Selection& selection : m_lab.selected()) {
        auto* row = new QWidget(m_legend);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new Swatch(colour(m_lab.colour(selection)), row), 0, Qt::AlignVCenter);
        line->addWidget(
            nameLine(selection.label(), Vitrel::Typography::body(12.5), Vitrel::Palette::textSecondary, row));
        line->addWidget(
            label(m_lab.rangeText(selection), Vitrel::Typography::mono(11), Vitrel::Palette::textQuaternary, row));
        line->addStretch(1);
        auto* remove = new RemoveButton(row);
        remove->setAccessibleName(QStringLiteral("Remove ") + selection.label());
        remove->setToolTip(remove->accessibleName());
        // The selection is captured by value, because the loop's reference cannot be relied on by
        // the time of the click, when the lab's list may have changed.
        connect(remove, &QAbstractButton::clicked, this, [this, selection] { this->remove(selection); });
        line->addWidget(remove);
        m_legendRows->addWidget(row);
        // New widgets join the end of the window's Tab chain: each row goes back to its place in it.
        VitrelUI::FocusMark::placeInChain(previous, row);
        previous = remove;
    }

    // Only the rows made so far are children of the picker; a row made later reads the lab then.
    for (QObject* child : m_pickerRows->children())
        if (auto* row = dynamic_cast<PickerRow*>(child))
            row->refresh(m_lab);
    m_limit->setVisible(m_lab.limitReached());
    // The counter belongs to the full window's header; without that header there is none to fill.
    if (m_lineCounter)
        m_lineCounter->setText(lineCounterText());
    // A changed selection means other lines and perhaps other scales, so the plot is drawn again
    // even though the playhead has not moved.
    playheadChanged();
    // Comes after the new rows are in place, since the keyboard can go on only to a button that
    // exists.
    keeper.handOver(m_legend);
    // A line added or removed from the keyboard moves what follows the legend: the control it came from
    // stays in view.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus) && VitrelUI::FocusMark::shows(focus))
        VitrelUI::FocusMark::bringIntoView(focus);
}

// Redraws what depends on the playhead. It runs for playback, for scrubbing and after a change of
// selection, and takes the playhead from m_playback each time instead of being passed one.
void ChartLabView::playheadChanged()
{
    const double playhead = m_playback.playhead();
    QList<ChartLabPlot::Line> lines;
    for (const ChartLab::Line& line : m_lab.lines(playhead))
        lines.append({line.id, line.label, colour(line.colour), line.points});
    // The lines were cut to the playhead above, but the two domains are asked for without it, so
    // playback does not shift the scales.
    m_plot->setLines(std::move(lines), m_lab.isMixed(), m_lab.xDomain(), m_lab.yDomain());
    m_bucketCounter->setText(bucketCounterText());
    const auto range = dateRangeText();
    // With no range the label is hidden, and a hidden widget takes no room in the card's layout.
    m_dateRange->setVisible(range.has_value());
    m_dateRange->setText(range.value_or(QString()));
    // A handle held by the user stays where their hand is. Otherwise it follows the playhead,
    // rounded to the nearest step: 0.2996 gives 300, where cutting off would give 299. The blocker
    // keeps this write from being announced as a change of the slider.
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(std::lround(playhead * 1000)));
    }
}

// The button's face and the timer both follow the playback's state, so they agree whether it was
// changed by a tap, by scrubbing or by reaching the end.
void ChartLabView::playingChanged()
{
    const bool playing = m_playback.isPlaying();
    // The header holds the button under a type it can name, as RoundButton is local to this
    // source. buildPlaybackCard stores a RoundButton there, and the cast relies on it.
    auto* play = static_cast<RoundButton*>(m_playButton);
    play->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    play->setAccessibleName(playing ? QStringLiteral("Pause playback") : QStringLiteral("Play through the timeline"));
    play->setToolTip(play->accessibleName());
    if (playing) {
        m_ticks.start(int(ChartLabPlayback::tickInterval(Vitrel::Motion::reduceMotion()).count()));
    } else {
        m_ticks.stop();
    }
}

void ChartLabView::tick()
{
    // A false from advance() means there is no further step, so the timer stops here without
    // waiting for another signal.
    if (!m_playback.advance()) {
        m_ticks.stop();
        return;
    }
    // The tick interval follows the reduce-motion choice as it is now.
    m_ticks.setInterval(int(ChartLabPlayback::tickInterval(Vitrel::Motion::reduceMotion()).count()));
}

// Offers the initial selection again whenever the view is shown with nothing chosen, also after
// the user has removed every line. If the lab still has nothing selected, the view already shows
// its empty state and needs no refresh.
void ChartLabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_lab.selected().isEmpty()) {
        m_lab.open(m_initial);
        if (!m_lab.selected().isEmpty())
            selectionChanged();
    }
}

void ChartLabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isFullWindow())
        applyGutter(width());
}

// The header and the page get the same side margins, so their edges line up at any width. Layout
// margins are whole numbers, hence the rounding. Call it only in the full window, where both
// widgets exist.
void ChartLabView::applyGutter(double width)
{
    const int gutter = int(std::lround(Vitrel::Metrics::pageGutter(width)));
    m_header->layout()->setContentsMargins(gutter, 12, gutter, 12);
    m_scrollContent->layout()->setContentsMargins(gutter, 20, gutter, 20);
}

QString ChartLabView::lineCounterText() const
{
    return QStringLiteral("%1/%2").arg(m_lab.selected().size()).arg(maxSeries);
}

// The first number grows with the playhead while the second stays put: with 5 of 20 buckets shown,
// it reads 5/20.
QString ChartLabView::bucketCounterText() const
{
    return QStringLiteral("%1/%2").arg(m_lab.shownBuckets(m_playback.playhead())).arg(m_lab.bucketCount());
}

std::optional<QString> ChartLabView::dateRangeText() const
{
    return m_lab.dateRange(m_playback.playhead());
}

bool ChartLabView::showsEmptyText() const
{
    // isHidden gives what selectionChanged last set, even before the window is on the screen;
    // isVisible would be false until then. The two methods below rely on the same thing.
    return !m_empty->isHidden();
}

bool ChartLabView::showsMixedCaption() const
{
    return !m_caption->isHidden();
}

bool ChartLabView::showsLimitReached() const
{
    return !m_limit->isHidden();
}

// Put together from the lab, not read from the widgets, with the same order and the same two texts
// as the rows selectionChanged builds.
QStringList ChartLabView::legendTexts() const
{
    QStringList texts;
    for (const Selection& selection : m_lab.selected())
        texts.append(selection.label() + QStringLiteral(" ") + m_lab.rangeText(selection));
    return texts;
}

// Returns null when the signal has no row at the moment, which is also so for a row not yet made
// or let go far from the screen. The button belongs to its row, so the pointer should not be kept.
QAbstractButton* ChartLabView::sideToggle(const Selection& selection) const
{
    // PickerRow has no Q_OBJECT, so qobject_cast cannot be used on it; dynamic_cast also passes
    // over children that are not rows.
    for (QObject* child : m_pickerRows->children())
        if (auto* row = dynamic_cast<PickerRow*>(child); row && row->signal() == selection.signal)
            return row->toggle(selection.side);
    return nullptr;
}

} // namespace qv

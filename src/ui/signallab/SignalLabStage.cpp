/*
 * Shows the selected signals' lines as a chart with a key and a readout over its top strip, or a
 * message when there is nothing to draw. Changes of lines, display or data go through rebuild(),
 * which stores the state's lines and range, feeds the chart and makes the key again. Progress
 * takes the lighter path through reveal(), which reuses those stored values. Clicks and hovering
 * write to the state, whose signals bring the change back to the widgets. Geometry is set by hand
 * in place().
 */
#include "ui/signallab/SignalLabStage.h"

#include "core/signallab/SignalLabChartMath.h"
#include "core/signallab/SignalLabState.h"
#include "ui/design/KeptFocus.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/SidewaysScroll.h"
#include "ui/design/VitrelPaint.h"
#include "ui/signallab/DashSample.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/LabPieces.h"
#include "ui/signallab/SignalLabChart.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace qv {

namespace {

// The readout paints two right-aligned lines and lets the pointer through to the chart.
class Readout : public QWidget
{
public:
    explicit Readout(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(const QString& month, const QString& span, bool playing)
    {
        month_ = month;
        span_ = span;
        playing_ = playing;
        update();
    }
    // How wide the longer of the two lines is drawn.
    double textWidth() const
    {
        // Measures with the same two fonts that paintEvent() draws with; place() relies on this to
        // keep the key clear of the text.
        return std::max(
            QFontMetricsF(monthFont()).horizontalAdvance(month_), QFontMetricsF(spanFont()).horizontalAdvance(span_));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont monthFont = Readout::monthFont();
        const QFont spanFont = Readout::spanFont();
        const double h1 = QFontMetricsF(monthFont).height();
        const double h2 = QFontMetricsF(spanFont).height();
        p.setFont(monthFont);
        p.setPen(playing_ ? Lab::soft : Lab::fg);
        p.drawText(QRectF(0, 0, width(), h1), Qt::AlignRight | Qt::AlignVCenter, month_);
        p.setFont(spanFont);
        p.setPen(Lab::faint);
        p.drawText(QRectF(0, h1 + 4, width(), h2), Qt::AlignRight | Qt::AlignVCenter, span_);
    }

private:
    static QFont monthFont() { return Lab::mono(15, QFont::Medium); }
    static QFont spanFont() { return Lab::mono(11); }

    QString month_, span_;
    bool playing_ = false;
};

// The panel's colour behind the key: the sunk fill under the first of its sheen, so the key's fades
// melt into it.
QColor behindKey()
{
    // The same 0.018 is the top stop of the gradient in paintEvent(), so the two must change
    // together. Each channel moves 1.8% of the way from the fill to the foreground: 0.10 under
    // 0.90 becomes 0.1144.
    constexpr double sheen = 0.018;
    const QColor under = Lab::sunk, over = Lab::fg;
    return QColor::fromRgbF(float(under.redF() + (over.redF() - under.redF()) * sheen),
        float(under.greenF() + (over.greenF() - under.greenF()) * sheen),
        float(under.blueF() + (over.blueF() - under.blueF()) * sheen));
}

// Room kept between the key's end and the readout's text.
constexpr int keyReadoutGap = 12;

} // namespace

SignalLabStage::SignalLabStage(SignalLabState& state, bool narrow, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , narrow_(narrow)
    , chart_(new SignalLabChart(this))
    , empty_(new QWidget(this))
    , key_(new VitrelUI::SidewaysScroll(behindKey(), this))
    , readout_(new Readout(this))
{
    setMinimumHeight(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The row keeps the size that rebuildKey() gives it, so a long key scrolls instead of being
    // squeezed into the space at hand.
    key_->setWidgetResizable(false);
    key_->setStyleSheet(QStringLiteral("background: transparent;"));

    // The chart reports the pointer to the state alone; hoverChanged then sets the hover on the
    // chart and refreshes the readout, so a hover set elsewhere takes the same path.
    connect(chart_, &SignalLabChart::hoverChanged, &state, [this](std::optional<double> at) { state_.setHover(at); });
    connect(&state, &SignalLabState::linesChanged, this, &SignalLabStage::rebuild);
    connect(&state, &SignalLabState::displayChanged, this, &SignalLabStage::rebuild);
    connect(&state, &SignalLabState::dataChanged, this, &SignalLabStage::rebuild);
    connect(&state, &SignalLabState::progressChanged, this, &SignalLabStage::reveal);
    connect(&state, &SignalLabState::playingChanged, this, &SignalLabStage::refreshReadout);
    connect(&state, &SignalLabState::hoverChanged, this, [this] {
        chart_->setHover(state_.hover());
        refreshReadout();
    });
    rebuild();
}

QString SignalLabStage::tryButtonText() const
{
    return try_ && !try_->isHidden() ? try_->text() : QString();
}

void SignalLabStage::rebuild()
{
    // Stored before anything else, since rebuildKey(), reveal() and refreshReadout() all read
    // these members and not the state's own lines and range.
    lines_ = state_.series();
    range_ = state_.range();
    const int n = int(lines_.size());
    const bool live = SignalLabChartMath::isLive(n);
    SignalLabChart::Inputs in;
    in.lines = lines_;
    in.range = range_;
    in.live = live;
    in.progress = state_.progress();
    in.cutoff = SignalLabChartMath::cutoff(range_, state_.progress(), live);
    in.focus = state_.focus();
    in.smoothed = state_.smoothed();
    in.narrow = narrow_;
    const SignalLabData& data = state_.data();
    if (state_.hasOverlay(SignalLabState::phasesOverlay))
        in.phases = SignalLabMath::phases(data.timestamps(), data.turningPoints());
    if (state_.hasOverlay(SignalLabState::silencesOverlay))
        in.silences = SignalLabMath::silences(data.timestamps(), 14);
    if (state_.hasOverlay(SignalLabState::turnsOverlay))
        in.turns = data.turningPoints();
    // Two cases leave nothing to draw: no lines at all, or lines whose range holds no indices. The
    // chart is then hidden and keeps its earlier inputs, which is why reveal() checks for a hidden
    // chart.
    const bool drawable = n > 0 && !range_.indices.isEmpty();
    chart_->setVisible(drawable);
    if (drawable)
        chart_->setInputs(std::move(in));
    chart_->setHover(state_.hover());
    empty_->setVisible(!drawable);
    if (!drawable)
        rebuildEmptyState();
    rebuildKey();
    refreshReadout();
    // refreshReadout() places the children only if the text width changed, so this call is needed
    // for a key whose size changed while the readout's did not.
    place();
}

void SignalLabStage::rebuildEmptyState()
{
    // The old layout has to go first, because Qt won't install a second one on the same widget.
    // Deleting a layout leaves its widgets alive, so the loop removes them. It takes direct
    // children only: each deletes its own descendants, and a recursive list would still name
    // those.
    delete empty_->layout();
    for (QWidget* child : empty_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    try_ = nullptr;
    auto* column = new QVBoxLayout(empty_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    const QFont font = Lab::sans(14, QFont::Normal);
    // With signals selected, the cause is the stretch of time, so the text points to the chapter;
    // with none, it offers a button that fills the selection.
    if (!state_.selected().isEmpty()) {
        QLabel* text = LabPieces::text(
            QStringLiteral("Nothing was said in this stretch. Choose another chapter."), font, Lab::muted);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text, 0, Qt::AlignHCenter);
    } else {
        column->addWidget(
            LabPieces::text(QStringLiteral("Add a signal to start."), font, Lab::muted), 0, Qt::AlignHCenter);
        const QList<SignalLabData::Lens> lenses = state_.data().lenses();
        // A first lens labelled "Warmth" gives "Try warmth"; without lenses the button reads "Try
        // the defaults".
        const QString target = lenses.isEmpty() ? QStringLiteral("the defaults") : lenses.front().label.toLower();
        LabButton::Look look;
        look.font = font;
        look.textColor = Lab::fg;
        look.underline = true;
        look.padLeft = look.padRight = 0;
        look.height = 22;
        try_ = new LabButton(QStringLiteral("Try ") + target, look);
        connect(try_, &QAbstractButton::clicked, this, [this] {
            state_.setSelected(state_.data().defaultSignals());
            state_.setFocus(std::nullopt);
        });
        column->addWidget(try_, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    VitrelUI::ReadingOrder::place(empty_);
}

// Called at each rebuild of the key, so it may return a different widget every time. When it is
// not set, the restore gets a null pointer.
void SignalLabStage::setFallbackFocus(std::function<QWidget*()> fallback)
{
    fallback_ = std::move(fallback);
}

void SignalLabStage::rebuildKey()
{
    // Pressing an entry focuses its line, which makes the key again: the keyboard stays on that entry
    // (or the one now at its place), rather than going on past the lab as the old key goes.
    const auto entryAt = [this](qsizetype i) -> QWidget* { return keyEntries_.value(i); };
    // Both lookups read the members at the time of the call, so the same pair finds the old
    // entries before the lists are cleared and the new ones at the restore. An index out of range
    // yields null or an empty string.
    const auto label = [this](qsizetype i) { return keyLabels_.value(i); };
    const VitrelUI::KeptFocus kept(key_, keyEntries_.size(), entryAt, label);
    kept.release();
    keyEntries_.clear();
    keyLabels_.clear();
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const std::optional<QString>& focus = state_.focus();
    for (const SignalLabMath::Line& line : lines_) {
        LabButton::Look look;
        look.font = Lab::sans(10.5);
        look.textColor = Lab::soft;
        look.padLeft = look.padRight = 0;
        look.gap = 6;
        look.height = 24;
        look.leadingSize = QSizeF(19, 2);
        // Colour and dash are captured by value, because the painter function lives on in the
        // button after lines_ has been replaced.
        look.leading = [color = Lab::hex(line.tone.color), dash = line.tone.dash](
                           QPainter& p, const QRectF& box) { DashSample::paint(p, box, color, dash); };
        // The comparison is by signal, not by line, so both sides of the focused signal stay at 1
        // and the entries of other signals drop to 0.78. Without a focus all stay at 1.
        look.opacity = !focus || *focus == line.signal.label ? 1 : 0.78;
        auto* entry = new LabButton(line.name, look);
        connect(
            entry, &QAbstractButton::clicked, this, [this, label = line.signal.label] { state_.toggleFocus(label); });
        layout->addWidget(entry);
        keyEntries_.append(entry);
        // Each signal has a line for each side: the side's name tells them apart.
        keyLabels_.append(line.signal.label + QLatin1Char('\n') + line.name);
    }
    // The scroll area doesn't resize its widget here, so the row must take its full size itself.
    // Setting it replaces the old row along with its buttons, to which the lists, cleared above,
    // no longer point.
    row->adjustSize();
    key_->setWidget(row);
    VitrelUI::ReadingOrder::place(row);
    kept.restore(keyEntries_.size(), entryAt, label, fallback_ ? fallback_() : nullptr);
}

// Runs as the reveal progresses and leaves the key and the chart's other inputs alone, moving just
// the cutoff and the readout.
void SignalLabStage::reveal()
{
    const bool live = SignalLabChartMath::isLive(int(lines_.size()));
    if (!chart_->isHidden())
        chart_->setReveal(SignalLabChartMath::cutoff(range_, state_.progress(), live), live, state_.progress());
    refreshReadout();
}

void SignalLabStage::refreshReadout()
{
    const int n = int(lines_.size());
    const bool live = SignalLabChartMath::isLive(n);
    const double cutoff = SignalLabChartMath::cutoff(range_, state_.progress(), live);
    month_ = SignalLabChartMath::monthText(
        SignalLabChartMath::readoutTime(range_, state_.hover(), state_.progress(), live, cutoff));
    span_ = SignalLabChartMath::readoutSpan(n, range_);
    auto* readout = static_cast<Readout*>(readout_);
    // Measured before the new texts go in, so that the comparison below sees whether the width
    // changed.
    const double before = readout->textWidth();
    readout->set(month_, span_, state_.playing());
    // A longer span line (another window) moves the key's end.
    if (readout->textWidth() != before)
        place();
}

// QRect::right() is one less than left plus width, hence the + 1. In a wide stage of 400 the
// readout ends at 384; text 90.3 wide is rounded up to 91, so it starts at 293.
int SignalLabStage::readoutLeft() const
{
    return readout_->geometry().right() + 1 - int(std::ceil(static_cast<Readout*>(readout_)->textWidth()));
}

QRect SignalLabStage::keyRect() const
{
    return key_->geometry();
}

void SignalLabStage::resizeEvent(QResizeEvent*)
{
    place();
}

void SignalLabStage::place()
{
    const int w = width(), h = height();
    chart_->setGeometry(0, 36, w, std::max(0, h - 36));
    empty_->setGeometry(0, 0, w, h);
    const int readoutTop = narrow_ ? 10 : 12;
    const int readoutRight = narrow_ ? 12 : 16;
    // Must be set before readoutLeft() is called below, which works from this geometry. The
    // readout reaches below the chart's top edge at 36, so it is raised above the chart at the
    // end.
    readout_->setGeometry(0, readoutTop, std::max(0, w - readoutRight), 40);
    // The key keeps its distance from the trailing edge, and more where the readout's text is wider
    // than that distance leaves room for, so it never runs under the readout.
    const int keyEnd = std::min(w - (narrow_ ? 104 : 132), readoutLeft() - keyReadoutGap);
    // In a wide stage of 400, text 91 wide allows an end at 281, so the fixed margin wins with 268
    // and the key is 256 wide. Text 120 wide starts at 264, which brings the end to 252 and the
    // key to 240.
    const int keyHeight = key_->widget() ? key_->widget()->sizeHint().height() : 24;
    key_->setGeometry(12, 10, std::max(0, keyEnd - 12), keyHeight);
    readout_->raise();
    key_->raise();
}

void SignalLabStage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const QPainterPath shape = VitrelPaint::roundedRect(box, 12);
    p.fillPath(shape, Lab::sunk);
    // The sheen fades out at half height, and beyond its last stop the gradient stays transparent,
    // so the lower half shows the plain fill.
    QLinearGradient sheen(0, box.top(), 0, box.center().y());
    sheen.setColorAt(0, withOpacity(Lab::fg, 0.018));
    sheen.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillPath(shape, sheen);
    p.setPen(QPen(Lab::hair, 1));
    p.setBrush(Qt::NoBrush);
    // Moving the outline in by half a pixel lets the 1 px pen fill whole pixels inside the widget;
    // the radius shrinks by the same half, from 12 to 11.5, to stay parallel to the fill's edge.
    p.drawPath(VitrelPaint::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
}

} // namespace qv

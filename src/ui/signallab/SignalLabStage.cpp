#include "ui/signallab/SignalLabStage.h"

#include "core/signallab/SignalLabChartMath.h"
#include "core/signallab/SignalLabState.h"
#include "ui/design/VitrelPaint.h"
#include "ui/signallab/DashSample.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/LabPieces.h"
#include "ui/signallab/SignalLabChart.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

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

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont monthFont = Lab::mono(15, QFont::Medium);
        const QFont spanFont = Lab::mono(11);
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
    QString month_, span_;
    bool playing_ = false;
};

// The key of the drawn lines: its entries left to right, wrapping onto another row where the room
// runs out, so that every line is named however many are drawn.
class LineKey : public QWidget
{
public:
    static constexpr int entryGap = 12;
    static constexpr int rowGap = 2;

    using QWidget::QWidget;

    void setEntries(const QList<LabButton*>& entries)
    {
        qDeleteAll(entries_);
        entries_ = entries;
        for (LabButton* entry : entries_) {
            entry->setParent(this);
            entry->show();
        }
        walk(width(), true);
    }
    // The height of the rows at `width`; 0 with no entries.
    int heightFor(int width) const { return walk(width, false); }

protected:
    void resizeEvent(QResizeEvent*) override { walk(width(), true); }

private:
    int walk(int width, bool place) const
    {
        int x = 0, y = 0, rowHeight = 0;
        for (LabButton* entry : entries_) {
            const QSize hint = entry->sizeHint();
            const int w = std::min(hint.width(), std::max(width, 0));
            if (x > 0 && x + w > width) {
                x = 0;
                y += rowHeight + rowGap;
                rowHeight = 0;
            }
            if (place)
                entry->setGeometry(x, y, w, hint.height());
            x += w + entryGap;
            rowHeight = std::max(rowHeight, hint.height());
        }
        return entries_.isEmpty() ? 0 : y + rowHeight;
    }

    QList<LabButton*> entries_;
};

} // namespace

SignalLabStage::SignalLabStage(SignalLabState& state, bool narrow, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , narrow_(narrow)
    , chart_(new SignalLabChart(this))
    , empty_(new QWidget(this))
    , key_(new LineKey(this))
    , readout_(new Readout(this))
{
    setMinimumHeight(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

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
    place();
}

void SignalLabStage::rebuildEmptyState()
{
    delete empty_->layout();
    for (QWidget* child : empty_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    try_ = nullptr;
    auto* column = new QVBoxLayout(empty_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    const QFont font = Lab::sans(14, QFont::Normal);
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
}

void SignalLabStage::rebuildKey()
{
    keyEntries_.clear();
    const std::optional<QString>& focus = state_.focus();
    for (const SignalLabMath::Line& line : lines_) {
        LabButton::Look look;
        look.font = Lab::sans(10.5);
        look.textColor = Lab::soft;
        look.padLeft = look.padRight = 0;
        look.gap = 6;
        look.height = 24;
        look.leadingSize = QSizeF(19, 2);
        look.leading = [color = Lab::hex(line.tone.color), dash = line.tone.dash](
                           QPainter& p, const QRectF& box) { DashSample::paint(p, box, color, dash); };
        look.opacity = !focus || *focus == line.signal.label ? 1 : 0.78;
        auto* entry = new LabButton(line.name, look);
        connect(
            entry, &QAbstractButton::clicked, this, [this, label = line.signal.label] { state_.toggleFocus(label); });
        keyEntries_.append(entry);
    }
    static_cast<LineKey*>(key_)->setEntries(keyEntries_);
}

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
    static_cast<Readout*>(readout_)->set(month_, span_, state_.playing());
}

void SignalLabStage::resizeEvent(QResizeEvent*)
{
    place();
}

int SignalLabStage::chartTop(int keyHeight)
{
    return keyTop + std::max(keyHeight, keyRowHeight) + 2;
}

void SignalLabStage::place()
{
    const int w = width(), h = height();
    const int keyRight = narrow_ ? 104 : 132;
    const int keyWidth = std::max(0, w - 12 - keyRight);
    const int keyHeight = static_cast<LineKey*>(key_)->heightFor(keyWidth);
    key_->setGeometry(12, keyTop, keyWidth, keyHeight);
    // One row of the key leaves the chart its usual place; each further row moves the chart down.
    const int top = chartTop(keyHeight);
    chart_->setGeometry(0, top, w, std::max(0, h - top));
    empty_->setGeometry(0, 0, w, h);
    const int readoutTop = narrow_ ? 10 : 12;
    const int readoutRight = narrow_ ? 12 : 16;
    readout_->setGeometry(0, readoutTop, std::max(0, w - readoutRight), 40);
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
    QLinearGradient sheen(0, box.top(), 0, box.center().y());
    sheen.setColorAt(0, withOpacity(Lab::fg, 0.018));
    sheen.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillPath(shape, sheen);
    p.setPen(QPen(Lab::hair, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(VitrelPaint::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
}

} // namespace qv

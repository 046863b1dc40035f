/*
 * Paints one black-screen frame from prepared images and decides when it must be painted again.
 * Model signals lead to refresh(), which rebuilds the card or the lines, repaints and arms the
 * single-shot ticker; each timeout repaints and arms it anew. Painting and scheduling both take a
 * fresh moment(), and the static functions turn that snapshot into opacity and waiting time
 * without touching the widget. Because the schedule sleeps through still stretches, its idea of
 * when motion starts has to agree with visibility().
 */
#include "ui/stage/BlackoutFrameView.h"

#include "core/stage/CinematicPacing.h"
#include "core/util/Clock.h"
#include "core/util/Settings.h"
#include "ui/design/Vitrel.h"
#include "ui/design/chart/ImagePool.h"
#include "ui/stage/FindingExhibit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <QLayout>
#include <QPainter>
#include <QRadialGradient>

namespace qv {

namespace {

constexpr double staggerMs = BlackoutLines::staggerSeconds * 1000;

double clamp01(double x)
{
    return x > 0 ? std::min(x, 1.0) : 0.0;
}

// The fade-out alone: 1 until the last 2.5 s of the step, then a half-cosine down to 0 at its end.
double fadeOut(const BlackoutFrameView::Moment& m)
{
    if (!m.fadesOut)
        return 1;
    const double total = std::max(m.timing.total, 1.0);
    // A short step must not start fading out before its lines have had a chance to show: with a
    // lead of 500 and a total of 3000, the last 2.5 s would begin at 500, but the fade waits until
    // 740 and is squeezed into 2260 ms.
    const double start = std::max(m.timing.lead + 240, total - CinematicPacing::blackoutFadeOutMs);
    const double span = total - start;
    // A span under 1 ms is not divided by, so a step too short for a fade gives a plain clamped
    // difference instead of a huge or negative quotient.
    const double remaining = clamp01(span >= 1 ? (total - m.elapsedMs) / span : total - m.elapsedMs);
    return (1 - std::cos(remaining * std::numbers::pi)) / 2;
}

} // namespace

BlackoutFrameView::BlackoutFrameView(RevealModel& model, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clock_(clock)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_.setSingleShot(true);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        update();
        schedule();
    });
    for (auto signal : {&RevealModel::indexChanged, &RevealModel::beatIndexChanged})
        connect(&model_, signal, this, &BlackoutFrameView::followStep);
    for (auto signal : {&RevealModel::findingsChanged, &RevealModel::blackoutBeatsChanged})
        connect(&model_, signal, this, &BlackoutFrameView::refresh);
    // The restarted clock ends the wait set by followStep(). The flag has to be cleared before
    // schedule(), which returns at once while it is set.
    connect(&model_, &RevealModel::clockKeyChanged, this, [this] {
        awaitsStep_ = false;
        update();
        schedule();
    });
    // Switching reduced motion changes the answer of nextChangeMs(), so the ticker is rearmed as
    // well as the frame repainted.
    Settings::shared().follow(Settings::reduceMotionKey, this, [this] {
        update();
        schedule();
    });
    refresh();
}

BlackoutFrameView::~BlackoutFrameView()
{
    // The card's pixels go back to the pool, where a later card can draw into them.
    ImagePool::recycle(std::move(card_));
}

double BlackoutFrameView::cardOffer(double stageWidth)
{
    return std::min(stageWidth - 80, 780.0);
}

double BlackoutFrameView::visibility(int i, const Moment& m)
{
    if (m.reduceMotion)
        return 1;
    const double since = m.fadeInMs - m.timing.lead - std::max(i, 0) * staggerMs;
    const double t = clamp01(m.timing.fadeIn >= 1 ? since / m.timing.fadeIn : since);
    const double in = 1 - std::pow(1 - t, 3);
    // The lower of the two curves wins, so a fade-out that starts while lines are still arriving
    // takes over without a jump.
    return clamp01(std::min(in, fadeOut(m)));
}

bool BlackoutFrameView::isMoving(int lineCount, const Moment& m)
{
    if (m.reduceMotion || lineCount <= 0)
        return false;
    // The last line finishes latest, so it decides when the fade-in is over: three lines with a
    // lead of 500 and a fade-in of 1000 keep moving until 1720 ms.
    const double inEnd = m.timing.lead + m.timing.fadeIn + (lineCount - 1) * staggerMs;
    if (m.fadeInMs >= m.timing.lead && m.fadeInMs < inEnd)
        return true;
    if (!m.fadesOut)
        return false;
    // This start mirrors the one in fadeOut(). If one changes without the other, the ticker sleeps
    // through part of the fade or repaints a still frame.
    const double outStart = std::max(m.timing.lead + 240, m.timing.total - CinematicPacing::blackoutFadeOutMs);
    return m.elapsedMs >= outStart && m.elapsedMs < m.timing.total;
}

std::optional<double> BlackoutFrameView::nextChangeMs(int lineCount, const Moment& m)
{
    if (m.reduceMotion || lineCount <= 0)
        return std::nullopt;
    if (isMoving(lineCount, m))
        return 0.0;
    if (m.fadeInMs < m.timing.lead)
        return m.timing.lead - m.fadeInMs;
    if (m.fadesOut) {
        const double outStart = std::max(m.timing.lead + 240, m.timing.total - CinematicPacing::blackoutFadeOutMs);
        if (m.elapsedMs < outStart)
            return outStart - m.elapsedMs;
    }
    return std::nullopt;
}

BlackoutFrameView::Moment BlackoutFrameView::moment() const
{
    Moment m;
    m.timing = model_.blackoutTiming();
    m.fadesOut = model_.autoplay() && !model_.isPaused();
    m.reduceMotion = Settings::shared().reduceMotion();
    // The clock still runs for the step being left: the new frame has not begun.
    if (awaitsStep_)
        return m;
    const QDateTime now = clock_.now();
    m.elapsedMs = model_.elapsed(now) * 1000;
    // During a pause the model's elapsed time stands still, so the time since the pause is added
    // by hand. Paused at 800 ms and looked at 300 ms later, the fade-in counts 1100; after
    // resuming, elapsed time goes on from 800 and the latch holds 1100 until the clock catches up.
    double running = m.elapsedMs;
    if (model_.isPaused() && model_.pausedAt())
        running += std::max<qint64>(0, model_.pausedAt()->msecsTo(now));
    fadeInLatchMs_ = std::max(fadeInLatchMs_, running);
    m.fadeInMs = fadeInLatchMs_;
    return m;
}

QString BlackoutFrameView::frameKey() const
{
    return QString::number(model_.index()) + QLatin1Char('-') + QString::number(model_.beatIndex());
}

void BlackoutFrameView::followStep()
{
    // The comparison has to come before refresh(), which overwrites key_ with the new frame's key.
    if (frameKey() != key_)
        awaitsStep_ = true;
    refresh();
}

void BlackoutFrameView::refresh()
{
    const QString key = frameKey();
    if (key != key_) {
        key_ = key;
        // Without this reset the new frame would inherit the previous one's progress and appear
        // without its lead or fade-in.
        fadeInLatchMs_ = 0;
    }
    rebuild();
    update();
    schedule();
}

void BlackoutFrameView::rebuild()
{
    lines_ = BlackoutLines();
    // The old card is handed back first, then replaced by a null image, which paintEvent() reads
    // as a card still to be drawn.
    ImagePool::recycle(std::move(card_));
    card_ = QImage();
    finding_.reset();
    const QSizeF stage = size();
    if (stage.isEmpty())
        return;
    // A finding takes precedence over a beat, and the beat's lines are laid out just when there is
    // no finding.
    if (std::optional<FindingFrame> finding = model_.currentFinding()) {
        finding_ = std::move(finding);
        // The card is drawn for the stage's width: not for the size a view has before its stage gives
        // it one, as it would be drawn again at once.
        if (testAttribute(Qt::WA_Resized))
            drawCard();
    } else if (const std::optional<CinematicCopy::Beat> beat = model_.currentBeat()) {
        lines_ = BlackoutLines(beat->lines, stage, false);
    }
}

void BlackoutFrameView::drawCard()
{
    ImagePool::recycle(std::move(card_));
    card_ = QImage();
    const QSizeF stage = size();
    FindingExhibit card(*finding_, cardOffer(stage.width()));
    // The card is a temporary widget that is rendered but not shown, so its layout has to be
    // activated by hand: once before its minimum width is read, and again after the resize so its
    // children take their final places.
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.layout()->activate();
    const int w = card.minimumWidth();
    const int h = card.hasHeightForWidth() ? card.heightForWidth(w) : card.sizeHint().height();
    card.resize(w, h);
    card.layout()->activate();
    const double ratio = devicePixelRatioF();
    // Only what the stage shows of the card is drawn: a card taller than the stage (a reply's text of
    // thousands of lines) stands centred with its ends past the stage's edges.
    const int shown = std::clamp(int(std::ceil(stage.height())), 1, std::max(1, h));
    // A card 1000 tall on a stage 600 high shows 600 of its rows, starting at row 200, so equal
    // parts are cut from both ends.
    const int top = (h - shown) / 2;
    // Into memory kept from an earlier card where one of this size was drawn (a fresh image waits
    // on its page faults first).
    card_ = ImagePool::take((QSizeF(w, shown) * ratio).toSize(), ratio);
    // The region's top-left lands at the image's origin, so the cut-out part fills the image from
    // its top edge. Passing DrawChildren alone leaves out the widget's window background.
    card.render(&card_, QPoint(), QRegion(0, top, w, shown), QWidget::DrawChildren);
    cardRatio_ = ratio;
    cardWhole_ = shown == h;
    cardStageWidth_ = stage.width();
    cardBox_ = QRectF((stage.width() - w) / 2, (stage.height() - shown) / 2, w, shown);
}

void BlackoutFrameView::schedule()
{
    if (awaitsStep_)
        return;
    // The card fades as a single line, without any stagger. A frame with neither card nor lines
    // counts 0, which stops the ticker.
    const int count = showsCard() ? 1 : int(lines_.lines().size());
    const std::optional<double> next = nextChangeMs(count, moment());
    if (!next) {
        ticker_.stop();
        return;
    }
    // While something moves the wait is 0 and becomes 16 ms, about 60 repaints a second. A longer
    // wait is rounded up so the timer does not fire ahead of the change, and one beyond a minute
    // is simply asked for again after that minute.
    ticker_.start(std::clamp(int(std::ceil(*next)), 16, 60'000));
}

QImage BlackoutFrameView::topGlow(QSize size, double ratio)
{
    // The size now and the one before, most recent first: a window moved between two sizes finds both.
    constexpr size_t kept = 2;
    static std::vector<QImage> glows;
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    const auto found = std::find_if(glows.begin(), glows.end(),
        [&](const QImage& glow) { return glow.size() == pixels && glow.devicePixelRatio() == ratio; });
    if (found != glows.end()) {
        // The hit moves to the front while the others keep their order, so the back entry stays
        // the one least recently asked for. The returned image shares its pixels with the kept
        // one.
        std::rotate(glows.begin(), found, found + 1);
        return glows.front();
    }
    QImage glow(pixels, QImage::Format_ARGB32_Premultiplied);
    glow.setDevicePixelRatio(ratio);
    glow.fill(Qt::transparent);
    {
        // The painter must end with this block, before the finished image is copied into the cache
        // and returned.
        QPainter p(&glow);
        const int w = size.width();
        const int h = size.height();
        // The glow is centred on the top edge and reaches 0.62 of the longer side: 992 points on a
        // stage of 1600 by 900. The floor of 1 keeps the radius positive for an empty size.
        QRadialGradient g(QPointF(w / 2.0, 0), std::max(0.62 * std::max(w, h), 1.0));
        g.setColorAt(0, withOpacity(Vitrel::Palette::Stage::glow, 0.1));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRect(0, 0, w, h), g);
    }
    if (glows.size() == kept)
        glows.pop_back();
    glows.insert(glows.begin(), glow);
    return glow;
}

void BlackoutFrameView::resizeEvent(QResizeEvent*)
{
    // Dropping the glow defers the work: the next paint fetches one for the new size.
    glow_ = QImage();
    // Only the height changed and the whole card still fits: the card stays as drawn, centred anew.
    if (showsCard() && !card_.isNull() && cardWhole_ && cardStageWidth_ == width() && cardBox_.height() <= height()) {
        cardBox_.moveTop((height() - cardBox_.height()) / 2);
        return;
    }
    rebuild();
}

void BlackoutFrameView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double ratio = devicePixelRatioF();
    if (glow_.isNull() || glow_.devicePixelRatio() != ratio)
        glow_ = topGlow(size(), ratio);
    p.drawImage(QPointF(0, 0), glow_);
    const Moment m = moment();
    if (showsCard()) {
        // This covers a card that rebuild() put off because the view had no size yet, and a move
        // to a screen with another pixel ratio.
        if (card_.isNull() || cardRatio_ != devicePixelRatioF())
            drawCard();
        const double v = visibility(0, m);
        if (v > 0) {
            p.setOpacity(v);
            // At half visibility the card sits 14 points below its place, and it reaches cardBox_
            // exactly when fully visible.
            p.drawImage(cardBox_.topLeft() + QPointF(0, (1 - v) * cardRise), card_);
        }
        return;
    }
    lines_.paint(p, devicePixelRatioF(), [&m](int i) { return visibility(i, m); });
}

} // namespace qv

/*
 * Plays a clip behind a dark shade and reports once when the intro is over. The player and a timed
 * wait run side by side, and whichever is done first reaches finish(), which ignores the other.
 * Each decoded frame is graded on arrival and replaces the last one; painting scales it and lays a
 * cached shade on top. The wait holds a pointer to the widget, so it must be cancelled before the
 * widget goes.
 */
#include "ui/stage/IntroVideo.h"

#include "core/util/BundleInfo.h"
#include "core/util/Clock.h"

#include <algorithm>

#include <QPainter>
#include <QRadialGradient>
#include <qcoro/qcorotask.h>

namespace qv {

namespace {

// Runs a fire-and-forget wait; it catches its own cancellation.
QCoro::Task<void> waitThen(Sleeper& sleeper, CancellationToken token, std::function<void()> then)
{
    // The token and the callback are taken by value, so the coroutine keeps them after the caller
    // has returned; the sleeper is a reference and must outlive the wait.
    try {
        co_await sleeper.sleep(IntroVideo::fallback, token);
    } catch (const Cancelled&) {
        co_return;
    }
    // A cancel may arrive after the sleep has ended, and the callback must not run on a destroyed
    // widget.
    if (!token.isCancelled())
        then();
}

} // namespace

IntroVideo::IntroVideo(const Services& services, QWidget* parent)
    : QWidget(parent)
    , player_(services.makePlayer ? services.makePlayer() : nullptr)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(QString());
    if (player_) {
        // Connected before play(), so nothing signalled while the player starts is missed.
        connect(player_.get(), &IntroPlayer::frameReady, this, [this](const QImage& frame) {
            frame_ = graded(frame);
            update();
        });
        connect(player_.get(), &IntroPlayer::ended, this, &IntroVideo::finish);
        player_->play(url());
    }
    // Started with or without a player, so the intro ends even when no clip can be shown.
    runFallback(services.sleeper ? *services.sleeper : Sleeper::system(), fallbackRun_.token());
}

IntroVideo::~IntroVideo()
{
    // Cancelled directly instead of through finish(), which would emit ended.
    fallbackRun_.cancel();
    if (player_)
        player_->stop();
}

const QUrl& IntroVideo::url()
{
    // Read on the first call only; a later change to the environment variable has no effect in
    // this process.
    static const QUrl address = urlFor(BundleInfo::siteBaseUrl(), qEnvironmentVariable("QV_INTRO_CLIP"));
    return address;
}

QUrl IntroVideo::urlFor(const QUrl& siteBase, const QString& override)
{
    // An override of nothing but spaces counts as none; a path such as /tmp/a.mp4 becomes a file
    // URL.
    if (!override.trimmed().isEmpty())
        return QUrl::fromUserInput(override.trimmed(), QString(), QUrl::AssumeLocalFile);
    QUrl address = siteBase;
    // This replaces the base's own path instead of adding to it, so a base path of /en would be
    // dropped.
    address.setPath(clipPath);
    address.setQuery(QString());
    address.setFragment(QString());
    return address;
}

QImage IntroVideo::graded(const QImage& frame)
{
    // The fixed 32-bit format is what lets each row be read as QRgb below. Writing through
    // scanLine detaches the image, so the caller's frame keeps its pixels.
    QImage image = frame.convertToFormat(QImage::Format_RGB32);
    constexpr double saturation = 1.1;
    constexpr double contrast = 1.06;
    const auto clampByte = [](double v) { return int(std::clamp(v, 0.0, 255.0) + 0.5); };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const double r = qRed(px), g = qGreen(px), b = qBlue(px);
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            // Saturation moves a channel away from the luma, then contrast moves it away from
            // mid-grey. A grey of 200 equals its luma, so only contrast acts: 72.5 * 1.06 + 127.5
            // = 204.35, stored as 204. White reaches 262.65 and is clamped to 255.
            const auto adjust = [&](double c) { return ((luma + saturation * (c - luma)) - 127.5) * contrast + 127.5; };
            line[x] = qRgb(clampByte(adjust(r)), clampByte(adjust(g)), clampByte(adjust(b)));
        }
    }
    return image;
}

void IntroVideo::finish()
{
    if (ended_)
        return;
    // Set before emitting, so a second call, even one made from a slot of ended, returns at once.
    // The player is not stopped here, only in the destructor.
    ended_ = true;
    fallbackRun_.cancel();
    Q_EMIT ended();
}

void IntroVideo::runFallback(Sleeper& sleeper, CancellationToken token)
{
    waitThen(sleeper, token, [this] { finish(); });
}

const QImage& IntroVideo::shade()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The ratio is compared as well, since 1200 pixels may be 1200 points at 1.0 or 600 at 2.0.
    if (shade_.size() == pixels && shade_.devicePixelRatio() == ratio)
        return shade_;
    // The first black screen of every opening of a window has the clip; its shade is kept for the next.
    static QImage shared;
    if (shared.size() == pixels && shared.devicePixelRatio() == ratio) {
        shade_ = shared;
        return shade_;
    }
    shade_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    shade_.setDevicePixelRatio(ratio);
    shade_.fill(Qt::transparent);
    QPainter p(&shade_);
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    p.fillRect(area, QColor(0, 0, 0, int(0.38 * 255 + 0.5)));
    // The vignette: clear inside 80 points, darkening to 0.82 at 720 points from (0.5, 0.42).
    QRadialGradient vignette(QPointF(area.width() * 0.5, area.height() * 0.42), 720);
    vignette.setColorAt(80.0 / 720, QColor(0, 0, 0, 0));
    // A straight ramp would already reach 0.41 at this midpoint of 400 points; 0.28 keeps the
    // middle lighter.
    vignette.setColorAt((80.0 + 720) / 2 / 720, QColor(0, 0, 0, int(0.28 * 255 + 0.5)));
    vignette.setColorAt(1, QColor(0, 0, 0, int(0.82 * 255 + 0.5)));
    p.fillRect(area, vignette);
    QLinearGradient fall(area.topLeft(), area.bottomLeft());
    fall.setColorAt(0, QColor(0, 0, 0, int(0.5 * 255 + 0.5)));
    fall.setColorAt(0.34, QColor(0, 0, 0, 0));
    fall.setColorAt(1, QColor(0, 0, 0, int(0.86 * 255 + 0.5)));
    p.fillRect(area, fall);
    // Ended before the copy, so the drawing is complete and both images can share the same pixels.
    p.end();
    shared = shade_;
    return shade_;
}

void IntroVideo::resizeEvent(QResizeEvent*)
{
    shade_ = QImage();
}

void IntroVideo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!frame_.isNull() && width() > 0 && height() > 0) {
        // Aspect fill, then 1.035 larger about the centre; the overflow is cropped.
        const QSizeF source = frame_.size();
        // A 1920 x 1080 frame in a 960 x 1080 widget needs 0.5 across and 1.0 down; the larger
        // wins, times 1.035, and the frame is drawn 1987.2 wide from x = -513.6.
        const double scale = std::max(width() / source.width(), height() / source.height()) * 1.035;
        const QSizeF drawn = source * scale;
        const QRectF target(
            (width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
        p.setOpacity(0.58);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, frame_);
        // Restored so the shade is laid on at full strength; before the first frame, the shade is
        // all that is painted.
        p.setOpacity(1);
    }
    p.drawImage(QPointF(0, 0), shade());
}

} // namespace qv

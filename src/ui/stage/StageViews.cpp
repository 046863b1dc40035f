/*
 * Keeps one replaceable factory for each of three kinds of view and makes views through them. A
 * set function stores a factory, and the matching make function calls it, or builds a Placeholder
 * when none is stored. The choice is made at each make call, so installing a factory later does
 * not change views that already exist.
 */
#include "ui/stage/StageViews.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QPainter>
#include <QWidget>

namespace qv::StageViews {

namespace {

// A quiet panel that names the view it stands in for, with a progress line along its bottom.
class Placeholder : public QWidget
{
public:
    Placeholder(const QString& text, double height, double progress)
        : text_(text)
        , progress_(progress)
    {
        setObjectName(QStringLiteral("stagePlaceholder"));
        // The fraction of the height is dropped, and sizeHint() reads this minimum back, so the
        // two agree.
        setMinimumHeight(int(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return QSize(320, minimumHeight()); }
    void setProgress(double p)
    {
        progress_ = p;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VitrelPaint::card(
            p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Vitrel::Palette::inset, 12, Vitrel::Palette::stroke);
        VitrelPaint::fittedText(p, QRectF(rect()).adjusted(16, 0, -16, 0), text_, Vitrel::Typography::body(13),
            Vitrel::Palette::textTertiary, 0.8, Qt::AlignCenter);
        // Progress is limited here rather than when it is stored, so a value outside 0 to 1 cannot
        // draw past the panel. At a width of 320, 0.25 fills 80 and 1.4 fills the full 320.
        p.fillRect(QRectF(0, height() - 2, width() * std::clamp(progress_, 0.0, 1.0), 2),
            withOpacity(Vitrel::Palette::accent, 0.6));
    }

private:
    QString text_;
    double progress_;
};

SceneChartFactory& sceneChartFactory()
{
    // A static inside the function is made on first use, so a factory can be installed even while
    // other global objects are still being set up. The two functions below follow the same
    // pattern.
    static SceneChartFactory factory;
    return factory;
}

RibbonFactory& ribbonFactory()
{
    static RibbonFactory factory;
    return factory;
}

ExhibitFactory& exhibitFactory()
{
    static ExhibitFactory factory;
    return factory;
}

ProgressView placeholder(const QString& text, double height, double progress)
{
    auto* view = new Placeholder(text, height, progress);
    // The setter holds a plain pointer to the view, so it must not be called once the widget has
    // been deleted. The view has no parent yet; whoever receives it has to place it.
    return {view, [view](double p) { view->setProgress(p); }};
}

} // namespace

void setSceneChart(SceneChartFactory factory)
{
    sceneChartFactory() = std::move(factory);
}

void setRibbonChart(RibbonFactory factory)
{
    ribbonFactory() = std::move(factory);
}

void setExhibit(ExhibitFactory factory)
{
    exhibitFactory() = std::move(factory);
}

QWidget* makeSceneChart(const SceneChartArgs& args)
{
    if (sceneChartFactory())
        return sceneChartFactory()(args);
    // Only the widget is returned, so nothing can move the progress afterwards; the fixed 1 draws
    // the line at full width.
    return placeholder(QStringLiteral("Scene chart"), args.chartHeight, 1).widget;
}

ProgressView makeRibbonChart(const RibbonArgs& args)
{
    if (ribbonFactory())
        return ribbonFactory()(args);
    return placeholder(QStringLiteral("Signal ribbon"), args.height, args.progress);
}

ProgressView makeExhibit(const ExhibitArgs& args)
{
    if (exhibitFactory())
        return exhibitFactory()(args);
    return placeholder(QStringLiteral("Exhibit ") + QString::number(args.chapter), 320, args.progress);
}

} // namespace qv::StageViews

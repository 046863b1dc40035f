#include "ui/design/Tooltip.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

namespace qv::VitrelUI::Tooltip {

namespace {

// Room left around a tip's text on its screen: the tip's frame and margins, with some to spare.
constexpr int chrome = 32;
// The width, in average letters, a line too wide for the screen is wrapped at: what the toolkit
// chooses for a wide tip it wraps between words.
constexpr int readingLetters = 80;

bool breaksLine(QChar c)
{
    return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// `line` in pieces no wider than `width`, broken between words or, in a run without a space, anywhere.
QStringList wrapped(const QString& line, const QFont& font, double width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
        piece.setLineWidth(width);
        pieces << line.mid(piece.textStart(), piece.textLength());
    }
    layout.endLayout();
    return pieces;
}

// Each line of `text` wider than `room` wrapped at a reading width; the others stay as they are, so a
// tip that fits its screen shows exactly as given.
QString fitted(const QString& text, const QFont& font, int room)
{
    const QFontMetricsF metrics(font);
    const double width = std::min(double(room), metrics.averageCharWidth() * readingLetters);
    QString out;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !breaksLine(text.at(end)))
            ++end;
        const QString line = text.mid(start, end - start);
        out += metrics.horizontalAdvance(line) > room ? wrapped(line, font, width).join(QLatin1Char('\n')) : line;
        if (end < text.size())
            out += text.at(end);
        start = end + 1;
    }
    return out;
}

// The tip moved and, when it must, cut so that it lies within `room`.
void keepWithin(QWidget* tip, const QRect& room)
{
    const QSize size = tip->size().boundedTo(room.size());
    if (size != tip->size())
        tip->resize(size);
    const QPoint at(std::clamp(tip->x(), room.left(), room.right() + 1 - size.width()),
        std::clamp(tip->y(), room.top(), room.bottom() + 1 - size.height()));
    if (at != tip->pos())
        tip->move(at);
}

// A widget's own tooltip, shown the one way.
class WidgetTips : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTip().isEmpty())
            return false;
        show(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget, {}, widget->toolTipDuration());
        event->accept();
        return true;
    }
};

// Every widget's tooltip goes through the filter from the start of the application.
void installWidgetTips()
{
    QCoreApplication::instance()->installEventFilter(new WidgetTips(QCoreApplication::instance()));
}
Q_COREAPP_STARTUP_FUNCTION(installWidgetTips)

} // namespace

QString bounded(const QString& text)
{
    return TextBound::boundedToLines(text, maxLetters, maxLines);
}

void show(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect, int msecDisplayTime)
{
    QString shown = bounded(text);
    if (shown.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (!room.isEmpty())
        shown = fitted(shown, QToolTip::font(), std::max(1, room.width() - chrome));
    // The toolkit reads a text that looks like markup as markup: such a text is escaped, its lines kept.
    if (Qt::mightBeRichText(shown))
        shown = QStringLiteral("<p style='white-space:pre'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
    QToolTip::showText(globalPos, shown, widget, rect, msecDisplayTime);
    if (QWidget* tip = shownTip(); tip && !room.isEmpty())
        keepWithin(tip, room);
}

QWidget* shownTip()
{
    if (!QToolTip::isVisible())
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits("QTipLabel"))
            return top;
    return nullptr;
}

} // namespace qv::VitrelUI::Tooltip

/*
 * Lays out, paints and hit-tests the rows of the read history. geometry() is the single source of
 * positions: sizeHint() takes its height, paint() draws into its boxes, and editorEvent() and
 * helpEvent() test the pointer against them, so a layout change belongs there. Row data comes from
 * the HistoryListModel given at construction, with the index supplying only the row number.
 * Buttons are not live widgets in the list; paint() renders cached off-screen ones, and
 * editorEvent() turns a press and release on the same row's button into actionClicked().
 */
#include "ui/library/HistoryRowDelegate.h"

#include "core/library/ReadTitles.h"
#include "ui/design/BreakRule.h"
#include "ui/design/FocusMark.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Tooltip.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/library/HistoryListModel.h"
#include "ui/library/HistoryView.h"

#include <cmath>

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace qv {

namespace P = Vitrel::Palette;
namespace T = Vitrel::Typography;
using Situation = HistoryRules::Situation;

namespace {

constexpr double padH = 28;
constexpr double padV = 14;
constexpr double spacing = 16;
constexpr double tickWidth = 2;
constexpr double tickHeight = 30;
constexpr double columnSpacing = 5;
constexpr double statusSpacing = 9;
constexpr double progressWidth = 96;
constexpr double noteMaxWidth = 540;
constexpr int noteMaxLines = 3;
constexpr double spacerMin = 8;
constexpr double healthWidth = 58;
// Reserved at the trailing edge whatever the button's real width, so the health and message
// figures start from the same place in every row.
constexpr double actionWidth = 228;
constexpr double figureSpacing = 2;

QFont nameFont()
{
    return T::label(13.5);
}

QFont statusFont()
{
    return VitrelUI::SystemLabel::font(T::labelSm);
}

QFont noteFont()
{
    return T::body(11.5);
}

QFont figureFont()
{
    return T::tracked(T::figure(15, QFont::Medium), -0.02 * 15);
}

// The note's lines at `width`, at most three; the last one is cut with an ellipsis when text remains.
QStringList wrap(const QString& sent, const QFont& font, double width)
{
    // Line positions reported by the layout index `text`, the laid-out string, so the pieces below
    // are cut from it and not from `sent`.
    QStringList lines;
    const QString text = BreakRule::laidOut(sent);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before textLength() is read, since it decides where the line
        // breaks.
        line.setLineWidth(width);
        // The last permitted line takes everything from its start to the end of the text, with
        // line breaks folded into spaces, and elides that. Text that fits comes back without an
        // ellipsis.
        if (lines.size() == noteMaxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QString grouped(qint64 count)
{
    return QLocale().toString(count);
}

} // namespace

// Maps a situation to its button, or to nothing for a running read. geometry(), paint() and
// editorEvent() all branch on this result, so a situation without an action shows "Working" and
// ignores clicks.
std::optional<HistoryRowDelegate::RowAction> HistoryRowDelegate::rowAction(Situation situation)
{
    using Kind = VitrelUI::RowButton::Kind;
    switch (situation) {
    case Situation::ready:
        return RowAction {QStringLiteral("Open"), Kind::Lead, QStringLiteral("play.fill")};
    case Situation::needsParticipants:
        return RowAction {QStringLiteral("Who is who"), Kind::Lead, QStringLiteral("person.2")};
    case Situation::interrupted:
        return RowAction {QStringLiteral("Start over"), Kind::Lead, QStringLiteral("arrow.clockwise")};
    case Situation::failed:
        return RowAction {QStringLiteral("Start over"), Kind::Quiet, QStringLiteral("arrow.clockwise")};
    case Situation::running:
        break;
    }
    return std::nullopt;
}

HistoryRowDelegate::HistoryRowDelegate(const HistoryListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

HistoryRowDelegate::~HistoryRowDelegate() = default;

QString HistoryRowDelegate::dateTooltip(const QDateTime& date)
{
    return QLocale().toString(date.toLocalTime(), QStringLiteral("MMM d, yyyy, h:mm AP"));
}

QString HistoryRowDelegate::healthText(double fraction)
{
    // A fraction that yields no score is shown as a dash.
    const std::optional<int> score = HistoryRules::healthOutOf100(fraction);
    return score ? QString::number(*score) : QStringLiteral("\u2014");
}

VitrelUI::RowButton& HistoryRowDelegate::prototype(const RowAction& action) const
{
    // The kind is part of the key because "Start over" exists in two kinds: an interrupted read
    // gets the Lead button and a failed one the Quiet button. The symbol is not in the key, so two
    // actions that differ only by symbol would share one button.
    const QString key = action.title + QLatin1Char('|') + QString::number(int(action.kind));
    std::unique_ptr<VitrelUI::RowButton>& button = m_buttons[key];
    if (!button) {
        button = std::make_unique<VitrelUI::RowButton>(action.title, action.kind, action.symbol);
        // The button is never shown, so it is polished and sized here by hand; geometry() reads
        // that size and paint() renders at it.
        button->setAttribute(Qt::WA_DontShowOnScreen);
        button->ensurePolished();
        button->resize(button->sizeHint());
    }
    return *button;
}

// Works from the right edge inwards, then gives the name, status and note the width that is left.
// Boxes that don't apply stay null, and paint() uses that to skip them.
HistoryRowDelegate::Geometry HistoryRowDelegate::geometry(int row, const QRect& rect) const
{
    Geometry g;
    const JobSummary& job = m_model.job(row);
    const Situation situation = m_model.situation(row);
    const double top = rect.top() + padV;
    const double left = rect.left() + padH;
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the true edge
    // before the padding comes off.
    const double right = rect.right() + 1 - padH;

    // The trailing parts first: the action area, then the figures before it.
    double actionHeight = 0;
    if (const std::optional<RowAction> action = rowAction(situation)) {
        const QSize size = prototype(*action).size();
        g.action = QRectF(right - size.width(), top, size.width(), size.height());
        actionHeight = size.height();
    } else {
        const QFontMetricsF metrics(statusFont());
        const double width = metrics.horizontalAdvance(QStringLiteral("Working")) + 2;
        g.action = QRectF(right - width, top, width, metrics.height());
        actionHeight = metrics.height();
    }
    // `trailing` is the left edge of whatever has been placed so far. In a row 1000 wide starting
    // at 0 it begins at 972 - 228 = 744; a health figure takes 670 to 728 and moves it to 670.
    // Without a health score, the message count moves into that place.
    double trailing = right - actionWidth;
    const QFontMetricsF figure(figureFont());
    const QFontMetricsF small(statusFont());
    const double figureHeight = figure.height() + figureSpacing + small.height();
    bool hasFigures = false;
    if (job.healthScore) {
        g.health = QRectF(trailing - spacing - healthWidth, top, healthWidth, figureHeight);
        trailing = g.health.left();
        hasFigures = true;
    }
    // A count of zero is treated like a missing one and leaves no column.
    if (job.messageCount && *job.messageCount >= 1) {
        const double width = std::ceil(std::max(figure.horizontalAdvance(grouped(*job.messageCount)),
                                 small.horizontalAdvance(QStringLiteral("messages"))))
            + 2;
        g.messages = QRectF(trailing - spacing - width, top, width, figureHeight);
        trailing = g.messages.left();
        hasFigures = true;
    }

    g.tick = QRectF(left, top, tickWidth, tickHeight);
    const double textLeft = left + tickWidth + spacing;
    // With only the health figure in that 1000-wide row, the text starts at 28 + 2 + 16 = 46 and
    // gets 670 - 16 - 8 - 16 - 46 = 584. The floor of 60 keeps the width positive in a narrow row,
    // where the text may then run under the figures.
    const double textWidth = std::max(60.0, trailing - spacing - spacerMin - spacing - textLeft);
    const QFontMetricsF name(nameFont());
    g.name = QRectF(textLeft, top, textWidth, name.height());
    double y = g.name.bottom() + columnSpacing;
    const double statusHeight = small.height();
    const QString label = HistoryRules::label(situation, job);
    const double labelWidth = std::min(textWidth, small.horizontalAdvance(label) + 2);
    g.status = QRectF(textLeft, y, labelWidth, statusHeight);
    double x = g.status.right();
    if (job.createdAt) {
        const QString age = HistoryRules::age(*job.createdAt, m_model.now());
        // The age gets what the status label left of the text width, down to zero when nothing
        // remains.
        const double width
            = std::min(std::max(0.0, textLeft + textWidth - x - statusSpacing), small.horizontalAdvance(age) + 2);
        g.age = QRectF(x + statusSpacing, y, width, statusHeight);
        x = g.age.right();
    }
    // Follows the age, or the status when the job has no creation time, and sits centred on the
    // status line.
    if (situation == Situation::running)
        g.progress = QRectF(x + statusSpacing, y + (statusHeight - 2) / 2, progressWidth, 2);
    y += statusHeight;
    if (const std::optional<QString> note = HistoryRules::note(situation, job)) {
        const QFont font = noteFont();
        const double width = std::min(noteMaxWidth, textWidth);
        g.noteLines = wrap(*note, font, width);
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        g.note = QRectF(textLeft, y + columnSpacing, width, lineHeight * g.noteLines.size());
        y = g.note.bottom();
    }
    // The tallest of the text column, the tick and the action area sets the height, with the
    // figures counted only when present. The tick alone demands 14 + 30 + 14 = 58.
    double bottom = std::max({y, g.tick.bottom(), top + actionHeight});
    if (hasFigures)
        bottom = std::max(bottom, top + figureHeight);
    // Measured from the rectangle's top, so sizeHint() can pass a rectangle at 0 with no height
    // and get the height that the row needs at any position.
    g.height = std::ceil(bottom - rect.top() + padV);
    return g;
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows span the viewport; a note wraps at the width it will be painted at.
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    // Below 480 the row stops narrowing and its height is computed for 480.
    width = std::max(width, 480);
    const Geometry g = geometry(index.row(), QRect(0, 0, width, 0));
    return QSize(width, int(g.height));
}

void HistoryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const JobSummary& job = m_model.job(row);
    const Situation situation = m_model.situation(row);
    const QColor tint = HistoryView::situationColor(situation);
    const Geometry g = geometry(row, option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    p->fillRect(g.tick, tint);
    VitrelPaint::fittedText(*p, g.name, ReadTitles::shared().nameOf(job).value_or(QStringLiteral("Untitled read")),
        nameFont(), P::textShell, 1.0);
    const QFont small = statusFont();
    VitrelPaint::fittedText(
        *p, g.status, VitrelUI::sentenceCase(HistoryRules::label(situation, job)), small, tint, 0.8);
    if (job.createdAt)
        VitrelPaint::fittedText(
            *p, g.age, HistoryRules::age(*job.createdAt, m_model.now()), small, P::textTertiary, 0.8);
    // The box is set only for a running read.
    if (!g.progress.isNull()) {
        p->fillPath(VitrelPaint::roundedRect(g.progress, 1), P::trackInactive);
        QRectF fill;
        if (job.progressPercentage) {
            const double value = *job.progressPercentage / 100.0;
            // The finite check comes first because clamp would pass NaN through. A percentage of
            // 45 fills 0.45 * 96 = 43.2, and values above 100 stop at the full track.
            const double f = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
            fill = QRectF(g.progress.left(), g.progress.top(), f * g.progress.width(), 2);
        } else {
            // With no percentage, a segment 32% of the track wide is placed by m_drift: at 0 it
            // starts at the left end, and at 1 it starts at 68% and so ends exactly at the right
            // end.
            fill = QRectF(g.progress.left() + 0.68 * g.progress.width() * m_drift, g.progress.top(),
                0.32 * g.progress.width(), 2);
        }
        if (fill.width() > 0)
            p->fillPath(
                VitrelPaint::roundedRect(fill, 1), job.progressPercentage ? P::accent : withOpacity(P::accent, 0.8));
    }
    if (!g.noteLines.isEmpty()) {
        const QFont font = noteFont();
        // The same font and line spacing as in geometry(), so the lines fill the note box exactly;
        // they are already wrapped and must not wrap again.
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        p->setFont(font);
        p->setPen(P::textQuaternary);
        for (qsizetype i = 0; i < g.noteLines.size(); ++i)
            p->drawText(QRectF(g.note.left(), g.note.top() + lineHeight * double(i), g.note.width(), lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, g.noteLines.at(i));
    }
    const QFontMetricsF figureMetrics(figureFont());
    // The box is one figure line, the gap and one caption line high, so the caption receives what
    // remains below the value.
    const auto figureStack = [&](const QRectF& box, const QString& value, const QColor& color, const QString& caption) {
        VitrelPaint::fittedText(*p, QRectF(box.left(), box.top(), box.width(), figureMetrics.height()), value,
            figureFont(), color, 0.6, Qt::AlignRight | Qt::AlignVCenter);
        VitrelPaint::fittedText(*p,
            QRectF(box.left(), box.top() + figureMetrics.height() + figureSpacing, box.width(),
                box.height() - figureMetrics.height() - figureSpacing),
            caption, small, P::textTertiary, 0.8, Qt::AlignRight | Qt::AlignVCenter);
    };
    // A non-null box means geometry() found the value present, which is what permits the
    // dereference here and for health below.
    if (!g.messages.isNull())
        figureStack(g.messages, grouped(*job.messageCount), P::textSecondary, QStringLiteral("messages"));
    if (!g.health.isNull())
        figureStack(g.health, healthText(*job.healthScore), P::accent, QStringLiteral("health"));
    // The row the keyboard is on in a list that has it: its button carries the mark.
    const auto* view = qobject_cast<const QWidget*>(parent());
    // The mark needs the delegate's parent to be a widget; with any other parent it is never
    // drawn.
    const bool keyboard = (option.state & QStyle::State_HasFocus) && view && VitrelUI::FocusMark::shows(view);
    if (const std::optional<RowAction> action = rowAction(situation)) {
        VitrelUI::RowButton& button = prototype(*action);
        const QPointF at = g.action.topLeft();
        // The painter is moved to the button's corner for the render and moved back, because the
        // focus mark and the hairline use row coordinates. DrawChildren alone leaves out the
        // button's window background, so the row shows around its shape.
        p->translate(at);
        button.render(p, QPoint(), QRegion(), QWidget::DrawChildren);
        p->translate(-at);
        if (keyboard)
            VitrelUI::FocusMark::paint(*p, g.action, g.action.height() / 2);
    } else {
        if (keyboard)
            VitrelUI::FocusMark::paint(*p, QRectF(option.rect).adjusted(2, 2, -2, -2), Vitrel::Radius::tick);
        VitrelPaint::fittedText(
            *p, g.action, QStringLiteral("Working"), small, P::textTertiary, 0.8, Qt::AlignRight | Qt::AlignVCenter);
    }
    // QRect::bottom() is the last pixel line inside the row, so the divider stays within this
    // row's own area.
    p->fillRect(QRectF(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), P::hairline);
    p->restore();
}

bool HistoryRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Returning false leaves the event to the view's own handling, as for rows that have no
    // button.
    if (!index.isValid() || !rowAction(m_model.situation(index.row())))
        return false;
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    const bool onButton = geometry(index.row(), option.rect).action.contains(mouse->position());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press elsewhere in the row clears the memory, so dragging onto the button and
        // releasing there is not a click.
        m_pressedRow = onButton ? index.row() : -1;
        return onButton;
    case QEvent::MouseButtonRelease: {
        // A press on row 3's button released over row 4's does nothing. The pressed row is cleared
        // before the signal goes out, so a slot that changes the list finds no press pending.
        const bool clicked = onButton && m_pressedRow == index.row();
        m_pressedRow = -1;
        if (clicked)
            Q_EMIT actionClicked(index.row());
        return clicked;
    }
    case QEvent::MouseButtonDblClick:
        // Two quick clicks on the button are two clicks, not the row's double-click.
        return onButton;
    default:
        return false;
    }
}

bool HistoryRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const JobSummary& job = m_model.job(index.row());
    const Geometry g = geometry(index.row(), option.rect);
    // The age is relative, so its tooltip gives the full local date and time.
    if (job.createdAt && g.age.contains(event->pos())) {
        VitrelUI::Tooltip::show(event->globalPos(), dateTooltip(*job.createdAt), view->viewport(), g.age.toRect());
        return true;
    }
    // A name cut short offers itself whole.
    const QString name = ReadTitles::shared().nameOf(job).value_or(QStringLiteral("Untitled read"));
    // The full name is measured in the painted font against the name box, so a name that fits gets
    // no tooltip.
    if (g.name.contains(event->pos()) && QFontMetricsF(nameFont()).horizontalAdvance(name) > g.name.width()) {
        VitrelUI::Tooltip::show(event->globalPos(), name, view->viewport(), g.name.toRect());
        return true;
    }
    // Over any other part of the row, a tooltip left from an earlier position is taken down.
    QToolTip::hideText();
    return true;
}

} // namespace qv

/*
 * Builds a row of two segmented controls and a set of overlay pills, and keeps their look in step
 * with the lab's state. A click restyles nothing itself: its handler calls the state, and
 * refresh() reads the state back when linesChanged or displayChanged arrives. Options and pills
 * are made once, in the constructor, so the labels and the choice of overlays are those of the
 * data set held at that time. The button lists run parallel to the option and id lists, and
 * refresh() pairs them by index.
 */
#include "ui/signallab/SignalLabToolbar.h"

#include "core/signallab/SignalLabState.h"
#include "ui/design/VitrelPaint.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/LabPieces.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv {

namespace {

// Draws a pill's leading mark around the centre of its box: a 2 by 12 bar for turning points, a 10
// by 10 rounded square for the other overlays. Switched off, the bar turns faint and the square
// keeps just a muted outline.
void paintGlyph(QPainter& p, const QRectF& box, const QString& id, bool on)
{
    const QPointF c = box.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (id == SignalLabState::turnsOverlay) {
        const QRectF r(c.x() - 1, c.y() - 6, 2, 12);
        p.fillPath(VitrelPaint::roundedRect(r, 1), on ? Lab::recovery : Lab::faint);
    } else {
        const QRectF r(c.x() - 5, c.y() - 5, 10, 10);
        const bool silences = id == SignalLabState::silencesOverlay;
        // When on, silences use their own colour at 0.35 and the other square the foreground at
        // 0.16. When off, the colour stays invalid, which the isValid() test below takes as no
        // fill.
        const QColor fill = on ? withOpacity(silences ? Lab::silence : Lab::fg, silences ? 0.35 : 0.16) : QColor();
        const QColor border
            = on ? withOpacity(silences ? Lab::silence : Lab::fg, silences ? 0.5 : 0.4) : withOpacity(Lab::muted, 0.7);
        if (fill.isValid())
            p.fillPath(VitrelPaint::roundedRect(r, 3), fill);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        // The inset of half the pen's width keeps the stroke inside the 10 by 10 square, and the
        // radius drops from 3 to 2.5 to follow the fill's corner.
        p.drawPath(VitrelPaint::roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2.5));
    }
    p.restore();
}

} // namespace

// The toolbar keeps a reference to the state, so the state must outlive it. narrow picks the
// layout and the pill sizes; compact only swaps in the shorter pill labels.
SignalLabToolbar::SignalLabToolbar(SignalLabState& state, bool narrow, bool compact, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , narrow_(narrow)
{
    sideOptions_ = {{QStringLiteral("both"), QStringLiteral("Both"), QColor()},
        {QStringLiteral("you"), state.data().youLabel(), Lab::you},
        {QStringLiteral("partner"), state.data().themLabel(), Lab::them}};
    smoothingOptions_ = {{QStringLiteral("smooth"), QStringLiteral("Smooth"), QColor()},
        {QStringLiteral("original"), QStringLiteral("Original"), QColor()}};
    QWidget* sideControl = segmented(sideOptions_, side_, [this](const QString& id) { state_.setSide(id); });
    QWidget* smoothControl
        = segmented(smoothingOptions_, smoothing_, [this](const QString& id) { state_.setSmoothed(id == u"smooth"); });

    auto* overlayRow = new QWidget;
    auto* pills = new QHBoxLayout(overlayRow);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(6);
    for (const OverlayItem& item : overlayItems(state)) {
        LabButton::Look look;
        look.font = Lab::sans(narrow ? 12 : 12.5);
        // Wide enough for the 10-unit square and tall enough for the 12-unit bar, so labels start
        // at the same distance whichever mark is drawn.
        look.leadingSize = QSizeF(10, 12);
        look.gap = 8;
        look.padLeft = look.padRight = narrow ? 8 : 12;
        look.height = narrow ? 30 : 32;
        look.stretch = narrow;
        auto* pill = new LabButton(compact ? item.short_ : item.label, look);
        pills->addWidget(pill, narrow ? 1 : 0);
        pills_.append(pill);
        pillIds_.append(item.id);
        // The id is copied into the handler because item ends with the loop's pass.
        connect(pill, &QAbstractButton::clicked, this, [this, id = item.id] { state_.toggleOverlay(id); });
    }

    if (!narrow) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(sideControl, 0, Qt::AlignVCenter);
        row->addWidget(smoothControl, 0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addWidget(overlayRow, 0, Qt::AlignVCenter);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* first = new QHBoxLayout;
        first->addWidget(sideControl, 0, Qt::AlignVCenter);
        first->addStretch(1);
        first->addSpacing(8);
        first->addWidget(smoothControl, 0, Qt::AlignVCenter);
        column->addLayout(first);
        column->addWidget(overlayRow);
    }
    connect(&state, &SignalLabState::linesChanged, this, &SignalLabToolbar::refresh);
    connect(&state, &SignalLabState::displayChanged, this, &SignalLabToolbar::refresh);
    // The buttons get their first state colours here, so this has to follow the creation of all
    // segments and pills.
    refresh();
}

// Phases and turning points both depend on the data set's turning points; with none, the list
// holds silences alone.
QList<SignalLabToolbar::OverlayItem> SignalLabToolbar::overlayItems(const SignalLabState& state)
{
    QList<OverlayItem> items;
    if (!state.data().turningPoints().isEmpty()) {
        items.append({SignalLabState::phasesOverlay, QStringLiteral("Phases"), QStringLiteral("Phases")});
        items.append({SignalLabState::turnsOverlay, QStringLiteral("Turning points"), QStringLiteral("Turns")});
    }
    items.append({SignalLabState::silencesOverlay, QStringLiteral("Silences"), QStringLiteral("Silences")});
    return items;
}

// Appends the new buttons to the caller's list in the order of the options, which refresh() relies
// on. choose is copied into each handler because it is called long after this method has returned.
QWidget* SignalLabToolbar::segmented(
    const QList<Option>& options, QList<LabButton*>& buttons, std::function<void(const QString&)> choose)
{
    auto* control = new LabPieces::Panel(10, Lab::sunk, Lab::hair);
    auto* row = new QHBoxLayout(control);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    for (const Option& option : options) {
        LabButton::Look look;
        look.font = Lab::sans(12.5);
        look.padLeft = look.padRight = 12;
        look.height = 30;
        look.radius = 7;
        auto* segment = new LabButton(option.label, look);
        row->addWidget(segment);
        buttons.append(segment);
        connect(segment, &QAbstractButton::clicked, this, [choose, id = option.id] { choose(id); });
    }
    // A fixed size leaves spare width to the stretch beside the control instead of widening the
    // segments.
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return control;
}

void SignalLabToolbar::refresh()
{
    auto paintSegments = [](const QList<Option>& options, const QList<LabButton*>& buttons, const QString& current) {
        for (qsizetype i = 0; i < options.size(); ++i) {
            const bool selected = options[i].id == current;
            // Works on a copy of the button's present look, so the font, padding and height given
            // at construction survive the change of colours.
            LabButton::Look look = buttons[i]->look();
            if (options[i].color.isValid())
                look.textColor = selected ? options[i].color : withOpacity(options[i].color, 0.7);
            else
                look.textColor = selected ? Lab::fg : Lab::muted;
            look.fill = selected ? Lab::raised : QColor();
            look.shadow = selected ? QColor(0, 0, 0, int(0.4 * 255)) : QColor();
            buttons[i]->setLook(look);
        }
    };
    paintSegments(sideOptions_, side_, state_.side());
    paintSegments(
        smoothingOptions_, smoothing_, state_.smoothed() ? QStringLiteral("smooth") : QStringLiteral("original"));
    for (qsizetype i = 0; i < pills_.size(); ++i) {
        const bool on = state_.hasOverlay(pillIds_[i]);
        LabButton::Look look = pills_[i]->look();
        look.textColor = on ? Lab::fg : Lab::muted;
        look.fill = on ? withOpacity(Lab::fg, 0.05) : QColor();
        look.border = on ? Lab::hairStrong : Lab::hair;
        // The mark is painted later, so id and on are captured by value; each refresh installs a
        // painter holding the current on.
        look.leading = [id = pillIds_[i], on](QPainter& p, const QRectF& box) { paintGlyph(p, box, id, on); };
        pills_[i]->setLook(look);
    }
}

} // namespace qv

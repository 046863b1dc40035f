/*
 * Assembles the lab's parts around one shared state and replaces them whenever the width class or
 * the data changes. rebuild() is the one place where the main column and the side panel are made;
 * callers clear built_ first, since it returns at once while built_ is set. The sheet follows
 * another path: the state's sheetOpen flag is the authority, and followSheet() opens or closes the
 * sheet to match it. Showing and hiding the view start and stop the state, and paintEvent() draws
 * the ground under all the parts.
 */
#include "ui/signallab/SignalLabView.h"

#include "ui/design/FocusMark.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/SheetHost.h"
#include "ui/design/VitrelPaint.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabPieces.h"
#include "ui/signallab/SignalLabChips.h"
#include "ui/signallab/SignalLabDock.h"
#include "ui/signallab/SignalLabFinder.h"
#include "ui/signallab/SignalLabHeader.h"
#include "ui/signallab/SignalLabStage.h"
#include "ui/signallab/SignalLabToolbar.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadialGradient>

namespace qv {

SignalLabView::SignalLabView(SignalLabData data, SignalLabInputs inputs, QWidget* parent)
    : QWidget(parent)
    , state_(new SignalLabState(std::move(data), std::move(inputs), this))
{
    setAttribute(Qt::WA_StyledBackground, false);
    // Read from the state because the inputs parameter has already been moved into it.
    setSizePolicy(
        QSizePolicy::Expanding, state_->inputs().fillsHeight ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    setMinimumHeight(state_->inputs().fillsHeight ? 560 : 640);
    connect(state_, &SignalLabState::sheetOpenChanged, this, &SignalLabView::followSheet);
    connect(state_, &SignalLabState::dataChanged, this, [this] {
        if (sheet_)
            sheet_->close();
        // The parts were built from the old data, so they are made anew even though the width
        // class is the same. An open sheet is closed first, as its finder shows the old data as
        // well.
        built_ = false;
        rebuild();
    });
    // Must be set before the first rebuild(), which lays out by them. The width may still be
    // provisional here; resizeEvent() builds again if the real one falls in another class.
    narrow_ = narrowAt(width());
    compact_ = compactAt(width());
    rebuild();
}

// The sheet's contents are built on the state, which is a child of this view and is destroyed
// after this body. Deleting the sheet here makes it go first.
SignalLabView::~SignalLabView()
{
    if (sheet_)
        delete sheet_;
}

void SignalLabView::setData(SignalLabData data)
{
    state_->setData(std::move(data));
    // A visible lab gets no new show event, so it is started here; a hidden one is started by
    // showEvent().
    if (isVisible())
        state_->start();
}

// An open sheet's finder comes before the side panel's. The guarded pointer turns null when the
// sheet's finder is destroyed, and the result is null when the lab is narrow with no sheet.
SignalLabFinder* SignalLabView::finder() const
{
    return sheetFinder_ ? sheetFinder_.data() : sideFinder_;
}

VitrelUI::SheetHost* SignalLabView::sheet() const
{
    return sheet_;
}

SignalLabFinderHead* SignalLabView::finderHead() const
{
    return sheetHead_ ? sheetHead_.data() : sideHead_;
}

QSize SignalLabView::sizeHint() const
{
    return QSize(1180, state_->inputs().fillsHeight ? 560 : 720);
}

// The heights repeat the minimum set in the constructor, so a change has to be made in both
// places.
QSize SignalLabView::minimumSizeHint() const
{
    return QSize(320, state_->inputs().fillsHeight ? 560 : 640);
}

void SignalLabView::showEvent(QShowEvent*)
{
    state_->start();
}

void SignalLabView::hideEvent(QHideEvent*)
{
    state_->stop();
}

// Rebuilds only when a width class changes, so ordinary resizing keeps the parts. Compact does not
// simply follow the width, because the side panel takes 360 from 900 up: 899 is narrow but not
// compact, 900 leaves a main column of 540 and is compact, and 1000 leaves 640 and is not.
void SignalLabView::resizeEvent(QResizeEvent*)
{
    const bool narrow = narrowAt(width());
    const bool compact = compactAt(width());
    if (narrow != narrow_ || compact != compact_) {
        narrow_ = narrow;
        compact_ = compact;
        built_ = false;
        rebuild();
    }
}

void SignalLabView::rebuild()
{
    if (built_)
        return;
    // Made before the old parts are deleted, while the focused control still exists; handOver()
    // below passes the focus on once the new parts are in place.
    built_ = true;
    // A new width or new data makes the lab again: the keyboard on it goes to the first control of the new one.
    const VitrelUI::FocusMark::Keeper keeper(this);
    delete body_;
    // A widget holds one layout at a time, so the old one must go before the new frame can be
    // installed.
    delete layout();
    // A lab that has become wide shows the finder in its side panel, so the sheet is closed
    // through the state.
    if (sheet_ && !narrow_)
        state_->setSheetOpen(false);

    body_ = new QWidget(this);
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(body_);
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* main = new QWidget;
    auto* column = new QVBoxLayout(main);
    if (narrow_)
        column->setContentsMargins(14, 16, 14, 14);
    else
        column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(narrow_ ? 10 : 14);
    header_ = new SignalLabHeader(*state_, narrow_, compact_);
    toolbar_ = new SignalLabToolbar(*state_, narrow_, compact_);
    stage_ = new SignalLabStage(*state_, narrow_);
    dock_ = new SignalLabDock(*state_, compact_);
    chips_ = new SignalLabChips(*state_, narrow_);
    // Looks the finder up at each call: the side finder is not made yet at this point, and a
    // sheet's finder comes and goes.
    const auto searchField = [this]() -> QWidget* { return finder() ? finder()->searchField() : nullptr; };
    stage_->setFallbackFocus(searchField);
    chips_->setFallbackFocus(searchField);
    column->addWidget(header_);
    column->addWidget(toolbar_);
    column->addWidget(stage_, 1);
    column->addWidget(dock_);
    column->addWidget(chips_);
    row->addWidget(main, 1);

    sideFinder_ = nullptr;
    sideHead_ = nullptr;
    if (!narrow_) {
        row->addWidget(LabPieces::hairline(Qt::Vertical, Lab::hair));
        auto* side = new QWidget;
        // One less than the panel's full width, leaving room for the hairline; paintEvent() uses
        // the same figure for its wash.
        side->setFixedWidth(sidePanelWidth - 1);
        auto* sideColumn = new QVBoxLayout(side);
        sideColumn->setContentsMargins(0, 0, 0, 0);
        sideColumn->setSpacing(0);
        sideHead_ = new SignalLabFinderHead(*state_, false);
        sideHead_->setContentsMargins(20, 22, 20, 12);
        sideColumn->addWidget(sideHead_);
        sideFinder_ = new SignalLabFinder(*state_, SignalLabState::maxVisible);
        sideColumn->addWidget(sideFinder_, 1);
        row->addWidget(side);
    }
    // A child created under a visible parent stays hidden until it is shown, and the steps below
    // deal with the new parts.
    body_->show();
    // Made after the window, the parts would be read last, in the order they were made.
    VitrelUI::ReadingOrder::place(body_);
    keeper.handOver(body_);
    if (!isVisible()) {
        // A lab drawn without being shown (into an image) gets no layout pass of its own: lay the new
        // parts out now, parents first.
        layout()->activate();
        body_->layout()->activate();
        for (QWidget* child : body_->findChildren<QWidget*>())
            if (child->layout())
                child->layout()->activate();
    }
    update();
}

// Brings the sheet in line with the state's flag. A sheet that is already open is left alone, so a
// repeated signal cannot open a second one.
void SignalLabView::followSheet()
{
    if (!state_->sheetOpen()) {
        if (sheet_)
            sheet_->close();
        return;
    }
    if (sheet_)
        return;
    auto* content = new LabPieces::Panel(0, Lab::bg, QColor());
    content->setMinimumSize(420, 560);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    sheetHead_ = new SignalLabFinderHead(*state_, true);
    sheetHead_->setContentsMargins(16, 16, 16, 12);
    column->addWidget(sheetHead_);
    sheetFinder_ = new SignalLabFinder(*state_, SignalLabState::maxVisible, [this] { state_->setSheetOpen(false); });
    column->addWidget(sheetFinder_, 1);
    sheet_ = VitrelUI::SheetHost::present(this, content, QSize(420, 560), [this] { state_->setSheetOpen(false); });
    if (sheet_) {
        QPalette palette = sheet_->palette();
        palette.setColor(QPalette::Window, Lab::bg);
        sheet_->setPalette(palette);
        // However the sheet goes away, the flag is reset; if it stayed set, the lab would count as
        // having an open sheet when there is none.
        connect(sheet_, &QObject::destroyed, this, [this] { state_->setSheetOpen(false); });
        // The finder is for searching: the keyboard starts in its field, where Return adds the first match.
        VitrelUI::FocusMark::giveFocus(sheetFinder_->searchField(), false);
    }
}

void SignalLabView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double radius = narrow_ ? 14 : 16;
    const QPainterPath shape = VitrelPaint::roundedRect(box, radius);
    p.setClipPath(shape);
    p.fillRect(box, Lab::bg);
    QRadialGradient youGlow(box.topLeft(), 700);
    youGlow.setColorAt(0, withOpacity(Lab::you, 0.035));
    youGlow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(box, youGlow);
    QRadialGradient themGlow(box.bottomRight(), 600);
    themGlow.setColorAt(0, withOpacity(Lab::them, 0.03));
    themGlow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(box, themGlow);
    // Tints the ground under the side panel: at a width of 1180 the wash starts at 1180 - 359 =
    // 821.
    if (!narrow_)
        p.fillRect(QRectF(box.right() - (sidePanelWidth - 1), 0, sidePanelWidth - 1, box.height()),
            withOpacity(Lab::sunk, Lab::sidePanelWash));
    // The outline is drawn unclipped, so the clip does not thin its smoothed corners; the
    // half-unit inset keeps it within the widget.
    p.setClipping(false);
    p.setPen(QPen(Lab::hair, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(VitrelPaint::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
}

} // namespace qv

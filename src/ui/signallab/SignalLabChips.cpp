/*
 * Keeps a row of chips in step with the selection in SignalLabState, and builds the heading of the
 * signal finder. Clicks write to the state and do not touch the row directly; the state's
 * linesChanged, displayChanged and dataChanged signals lead to rebuild(), which discards the chips
 * and makes them again. The chip buttons, their crosses and their labels sit in three lists filled
 * together, so one index means the same signal in all of them.
 */
#include "ui/signallab/SignalLabChips.h"

#include "core/signallab/SignalLabState.h"
#include "ui/design/KeptFocus.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/SidewaysScroll.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/LabPieces.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace qv {

SignalLabChips::SignalLabChips(SignalLabState& state, bool narrow, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , row_(new QWidget)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (narrow) {
        LabButton::Look look;
        look.font = Lab::sans(13, QFont::DemiBold);
        look.textColor = Lab::bg;
        look.symbol = QStringLiteral("plus");
        look.symbolSize = 13;
        look.symbolWeight = 1.8;
        look.gap = 6;
        look.trailing = QString::number(state.data().library().size());
        look.trailingFont = Lab::mono(11, QFont::Medium);
        look.trailingColor = withOpacity(Lab::bg, 0.6);
        look.trailingGap = 6;
        look.padLeft = look.padRight = 12;
        look.height = 34;
        look.fill = Lab::fg;
        signals_ = new LabButton(QStringLiteral("Signals"), look);
        connect(signals_, &QAbstractButton::clicked, this, [this] { state_.setSheetOpen(true); });
        layout->addWidget(signals_, 0, Qt::AlignVCenter);
    }
    // Chips past the room scroll sideways, faded where they are cut.
    scroller_ = new VitrelUI::SidewaysScroll(Lab::bg);
    scroller_->setStyleSheet(QStringLiteral("background: transparent;"));
    scroller_->setWidget(row_);
    // The row keeps its own width, which may exceed the viewport's and so can scroll. The price is
    // that rebuild() has to size the row itself.
    scroller_->setWidgetResizable(false);
    // Exactly the chip height of 30 plus the row's margins of 2 above and below; change these
    // together.
    scroller_->setFixedHeight(34);
    layout->addWidget(scroller_, 1, Qt::AlignVCenter);
    connect(&state, &SignalLabState::linesChanged, this, &SignalLabChips::rebuild);
    connect(&state, &SignalLabState::displayChanged, this, &SignalLabChips::rebuild);
    connect(&state, &SignalLabState::dataChanged, this, &SignalLabChips::rebuild);
    // The signals report later changes only, so the first row is made by hand, once the scroller
    // and the row are joined.
    rebuild();
}

void SignalLabChips::setFallbackFocus(std::function<QWidget*()> fallback)
{
    // Stored as a function and called at each rebuild, so the widget is looked up when it is
    // needed. With no function, or a null result, the Signals button is used, which is itself null
    // in the wide layout.
    fallback_ = std::move(fallback);
}

void SignalLabChips::rebuild()
{
    // Remembered for the last step: going from 3 chips to 4 scrolls to the end, while going from 0
    // to 4, as on the first build, leaves the scroll position alone.
    const qsizetype before = chips_.size();
    // Pressing a chip focuses its signal and its cross removes it, which makes the row again: the
    // keyboard stays on that chip (or the one now at its place), rather than going on past the lab as
    // its chip is hidden.
    const auto chip
        = [this](qsizetype i) -> QWidget* { return chips_.value(i) ? chips_.value(i)->parentWidget() : nullptr; };
    // Both lookups read the member lists at the time they are called, so they describe the old row
    // here and the new one in restore() below. This has to stand before the lists are cleared. The
    // chip lookup gives the panel around the button and its cross, or null past the end.
    const VitrelUI::KeptFocus kept(row_, chips_.size(), chip, [this](qsizetype i) { return labels_.value(i); });
    kept.release();
    // A widget accepts a new layout only when it has none, so the old one goes first. Deleting a
    // layout leaves its widgets alive, which is why the children are handled separately.
    delete row_->layout();
    for (QWidget* child : row_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A chip may be the one whose click led here: it goes once the click is over.
        child->hide();
        child->deleteLater();
    }
    // The widgets live on until the event loop deletes them, but their pointers must not be used
    // past this point.
    chips_.clear();
    removes_.clear();
    labels_.clear();
    empty_ = nullptr;
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    const QStringList& selected = state_.selected();
    if (selected.isEmpty()) {
        empty_ = LabPieces::text(
            QStringLiteral("No signals on the chart yet."), Lab::sans(12.5, QFont::Normal), Lab::faint);
        layout->addWidget(empty_, 0, Qt::AlignVCenter);
    }
    for (qsizetype slot = 0; slot < selected.size(); ++slot) {
        const QString label = selected[slot];
        const std::optional<SignalLabData::Signal> signal = state_.data().signal(label);
        // A label the data does not know gets no chip, yet the slot still counts on. With a
        // selection of A, an unknown label and B, the chip for B is the second one but takes the
        // colours of slot 2, its place in the selection.
        if (!signal)
            continue;
        const bool focused = state_.focus() == label;
        auto* chip = new LabPieces::Panel(999, Lab::raised, focused ? withOpacity(Lab::fg, 0.32) : Lab::hair);
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(0, 0, 2, 0);
        chipRow->setSpacing(0);

        LabButton::Look main;
        main.font = Lab::sans(12.5);
        main.textColor = Lab::soft;
        main.padLeft = 12;
        main.padRight = 4;
        main.height = 30;
        main.gap = 8;
        main.leadingSize = QSizeF(12, 6);
        const QColor youColor = Lab::hex(SignalLabMath::tone(SignalLabMath::Side::you, int(slot)).color);
        const QColor themColor = Lab::hex(SignalLabMath::tone(SignalLabMath::Side::partner, int(slot)).color);
        // The colours are copied into the painter function because it runs long after this loop.
        // Two bars 2 high with a gap of 2 fill the leading box of 12 by 6.
        main.leading = [youColor, themColor](QPainter& p, const QRectF& box) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(youColor);
            p.drawRoundedRect(QRectF(box.left(), box.top(), 12, 2), 1, 1);
            p.setBrush(themColor);
            p.drawRoundedRect(QRectF(box.left(), box.top() + 4, 12, 2), 1, 1);
            p.restore();
        };
        auto* button = new LabButton(signal->name, main);
        connect(button, &QAbstractButton::clicked, this, [this, label] { state_.toggleFocus(label); });

        LabButton::Look cross;
        cross.symbol = QStringLiteral("xmark");
        cross.symbolSize = 10;
        cross.symbolWeight = 1.6;
        cross.textColor = Lab::faint;
        cross.width = 26;
        cross.height = 26;
        cross.padLeft = cross.padRight = 8;
        auto* remove = new LabButton(QString(), cross);
        remove->setAccessibleName(QStringLiteral("Remove ") + signal->name);
        // Reads the selection afresh at the click, as it may have changed since the chip was made.
        // Focus is cleared whichever signal held it. If setSelected() rebuilds the row at once,
        // this button is still alive for the second call, because its deletion is deferred.
        connect(remove, &QAbstractButton::clicked, this, [this, label] {
            QStringList next = state_.selected();
            next.removeAll(label);
            state_.setSelected(next);
            state_.setFocus(std::nullopt);
        });
        chipRow->addWidget(button);
        chipRow->addWidget(remove, 0, Qt::AlignVCenter);
        chip->setFixedHeight(30);
        layout->addWidget(chip, 0, Qt::AlignVCenter);
        // Appended together, and after the skip above, so the three lists stay aligned.
        chips_.append(button);
        removes_.append(remove);
        labels_.append(label);
    }
    // A row already on screen would show its new chips only on the next pass, and be sized
    // without them: show them now, then size the row to them.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* made = layout->itemAt(i)->widget())
            made->show();
    row_->adjustSize();
    VitrelUI::ReadingOrder::place(row_);
    QWidget* fallback = fallback_ ? fallback_() : nullptr;
    kept.restore(
        chips_.size(), chip, [this](qsizetype i) { return labels_.value(i); }, fallback ? fallback : signals_);
    // A signal just added is the last chip: bring it into view.
    if (chips_.size() > before && before > 0)
        scroller_->ensureWidgetVisible(chips_.last()->parentWidget(), 0, 0);
}

// Makes either the close button or the limit text, and leaves the other pointer null. The handler
// for closing refers to the caller's state object, which therefore has to outlive this widget.
SignalLabFinderHead::SignalLabFinderHead(SignalLabState& state, bool closable, QWidget* parent)
    : QWidget(parent)
    , count_(LabPieces::text(
          QString::number(state.data().library().size()) + QStringLiteral(" signals"), Lab::serif(20), Lab::fg))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(count_, 0, Qt::AlignBottom);
    row->addStretch(1);
    if (closable) {
        LabButton::Look look;
        look.symbol = QStringLiteral("xmark");
        look.symbolSize = 15;
        look.symbolWeight = 1.5;
        look.textColor = Lab::muted;
        look.width = 36;
        look.height = 36;
        look.padLeft = look.padRight = 10;
        close_ = new LabButton(QString(), look);
        close_->setAccessibleName(QStringLiteral("Close"));
        connect(close_, &QAbstractButton::clicked, this, [&state] { state.setSheetOpen(false); });
        row->addWidget(close_, 0, Qt::AlignVCenter);
    } else {
        limit_ = LabPieces::text(
            QStringLiteral("Compare up to ") + QString::number(SignalLabState::maxVisible) + QStringLiteral(" at once"),
            Lab::sans(11.5, QFont::Normal), Lab::faint);
        row->addWidget(limit_, 0, Qt::AlignBottom);
    }
}

QString SignalLabFinderHead::countText() const
{
    return count_->text();
}

QString SignalLabFinderHead::limitText() const
{
    // Empty in the closable form, which has no limit text.
    return limit_ ? limit_->text() : QString();
}

} // namespace qv

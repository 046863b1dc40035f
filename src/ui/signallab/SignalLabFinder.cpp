/*
 * Lets the user search the library of signals, narrow it by family, and pick which ones are on the
 * chart. The query lives in the text field and the family in family_; matches() combines them with
 * the state's data, and rebuildList() turns the result into rows that are made lazily. Rows, lens
 * chips and the bar's buttons change the selection in SignalLabState, whose signals then rebuild
 * the list and refresh the bar. The head is built once and afterwards only restyled, as the query
 * or the family changes.
 */
#include "ui/signallab/SignalLabFinder.h"

#include "core/signallab/SignalLabState.h"
#include "ui/design/FieldBackdrop.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/FocusMark.h"
#include "ui/design/KeptFocus.h"
#include "ui/design/KeptLine.h"
#include "ui/design/LazyRows.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/SidewaysScroll.h"
#include "ui/design/VitrelPaint.h"
#include "ui/signallab/FlowRow.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/LabPieces.h"
#include "ui/signallab/Sparkline.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>

namespace qv {

namespace {

// One signal of the list: check box, name and family, sparkline and total, drawn in one pass.
class FinderRow : public QAbstractButton
{
public:
    // A row is a snapshot: whether it is picked, its slot and its sparkline are copied in and have
    // no setters. When the selection changes, the finder replaces the row instead of updating it.
    FinderRow(SignalLabSearch::Match match, bool on, int slot, std::optional<SignalLabMath::Sparkline> sparkline)
        : match_(std::move(match))
        , on_(on)
        , slot_(slot)
        , sparkline_(std::move(sparkline))
    {
        VitrelUI::FocusMark::install(this, 9);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(match_.signal.name);
        // The button must not keep a checked state of its own. A click only asks for a change, and
        // the row made afterwards shows what came of it.
        setCheckable(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(46);
    }

    QSize sizeHint() const override { return QSize(300, 46); }

protected:
    // The columns are placed from both ends and the name takes what is left. In a row 300 wide the
    // inner box runs from 8 to 292, the check box from 8 to 30, the total from 252 and the
    // sparkline from 186 to 242, so the name gets 40 to 176, which is 136.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        if (on_)
            p.fillPath(VitrelPaint::roundedRect(box, 9), withOpacity(Lab::fg, 0.06));
        const QRectF inner = box.adjusted(8, 6, -8, -6);
        const double cy = inner.center().y();

        const QRectF check(inner.left(), cy - 11, 22, 22);
        if (on_) {
            QLinearGradient split(check.topLeft(), check.bottomRight());
            const QColor you = Lab::hex(SignalLabMath::tone(SignalLabMath::Side::you, slot_).color);
            const QColor them = Lab::hex(SignalLabMath::tone(SignalLabMath::Side::partner, slot_).color);
            split.setColorAt(0, you);
            split.setColorAt(0.5, you);
            split.setColorAt(0.5, them);
            split.setColorAt(1, them);
            p.fillPath(VitrelPaint::roundedRect(check, 6), split);
            VitrelPaint::symbol(
                p, QStringLiteral("checkmark"), QRectF(check.center() - QPointF(5, 5), QSizeF(10, 10)), Lab::bg, 2);
        } else {
            p.setPen(QPen(Lab::hairStrong, 1));
            p.setBrush(Qt::NoBrush);
            // The outline is drawn half a pixel inside the box, so that a stroke 1 wide stays
            // within the 22 by 22 square; the corner radius shrinks by the same half.
            p.drawPath(VitrelPaint::roundedRect(check.adjusted(0.5, 0.5, -0.5, -0.5), 5.5));
            VitrelPaint::symbol(
                p, QStringLiteral("plus"), QRectF(check.center() - QPointF(5, 5), QSizeF(10, 10)), Lab::faint, 1.6);
        }

        const double totalLeft = inner.right() - 40;
        const double sparkLeft = totalLeft - 10 - 56;
        const double nameLeft = check.right() + 10;
        // The fixed columns and gaps use up 164, so a row narrower than that would give a negative
        // width; the name is then given none.
        const double nameWidth = std::max(0.0, sparkLeft - 10 - nameLeft);
        const QFont nameFont = Lab::sans(13.5);
        const QFont familyFont = Lab::sans(11, QFont::Normal);
        const QFontMetricsF nameMetrics(nameFont), familyMetrics(familyFont);
        const double textHeight = nameMetrics.height() + 3 + familyMetrics.height();
        // The name, a gap of 3 and the family are centred as one block. From here y is the top of
        // the line being drawn, and is moved down after the name.
        double y = cy - textHeight / 2;
        p.setFont(nameFont);
        p.setPen(Lab::fg);
        // The text is measured with the same font that was just set on the painter. The two have
        // to agree, or the cut would not fit the drawn width.
        nameLine_.draw(p, QRectF(nameLeft, y, nameWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            nameLine_.fitted(match_.signal.name, nameFont, nameWidth).text);
        y += nameMetrics.height() + 3;
        p.setFont(familyFont);
        p.setPen(Lab::faint);
        familyLine_.draw(p, QRectF(nameLeft, y, nameWidth, familyMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            familyLine_.fitted(match_.signal.familyName, familyFont, nameWidth).text);

        Sparkline::paint(p, QRectF(sparkLeft, cy - 8, 56, 16), sparkline_);

        p.setFont(Lab::mono(11));
        p.setPen(Lab::faint);
        // A fixed column of 40 with text set to the right keeps the totals aligned from row to
        // row, whatever their length.
        p.drawText(QRectF(totalLeft, inner.top(), 40, inner.height()), Qt::AlignRight | Qt::AlignVCenter,
            SignalLabSearch::compact(match_.total));
    }

private:
    SignalLabSearch::Match match_;
    bool on_;
    int slot_;
    std::optional<SignalLabMath::Sparkline> sparkline_;
    // The signal's name and family as measured, cut to the row and shaped: only their starts are measured.
    VitrelUI::KeptLine nameLine_;
    VitrelUI::KeptLine familyLine_;
};

// The common look of the bar's buttons. Done starts from it too and then takes its own colours and
// radius.
LabButton::Look barLook()
{
    LabButton::Look look;
    look.font = Lab::sans(12.5);
    look.textColor = Lab::soft;
    look.padLeft = look.padRight = 10;
    look.height = 30;
    return look;
}

} // namespace

// An onDone function decides the form of the finder: with one, there is a Done button and the tabs
// fade into the plain background; without one, done_ stays null and the side panel's colour is
// used. The field and the three containers are made first without a parent and join the widget
// tree as the layouts and scrollers take them in.
SignalLabFinder::SignalLabFinder(SignalLabState& state, int maxVisible, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , maxVisible_(maxVisible)
    , onDone_(std::move(onDone))
    , field_(new QLineEdit)
    , lensBox_(new QWidget)
    , tabsRow_(new QWidget)
    , list_(new QWidget)
{
    const int signalCount = int(state.data().library().size());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QWidget;
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(16, 0, 16, 12);
    headColumn->setSpacing(10);

    auto* search = new LabPieces::Panel(10, Lab::sunk, Lab::hairStrong);
    search->setFixedHeight(42);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->setSpacing(10);
    LabButton::Look glass;
    glass.symbol = QStringLiteral("magnifyingglass");
    glass.symbolSize = 14;
    glass.textColor = Lab::muted;
    glass.padLeft = glass.padRight = 0;
    glass.height = 24;
    auto* glassMark = new LabButton(QString(), glass);
    // The glass only marks the field: no click and no Tab stops on it.
    glassMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    glassMark->setFocusPolicy(Qt::NoFocus);
    searchRow->addWidget(glassMark);
    field_->setFrame(false);
    field_->setFont(Lab::sans(14, QFont::Normal));
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, Lab::fg);
    palette.setColor(QPalette::PlaceholderText, Lab::faint);
    palette.setColor(QPalette::Base, QColor(0, 0, 0, 0));
    palette.setColor(QPalette::Highlight, withOpacity(Lab::you, 0.35));
    field_->setPalette(palette);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    VitrelUI::FieldBackdrop::install(field_, Lab::sunk);
    // The search panel is the field's chrome: it takes the edge every field shows while it has the keyboard.
    connect(qApp, &QApplication::focusChanged, search, [search, field = field_](QWidget* old, QWidget* now) {
        // The signal reports focus changes in the whole application, so those that neither leave
        // nor enter this field are passed over. The pointers are only compared here. With the
        // search panel as context, the connection ends when the panel is destroyed.
        if (old == field || now == field)
            search->setColors(Lab::sunk, now == field ? VitrelUI::FieldChrome::focusedBorder() : Lab::hairStrong);
    });
    field_->setPlaceholderText(QStringLiteral("Search ") + QString::number(signalCount)
        + QStringLiteral(" signals \u2014 affection, repair, silence\u2026"));
    searchRow->addWidget(field_, 1);
    LabButton::Look cross;
    cross.symbol = QStringLiteral("xmark");
    cross.symbolSize = 11;
    cross.textColor = Lab::muted;
    cross.width = cross.height = 24;
    cross.padLeft = cross.padRight = 6;
    clearQuery_ = new LabButton(QString(), cross);
    clearQuery_->setAccessibleName(QStringLiteral("Clear search"));
    searchRow->addWidget(clearQuery_);
    hint_ = LabPieces::text(QStringLiteral("\u21B5 adds"), Lab::mono(10.5, QFont::Medium), Lab::faint);
    hint_->setContentsMargins(6, 0, 6, 0);
    hint_->setFixedHeight(22);
    hint_->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(250,249,245,20); border-radius: 5px; }"));
    searchRow->addWidget(hint_);
    headColumn->addWidget(search);

    headColumn->addWidget(lensBox_);
    // The family tabs scroll sideways, faded on the colour they sit on: the sheet's, or the side
    // panel's darker wash over the lab.
    const QColor behind = onDone_ ? Lab::bg : Lab::sidePanel();
    auto* tabsScroller = new VitrelUI::SidewaysScroll(behind);
    tabsScroller->setStyleSheet(QStringLiteral("background: transparent;"));
    tabsScroller->setWidget(tabsRow_);
    tabsScroller->setFixedHeight(28);
    headColumn->addWidget(tabsScroller);
    column->addWidget(head);
    column->addWidget(LabPieces::hairline(Qt::Horizontal, Lab::hair));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    count_ = LabPieces::text({}, Lab::mono(11.5), Lab::muted);
    bar->addWidget(count_);
    bar->addStretch(1);
    add_ = new LabButton(QStringLiteral("Add up to ") + QString::number(maxVisible), barLook());
    clear_ = new LabButton(QStringLiteral("Clear"), barLook());
    bar->addWidget(add_);
    bar->addWidget(clear_);
    // An empty function must not be called, so the button that calls it exists only when there is
    // one.
    if (onDone_) {
        LabButton::Look done = barLook();
        done.textColor = Lab::bg;
        done.radius = 7;
        done.fill = Lab::fg;
        done_ = new LabButton(QStringLiteral("Done"), done);
        connect(done_, &QAbstractButton::clicked, this, [this] { onDone_(); });
        bar->addWidget(done_);
    }
    column->addLayout(bar);
    column->addWidget(LabPieces::hairline(Qt::Horizontal, Lab::hair));

    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list takes the width of the viewport and grows in height only, in keeping with the
    // horizontal scroll bar being off.
    scroller->setWidgetResizable(true);
    // Tab passes over the scroll area itself and goes on to the rows, while a click can still
    // focus it.
    scroller->setFocusPolicy(Qt::ClickFocus);
    scroller->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(8, 6, 8, 6);
    listLayout_->setSpacing(0);
    scroller->setWidget(list_);
    VitrelUI::OverlayScrollBar::install(scroller);
    column->addWidget(scroller, 1);

    // Typing, setQuery() and the clear button all change the field's text and so arrive here,
    // which makes this the one place that answers a new query.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        rebuildHead();
        rebuildList();
        refreshBar();
    });
    connect(field_, &QLineEdit::returnPressed, this, &SignalLabFinder::submit);
    connect(clearQuery_, &QAbstractButton::clicked, field_, &QLineEdit::clear);
    // The matches are worked out at the time of the click, so they belong to the query and family
    // then in force. The limit is passed along for addMatches() to apply.
    connect(add_, &QAbstractButton::clicked, this,
        [this] { state_.setSelected(SignalLabSearch::addMatches(state_.selected(), matches(), maxVisible_)); });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        state_.setSelected({});
        state_.setFocus(std::nullopt);
    });
    // Changes in the state leave the query and the family as they are, so the head needs no work
    // here.
    auto refreshAll = [this] {
        rebuildList();
        refreshBar();
    };
    connect(&state, &SignalLabState::linesChanged, this, refreshAll);
    connect(&state, &SignalLabState::summariesChanged, this, refreshAll);
    // Fills everything once by hand. It comes after all widgets are made, because the three calls
    // use the clear button, the hint, the list's layout and the bar's buttons without checking
    // them for null.
    rebuildHead();
    rebuildList();
    refreshBar();
    // The lens chips and family tabs are made after the bar below them.
    VitrelUI::ReadingOrder::place(head);
}

QString SignalLabFinder::query() const
{
    return field_->text();
}

void SignalLabFinder::setQuery(const QString& query)
{
    // Rebuilding is left to the textChanged handler. Setting the text that is already there emits
    // no change, so the list stays untouched.
    field_->setText(query);
}

void SignalLabFinder::setFamily(const QString& family)
{
    // Pressing the current tab again ends here, which spares the list a rebuild that would give
    // the same rows.
    if (family == family_)
        return;
    family_ = family;
    rebuildHead();
    rebuildList();
    refreshBar();
}

QList<SignalLabSearch::Match> SignalLabFinder::matches() const
{
    // Nothing is cached, so each call searches anew. The list keeps its result in shown_, while
    // the bar and submit() ask again.
    return SignalLabSearch::matches(state_.data(), state_.sparklines(), field_->text(), family_);
}

void SignalLabFinder::submit()
{
    // The new selection is worked out while the query is still in the field, since matches() reads
    // it from there.
    const auto next = SignalLabSearch::submit(state_.selected(), matches(), maxVisible_);
    // Without a result the query stays as typed and the selection is left alone.
    if (!next)
        return;
    state_.setSelected(*next);
    // Clearing the text sends textChanged, which brings back the full list of the family and the
    // lens chips.
    field_->clear();
}

QString SignalLabFinder::countText() const
{
    return count_->text();
}

QString SignalLabFinder::emptyText() const
{
    // Null while there are rows to show, in which case the text is empty.
    return empty_ ? empty_->text() : QString();
}

void SignalLabFinder::rebuildHead()
{
    const bool noQuery = field_->text().isEmpty();
    // The cross and the hint take turns at the end of the field: the cross while there is a query,
    // the hint while there is none.
    clearQuery_->setVisible(!noQuery);
    hint_->setVisible(noQuery);

    const SignalLabData& data = state_.data();
    const QList<SignalLabData::Lens> lenses = data.lenses();
    // The chips are made once, on the first call that finds any lenses. As long as the data has
    // none the list stays empty, and the next call looks again; this also keeps a second FlowRow
    // from being put on the same box.
    if (lenses_.isEmpty() && !lenses.isEmpty()) {
        auto* flow = new FlowRow(6, lensBox_);
        for (const SignalLabData::Lens& lens : lenses) {
            LabButton::Look look;
            look.font = Lab::sans(12);
            look.textColor = Lab::soft;
            look.padLeft = look.padRight = 10;
            look.height = 28;
            look.border = Lab::hair;
            auto* chip = new LabButton(lens.label, look);
            // The handler holds its own copy of the lens. The lens replaces the whole selection,
            // so the focus is dropped as well, since it may name a signal that is no longer
            // chosen.
            connect(chip, &QAbstractButton::clicked, this, [this, lens] {
                state_.setSelected(SignalLabSearch::lensSelection(lens, maxVisible_));
                state_.setFocus(std::nullopt);
            });
            flow->addWidget(chip);
            lenses_.append(chip);
        }
    }
    // A query takes the place of the suggestions, and without lenses the empty box would still
    // leave a gap in the head.
    lensBox_->setVisible(noQuery && !lenses.isEmpty());

    // The tabs too are made on the first call alone; a second layout could not be set on the same
    // row. Later calls go straight on to the colours below.
    if (tabs_.isEmpty()) {
        auto* row = new QHBoxLayout(tabsRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // The helper captures by reference, which is fine as it is used only within this block.
        // The click handler outlives the block and therefore copies the id.
        auto addTab = [&](const QString& id, const QString& label, int count) {
            LabButton::Look look;
            look.font = Lab::sans(12);
            look.trailing = QString::number(count);
            look.trailingFont = Lab::mono(10.5);
            look.trailingGap = 4;
            look.padLeft = look.padRight = 10;
            look.height = 28;
            look.radius = 7;
            auto* tab = new LabButton(label, look);
            connect(tab, &QAbstractButton::clicked, this, [this, id] { setFamily(id); });
            row->addWidget(tab);
            tabs_.append(tab);
            // Kept at the same position as its tab, for the comparison with family_ below.
            tabIds_.append(id);
        };
        // The first tab has the id allFamilies instead of a family's, so selecting it goes through
        // setFamily() like the others.
        addTab(QString::fromUtf16(SignalLabSearch::allFamilies), QStringLiteral("All"), int(data.library().size()));
        for (const SignalLabData::FamilyPresence& family : data.familiesPresent())
            addTab(family.id, family.label, family.count);
        // The row is the content of a scroller, so its size is taken from its tabs once they are
        // all in it.
        tabsRow_->adjustSize();
    }
    // Runs on every call, as this is how a change of family_ becomes visible. Changing a copy of
    // the look keeps the label, count and measures of the tab.
    for (qsizetype i = 0; i < tabs_.size(); ++i) {
        const bool current = tabIds_[i] == family_;
        LabButton::Look look = tabs_[i]->look();
        look.textColor = current ? Lab::fg : Lab::muted;
        look.trailingColor = current ? Lab::muted : Lab::faint;
        look.fill = current ? Lab::raised : QColor();
        tabs_[i]->setLook(look);
    }
}

QAbstractButton* SignalLabFinder::row(const SignalLabSearch::Match& match)
{
    const QStringList& selected = state_.selected();
    const QString label = match.signal.label;
    const bool on = selected.contains(label);
    // The position in the selection decides the row's colours. For a row that is not picked, 0 is
    // a mere filler: painting reads the slot only when the row is on.
    const int slot = on ? int(selected.indexOf(label)) : 0;
    std::optional<SignalLabMath::Sparkline> sparkline;
    // A signal may have no sparkline in the state, and the row is then given an empty optional.
    // When summariesChanged arrives, the list is rebuilt and the lookup is made again.
    if (const auto it = state_.sparklines().constFind(label); it != state_.sparklines().cend())
        sparkline = *it;
    auto* button = new FinderRow(match, on, slot, sparkline);
    if (on)
        button->setAccessibleDescription(QStringLiteral("selected"));
    // The request is the opposite of what this row shows: a picked row asks for its signal to be
    // taken off, an unpicked one for it to be added. The selection itself is read at the click, so
    // changes made elsewhere in the meantime are kept.
    connect(button, &QAbstractButton::clicked, this,
        [this, label, on] { state_.setSelected(SignalLabSearch::toggle(state_.selected(), label, !on, maxVisible_)); });
    return button;
}

void SignalLabFinder::rebuildList()
{
    // A press on a row picks or unpicks its signal, which lists the rows again: the keyboard stays on
    // that signal's row (or, when it left the list, the row now in its place), rather than going on to
    // whatever follows the list once its row is hidden.
    const auto cell = [this](qsizetype i) -> QWidget* { return rowGrid_ ? rowGrid_->cell(int(i)) : nullptr; };
    // Reads shown_ when called, so it names the old rows until shown_ is replaced below and the
    // new ones after that. A position past the end gives the label of an empty match.
    const auto label = [this](qsizetype i) { return shown_.value(i).signal.label; };
    // Has to come before the old rows are hidden, because hiding the widget that has the keyboard
    // makes Qt pass the focus on.
    const VitrelUI::KeptFocus kept(list_, rowGrid_ ? rowGrid_->count() : 0, cell, label);
    kept.release();
    // takeAt() hands the layout item over to the caller, who has to delete it. That does not
    // delete the widget inside, which is dealt with first; the stretch at the end has no widget.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A row may be the one whose click led here: it goes once the click is over.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old grid and message are still waiting for deletion, so their pointers are dropped now.
    // Of the two, only the one made below is set again, and the other stays null to tell which
    // case is shown.
    rowGrid_ = nullptr;
    empty_ = nullptr;
    shown_ = matches();
    if (!shown_.isEmpty()) {
        // A data set may hold thousands of signals: their rows are made as they come near the screen.
        // The grid keeps its own list: one let go waits for the end of a click, and may still be asked.
        rowGrid_ = VitrelUI::LazyRows::alike(size_t(shown_.size()), 0,
            [this, matches = shown_](size_t index) -> QWidget* { return row(matches.at(qsizetype(index))); });
        // A row holds nothing but what the lab's state keeps: far from the screen it is let go.
        rowGrid_->releaseFarCells(VitrelUI::LazyRows::madeAtOnce);
        listLayout_->addWidget(rowGrid_);
        VitrelUI::ReadingOrder::place(rowGrid_);
    } else {
        // The query is shown as typed, as plain text.
        empty_ = LabPieces::text(QStringLiteral("No signal matches \u201C") + field_->text()
                + QStringLiteral("\u201D. Try a feeling or a behavior."),
            Lab::sans(13, QFont::Normal), Lab::muted);
        empty_->setWordWrap(true);
        empty_->setContentsMargins(12, 24, 12, 24);
        listLayout_->addWidget(empty_);
    }
    // Takes up the spare height, so a short list or the message stays at the top.
    listLayout_->addStretch(1);
    kept.restore(
        shown_.size(),
        [this](qsizetype i) -> QWidget* {
            // The range is half open, so for i = 5 it makes row 5 alone. Rows are otherwise made
            // as they near the screen, and the one to get the keyboard back might not exist yet.
            rowGrid_->makeNow(size_t(i), size_t(i) + 1);
            return rowGrid_->cell(int(i));
        },
        label, field_);
}

QStringList SignalLabFinder::rowLabels() const
{
    // Taken from the matches and not from the widgets, so it also names rows that have not been
    // made yet.
    QStringList labels;
    labels.reserve(shown_.size());
    for (const SignalLabSearch::Match& match : shown_)
        labels.append(match.signal.label);
    return labels;
}

QList<QAbstractButton*> SignalLabFinder::rows() const
{
    QList<QAbstractButton*> made;
    // Lists the rows that exist at the moment, in order, and may be shorter than rowLabels(). A
    // cell not yet made is null, which the cast passes through as null, and with no grid the loop
    // ends at once.
    for (int i = 0; rowGrid_ && i < rowGrid_->count(); ++i)
        if (auto* button = qobject_cast<QAbstractButton*>(rowGrid_->cell(i)))
            made.append(button);
    return made;
}

void SignalLabFinder::refreshBar()
{
    const QStringList& selected = state_.selected();
    count_->setText(QString::number(selected.size()) + QStringLiteral(" on chart"));
    // Adding needs at least one match and a free place: with a limit of 4 and 4 signals chosen,
    // the button is off whatever the query finds.
    const bool canAdd = !matches().isEmpty() && selected.size() < maxVisible_;
    add_->setEnabled(canAdd);
    LabButton::Look look = add_->look();
    // The dimming is set along with the enabled state, so that the button's look and its behaviour
    // change together.
    look.opacity = canAdd ? 1 : 0.38;
    add_->setLook(look);
    const bool canClear = !selected.isEmpty();
    clear_->setEnabled(canClear);
    // The variable is reused but filled afresh from the other button, so nothing of the first look
    // carries over.
    look = clear_->look();
    look.opacity = canClear ? 1 : 0.38;
    clear_->setLook(look);
}

} // namespace qv

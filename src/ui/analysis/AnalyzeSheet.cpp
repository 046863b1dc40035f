/*
 * Draws one analysis read as a sheet whose middle and footer change with the model's stage, from
 * setup through questions and progress to the result. Changes in the model are queued by
 * scheduleRefresh(), copied into a Shown snapshot and passed to showState(), which compares it
 * with the last one drawn and then rebuilds the middle, the footer and the height, in that order.
 * The builders read the snapshot in shown_, so it must be set before they run. Buttons start model
 * operations as detached tasks, and the sheet learns of their effect through the model's signals.
 * Closing goes through callbacks that may delete the sheet.
 */
#include "ui/analysis/AnalyzeSheet.h"

#include "core/analysis/NoticeText.h"
#include "ui/analysis/AnalysisText.h"
#include "ui/analysis/ConversationPickerView.h"
#include "ui/analysis/ExtractionNoticeCard.h"
#include "ui/analysis/FlowGlyph.h"
#include "ui/analysis/ParticipantPicker.h"
#include "ui/analysis/PreReportCard.h"
#include "ui/analysis/RelationshipSetupView.h"
#include "ui/analysis/TimestampNoticeCard.h"
#include "ui/design/ChromeFrame.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Hairline.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/RowButton.h"
#include "ui/design/SheetHost.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelMotion.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

using namespace Vitrel;
using Kind = AnalyzeModel::Stage::Kind;

namespace {

// The strip of the sheet's right margin that the middle's scroll bar runs in, with air on its left.
constexpr int scrollGutter = VitrelUI::OverlayScrollBar::trackWidth + 4;

// Awaits one of the model's operations from a task nobody keeps: the task runs to the end whether
// or not the sheet is still there, and swallows what it should never see.
QCoro::Task<void> awaitDetached(std::function<QCoro::Task<void>()> start)
{
    // `start` is held by value in this coroutine's frame, so the function and what it captured
    // live until the operation ends, even when the button or sheet that supplied them has been
    // deleted meanwhile. An exception from either the call or the wait ends here and reaches
    // nobody.
    try {
        QCoro::Task<void> operation = start();
        co_await operation;
    } catch (...) {
    }
}

// The zero margins are a starting point: callers that need room set their own afterwards, as the
// receipt does with 12 on each side and rebuildMiddle() does with the scroll gutter.
QVBoxLayout* bareColumn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// A dot that marks the first line of a notice.
class NoticeDot : public QWidget
{
public:
    // The widget is 12 high but the dot is only 7 and starts at y = 5, filling the height exactly
    // (5 + 7 = 12). Aligned to the top of its row, the dot so sits lower, beside the first line of
    // text instead of above it.
    explicit NoticeDot(const QColor& color)
        : color_(color)
    {
        setFixedSize(7, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(0, 5, 7, 7));
    }

private:
    QColor color_;
};

// The elapsed clock of a running read, redrawn every second.
class ElapsedClock : public VitrelUI::TextLine
{
public:
    explicit ElapsedClock(const QDateTime& start)
        : start_(start)
    {
        setObjectName(QStringLiteral("elapsedClock"));
        QFont font = Typography::mono(11);
        font.setStyleHint(QFont::Monospace);
        setTextFont(font);
        setColor(Palette::textQuaternary);
        setFixed(true);
        // Sets the text at once; without this call the clock would stay blank until the timer
        // first fires a second later.
        tick();
        timer_.setInterval(1000);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

private:
    void tick() { setText(AnalyzeSheet::elapsed(start_, QDateTime::currentDateTimeUtc())); }

    QDateTime start_;
    QTimer timer_;
};

// The redaction choice: a check box whose two-line label toggles it too.
class VeilChoice : public QWidget
{
public:
    explicit VeilChoice(QCheckBox* box)
        : box_(box)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release and only inside the row, so a press that is dragged off the row before
    // letting go changes nothing. toggle() makes the box emit toggled, so a click on the label
    // runs the same handler in setupSection() as a click on the box.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            box_->toggle();
    }

private:
    QCheckBox* box_;
};

// The quiet capsule of the design, for the footer's choices beside the primary action.
QAbstractButton* quietButton(const QString& title)
{
    return new VitrelUI::RowButton(title, VitrelUI::RowButton::Kind::Quiet);
}

// Never narrower than the title needs, so a long confirm title is not cut.
void fixWidth(QWidget* button, int designWidth)
{
    // With a design width of 190, a title whose hint is 230 gives a 230 wide button, while a hint
    // of 120 still gives 190.
    button->setFixedWidth(std::max(designWidth, button->sizeHint().width()));
}

} // namespace

// Takes everything the sheet draws from the model in one go, so showState() can tell by comparison
// whether a redraw is needed. The selection and the conversation are kept as pointers, not copies:
// they must outlive the snapshot's use, and an edit inside them does not give a new address. The
// footer therefore listens to their signals itself.
AnalyzeSheet::Shown AnalyzeSheet::Shown::of(const AnalyzeModel& model)
{
    Shown shown;
    shown.stage = model.stage();
    shown.isRunning = model.isRunning();
    shown.jobId = model.jobId();
    shown.startedAt = model.startedAt();
    // Without a receipt the map stays empty, its total is 0 and progressSection() leaves the
    // redaction plate out.
    if (model.receipt())
        shown.redactions = model.receipt()->redactions;
    shown.isReasking = model.isReasking();
    shown.timestampNotice = model.timestampNotice();
    shown.parseQuality = model.parseQuality();
    shown.extractionNotice = model.extractionNotice();
    shown.preReport = model.preReport();
    shown.selection = &model.selection();
    shown.conversation = model.conversation();
    return shown;
}

AnalyzeSheet::AnalyzeSheet(QString title, qint64 messageCount, Run run, AnalyzeModel& model, Action onShowReads,
    bool supportsVeil, Action onClose, FinishAction onFinished, QWidget* parent)
    : QWidget(parent)
    , run_(std::move(run))
    , model_(&model)
    , onShowReads_(std::move(onShowReads))
    , supportsVeil_(supportsVeil)
    , onClose_(std::move(onClose))
    , onFinished_(std::move(onFinished))
    , heightAnimation_(new SpringAnimation(this))
{
    setWindowTitle(title);
    VitrelUI::fillBackground(this, Palette::background);

    column_ = new QVBoxLayout(this);
    // The middle reaches into the right margin, where its scroll bar runs beside the cards instead of
    // over them; the header, the middle's content and the footer keep one right edge.
    column_->setContentsMargins(28, 28, 28 - scrollGutter, 28);
    column_->setSpacing(18);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(0, 0, scrollGutter, 0);
    header->setSpacing(7);
    header->addWidget(new VitrelUI::Eyebrow(eyebrowText));
    title_ = AnalysisText::line(
        title, Typography::tracked(Typography::display(26), Typography::displayTracking(26)), Palette::textShell);
    header->addWidget(title_);
    subtitle_ = AnalysisText::wrapped(subtitleFor(messageCount), Typography::body(12.5), Palette::textTertiary);
    header->addWidget(subtitle_);
    column_->addLayout(header);
    footer_ = new QHBoxLayout;
    footer_->setContentsMargins(0, 0, scrollGutter, 0);
    footer_->setSpacing(8);
    // The header is item 0 and the footer item 1 until rebuildMiddle() inserts the middle at index
    // 1 and pushes the footer down. Anything added to this column before the footer would shift
    // that index.
    column_->addLayout(footer_);

    heightAnimation_->setMotion(Motion::selection());
    // Runs for each step of the height animation: the fixed size makes the layout follow, and the
    // host is then fitted around the sheet's new size.
    connect(heightAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setFixedSize(sheetWidth, int(std::lround(value.toDouble())));
        VitrelUI::SheetHost::fitToContent(this);
    });

    // Return and Enter press the stage's primary button from anywhere in the sheet's window, also
    // when the button that had the focus was just replaced by the next stage's footer. A field that
    // takes Return for itself (a multi-line text) keeps it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &AnalyzeSheet::pressDefault);
    }

    // The notifications of this read carry its title.
    model.setDisplayTitle(title);
    // Both signals lead to the same queued refresh, so a change that emits the two of them is
    // still drawn once.
    connect(&model, &AnalyzeModel::changed, this, &AnalyzeSheet::scheduleRefresh);
    connect(&model, &AnalyzeModel::stageChanged, this, &AnalyzeSheet::scheduleRefresh);
    // The first state is drawn directly, not queued, so the sheet has its middle and footer before
    // it is shown.
    showState(Shown::of(model));
}

AnalyzeSheet::~AnalyzeSheet() = default;

QSize AnalyzeSheet::preferredSheetSize()
{
    return {sheetWidth, 740};
}

// Gives the height the stage would like, not the one it gets: resizeTo() caps it to the room
// available. The notices add up, so a repeated question with both notices asks for 630 + 190 + 150
// = 970, and a first question without notices for 580. Stages under the default case need 480, or
// 700 once there is a pre-report card.
int AnalyzeSheet::heightFor(const Shown& shown)
{
    switch (shown.stage.kind) {
    case Kind::needsConversation:
        return 600;
    case Kind::needsParticipants:
        return (shown.isReasking ? 630 : 580) + (shown.timestampNotice ? 190 : 0) + (shown.extractionNotice ? 150 : 0);
    case Kind::idle:
        return 740;
    default:
        return shown.preReport ? 700 : 480;
    }
}

QString AnalyzeSheet::elapsed(const QDateTime& from, const QDateTime& to)
{
    // A start later than `to`, as after a clock change, counts as 0 and shows 0:00. Otherwise
    // whole seconds are split: 125 gives 2:05, 3599 gives 59:59 and 3725 gives 1:02:05, the hours
    // appearing only from 3600 on.
    const qint64 seconds = std::max<qint64>(0, from.msecsTo(to) / 1000);
    if (seconds >= 3600)
        return QString::asprintf("%d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    return QString::asprintf("%d:%02d", int(seconds / 60), int(seconds % 60));
}

QString AnalyzeSheet::uploadingText(double fraction)
{
    // The small allowance keeps 0.29 at 29 % rather than the 28.999… that binary fractions give.
    const double percent = std::floor(std::clamp(fraction, 0.0, 1.0) * 100 + 1e-9);
    return QStringLiteral("Uploading\u2026 %1%").arg(int(percent));
}

QString AnalyzeSheet::subtitleFor(qint64 messageCount, const QLocale& locale)
{
    // Zero and negative counts mean there is no number to show, so the sentence without one is
    // used.
    if (messageCount < 1)
        return uncountedSubtitle;
    return locale.toString(messageCount) + QStringLiteral(" messages, in order, scored for both people separately.");
}

QString AnalyzeSheet::redactionBreakdown(const std::map<QString, int>& redactions)
{
    // The map hands out its rules in key order, so the same redactions give the same text each
    // time. With email 2 and phone 1 the result is "2 email  ·  1 phone"; an empty map gives an
    // empty text.
    QStringList parts;
    for (const auto& [rule, count] : redactions)
        parts << QString::number(count) + QLatin1Char(' ') + rule;
    return parts.join(QStringLiteral("  \u00B7  "));
}

QString AnalyzeSheet::closeTitle(const Shown& shown)
{
    // Only the words differ; the button runs cancel() in every case. A running read that already
    // has a job is described as left running, one without a job as cancelled, and a read that is
    // not running is simply closed.
    if (shown.jobId)
        return shown.isRunning ? QStringLiteral("Leave it running") : QStringLiteral("Close");
    return shown.isRunning ? QStringLiteral("Cancel") : QStringLiteral("Close");
}

QString AnalyzeSheet::title() const
{
    return title_->text();
}

QString AnalyzeSheet::subtitle() const
{
    return subtitle_->text();
}

void AnalyzeSheet::cancel()
{
    // Copies: the presenter may delete the sheet in onClose.
    const Action onClose = onClose_;
    const Action onShowReads = onShowReads_;
    // Read before onClose for the same reason as the copies: afterwards shown_ may be gone. From
    // here on only locals are used. The sheet closes first, and the reads are shown only when
    // there is a job to find among them.
    const bool hasJob = shown_.jobId.has_value();
    if (onClose)
        onClose();
    if (hasJob && onShowReads)
        onShowReads();
}

void AnalyzeSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        // Must leave at once, since cancel() may have deleted the sheet and the base handler would
        // then run on a dead object.
        return;
    }
    // The window shortcuts made in the constructor normally take these keys first; this covers a
    // Return that still arrives at the sheet as a plain key event.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pressDefault();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AnalyzeSheet::pressDefault()
{
    // primary_ is null in stages whose footer has no PrimaryButton, such as uploading or failed.
    // click() goes through the button's own signal, so Return and the mouse take the same path.
    // That path may delete the sheet, so nothing may follow it here.
    if (primary_ && primary_->isActionEnabled())
        primary_->click();
    else
        // A choice on the way to the action (a role) left Return to the sheet: with no action ready
        // yet, Return makes the choice the keyboard is on.
        VitrelUI::FocusMark::pressMarked(this);
}

bool AnalyzeSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The window under the sheet changed its height: the sheet keeps within it.
    if (event->type() == QEvent::Resize && watched == owner_)
        resizeTo(targetHeight_, false);
    return QWidget::eventFilter(watched, event);
}

void AnalyzeSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Applies only when the sheet sits inside another window that has a parent. The owner_ check
    // keeps the filter from being installed again each time the sheet is shown. The height is then
    // capped anew, without animation, now that the sheet is in its place.
    if (window() != this && window()->parentWidget() && !owner_) {
        owner_ = window()->parentWidget()->window();
        owner_->installEventFilter(this);
        resizeTo(targetHeight_, false);
    }
    // The host opens at the setup's size; a sheet shown over a run already under way fits its stage.
    VitrelUI::SheetHost::fitToContent(this);
}

void AnalyzeSheet::scheduleRefresh()
{
    // Later, and once for a burst of changes: a change may come from a button the redraw replaces.
    if (refreshPending_)
        return;
    // Further changes are absorbed until the queued call runs. Because the call has the sheet as
    // its context object, Qt drops it when the sheet is destroyed first.
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

void AnalyzeSheet::refresh()
{
    // Cleared before drawing, so a change that is signalled while the state is being drawn queues
    // another refresh instead of being lost.
    refreshPending_ = false;
    if (model_)
        showState(Shown::of(*model_));
}

void AnalyzeSheet::showState(const Shown& shown)
{
    // drawn_ lets the very first call through even if the model's state equals a default-made
    // snapshot.
    if (drawn_ && shown == shown_)
        return;
    // The old snapshot is kept for the builders' comparisons, and shown_ is replaced before they
    // run because they draw from it.
    const Shown previous = shown_;
    shown_ = shown;
    drawn_ = true;
    // The keyboard on the footer stays on the footer as the next stage makes it again; elsewhere it
    // goes to the first control of the new middle, when the middle was made again. A stage that comes
    // with an action Return takes gets the keyboard on that action's button, so Return on the marked
    // button does what Return does anywhere in the sheet (not close it from a Close made in its place).
    bool footerHadFocus = false;
    for (int i = 0; i < footer_->count(); ++i)
        if (QWidget* item = footer_->itemAt(i)->widget(); item && item->isAncestorOf(QApplication::focusWidget()))
            footerHadFocus = true;
    const bool stageCame = previous.stage.kind != shown_.stage.kind;
    // Made before the rebuilds, while the widgets that may hold the focus still exist; the place
    // to land is handed over once the new ones are there.
    const VitrelUI::FocusMark::Keeper keeper(this);
    // Tells afterwards whether the middle was kept: the pointer becomes null when rebuildMiddle()
    // deletes the old widget.
    const QPointer<QWidget> middle(middle_);
    rebuildMiddle(previous);
    rebuildFooter();
    // A null landing means the middle was kept and the footer did not have the focus. For example,
    // pressing Analyze gives the footer the focus; the uploading stage has no primary button, so
    // the keyboard lands on Close. When the finished stage comes, the check below moves it to Open
    // report.
    QWidget* landing = footerHadFocus ? static_cast<QWidget*>(closeButton_) : middle ? nullptr : middle_;
    if (stageCame && primary_ && primary_->isActionEnabled())
        landing = primary_;
    keeper.handOver(landing);
    resizeTo(heightFor(shown_));
}

void AnalyzeSheet::rebuildMiddle(const Shown& previous)
{
    const Kind kind = shown_.stage.kind;
    const bool hasMiddle = middle_ != nullptr;
    // Keep what the user is working in: the setup while idle, the pickers while their question stands.
    if (hasMiddle && previous.stage.kind == kind) {
        if (kind == Kind::idle)
            return;
        // These five values are what participantsStep() draws from. A value added there must be
        // compared here too, or its change would not appear while the question stands; a needless
        // rebuild would throw away the picker in use.
        if (kind == Kind::needsParticipants && previous.isReasking == shown_.isReasking
            && previous.timestampNotice == shown_.timestampNotice && previous.parseQuality == shown_.parseQuality
            && previous.extractionNotice == shown_.extractionNotice && previous.selection == shown_.selection)
            return;
        if (kind == Kind::needsConversation && previous.conversation == shown_.conversation)
            return;
    }
    // Deleted at once instead of later: this takes it out of the column, so index 1 is free for
    // the new middle, and clears the QPointer in showState(). The check box lived inside it, so
    // veilBox_ must be cleared as well.
    delete middle_;
    middle_ = nullptr;
    veilBox_ = nullptr;

    QWidget* content = nullptr;
    // participantsStep() dereferences the selection, hence the check. A question stage whose
    // object is absent falls through to progressSection(), which draws nothing for the stage
    // itself.
    if (kind == Kind::needsParticipants && shown_.selection) {
        content = participantsStep();
    } else if (kind == Kind::needsConversation && shown_.conversation) {
        content = new QWidget;
        auto* column = bareColumn(content, 0);
        column->addWidget(new ConversationPickerView(*shown_.conversation));
        column->addStretch(1);
    } else {
        content = new QWidget;
        auto* column = bareColumn(content, 18);
        // The pre-report card may fade in only when it was not there in the previous state and the
        // sheet had already drawn a middle. Progress updates build this section again, and without
        // the first condition the card would fade at each of them.
        if (kind == Kind::idle)
            column->addWidget(setupSection());
        else
            column->addWidget(progressSection(!previous.preReport && hasMiddle));
        column->addStretch(1);
    }
    // Gives back on the inside what the column's right margin gave up: 28 - scrollGutter outside
    // plus scrollGutter here keeps the content 28 from the edge, and the bar runs in the strip
    // between.
    content->layout()->setContentsMargins(0, 0, scrollGutter, 0);
    // Every stage's middle scrolls: a sheet kept shorter than its stage asks for (a small window, a
    // small screen) shows the rest by scrolling, never by cutting it off.
    auto* scroll = new QScrollArea;
    // No Tab stop of its own: Tab goes through its controls, and it scrolls to the one focused.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VitrelUI::OverlayScrollBar::install(scroll);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    middle_ = scroll;
    middle_->setAutoFillBackground(false);
    // The stretch of 1 gives the middle the height that the header and footer leave over.
    column_->insertWidget(1, middle_, 1);
}

QWidget* AnalyzeSheet::setupSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("setupSection"));
    auto* column = bareColumn(section, 16);
    column->addWidget(new VitrelUI::WrappedText(introText, Typography::body(13), Palette::readingCopy, 7.15));
    column->addWidget(new VitrelUI::Hairline);
    if (model_)
        column->addWidget(new RelationshipSetupView(model_->context()));
    column->addWidget(new VitrelUI::Hairline);

    // Without redaction support the section ends here and veilBox_ stays null.
    if (!supportsVeil_) {
        column->addWidget(AnalysisText::wrapped(importedNote, Typography::body(11.5), Palette::textTertiary));
        return section;
    }
    auto* choice = new QWidget;
    auto* choiceColumn = bareColumn(choice, 8);
    veilBox_ = new QCheckBox;
    veilBox_->setAccessibleName(veilTitle);
    // It draws its own focus; the mark brings it into view when Tab comes to it from outside the page.
    VitrelUI::FocusMark::install(veilBox_, 0, false);
    // The box's edge is drawn a shade darker than the window colour: lift it so it shows on the sheet.
    // Its focused edge takes the highlight: the design's focus colour, as every other control's mark.
    QPalette boxPalette = veilBox_->palette();
    boxPalette.setColor(QPalette::Window, Palette::textTertiary);
    boxPalette.setColor(QPalette::Highlight, Palette::cool);
    veilBox_->setPalette(boxPalette);
    // Starts from what the run would do, so the box never reads unchecked while the run would redact.
    veilBox_->setChecked(model_ && !(model_->veil() == VitrelVeil::Options::off()));
    auto* toggle = new VeilChoice(veilBox_);
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(8);
    toggleRow->addWidget(veilBox_, 0, Qt::AlignTop);
    auto* label = new QVBoxLayout;
    label->setSpacing(3);
    label->addWidget(AnalysisText::line(veilTitle, Typography::label(13.5, QFont::DemiBold), Palette::textShell));
    label->addWidget(AnalysisText::wrapped(veilDetail, Typography::body(11.5), Palette::textTertiary));
    toggleRow->addLayout(label, 1);
    choiceColumn->addWidget(toggle);
    auto* warning = AnalysisText::wrapped(veilWarning, Typography::body(11), Palette::accent);
    warning->setObjectName(QStringLiteral("veilWarning"));
    auto* warningRow = new QHBoxLayout;
    warningRow->setContentsMargins(22, 0, 0, 0);
    warningRow->addWidget(warning);
    choiceColumn->addLayout(warningRow);
    // Set by hand, because the box got its state before the handler below was connected.
    warning->setVisible(veilBox_->isChecked());
    // Connected only after the initial state is set, so building the section does not write to the
    // model. Options other than off() show as checked and stay as they are until the user toggles;
    // from then on the model gets everything() or off().
    connect(veilBox_, &QCheckBox::toggled, this, [this, warning](bool checked) {
        warning->setVisible(checked);
        if (model_)
            model_->setVeil(checked ? VitrelVeil::Options::everything() : VitrelVeil::Options::off());
    });
    column->addWidget(choice);
    return section;
}

// Needs a non-null selection, which rebuildMiddle() checks before calling. The banner and the
// notices come above the picker, so they are read before the names are chosen.
QWidget* AnalyzeSheet::participantsStep()
{
    auto* step = new QWidget;
    auto* column = bareColumn(step, 18);
    if (shown_.isReasking) {
        auto* banner = new QWidget;
        banner->setObjectName(QStringLiteral("reaskBanner"));
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(9);
        auto* glyph = new FlowGlyph(FlowGlyph::Kind::askedAgain, 13, Palette::accent);
        glyph->setContentsMargins(0, 1, 0, 0);
        row->addWidget(glyph, 0, Qt::AlignTop);
        row->addWidget(AnalysisText::wrapped(reaskText, Typography::body(12.5), Palette::readingCopy), 1);
        column->addWidget(banner);
    }
    if (shown_.extractionNotice)
        column->addWidget(new ExtractionNoticeCard(*shown_.extractionNotice));
    if (shown_.timestampNotice)
        column->addWidget(new TimestampNoticeCard(*shown_.timestampNotice, shown_.parseQuality));
    column->addWidget(new ParticipantPicker(*shown_.selection));
    column->addStretch(1);
    return step;
}

QWidget* AnalyzeSheet::bar(std::optional<double> value, const QString& text, std::optional<QDateTime> elapsedSince)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("progressRow"));
    auto* column = bareColumn(row, 7);
    auto* progress = new QProgressBar;
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    // A known share is scaled to thousandths for a smooth bar: 0.4567 becomes 457 of 1000. Without
    // one, the empty range 0 to 0 makes QProgressBar show its busy animation.
    if (value) {
        progress->setRange(0, 1000);
        progress->setValue(int(std::lround(std::clamp(*value, 0.0, 1.0) * 1000)));
    } else {
        progress->setRange(0, 0);
    }
    column->addWidget(progress);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* status = AnalysisText::wrapped(text, Typography::body(12.5), Palette::textSecondary);
    status->setObjectName(QStringLiteral("progressText"));
    line->addWidget(status, 1, Qt::AlignTop);
    line->addSpacing(12);
    if (elapsedSince)
        line->addWidget(new ElapsedClock(*elapsedSince), 0, Qt::AlignTop);
    column->addLayout(line);
    return row;
}

QWidget* AnalyzeSheet::notice(const QString& text, const QColor& color)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("noticeRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new NoticeDot(color), 0, Qt::AlignTop);
    auto* words = AnalysisText::wrapped(text, Typography::body(12.5), Palette::textShell);
    words->setObjectName(QStringLiteral("noticeText"));
    line->addWidget(words, 1);
    return row;
}

QWidget* AnalyzeSheet::progressSection(bool fadeInPreReport)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("progressSection"));
    auto* column = bareColumn(section, 14);
    const AnalyzeModel::Stage& stage = shown_.stage;
    switch (stage.kind) {
    case Kind::uploading:
        column->addWidget(bar(stage.fraction, uploadingText(stage.fraction), std::nullopt));
        break;
    case Kind::reading:
        column->addWidget(bar(std::nullopt, QStringLiteral("Reading the conversation\u2026"), std::nullopt));
        break;
    case Kind::preparing:
        column->addWidget(bar(std::nullopt, QStringLiteral("Preparing the export\u2026"), std::nullopt));
        break;
    case Kind::analyzing: {
        // The service reports a fraction or a percentage; either way the bar shows the share done.
        std::optional<double> value;
        // Values above 1 are taken as percentages, so 42 and 0.42 both fill 42 % of the bar, and
        // exactly 1 fills it all. With 0 the value stays unset and the bar shows as busy.
        if (stage.progress > 0)
            value = stage.progress > 1 ? stage.progress / 100 : stage.progress;
        column->addWidget(
            bar(value, stage.message.value_or(QStringLiteral("Analyzing the whole thread\u2026")), shown_.startedAt));
        if (shown_.preReport) {
            const QString contact = model_ ? model_->context().contactName : QString();
            auto* card = new PreReportCard(
                *shown_.preReport, QStringLiteral("You"), contact.isEmpty() ? QStringLiteral("Them") : contact);
            card->setObjectName(QStringLiteral("preReportCard"));
            column->addWidget(card);
            // A sheet not yet on screen shows the card at once, since nobody would see the fade.
            if (fadeInPreReport && isVisible()) {
                auto* effect = new QGraphicsOpacityEffect(card);
                effect->setOpacity(0);
                card->setGraphicsEffect(effect);
                // The card owns both the effect and the animation, so a rebuild in the middle of
                // the fade removes all three together. No start value is set, so the animation
                // begins at the effect's current opacity, 0.
                auto* fade = new QPropertyAnimation(effect, "opacity", card);
                fade->setDuration(Motion::selection().durationMs());
                fade->setEndValue(1.0);
                // Taking the effect off deletes it and lets the card paint directly again.
                connect(fade, &QPropertyAnimation::finished, card, [card] { card->setGraphicsEffect(nullptr); });
                fade->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
        if (shown_.jobId) {
            auto* keeps = AnalysisText::wrapped(keepsRunningText, Typography::body(11.5), Palette::textQuaternary);
            keeps->setObjectName(QStringLiteral("keepsRunning"));
            column->addWidget(keeps);
        }
        break;
    }
    case Kind::finished:
        column->addWidget(notice(readyText, Palette::positive));
        break;
    case Kind::detached:
        column->addWidget(notice(detachedText, Palette::accent));
        break;
    case Kind::failed:
        column->addWidget(notice(stage.failure, Palette::caution));
        break;
    case Kind::idle:
    case Kind::needsParticipants:
    case Kind::needsConversation:
        break;
    }

    // The receipt follows whatever the stage drew above, so it stays visible from upload to
    // result. Counts are summed over the rules: 2 and 1 give "replaced 3 items". No entries, or
    // only zeros, give no receipt.
    int total = 0;
    for (const auto& entry : shown_.redactions)
        total += entry.second;
    if (total >= 1) {
        auto* receipt = new QWidget;
        auto* lines = bareColumn(receipt, 5);
        lines->setContentsMargins(12, 12, 12, 12);
        lines->addWidget(AnalysisText::line(QStringLiteral("Vitrel Veil replaced %1 items before upload").arg(total),
            Typography::label(11.5, QFont::DemiBold), Palette::textShell));
        lines->addWidget(
            AnalysisText::wrapped(redactionBreakdown(shown_.redactions), Typography::mono(11), Palette::textTertiary));
        auto* plate = new VitrelUI::PlateFrame(receipt, Palette::surface, 16, false);
        plate->setObjectName(QStringLiteral("redactionReceipt"));
        column->addWidget(plate);
    }
    return section;
}

void AnalyzeSheet::rebuildFooter()
{
    // takeAt() hands the item to the caller, so both the widget and the item are deleted here. The
    // stretch has no widget, and deleting its null pointer does nothing.
    while (QLayoutItem* item = footer_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The list and primary_ point at buttons just deleted, so they are emptied before anything can
    // use them.
    actions_.clear();
    primary_ = nullptr;

    auto* close = quietButton(closeTitle(shown_));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QAbstractButton::clicked, this, &AnalyzeSheet::cancel);
    closeButton_ = close;
    footer_->addWidget(close);
    footer_->addStretch(1);

    const auto showInCommandCenter = [this] {
        auto* button = quietButton(QStringLiteral("Show it in Command Center"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            // Copied for the same reason as in cancel(). Unlike there, the job is not checked,
            // because this button is only added in the detached stage or when a failed read has a
            // job.
            const Action onClose = onClose_;
            const Action onShowReads = onShowReads_;
            if (onClose)
                onClose();
            if (onShowReads)
                onShowReads();
        });
        return button;
    };
    const auto add = [this](QAbstractButton* button) {
        actions_ << button;
        footer_->addWidget(button);
        // The type of the button decides what Return presses: quiet buttons pass through without
        // becoming primary_. In the detached stage "Check on it now" is therefore the default
        // although it is added second.
        if (auto* primary = qobject_cast<VitrelUI::PrimaryButton*>(button))
            primary_ = primary;
    };
    // The handlers below capture this guarded pointer by value, so a click after the model's end
    // finds null and does nothing.
    QPointer<AnalyzeModel> model = model_;
    const AnalyzeModel::Stage& stage = shown_.stage;

    switch (stage.kind) {
    case Kind::idle: {
        auto* analyze = new VitrelUI::PrimaryButton(QStringLiteral("Analyze"));
        fixWidth(analyze, 190);
        connect(analyze, &QAbstractButton::clicked, this, &AnalyzeSheet::startRun);
        add(analyze);
        break;
    }
    case Kind::needsParticipants: {
        const bool notices = shown_.extractionNotice || shown_.timestampNotice;
        auto* confirm = new VitrelUI::PrimaryButton(
            NoticeText::confirmTitle(shown_.extractionNotice, shown_.timestampNotice.has_value()));
        fixWidth(confirm, notices ? 250 : 190);
        if (ParticipantSelection* selection = shown_.selection) {
            // Edits to the names do not change the snapshot, so no redraw would update the button;
            // it follows the selection's signals instead. The call right after sets the first
            // state. The button is the connection's context, so the link ends when the footer is
            // rebuilt.
            const auto follow = [confirm, selection] { confirm->setActionEnabled(selection->isValid()); };
            follow();
            for (auto changed : {&ParticipantSelection::meNameChanged, &ParticipantSelection::themNameChanged})
                connect(selection, changed, confirm, follow);
        } else {
            confirm->setActionEnabled(false);
        }
        // Copied because `stage` refers into shown_, which the next redraw overwrites; the answer
        // must go to the job that asked.
        const QString jobId = stage.jobId;
        connect(confirm, &QAbstractButton::clicked, this, [confirm, model, jobId] {
            if (!model || !confirm->isActionEnabled())
                return;
            // The task object goes out of scope at once while the operation carries on, holding
            // its own copies of the model pointer and the job id.
            [[maybe_unused]] QCoro::Task<void> confirming
                = awaitDetached([model, jobId] { return model->confirmSelectedParticipants(jobId); });
        });
        add(confirm);
        break;
    }
    case Kind::needsConversation: {
        auto* confirm = new VitrelUI::PrimaryButton(QStringLiteral("Read this conversation"));
        fixWidth(confirm, 220);
        ConversationChoice* choice = shown_.conversation;
        // Starts enabled only if a conversation is already selected, then follows the choice's
        // signal as the names' button does.
        confirm->setActionEnabled(choice && choice->selected());
        if (choice)
            connect(choice, &ConversationChoice::selectedIdChanged, confirm,
                [confirm, choice] { confirm->setActionEnabled(choice->selected().has_value()); });
        connect(confirm, &QAbstractButton::clicked, this, [confirm, model] {
            if (!model || !confirm->isActionEnabled())
                return;
            [[maybe_unused]] QCoro::Task<void> confirming
                = awaitDetached([model] { return model->confirmConversation(); });
        });
        add(confirm);
        break;
    }
    case Kind::finished: {
        auto* open = new VitrelUI::PrimaryButton(QStringLiteral("Open report"));
        fixWidth(open, 220);
        connect(open, &QAbstractButton::clicked, this, &AnalyzeSheet::openReport);
        add(open);
        break;
    }
    case Kind::detached: {
        add(showInCommandCenter());
        auto* check = new VitrelUI::PrimaryButton(QStringLiteral("Check on it now"));
        fixWidth(check, 200);
        check->setAccessibleDescription(QStringLiteral("Job ") + stage.jobId);
        connect(check, &QAbstractButton::clicked, this, [model] {
            if (model) [[maybe_unused]]
                QCoro::Task<void> resuming = awaitDetached([model] { return model->resumeFollowing(); });
        });
        add(check);
        break;
    }
    case Kind::failed: {
        // A failure before any job existed has nothing to show there. Since "Try again" is a quiet
        // button, primary_ stays null and Return does not retry unless the keyboard is on it.
        if (shown_.jobId)
            add(showInCommandCenter());
        auto* again = quietButton(QStringLiteral("Try again"));
        connect(again, &QAbstractButton::clicked, this, [model] {
            if (model)
                model->reset();
        });
        add(again);
        break;
    }
    // While work is under way the close button stands alone, and with no primary action Return has
    // nothing to start.
    case Kind::reading:
    case Kind::preparing:
    case Kind::uploading:
    case Kind::analyzing:
        break;
    }
}

void AnalyzeSheet::resizeTo(int designed, bool animate)
{
    // Keeps the uncapped height, which eventFilter() and showEvent() pass in again when the
    // available room may have changed.
    targetHeight_ = designed;
    const int height = std::min(designed, VitrelUI::SheetHost::availableHeight(this));
    // The first call starts at its own goal, so it never animates. Later ones start from the
    // present height, even halfway through an earlier animation, which avoids a jump.
    const int from = drawnOnce_ ? this->height() : height;
    drawnOnce_ = true;
    // An animation left running would go on setting its own heights over the size chosen here.
    heightAnimation_->stop();
    if (!animate || !isVisible() || from == height) {
        setFixedSize(sheetWidth, height);
        VitrelUI::SheetHost::fitToContent(this);
        return;
    }
    heightAnimation_->setStartValue(double(from));
    heightAnimation_->setEndValue(double(height));
    heightAnimation_->setDuration(Motion::selection().durationMs());
    heightAnimation_->start();
}

void AnalyzeSheet::startRun()
{
    if (!run_ || shown_.stage.kind != Kind::idle)
        return;
    // run_ is copied into the task, so the run goes on even if the sheet and its own copy are
    // deleted.
    [[maybe_unused]] QCoro::Task<void> running = awaitDetached(run_);
}

void AnalyzeSheet::openReport()
{
    // Does nothing unless the drawn stage is finished and a receiver was given. The job id is
    // taken from the drawn state, so the report opened is the one the button stood for.
    if (shown_.stage.kind != Kind::finished || !onFinished_)
        return;
    // Copies: the presenter may delete the sheet on the way.
    const FinishAction onFinished = onFinished_;
    const QString jobId = shown_.stage.jobId;
    onFinished(jobId);
}

} // namespace qv

#include "ui/analysis/ParticipantResolveSheet.h"

#include "core/analysis/NoticeText.h"
#include "ui/analysis/AnalysisText.h"
#include "ui/analysis/ConversationPickerView.h"
#include "ui/analysis/ExtractionNoticeCard.h"
#include "ui/analysis/ParticipantPicker.h"
#include "ui/analysis/TimestampNoticeCard.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/FocusMark.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/RowButton.h"
#include "ui/design/SheetHost.h"
#include "ui/design/Vitrel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace qv {

using namespace Vitrel;
using Kind = ParticipantResolveModel::Phase::Kind;

namespace {

// Sends the answer and reports a resolution. Runs on after the sheet has gone: the presenter still
// hears that the service took the answer.
QCoro::Task<void> confirmAndReport(
    QPointer<ParticipantResolveModel> model, bool conversation, ParticipantResolveSheet::Action onResolved)
{
    QCoro::Task<void> sending = conversation ? model->confirmConversation() : model->confirm();
    co_await sending;
    if (model && model->phase().kind == Kind::done && onResolved)
        onResolved();
}

QProgressBar* busyBar(int width)
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    if (width > 0)
        bar->setFixedWidth(width);
    return bar;
}

} // namespace

int ParticipantResolveSheet::confirmWidth(const QWidget& button, int designWidth)
{
    // Never narrower than the title needs, so "Continue the read" is not cut.
    return std::max(designWidth, button.sizeHint().width());
}

ParticipantResolveSheet::ParticipantResolveSheet(
    ParticipantResolveModel& model, Action onClose, Action onResolved, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , onClose_(std::move(onClose))
    , onResolved_(std::move(onResolved))
{
    VitrelUI::fillBackground(this, Palette::background);
    // The sheet's window carries a title on the desktop, like every other window of the application.
    setWindowTitle(QStringLiteral("Finish this read"));

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(28, 28, 28, 28);
    column_->setSpacing(18);
    auto* header = new QVBoxLayout;
    header->setSpacing(7);
    header->addWidget(new VitrelUI::Eyebrow(QStringLiteral("Finish this read")));
    title_ = AnalysisText::line(
        QString(), Typography::tracked(Typography::display(26), Typography::displayTracking(26)), Palette::textShell);
    header->addWidget(title_);
    column_->addLayout(header);
    footer_ = new QHBoxLayout;
    column_->addLayout(footer_);

    // Return and Enter press the phase's confirm button from anywhere in the sheet's window, as in the
    // analysis sheet: a role chosen on the way leaves them to it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &ParticipantResolveSheet::pressConfirm);
    }

    for (auto changed : {&ParticipantResolveModel::phaseChanged, &ParticipantResolveModel::timestampNoticeChanged,
             &ParticipantResolveModel::extractionNoticeChanged, &ParticipantResolveModel::parseQualityChanged,
             &ParticipantResolveModel::conversationChanged})
        connect(&model, changed, this, &ParticipantResolveSheet::scheduleRebuild);
    rebuild();
}

QString ParticipantResolveSheet::title() const
{
    return title_->text();
}

void ParticipantResolveSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitHeight();
    if (loaded_ || !model_)
        return;
    loaded_ = true;
    // The model ends its own operation quietly when it goes away with the sheet.
    [[maybe_unused]] QCoro::Task<void> loading = model_->load();
}

void ParticipantResolveSheet::scheduleRebuild()
{
    // Later, and once for a burst of changes: a change may come from a button the rebuild replaces.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void ParticipantResolveSheet::rebuild()
{
    rebuildPending_ = false;
    if (!model_)
        return;
    fitHeight();
    title_->setText(model_->conversation() ? QStringLiteral("Which conversation") : QStringLiteral("Who is who"));
    // The keyboard on the footer stays on the footer as it is made again (Continue gives way to the
    // busy bar, Cancel to Done), rather than going back up to the choices.
    bool footerHadFocus = false;
    for (int i = 0; i < footer_->count(); ++i)
        if (QWidget* item = footer_->itemAt(i)->widget(); item && item->isAncestorOf(QApplication::focusWidget()))
            footerHadFocus = true;
    const Kind kind = model_->phase().kind;
    const bool phaseCame = !shownPhase_ || *shownPhase_ != kind;
    shownPhase_ = kind;
    const VitrelUI::FocusMark::Keeper keeper(this);
    delete content_;
    // What does not fit a sheet kept short by a small window or screen scrolls.
    auto* scroll = new QScrollArea;
    // No Tab stop of its own: Tab goes through its controls, and it scrolls to the one focused.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VitrelUI::OverlayScrollBar::install(scroll);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    QWidget* phase = phaseContent();
    phase->setAutoFillBackground(false);
    scroll->setWidget(phase);
    content_ = scroll;
    column_->insertWidget(1, content_, 1);
    rebuildFooter();
    // A phase that comes with its answer ready (the automatic choice) takes the keyboard to its confirm
    // button, where Return does what it does anywhere in the sheet.
    QWidget* landing = footerHadFocus ? static_cast<QWidget*>(closeButton_) : content_;
    if (phaseCame && confirmButton_ && confirmButton_->isActionEnabled())
        landing = confirmButton_;
    keeper.handOver(landing);
}

void ParticipantResolveSheet::fitHeight()
{
    const int designed = model_ && model_->timestampNotice() ? sheetHeightWithTimestamps : sheetHeight;
    const int height = std::min(designed, VitrelUI::SheetHost::availableHeight(this));
    setFixedSize(sheetWidth, height);
    VitrelUI::SheetHost::fitToContent(this);
}

QWidget* ParticipantResolveSheet::phaseContent()
{
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(18);
    switch (model_->phase().kind) {
    case Kind::loading:
        rows->addWidget(busyBar(0));
        rows->addWidget(AnalysisText::wrapped(loadingText, Typography::body(12.5), Palette::textSecondary));
        break;
    case Kind::choosing:
    case Kind::submitting:
        if (ConversationChoice* choice = model_->conversation()) {
            rows->addWidget(new ConversationPickerView(*choice));
            break;
        }
        if (model_->extractionNotice())
            rows->addWidget(new ExtractionNoticeCard(*model_->extractionNotice()));
        if (model_->timestampNotice())
            rows->addWidget(new TimestampNoticeCard(*model_->timestampNotice(), model_->parseQuality()));
        rows->addWidget(new ParticipantPicker(model_->selection()));
        break;
    case Kind::choosingConversation:
        if (ConversationChoice* choice = model_->conversation())
            rows->addWidget(new ConversationPickerView(*choice));
        break;
    case Kind::done:
        rows->addWidget(AnalysisText::wrapped(doneText, Typography::body(13), Palette::textShell));
        break;
    case Kind::failed:
        rows->addWidget(AnalysisText::wrapped(model_->phase().failure, Typography::body(12.5), Palette::accent));
        break;
    }
    rows->addStretch(1);
    return content;
}

void ParticipantResolveSheet::rebuildFooter()
{
    while (QLayoutItem* item = footer_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    confirmButton_ = nullptr;
    const Kind phase = model_->phase().kind;
    auto* closeButton = new VitrelUI::RowButton(
        phase == Kind::done ? QStringLiteral("Done") : QStringLiteral("Cancel"), VitrelUI::RowButton::Kind::Quiet);
    connect(closeButton, &QAbstractButton::clicked, this, &ParticipantResolveSheet::close);
    closeButton_ = closeButton;
    footer_->addWidget(closeButton);
    footer_->addStretch(1);

    if (phase == Kind::choosingConversation) {
        ConversationChoice* choice = model_->conversation();
        confirmButton_ = new VitrelUI::PrimaryButton(QStringLiteral("Read this conversation"));
        confirmButton_->setFixedWidth(confirmWidth(*confirmButton_, 220));
        confirmButton_->setActionEnabled(choice && choice->selected());
        if (choice)
            connect(choice, &ConversationChoice::selectedIdChanged, confirmButton_,
                [button = confirmButton_, choice] { button->setActionEnabled(choice->selected().has_value()); });
        connect(confirmButton_, &QAbstractButton::clicked, this, [this] { startConfirm(true); });
        footer_->addWidget(confirmButton_);
    } else if (phase == Kind::choosing) {
        const bool notices = model_->extractionNotice() || model_->timestampNotice();
        confirmButton_ = new VitrelUI::PrimaryButton(
            NoticeText::confirmTitle(model_->extractionNotice(), model_->timestampNotice().has_value()));
        confirmButton_->setFixedWidth(confirmWidth(*confirmButton_, notices ? 250 : 190));
        ParticipantSelection* selection = &model_->selection();
        const auto follow = [button = confirmButton_, selection] { button->setActionEnabled(selection->isValid()); };
        follow();
        for (auto changed : {&ParticipantSelection::meNameChanged, &ParticipantSelection::themNameChanged})
            connect(selection, changed, confirmButton_, follow);
        connect(confirmButton_, &QAbstractButton::clicked, this, [this] { startConfirm(false); });
        footer_->addWidget(confirmButton_);
    } else if (phase == Kind::submitting) {
        footer_->addWidget(busyBar(40));
    }
}

void ParticipantResolveSheet::pressConfirm()
{
    if (confirmButton_ && confirmButton_->isActionEnabled())
        confirmButton_->click();
    else
        VitrelUI::FocusMark::pressMarked(this);
}

void ParticipantResolveSheet::close()
{
    // Copies: the presenter may delete the sheet in either action.
    const Action onResolved = onResolved_;
    const Action onClose = onClose_;
    if (model_ && model_->phase().kind == Kind::done && onResolved)
        onResolved();
    if (onClose)
        onClose();
}

void ParticipantResolveSheet::startConfirm(bool conversation)
{
    if (model_) [[maybe_unused]]
        QCoro::Task<void> sending = confirmAndReport(model_, conversation, onResolved_);
}

} // namespace qv

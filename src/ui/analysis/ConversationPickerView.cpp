#include "ui/analysis/ConversationPickerView.h"

#include "core/analysis/ConversationThreadText.h"
#include "ui/analysis/AnalysisText.h"
#include "ui/analysis/CappedScrollArea.h"
#include "ui/design/Figure.h"
#include "ui/design/FocusMark.h"
#include "ui/design/LazyRows.h"
#include "ui/design/Plate.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace qv {

using namespace Vitrel;

namespace {

// A whole plate that selects its conversation when clicked; draws nothing of its own.
class ThreadRowButton : public QAbstractButton
{
public:
    explicit ThreadRowButton(QWidget* plate)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(plate);
        plate->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
        VitrelUI::FocusMark::install(this, Radius::card, plate);
        // A button's default policy would make its natural width its minimum.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

ConversationPickerView::ConversationPickerView(ConversationChoice& choice, bool scrollable, QWidget* parent)
    : QWidget(parent)
    , choice_(&choice)
    , scrollable_(scrollable)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(14);
    layout_->addWidget(new VitrelUI::TickedLabel(QStringLiteral("Which conversation?")));
    layout_->addWidget(AnalysisText::wrapped(
        explanation(choice.threads().size()), Typography::body(Typography::proseSm), Palette::textTertiary));
    connect(&choice, &ConversationChoice::selectedIdChanged, this, [this] {
        // Later, as the click that changed the selection comes from a row the rebuild replaces.
        if (rebuildPending_)
            return;
        rebuildPending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    rebuild();
}

QString ConversationPickerView::explanation(qsizetype threadCount)
{
    const QString count = threadCount == 1 ? QStringLiteral("one conversation")
                                           : QString::number(threadCount) + QStringLiteral(" conversations");
    return QStringLiteral("This export holds ") + count
        + QStringLiteral(" worth reading. Pick the one this read is about \u2014 the others stay saved, and you can "
                         "read them later without uploading again.");
}

void ConversationPickerView::rebuild()
{
    rebuildPending_ = false;
    if (!choice_)
        return;
    // A row chosen from the keyboard is redrawn: the keyboard stays on it.
    const VitrelUI::FocusMark::Place place(rows_);
    delete rows_;
    // An export may hold thousands of conversations: a row is made when it comes near the screen.
    const QList<ConversationThread> threads = choice_->threads();
    auto* column = VitrelUI::LazyRows::alike(
        size_t(threads.size()), 9, [this, threads](size_t i) { return row(threads.at(qsizetype(i))); });
    rows_ = scrollable_ ? static_cast<QWidget*>(new CappedScrollArea(column, rowsCap)) : column;
    layout_->addWidget(rows_);
    // New widgets join the end of the window's Tab chain: the rows go back where they are read.
    VitrelUI::ReadingOrder::place(rows_);
    place.restore(rows_);
}

QWidget* ConversationPickerView::row(const ConversationThread& thread)
{
    const bool selected = choice_->selectedId() == thread.threadId;
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* mark = AnalysisText::line(selected ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"),
        Typography::body(12), selected ? Palette::them : Palette::textQuaternary);
    mark->setFixed(true);
    line->addWidget(mark);
    // A long name gives way to the figures: it shrinks, then is cut.
    auto* name = AnalysisText::line(displayName(thread), Typography::label(13, QFont::DemiBold), Palette::textShell);
    name->setMinimumWidth(40);
    line->addWidget(name, 1);
    if (thread.isGroup == true) {
        auto* group = new VitrelUI::SystemLabel(QStringLiteral("group"), Palette::textTertiary, Typography::labelSm);
        group->setFixed(true);
        line->addWidget(group);
    }
    line->addSpacing(6);
    if (const std::optional<QString> months = span(thread)) {
        auto* text = AnalysisText::line(*months, Typography::body(11.5), Palette::textQuaternary);
        text->setFixed(true);
        line->addWidget(text);
    }
    auto* count = new VitrelUI::Figure(QLocale().toString(thread.messageCount), 12, Palette::textTertiary);
    count->setFixed(true);
    line->addWidget(count);
    auto* messages = new VitrelUI::SystemLabel(QStringLiteral("messages"), Palette::textTertiary, Typography::labelSm);
    messages->setFixed(true);
    line->addWidget(messages);

    auto* plate = new VitrelUI::Plate(
        content, Palette::surface, false, selected ? std::optional<QColor>(Palette::them) : std::nullopt, 14);
    auto* button = new ThreadRowButton(plate);
    button->setAccessibleName(displayName(thread));
    button->setCheckable(true);
    button->setChecked(selected);
    const QPointer<ConversationChoice> choice = choice_;
    const QString threadId = thread.threadId;
    connect(button, &QAbstractButton::clicked, this, [choice, threadId] {
        if (choice)
            choice->setSelectedId(threadId);
    });
    return button;
}

} // namespace qv

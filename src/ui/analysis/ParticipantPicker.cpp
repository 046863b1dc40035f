#include "ui/analysis/ParticipantPicker.h"

#include "core/util/TextBound.h"
#include "ui/analysis/AnalysisText.h"
#include "ui/analysis/CappedScrollArea.h"
#include "ui/analysis/RoleButton.h"
#include "ui/design/Figure.h"
#include "ui/design/FocusMark.h"
#include "ui/design/LazyRows.h"
#include "ui/design/Plate.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace qv {

using namespace Vitrel;
using Role = ParticipantSelection::Role;

namespace {

// A one-point rule in the rim colour beside a sample line.
class SampleRule : public QWidget
{
public:
    SampleRule() { setFixedWidth(int(Metrics::hairline)); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::rim); }
};

// The first sample that is not blank, cut to two lines.
QWidget* sampleLine(const ParticipantCandidate& candidate)
{
    for (const QString& sample : candidate.samples) {
        if (sample.trimmed().isEmpty())
            continue;
        QFont font = Typography::body(Typography::proseSm);
        font.setItalic(true);
        auto* text = AnalysisText::wrapped(sample, font, Palette::textSecondary);
        text->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(9);
        layout->addWidget(new SampleRule);
        layout->addWidget(text, 1);
        return line;
    }
    return nullptr;
}

// One item of a line that stands on its first text baseline: the widget, how far below its top its
// text stands, and its share of the line's spare width.
struct OnBaseline
{
    QWidget* widget;
    double baseline;
    int stretch = 0;
};

// Lays `items` along `line`, each lowered by what its baseline lacks of the lowest one, so that texts
// of different faces and sizes, and the titles of padded buttons, read as one line.
void placeOnBaseline(QHBoxLayout* line, const QList<OnBaseline>& items)
{
    double lowest = 0;
    for (const OnBaseline& item : items)
        lowest = std::max(lowest, item.baseline);
    for (const OnBaseline& item : items) {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, int(std::lround(lowest - item.baseline)), 0, 0);
        column->setSpacing(0);
        column->addWidget(item.widget);
        column->addStretch(1);
        holder->setSizePolicy(item.widget->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        line->addWidget(holder, item.stretch);
    }
}

} // namespace

ParticipantPicker::ParticipantPicker(ParticipantSelection& selection, bool scrollable, QWidget* parent)
    : QWidget(parent)
    , selection_(&selection)
    , scrollable_(scrollable)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(14);
    title_ = new VitrelUI::TickedLabel(QString());
    layout_->addWidget(title_);
    for (auto changed : {&ParticipantSelection::candidatesChanged, &ParticipantSelection::meNameChanged,
             &ParticipantSelection::themNameChanged, &ParticipantSelection::autoReasonChanged})
        connect(&selection, changed, this, &ParticipantPicker::scheduleRebuild);
    rebuild();
}

QString ParticipantPicker::title() const
{
    return title_->text();
}

void ParticipantPicker::scheduleRebuild()
{
    // Later, and once for a burst of changes: the press that changed the selection comes from a
    // button that the rebuild replaces.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void ParticipantPicker::rebuild()
{
    rebuildPending_ = false;
    if (!selection_)
        return;
    title_->setText(selection_->autoReason() ? automaticTitle : manualTitle);
    // A choice made from the keyboard replaces the row it was made in: the keyboard stays on the same
    // button of the new row.
    std::optional<std::pair<int, Role>> focused;
    auto* button = qobject_cast<RoleButton*>(QApplication::focusWidget());
    const bool marked = button && button->showsFocus();
    if (button && column_ && column_->isAncestorOf(button))
        for (int i = 0; i < column_->count() && !focused; ++i)
            if (QWidget* cell = column_->cell(i); cell && cell->isAncestorOf(button))
                focused = std::pair {i, button->role()};
    delete reason_;
    delete rows_;
    reason_ = reasonLine();
    layout_->insertWidget(1, reason_);

    // The service may send thousands of candidates: a row is made when it comes near the screen.
    const QList<ParticipantCandidate> candidates = selection_->candidates();
    auto* column = VitrelUI::LazyRows::alike(
        size_t(candidates.size()), 9, [this, candidates](size_t i) { return row(candidates.at(qsizetype(i))); });
    column_ = column;
    rows_ = scrollable_ ? static_cast<QWidget*>(new CappedScrollArea(column, rowsCap)) : column;
    layout_->insertWidget(2, rows_);
    // New widgets join the end of the window's Tab chain: the rows go back where they are read.
    VitrelUI::ReadingOrder::place(rows_);
    if (focused && focused->first < column->count()) {
        column->makeFirst(size_t(focused->first) + 1);
        if (QWidget* cell = column->cell(focused->first))
            for (RoleButton* again : cell->findChildren<RoleButton*>())
                if (again->role() == focused->second)
                    VitrelUI::FocusMark::giveFocus(again, marked);
    }
}

QWidget* ParticipantPicker::reasonLine() const
{
    const QFont font = Typography::body(Typography::proseSm);
    if (!selection_->autoReason())
        return AnalysisText::wrapped(prompt, font, Palette::textTertiary);
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* seal = AnalysisText::line(QStringLiteral("\u2714"), QFont(font.family(), 11), Palette::positive);
    seal->setFixed(true);
    layout->addWidget(seal, 0, Qt::AlignTop);
    layout->addWidget(AnalysisText::wrapped(*selection_->autoReason(), font, Palette::readingCopy), 1);
    return line;
}

QWidget* ParticipantPicker::row(const ParticipantCandidate& candidate)
{
    const std::optional<Role> role = selection_->role(candidate.name);
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(9);

    QList<OnBaseline> onLine;
    const QString name
        = candidate.name.isEmpty() ? QStringLiteral("Unnamed") : TextBound::bounded(candidate.name, maximumNameLength);
    // A long name gives way to the figures and buttons: it shrinks, then is cut.
    auto* nameLine = AnalysisText::line(name, Typography::label(13, QFont::DemiBold), Palette::textShell);
    nameLine->setMinimumWidth(40);
    onLine.append({nameLine, nameLine->baseline(), 1});
    if (candidate.messageCount) {
        auto* count = new VitrelUI::Figure(QLocale().toString(*candidate.messageCount), 12, Palette::textTertiary);
        count->setFixed(true);
        onLine.append({count, count->baseline()});
        auto* messages
            = new VitrelUI::SystemLabel(QStringLiteral("messages"), Palette::textTertiary, Typography::labelSm);
        messages->setFixed(true);
        onLine.append({messages, messages->baseline()});
    }
    const QString candidateName = candidate.name;
    const QPointer<ParticipantSelection> selection = selection_;
    const auto button = [&](const QString& title, Role buttonRole) {
        auto* roleButton = new RoleButton(title, buttonRole, role == buttonRole);
        connect(roleButton, &QAbstractButton::clicked, this, [selection, candidateName, buttonRole] {
            if (selection)
                selection->assign(candidateName, buttonRole);
        });
        return roleButton;
    };
    RoleButton* you = button(QStringLiteral("You"), Role::me);
    RoleButton* them = button(QStringLiteral("Them"), Role::them);
    onLine.append({you, you->baseline()});
    onLine.append({them, them->baseline()});

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    placeOnBaseline(top, onLine);
    // At least 6 points between the figures and the buttons, on top of the line's spacing.
    top->insertSpacing(top->count() - 2, 6);
    lines->addLayout(top);
    if (QWidget* sample = sampleLine(candidate))
        lines->addWidget(sample);

    std::optional<QColor> edge;
    if (role == Role::me)
        edge = Palette::you;
    else if (role == Role::them)
        edge = Palette::them;
    return new VitrelUI::Plate(content, Palette::surface, false, edge, 14);
}

} // namespace qv

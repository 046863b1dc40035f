/*
 * Builds the left column once in the constructor and afterwards only restyles it. Changes of the
 * tab, the counts and the session's state lead to refresh(), which reads the root model again and
 * sets the address, the row colours and the badge. Clicks go the other way: they call the model,
 * and the column changes when the model's signal comes back. While the badge stands for running
 * reads, a looping animation repaints its text through paintBadgeText(), using the count, flag and
 * tint that refresh() left behind.
 */
#include "ui/shell/SidebarView.h"

#include "core/shell/AutoUpdate.h"
#include "core/shell/RootModel.h"
#include "ui/design/BrandMark.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Hairline.h"
#include "ui/design/Vitrel.h"
#include "ui/shell/ShellStyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>

namespace qv {

namespace P = Vitrel::Palette;
namespace T = Vitrel::Typography;

SidebarView::SidebarView(RootModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setMinimumWidth(210);
    setMaximumWidth(230);
    ShellStyle::fillBackground(this, P::shell);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* brand = new QVBoxLayout;
    brand->setContentsMargins(16, 18, 16, 14);
    brand->setSpacing(12);
    auto* mark = new VitrelUI::BrandMark(22, this);
    mark->setFixedSize(mark->sizeHint());
    brand->addWidget(mark, 0, Qt::AlignLeft);
    m_email = ShellStyle::plainLabel({}, T::body(11.5), P::textQuaternary, this);
    brand->addWidget(m_email);
    column->addLayout(brand);
    column->addWidget(new VitrelUI::Hairline(this));

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(8, 10, 8, 0);
    rows->setSpacing(2);
    // Rows are appended in the order of allTabs(), and refresh() pairs m_rows[i] with
    // allTabs()[i]. Skipping or reordering a tab here would highlight the wrong row.
    for (RootModel::Tab tab : RootModel::allTabs()) {
        auto* row = new QPushButton(RootModel::title(tab), this);
        row->setObjectName(RootModel::title(tab));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        // Tab reaches each row and marks it; a click selects the tab without taking the focus, so no mark
        // is ever left over a row's fill. Ctrl+1 to Ctrl+6 and the Go menu reach the tabs as well.
        VitrelUI::FocusMark::install(row, 4);
        row->setFocusPolicy(Qt::TabFocus);
        row->setToolTip(
            RootModel::title(tab) + QStringLiteral("  Ctrl+") + QString::number(RootModel::shortcutNumber(tab)));
        connect(row, &QAbstractButton::clicked, this, [this, tab] { m_model.setTab(tab); });
        m_rows.append(row);
        // The badge lives inside the reads button, pushed right by a stretch. badgeText() and
        // badgeHelp() use m_badge without a null check, so this branch has to run once.
        if (tab == RootModel::Tab::reads) {
            auto* inner = new QHBoxLayout(row);
            inner->setContentsMargins(10, 0, 10, 0);
            inner->addStretch(1);
            m_badge = ShellStyle::plainLabel({}, T::mono(10, QFont::DemiBold), P::accent, row);
            m_badge->setAlignment(Qt::AlignCenter);
            m_badge->setFixedHeight(18);
            m_badge->setTextFormat(Qt::RichText); // only our own count and dot
            inner->addWidget(m_badge);
        }
        rows->addWidget(row);
    }
    column->addLayout(rows);
    column->addStretch(1);
    column->addWidget(new VitrelUI::Hairline(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 12);
    footer->setSpacing(0);
    QPushButton* signOut = ShellStyle::textButton(QStringLiteral("Sign out"), T::label(12), P::textTertiary, this);
    signOut->setObjectName(QStringLiteral("signOut"));
    connect(signOut, &QAbstractButton::clicked, this, [this] { m_model.signOut(); });
    footer->addWidget(signOut);
    footer->addStretch(1);
    QLabel* version = ShellStyle::plainLabel(
        QStringLiteral("v") + AutoUpdate::installedVersion(), T::mono(10), P::textQuaternary, this);
    version->setObjectName(QStringLiteral("version"));
    version->setToolTip(
        QStringLiteral("Quorvel %1 (%2)").arg(AutoUpdate::installedVersion()).arg(AutoUpdate::installedBuild()));
    footer->addWidget(version);
    column->addLayout(footer);

    // One loop fades from 1 to 0.35 at 1.1 seconds and is back at 1 after 2.2, so its end meets
    // the next start without a jump. It repeats until stop(), and each new value rewrites the
    // badge's text.
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(2200);
    m_pulse->setKeyValueAt(0, 1.0);
    m_pulse->setKeyValueAt(0.5, 0.35);
    m_pulse->setKeyValueAt(1, 1.0);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dotOpacity = value.toDouble();
        paintBadgeText();
    });

    connect(&m_model, &RootModel::tabChanged, this, &SidebarView::refresh);
    connect(&m_model, &RootModel::countsChanged, this, &SidebarView::refresh);
    connect(&m_model.session(), &SessionStore::stateChanged, this, &SidebarView::refresh);
    refresh();
}

QString SidebarView::waitingHelp(int count)
{
    return count == 1 ? QStringLiteral("A read is waiting on you")
                      : QStringLiteral("%1 reads are waiting on you").arg(count);
}

QString SidebarView::runningHelp(int count)
{
    return count == 1 ? QStringLiteral("A read is still running")
                      : QStringLiteral("%1 reads are still running").arg(count);
}

// isHidden() reads the badge's own hide flag, so the answer holds even before the window is on
// screen. The number comes from m_badgeCount because the label's text may contain the dot's
// markup.
QString SidebarView::badgeText() const
{
    return m_badge->isHidden() ? QString() : QString::number(m_badgeCount);
}

QString SidebarView::badgeHelp() const
{
    return m_badge->isHidden() ? QString() : m_badge->toolTip();
}

QString SidebarView::emailText() const
{
    return m_email->isHidden() ? QString() : m_email->text();
}

void SidebarView::refresh()
{
    const std::optional<QString> email = m_model.session().email();
    // Without an address the label is only hidden. It keeps its text and m_shownEmail, so the same
    // address coming back needs no new shortening.
    m_email->setVisible(email.has_value());
    // Shortened once per address, not on every change of the tab or the counts.
    if (email && *email != m_shownEmail) {
        m_shownEmail = *email;
        // 178 is the column's minimum width of 210 less the brand block's side margins of 16 each,
        // so the shortened address fits the narrowest column.
        m_email->setText(m_email->fontMetrics().elidedText(*email, Qt::ElideMiddle, 178));
        m_email->setToolTip(QStringLiteral("Signed in as ") + *email);
    }

    for (int i = 0; i < m_rows.size(); ++i) {
        const bool selected = RootModel::allTabs()[i] == m_model.tab();
        const QColor fg = selected ? P::accentInk : P::textSecondary;
        m_rows[i]->setFont(T::label(13, selected ? QFont::DemiBold : QFont::Normal));
        m_rows[i]->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 10px; border: none; "
                                                "border-radius: 4px; outline: none; color: %1; background: %2; }")
                                     .arg(fg.name(QColor::HexArgb),
                                         selected ? P::accent.name(QColor::HexArgb) : QStringLiteral("transparent")));
        if (RootModel::allTabs()[i] == RootModel::Tab::reads) {
            const int waiting = m_model.waitingCount();
            const int running = m_model.runningCount();
            // Waiting reads win over running ones. With 2 waiting and 3 running the badge shows 2
            // and no dot; with 0 and 3 it shows a pulsing dot and 3; with 0 and 0 it is hidden.
            const int count = waiting > 0 ? waiting : running;
            m_badgeRunning = waiting == 0 && running > 0;
            m_badge->setVisible(count > 0);
            m_badgeCount = count;
            m_badge->setToolTip(m_badgeRunning ? runningHelp(count) : waitingHelp(count));
            // Measured with the dot even when none is drawn, so a count takes the same minimum
            // width waiting or running. The 16 covers the style sheet's padding (6 a side) and
            // border (1 a side), with 2 to spare.
            m_badge->setMinimumWidth(
                m_badge->fontMetrics().horizontalAdvance(QStringLiteral("\u25cf ") + QString::number(count)) + 16);
            // Kept on the label for paintBadgeText(), which the animation also calls between
            // refreshes. Like the count and the running flag, it has to be set before the call
            // below.
            m_badge->setProperty("selected", selected);
            paintBadgeText();
            if (m_badgeRunning && count > 0) {
                if (m_pulse->state() != QAbstractAnimation::Running)
                    m_pulse->start();
            } else {
                m_pulse->stop();
                // Stopping can leave a half-faded value behind; the next running badge is first
                // painted before its animation starts, so it needs full opacity here.
                m_dotOpacity = 1;
            }
            const QColor tint = selected ? P::accentInk : P::accent;
            m_badge->setStyleSheet(
                QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: 9px; padding: 0px 6px; }")
                    .arg(tint.name(QColor::HexArgb),
                        withOpacity(tint, m_badgeRunning || !selected ? 0.5 : 0.4).name(QColor::HexArgb)));
        }
    }
}

// Called by refresh() and by the animation, so it touches the text alone. Only the dot carries the
// fading colour; the number takes its colour from the style sheet and stays steady.
void SidebarView::paintBadgeText()
{
    const QString number = QString::number(m_badgeCount);
    if (!m_badgeRunning) {
        m_badge->setText(number);
        return;
    }
    const QColor tint = m_badge->property("selected").toBool() ? P::accentInk : P::accent;
    m_badge->setText(QStringLiteral("<span style=\"color: rgba(%1, %2, %3, %4)\">\u25cf</span> %5")
                         .arg(tint.red())
                         .arg(tint.green())
                         .arg(tint.blue())
                         .arg(m_dotOpacity, 0, 'f', 2)
                         .arg(number));
}

} // namespace qv

/*
 * Builds the Command Center page from one Content value and sends what the user does back out
 * through the callbacks in m_actions. setContent stores new content and refreshContent passes it
 * on: it rebuilds the header with the current read's plate, sets the failure strip, fills the list
 * model and picks the page of the stack to show. One time, m_content.now, serves all of these, so
 * ages and situations agree between header, plate, rows and menus. Clicks, keys and menu items end
 * in call(), which runs the matching callback; the page itself changes only when new content comes
 * in.
 */
#include "ui/library/HistoryView.h"

#include "core/library/ReadTitles.h"
#include "ui/design/Alert.h"
#include "ui/design/BreakRule.h"
#include "ui/design/Figure.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Hairline.h"
#include "ui/design/Ledger.h"
#include "ui/design/OpenOrExplain.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/PageScroll.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Plate.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/RowButton.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextLine.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/library/HistoryListModel.h"
#include "ui/library/HistoryReloadButton.h"
#include "ui/library/HistoryRowDelegate.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVariantAnimation>

namespace qv {

namespace P = Vitrel::Palette;
namespace T = Vitrel::Typography;
using Situation = HistoryRules::Situation;
using VitrelUI::fillBackground;
using VitrelUI::plainLabel;

namespace {

// Stands in on the plate when ReadTitles has no name for the read; deletionTitle has its own
// wording for that case.
const QString untitled = QStringLiteral("Untitled read");

// A value over its caption: the page's counts.
QWidget* stat(const QString& value, const QString& caption, const QColor& tint, const QString& name)
{
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* figure = new VitrelUI::Figure(value, 19, tint);
    // The two parts get names derived from the box's: "readsStat" gives "readsStatValue" and
    // "readsStatLabel".
    figure->setObjectName(name + QStringLiteral("Value"));
    layout->addWidget(figure, 0, Qt::AlignLeft);
    auto* label = new VitrelUI::SystemLabel(caption, P::textTertiary, T::labelSm);
    label->setObjectName(name + QStringLiteral("Label"));
    layout->addWidget(label, 0, Qt::AlignLeft);
    return box;
}

// A symbol drawn at a fixed size.
class Glyph : public QWidget
{
public:
    Glyph(QString name, QColor color, int size, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_color(color)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VitrelPaint::symbol(p, m_name, QRectF(rect()), m_color, 1.5);
    }

private:
    QString m_name;
    QColor m_color;
};

// Equal stretches above and below keep the content in the middle of the page's height, and the
// alignment leaves it at its own width.
QWidget* centered(QWidget* content, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// Centred lines at a fixed width, as tall as the text needs (a centred label gets no more height
// than its size hint, which knows nothing of the wrapping).
void fitProse(QLabel* label)
{
    // The height follows from the width and the text, so this has to run after the width is set
    // and again after each change of text. An empty label is given height 0 and leaves no blank
    // line.
    label->setFixedHeight(label->text().isEmpty() ? 0 : label->heightForWidth(label->width()));
}

QLabel* centredProse(const QString& text, const QColor& color, int width)
{
    QLabel* label = plainLabel(text, T::body(T::proseSm), color);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFixedWidth(width);
    // Last, because the height depends on the font, the wrapping and the width set above.
    fitProse(label);
    return label;
}

} // namespace

// This and the next two functions only hand the question on to HistoryRules, which holds the rules
// themselves.
HistoryView::Situation HistoryView::situation(const JobSummary& job, const QDateTime& now)
{
    return HistoryRules::situation(job, now);
}

QString HistoryView::age(const QDateTime& date, const QDateTime& now)
{
    return HistoryRules::age(date, now);
}

std::optional<QUrl> HistoryView::webURL(const JobSummary& job)
{
    return HistoryRules::webURL(job);
}

QColor HistoryView::situationColor(Situation situation)
{
    switch (situation) {
    case Situation::ready:
        return P::cool;
    case Situation::needsParticipants:
        return P::accent;
    case Situation::running:
        return P::textQuaternary;
    case Situation::interrupted:
    case Situation::failed:
        // Both leave the switch for the caution colour below, which is also what a value not
        // listed here would get.
        break;
    }
    return P::caution;
}

QString HistoryView::reloadTooltip(const std::optional<QDateTime>& loadedAt, const QDateTime& now)
{
    if (!loadedAt)
        return QStringLiteral("Reload  Ctrl+R");
    return QStringLiteral("Updated ") + HistoryRules::age(*loadedAt, now) + QStringLiteral(" \u2014 Ctrl+R to reload");
}

// A missing read and a read without a name come out the same: "Delete this read?".
QString HistoryView::deletionTitle(const std::optional<JobSummary>& pending)
{
    const std::optional<QString> shown = pending ? ReadTitles::shared().nameOf(*pending) : std::nullopt;
    const QString name = shown.value_or(QStringLiteral("this read"));
    return QStringLiteral("Delete ") + name + QStringLiteral("?");
}

// With scrollable set, the view scrolls its own list. Without it, the list is made as tall as all
// its rows and the holder of the view does the scrolling; fitListHeight and the resize case in
// eventFilter serve that mode alone.
HistoryView::HistoryView(Content content, Actions actions, bool scrollable, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_actions(std::move(actions))
    , m_scrollable(scrollable)
{
    fillBackground(this, P::background);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget;
    fillBackground(page, P::background);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (m_scrollable) {
        // In a window too short for the header and a few rows, the page keeps its height and
        // scrolls as a whole rather than squeezing the plate's rows; otherwise only the list scrolls.
        root->addWidget(VitrelUI::pageScroll(page, this));
    } else {
        root->addWidget(page);
    }

    // The header gets a holder of its own, so that rebuildHeader can swap it without having to
    // find its place between the other parts of the page.
    auto* headerHolder = new QWidget(this);
    m_headerHost = new QVBoxLayout(headerHolder);
    m_headerHost->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerHolder);
    // Made once and carried from header to header by rebuildHeader.
    m_reload = new HistoryReloadButton(this);
    m_reload->setObjectName(QStringLiteral("reload"));
    m_reload->setAccessibleName(QStringLiteral("Reload"));
    connect(m_reload, &QAbstractButton::clicked, this, [this] { call(m_actions.onReload); });
    outer->addWidget(new VitrelUI::Hairline(this));

    m_strip = makeFailureStrip();
    outer->addWidget(m_strip);

    m_stack = new QStackedWidget(this);
    if (m_scrollable) {
        // The list asks for no more than a few rows; the page gives it whatever else there is.
        m_stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        m_stack->setMinimumHeight(listMinimumHeight);
    }
    outer->addWidget(m_stack, 1);

    m_rows = new HistoryListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("reads"));
    m_list->setModel(m_rows);
    // The delegate keeps a reference to the model, so it has to be given the same model the list
    // shows.
    m_delegate = new HistoryRowDelegate(*m_rows, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows are never selected; the list's current index alone tells which row the keyboard acts
    // on.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling by item would jump a whole row at a time.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (m_scrollable)
        VitrelUI::OverlayScrollBar::install(m_list);
    else
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the width changes, as the height of a row can depend on it.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, move events come only while a mouse button is held, and the cursor would
    // not change on hovering over a row's button.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    fillBackground(m_list, P::background);
    // Tab reaches the list and marks it, and the row button it is on; Up and Down move between rows and
    // Return or Space presses the row's button. A click leaves the keyboard where it was.
    VitrelUI::FocusMark::install(m_list, Vitrel::Radius::tick, m_list->viewport());
    m_list->setFocusPolicy(Qt::TabFocus);
    // On the list the filter sees focus and keys. Mouse moves and resizes go to the viewport,
    // which gets the same filter further down.
    m_list->installEventFilter(this);
    connect(m_delegate, &HistoryRowDelegate::actionClicked, this, &HistoryView::runRowAction);
    connect(m_list, &QListView::doubleClicked, this, &HistoryView::openRow);
    connect(m_list, &QWidget::customContextMenuRequested, this, &HistoryView::showContextMenu);
    // The stack's pages must go in in the order list, loading, failure, empty, because
    // refreshContent uses the number of the State value as the page's index.
    if (m_scrollable) {
        m_stack->addWidget(m_list);
    } else {
        // The rows stand in the page at their full height; whoever holds the page scrolls it.
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_list);
        layout->addStretch(1);
        m_stack->addWidget(page);
    }
    m_stack->addWidget(makeState(State::loading));
    m_failureState = makeState(State::failure);
    m_stack->addWidget(m_failureState);
    m_stack->addWidget(makeState(State::empty));

    // The value goes from 0 to 1 and back in 3.2 seconds: 0.5 after 800 ms, 1 after 1600 ms, 0.5
    // again after 2400 ms. It ends where it starts, so the endless loop has no jump.
    // refreshContent starts and stops it.
    m_drift = new QVariantAnimation(this);
    m_drift->setStartValue(0.0);
    m_drift->setKeyValueAt(0.5, 1.0);
    m_drift->setEndValue(0.0);
    m_drift->setDuration(3200);
    m_drift->setLoopCount(-1);
    connect(m_drift, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_delegate->setDrift(value.toDouble());
        // Only the rows whose bar glides are painted again.
        const QRect visible = m_list->viewport()->rect();
        for (int row = 0; row < m_rows->rowCount(); ++row) {
            // A running read with a known percentage has a bar that stands still between
            // refreshes, so it is passed over too.
            if (m_rows->situation(row) != Situation::running || m_rows->job(row).progressPercentage)
                continue;
            // A row scrolled out of sight has its rectangle outside the viewport and needs no
            // repaint.
            const QRect rect = m_list->visualRect(m_rows->index(row));
            if (rect.intersects(visible))
                m_list->viewport()->update(rect);
        }
    });
    // The painted buttons take the pointing hand like the real ones.
    m_list->viewport()->installEventFilter(this);

    // Comes last, since it writes to the strip, the failure sentence, the model, the stack and the
    // animation made above.
    refreshContent();
}

HistoryView::~HistoryView()
{
    if (m_dialog)
        m_dialog->deleteLater();
}

void HistoryView::setContent(Content content)
{
    m_content = std::move(content);
    refreshContent();
}

// The order of the tests is the rule. Reads already in hand stay on screen during a reload and
// after a failed one, where the strip tells of the failure. With no reads, loading goes before
// failure, so content that carries both shows the loading page.
HistoryView::State HistoryView::state() const
{
    if (!m_content.jobs.isEmpty())
        return State::list;
    if (m_content.isLoading)
        return State::loading;
    if (m_content.failure)
        return State::failure;
    return State::empty;
}

// The first read in HistoryRules' order that has not failed: for failed, running, ready it is the
// running one. No reads, or failed ones only, give nothing, and the header then has no plate.
std::optional<JobSummary> HistoryView::currentRead() const
{
    const QDateTime now = m_content.now;
    for (const JobSummary& job : HistoryRules::ordered(m_content.jobs, now)) {
        if (HistoryRules::situation(job, now) != Situation::failed)
            return job;
    }
    return std::nullopt;
}

void HistoryView::refreshContent()
{
    // Content may come without a time. It is filled in once, before anything is built, so that all
    // parts of the page work from the same moment.
    if (!m_content.now.isValid())
        m_content.now = QDateTime::currentDateTime();
    rebuildHeader();
    m_stripText->setText(
        BreakRule::laidOut(QStringLiteral("Showing the last list we had. ") + m_content.failure.value_or(QString())));
    // The strip belongs to a list that is still shown. With no reads to show, the failure has a
    // page of its own in the stack.
    m_strip->setVisible(m_content.failure && !m_content.jobs.isEmpty());
    m_failureSentence->setText(BreakRule::laidOut(m_content.failure.value_or(QString())));
    // The new sentence may wrap to a different number of lines than the one before.
    fitProse(m_failureSentence);
    // The model has to hold the new reads before the loop below and fitListHeight go through its
    // rows.
    m_rows->setJobs(m_content.jobs, m_content.now);
    const State shown = state();
    m_stack->setCurrentIndex(int(shown));
    // The animation runs only while at least one running read has no percentage. A page of
    // finished reads is not woken for repaints.
    bool drifting = false;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        drifting = drifting || (m_rows->situation(row) == Situation::running && !m_rows->job(row).progressPercentage);
    if (drifting && m_drift->state() != QAbstractAnimation::Running)
        m_drift->start();
    else if (!drifting)
        m_drift->stop();
    if (!m_scrollable)
        fitListHeight();
}

// Sums the row heights the delegate asks for, so rows of 60, 60 and 84 give a list of 204, and no
// rows give 0. Setting the height resizes the viewport, which brings eventFilter back here; at the
// same width the sum is the same, setFixedHeight then changes nothing, and the round ends.
void HistoryView::fitListHeight()
{
    m_list->doItemsLayout();
    int height = 0;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        height += m_list->sizeHintForIndex(m_rows->index(row)).height();
    m_list->setFixedHeight(height);
}

void HistoryView::rebuildHeader()
{
    // The keyboard on the header stays on the same control of the new one (the one that opened a sheet
    // now closed, given back as the list the sheet changed comes in), or else goes to its first.
    const VitrelUI::FocusMark::Place place(m_header);
    // The reload control outlives the header so that its turn is not cut short by a redraw.
    m_reload->setParent(this);
    // By now the reload button is out of the old header, which would otherwise take it along when
    // it is deleted. The first call finds no header to remove.
    if (m_header) {
        // Later: the click that led here may still be running in one of its buttons.
        m_headerHost->removeWidget(m_header);
        // Hidden at once, as the old header lives on until the event loop deletes it and would
        // show together with the new one.
        m_header->hide();
        m_header->deleteLater();
    }
    m_header = new QWidget;
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(28, 26, 28, 18);
    header->setSpacing(18);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(12);
    titleBlock->addWidget(new VitrelUI::TickedLabel(QStringLiteral("Command Center")), 0, Qt::AlignLeft);
    titleBlock->addWidget(plainLabel(QStringLiteral("Every read you've run"),
        T::tracked(T::display(30), Vitrel::Typography::displayTracking(30)), P::textShell));
    auto* counts = new QHBoxLayout;
    counts->setSpacing(22);
    const qsizetype count = m_content.jobs.size();
    // After a failure with no reads in hand the number is not known, so a dash is shown rather
    // than a 0. A failed reload over an existing list still counts the reads of that list.
    const bool unknown = count == 0 && m_content.failure;
    counts->addWidget(stat(unknown ? QStringLiteral("\u2014") : QString::number(count),
        count == 1 ? QStringLiteral("read") : QStringLiteral("reads"), P::textPrimary, QStringLiteral("readsStat")));
    // Left out altogether at zero.
    if (const int attention = HistoryRules::attentionCount(m_content.jobs, m_content.now); attention > 0)
        counts->addWidget(
            stat(QString::number(attention), QStringLiteral("need you"), P::accent, QStringLiteral("needYouStat")));
    counts->addStretch(1);
    // Where reads come from: the web site, the phone app and this computer.
    counts->addWidget(
        new VitrelUI::SystemLabel(QStringLiteral("Web \u00B7 iPhone \u00B7 Linux"), P::textTertiary, T::labelSm));
    counts->addWidget(m_reload);
    titleBlock->addLayout(counts);
    // Joining the block to the header's layout makes the header the parent of the widgets in it,
    // the reload button included.
    header->addLayout(titleBlock);
    m_reload->setSpinning(m_content.isLoading);
    m_reload->setToolTip(reloadTooltip(m_content.loadedAt, m_content.now));

    if (const std::optional<JobSummary> current = currentRead())
        header->addWidget(makePlate(*current));
    m_headerHost->addWidget(m_header);
    // Made after the window, the header would be read after the list below it.
    VitrelUI::ReadingOrder::place(m_header);
    place.restore(m_header);
}

// The click handlers below keep copies of job, because the caller's read is gone once
// rebuildHeader returns.
QWidget* HistoryView::makePlate(const JobSummary& job)
{
    const Situation situation = HistoryRules::situation(job, m_content.now);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    titleLine->addWidget(new VitrelUI::SystemLabel(QStringLiteral("Current read"), P::cool), 0, Qt::AlignBottom);
    auto* name = new VitrelUI::TextLine(ReadTitles::shared().nameOf(job).value_or(untitled));
    name->setObjectName(QStringLiteral("currentName"));
    name->setTextFont(T::title(17));
    name->setColor(P::textShell);
    name->setMinimumScale(1.0);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleLine->addWidget(name, 0, Qt::AlignBottom);
    titleLine->addStretch(1);
    auto* status
        = new VitrelUI::SystemLabel(HistoryRules::label(situation, job), situationColor(situation), T::labelSm);
    status->setObjectName(QStringLiteral("currentStatus"));
    titleLine->addWidget(status, 0, Qt::AlignBottom);
    column->addLayout(titleLine);

    // A row is added only for what the read has, so the ledger can be shorter or even empty. A
    // count of 0 is treated like no count.
    std::vector<VitrelUI::Ledger::Row> rows;
    if (job.messageCount && *job.messageCount >= 1)
        rows.push_back({QStringLiteral("Messages"), QLocale().toString(*job.messageCount)});
    if (job.createdAt)
        rows.push_back({QStringLiteral("Started"), HistoryRules::age(*job.createdAt, m_content.now)});
    // Two tests: the read may have no score, and healthOutOf100 may give no figure for the score
    // it has.
    if (job.healthScore) {
        if (const std::optional<int> score = HistoryRules::healthOutOf100(*job.healthScore))
            rows.push_back({QStringLiteral("Health"), QString::number(*score) + QStringLiteral(" of 100")});
    }
    if (const std::optional<QString> note = HistoryRules::note(situation, job))
        rows.push_back({QStringLiteral("Waiting on"), *note});
    auto* ledger = new VitrelUI::Ledger(std::move(rows));
    ledger->setObjectName(QStringLiteral("currentLedger"));
    column->addWidget(ledger);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    const auto button
        = [&](const QString& title, VitrelUI::RowButton::Kind kind, const QString& symbol, const JobAction& action) {
              auto* b = new VitrelUI::RowButton(title, kind, symbol);
              b->setObjectName(QStringLiteral("currentAction"));
              // The action is held by reference and job by copy. Pass only members of m_actions to
              // this helper: they live as long as the view, while a temporary would be gone before
              // the click.
              connect(b, &QAbstractButton::clicked, this, [this, &action, job] { call(action, job); });
              actions->addWidget(b);
          };
    using Kind = VitrelUI::RowButton::Kind;
    switch (situation) {
    case Situation::needsParticipants:
        button(QStringLiteral("Who is who"), Kind::Lead, QStringLiteral("person.2"), m_actions.onResolveParticipants);
        break;
    case Situation::interrupted:
        button(QStringLiteral("Start over"), Kind::Lead, QStringLiteral("arrow.clockwise"), m_actions.onStartOver);
        break;
    case Situation::ready:
        button(QStringLiteral("Open the full report"), Kind::Lead, QStringLiteral("play.fill"), m_actions.onOpen);
        break;
    case Situation::running: {
        auto* working = new VitrelUI::SystemLabel(QStringLiteral("Working"), P::textTertiary, T::labelSm);
        working->setObjectName(QStringLiteral("currentWorking"));
        actions->addWidget(working);
        break;
    }
    // currentRead passes over failed reads, so none comes here from the header.
    case Situation::failed:
        break;
    }
    // Pushes the web button to the right edge, away from the action that fits the situation.
    actions->addStretch(1);
    auto* web = new VitrelUI::RowButton(
        QStringLiteral("Open on ") + HistoryRules::webDomain(), Kind::Quiet, QStringLiteral("arrow.up.right"));
    web->setObjectName(QStringLiteral("currentWeb"));
    connect(web, &QAbstractButton::clicked, this, [this, job] { openOnWeb(job); });
    actions->addWidget(web);
    column->addLayout(actions);

    auto* plate = new VitrelUI::Plate(content, P::surface, true, P::accent, Vitrel::Space::plate);
    plate->setObjectName(QStringLiteral("currentPlate"));
    return plate;
}

QWidget* HistoryView::makeFailureStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("failureStrip"));
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(28, 9, 28, 9);
    row->setSpacing(10);
    row->addWidget(new Glyph(QStringLiteral("wifi.exclamationmark"), P::caution, 13));
    m_stripText = plainLabel(QString(), T::body(11.5), P::textTertiary);
    m_stripText->setObjectName(QStringLiteral("failureStripText"));
    m_stripText->setWordWrap(true);
    // Room for two lines at most: a line spacing of 15.4 gives 30.8, rounded up to 31, plus 2 is
    // 33. The rounding keeps the second line from losing its last pixel row.
    m_stripText->setMaximumHeight(int(std::ceil(QFontMetricsF(T::body(11.5)).lineSpacing() * 2)) + 2);
    row->addWidget(m_stripText, 1);
    row->addSpacing(8);
    auto* retry = new VitrelUI::RowButton(
        QStringLiteral("Try again"), VitrelUI::RowButton::Kind::Quiet, QStringLiteral("arrow.clockwise"));
    retry->setObjectName(QStringLiteral("failureStripRetry"));
    connect(retry, &QAbstractButton::clicked, this, [this] { call(m_actions.onReload); });
    row->addWidget(retry);
    column->addLayout(row);
    column->addWidget(new VitrelUI::Hairline);
    // refreshContent decides when it shows.
    strip->hide();
    return strip;
}

// Builds one page of the stack for a state without rows. The failure page also sets
// m_failureSentence, which refreshContent writes to, so that page has to exist before the first
// refresh.
QWidget* HistoryView::makeState(State state)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    using Kind = VitrelUI::RowButton::Kind;
    switch (state) {
    case State::loading: {
        content->setObjectName(QStringLiteral("loadingState"));
        auto* bar = new QProgressBar;
        // An empty range makes Qt draw a busy bar with no percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(160, 4);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Highlight, P::cool);
        bar->setPalette(palette);
        column->addWidget(bar, 0, Qt::AlignHCenter);
        column->addWidget(new VitrelUI::SystemLabel(QStringLiteral("Loading your reads")), 0, Qt::AlignHCenter);
        break;
    }
    case State::failure: {
        content->setObjectName(QStringLiteral("failureState"));
        column->addWidget(
            new VitrelUI::SystemLabel(QStringLiteral("Couldn't load your reads"), P::caution), 0, Qt::AlignHCenter);
        // Starts empty and so with no height; refreshContent puts in the sentence and fits it
        // again.
        m_failureSentence = centredProse(QString(), P::textTertiary, 360);
        m_failureSentence->setObjectName(QStringLiteral("failureSentence"));
        column->addWidget(m_failureSentence, 0, Qt::AlignHCenter);
        auto* retry
            = new VitrelUI::RowButton(QStringLiteral("Try again"), Kind::Lead, QStringLiteral("arrow.clockwise"));
        retry->setObjectName(QStringLiteral("failureRetry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { call(m_actions.onReload); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        break;
    }
    case State::empty: {
        content->setObjectName(QStringLiteral("emptyState"));
        column->addWidget(new VitrelUI::SystemLabel(QStringLiteral("No reads yet")), 0, Qt::AlignHCenter);
        column->addWidget(centredProse(QStringLiteral("Pick a conversation from this computer, or upload an export, "
                                                      "and the read appears here \u2014 along with anything you run "
                                                      "on the web or iPhone."),
                              P::textQuaternary, 340),
            0, Qt::AlignHCenter);
        auto* start
            = new VitrelUI::RowButton(QStringLiteral("Start a read"), Kind::Lead, QStringLiteral("arrow.right"));
        start->setObjectName(QStringLiteral("startFirstRead"));
        connect(start, &QAbstractButton::clicked, this, [this] { call(m_actions.onStartFirstRead); });
        column->addWidget(start, 0, Qt::AlignHCenter);
        break;
    }
    // The list is put into the stack by the constructor and needs nothing from here.
    case State::list:
        break;
    }
    return centered(content, m_stack);
}

bool HistoryView::eventFilter(QObject* watched, QEvent* event)
{
    // When focus comes in and no row is current yet, the first becomes current, so that Return has
    // a row to act on. A row chosen earlier is kept.
    if (watched == m_list && event->type() == QEvent::FocusIn && !m_list->currentIndex().isValid()
        && m_rows->rowCount() > 0)
        m_list->setCurrentIndex(m_rows->index(0));
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            && m_list->currentIndex().isValid()) {
            runRowAction(m_list->currentIndex().row());
            // The key is used up here even when the row is a running read and nothing happens, so
            // the list does not handle it as well.
            return true;
        }
    }
    // Unscrolled rows take the height they need at the width they now have.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize && !m_scrollable)
        fitListHeight();
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_list->indexAt(at);
        // A running row has its "Working" label in the same rectangle, so being inside it is not
        // enough: the row must also have an action.
        const bool onButton = index.isValid() && HistoryRowDelegate::rowAction(m_rows->situation(index.row()))
            && rowActionRect(index.row()).contains(at);
        m_list->viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

// The result is in viewport coordinates, like the mouse position it is compared with. Rounding
// goes outwards: a left edge of 10.4 and a width of 20.3 become 10 and 21, so no part of the
// painted button is missed.
QRect HistoryView::rowActionRect(int row) const
{
    const QRect rect = m_list->visualRect(m_rows->index(row));
    return m_delegate->geometry(row, rect).action.toAlignedRect();
}

void HistoryView::runRowAction(int row)
{
    // Row numbers come from the delegate's signal as well as from the keyboard, and one outside
    // the model is ignored.
    if (row < 0 || row >= m_rows->rowCount())
        return;
    // A copy, so the read stays whole for the callback even if that brings in new content and
    // changes the model.
    const JobSummary job = m_rows->job(row);
    switch (m_rows->situation(row)) {
    case Situation::ready:
        call(m_actions.onOpen, job);
        break;
    case Situation::needsParticipants:
        call(m_actions.onResolveParticipants, job);
        break;
    case Situation::interrupted:
    // A failed read can be started over from its row or its menu, though it never gets the plate.
    case Situation::failed:
        call(m_actions.onStartOver, job);
        break;
    case Situation::running:
        break;
    }
}

// Only a finished read opens this way. In the other situations a double-click on the row does
// nothing.
void HistoryView::openRow(const QModelIndex& index)
{
    // A double-click on the row's button never arrives here: the delegate takes it as two clicks.
    if (!index.isValid() || m_rows->situation(index.row()) != Situation::ready)
        return;
    call(m_actions.onOpen, m_rows->job(index.row()));
}

// Offers first the action that fits the situation, then the ones for every read. The items keep
// their own copy of job, so they still act on the right read if the list changes while the menu is
// open. The caller decides how the menu is closed and deleted.
QMenu* HistoryView::contextMenu(const JobSummary& job, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const Situation situation = HistoryRules::situation(job, m_content.now);
    switch (situation) {
    case Situation::ready:
        menu->addAction(QStringLiteral("Open"), this, [this, job] { call(m_actions.onOpen, job); });
        break;
    case Situation::needsParticipants:
        menu->addAction(
            QStringLiteral("Who Is Who\u2026"), this, [this, job] { call(m_actions.onResolveParticipants, job); });
        break;
    case Situation::interrupted:
    case Situation::failed:
        menu->addAction(QStringLiteral("Start Over\u2026"), this, [this, job] { call(m_actions.onStartOver, job); });
        break;
    case Situation::running:
        break;
    }
    // A running read has no item above this separator; QMenu by default hides one that comes
    // first.
    menu->addSeparator();
    menu->addAction(QStringLiteral("Open on ") + HistoryRules::webDomain(), this, [this, job] { openOnWeb(job); });
    menu->addAction(QStringLiteral("Copy Link to This Read"), this, [this, job] { copyLink(job); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete This Read\u2026"), this, [this, job] { requestDeletion(job); });
    return menu;
}

void HistoryView::showContextMenu(const QPoint& position)
{
    const QModelIndex index = m_list->indexAt(position);
    // A click on the empty space below the rows gives no menu.
    if (!index.isValid())
        return;
    QMenu* menu = contextMenu(m_rows->job(index.row()), this);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(position));
}

void HistoryView::openOnWeb(const JobSummary& job)
{
    // A read without a web address is passed over silently, here and in copyLink.
    if (const std::optional<QUrl> url = HistoryRules::webURL(job))
        VitrelUI::openOrExplain(m_actions.opener, *url, this);
}

void HistoryView::copyLink(const JobSummary& job)
{
    const std::optional<QUrl> url = HistoryRules::webURL(job);
    if (!url)
        return;
    auto* data = new QMimeData;
    // Characters not allowed in a URL are written as percent codes, a space as %20, so the link
    // can be pasted as plain text.
    data->setText(url->toString(QUrl::FullyEncoded));
    // The clipboard takes over data and deletes it.
    QApplication::clipboard()->setMimeData(data);
}

void HistoryView::requestDeletion(const JobSummary& job)
{
    // An earlier question has to be closed before the new read is stored. Closing it runs its
    // finished handler, which empties m_pendingDeletion; the other way round, the new read would
    // be lost and Delete would do nothing.
    if (m_dialog)
        m_dialog->close();
    m_pendingDeletion = job;
    auto* box = new VitrelUI::Alert(deletionTitle(m_pendingDeletion),
        QStringLiteral("This removes the report and the uploaded conversation behind it from Quorvel's servers, and "
                       "stops the analysis if it is still running. It cannot be undone."),
        this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Return and Escape both keep the read.
    QAbstractButton* cancel = box->addButton(QStringLiteral("Cancel"), VitrelUI::Alert::Role::cancel);
    QAbstractButton* remove = box->addButton(QStringLiteral("Delete"), VitrelUI::Alert::Role::destructive);
    box->setDefaultButton(cancel);
    connect(box, &QDialog::finished, this, [this, box, remove] {
        // The read is taken out before anything is called, so one answer can delete it once at
        // most and nothing stays pending after Cancel.
        const std::optional<JobSummary> pending = std::exchange(m_pendingDeletion, std::nullopt);
        // Only a click on Delete counts. Escape, Cancel and closing the dialog from code all end
        // here too and keep the read.
        if (box->clickedButton() == remove && pending)
            call(m_actions.onDelete, *pending);
    });
    m_dialog = box;
    // open returns without waiting; the answer comes later through finished.
    box->open();
}

// Callbacks may be left unset, and the control then does nothing. Run them through these two
// functions, as calling an empty one directly would fail.
void HistoryView::call(const JobAction& action, const JobSummary& job)
{
    if (action)
        action(job);
}

void HistoryView::call(const Action& action)
{
    if (action)
        action();
}

} // namespace qv

/*
 * Builds a long article as a column of widgets inside a scroll area, filled once in the
 * constructor from a SampleReport that the view keeps. The helpers at the top make the hero and
 * the section blocks, which the static preview reuses without a scroll area. Blocks added through
 * addColumn get their width from applyMetrics on each resize, while the embedded lab takes the
 * full space between the margins and gets only a height. Contents rows and blocks meet through
 * string anchors, looked up when a row is clicked. Scrolling, range changes and resizes all end in
 * checkClosingInView, which decides when finished is emitted.
 */
#include "ui/signallab/SampleReportView.h"

#include "ui/design/OverlayScrollBar.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/LabPieces.h"
#include "ui/signallab/SampleRibbonChart.h"
#include "ui/signallab/SignalLabView.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>

namespace qv {

namespace {

// The caption is put in capitals here, so callers pass it in normal case. The box has no parent
// until the caller's layout takes it.
QWidget* fact(const QString& label, const QString& value)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(LabPieces::text(label.toUpper(), Lab::tracked(Lab::mono(10, QFont::Medium), 1.4), Lab::faint));
    column->addWidget(LabPieces::text(value, Lab::mono(16, QFont::Medium), Lab::fg));
    return box;
}

// Works from the report alone and touches no view, so both the constructor and preview can call
// it. The returned box has no parent; the layout it is added to adopts it.
QWidget* hero(const SampleReport& report)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(LabPieces::kicker(QStringLiteral("A Quorvel Deep AI Analysis \u00B7 sample")));
    column->addWidget(
        LabPieces::wrapped(SampleReportView::heroTitle(report.title), Lab::tracked(Lab::serif(40), -0.8), Lab::fg));
    column->addWidget(LabPieces::wrapped(
        QStringLiteral("A lot of warmth. A lot of repair. The same difficult turn."), Lab::serif(20), Lab::soft));
    auto* facts = new QWidget;
    auto* factColumn = new QVBoxLayout(facts);
    factColumn->setContentsMargins(0, 0, 0, 0);
    factColumn->setSpacing(0);
    factColumn->addWidget(LabPieces::hairline(Qt::Horizontal, Lab::hair));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(0);
    // The equal stretch of 1 gives the three facts the same share of the row, whatever their text
    // lengths. The message count is grouped by the default locale, while the days are plain
    // digits.
    row->addWidget(fact(QStringLiteral("Messages"), QLocale().toString(report.messageCount)), 1);
    row->addWidget(fact(QStringLiteral("Days"), QString::number(report.days)), 1);
    row->addWidget(fact(QStringLiteral("The people"), report.youLabel + QStringLiteral(" & ") + report.themLabel), 1);
    factColumn->addLayout(row);
    factColumn->addWidget(LabPieces::hairline(Qt::Horizontal, Lab::hair));
    column->addWidget(facts);
    // An empty text adds no label at all; a blank one would still cost the column's spacing of 14.
    if (!report.disclosure.isEmpty())
        column->addWidget(LabPieces::wrapped(report.disclosure, Lab::sans(13, QFont::Normal), Lab::muted, 4));
    if (!report.limitations.isEmpty())
        column->addWidget(LabPieces::wrapped(report.limitations, Lab::sans(13, QFont::Normal), Lab::faint, 4));
    return box;
}

// index counts from 0 and is shown from 1, so index 0 reads "01". The gap of 52 above the number
// is a margin inside the block rather than spacing between blocks, so that scrollToAnchor, which
// goes to the block's top edge, leaves air above the heading.
QWidget* sectionBlock(const SampleReport& report, const SampleReport::Section& section, int index)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 52, 0, 0);
    column->setSpacing(16);
    column->addWidget(
        LabPieces::text(SampleReportView::sectionNumber(index + 1), Lab::mono(11.5, QFont::Medium), Lab::them));
    column->addWidget(LabPieces::wrapped(section.title, Lab::tracked(Lab::serif(28), -0.4), Lab::fg));
    for (const QString& paragraph : section.paragraphs)
        column->addWidget(LabPieces::wrapped(paragraph, Lab::sans(16.5, QFont::Normal), Lab::soft, 7));
    // The charts are picked by the section's id and share the report's one list of dates; a
    // section without charts simply ends after its text.
    for (const SampleReport::Chart& chart : report.charts(section.id)) {
        column->addSpacing(8);
        column->addWidget(new SampleRibbonChart(chart, report.chartDates));
    }
    return box;
}

QWidget* headline(const QString& text)
{
    return LabPieces::wrapped(text, Lab::tracked(Lab::serif(30), -0.5), Lab::fg);
}

} // namespace

// The parameter is moved into report_ first, so the body must read report_ and not report. page_
// starts without a parent and is handed to the scroll area near the end, once its layout is
// filled.
SampleReportView::SampleReportView(SampleReport report, QWidget* parent)
    : QWidget(parent)
    , report_(std::move(report))
    , scroller_(new QScrollArea(this))
    , page_(new QWidget)
{
    // A plain widget paints its Window colour only with autoFillBackground on, so the view and the
    // page both switch it on, and the same palette goes to the scroll area between them.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Lab::bg);
    setPalette(palette);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller_);
    scroller_->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so the article reflows instead of scrolling sideways;
    // the horizontal bar can therefore stay off.
    scroller_->setWidgetResizable(true);
    scroller_->setFocusPolicy(Qt::ClickFocus);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VitrelUI::OverlayScrollBar::install(scroller_);
    scroller_->setPalette(palette);
    page_->setPalette(palette);
    page_->setAutoFillBackground(true);

    stack_ = new QVBoxLayout(page_);
    stack_->setSpacing(0);
    // Registers the block in columnBlocks_ as well as in the layout. A block added straight to
    // stack_ keeps its flexible width, because applyMetrics narrows only the registered ones.
    auto addColumn = [this](QWidget* block, int above) {
        if (above > 0)
            stack_->addSpacing(above);
        stack_->addWidget(block);
        columnBlocks_.append(block);
    };

    addColumn(hero(report_), 0);

    auto* contents = new QWidget;
    auto* contentsColumn = new QVBoxLayout(contents);
    contentsColumn->setContentsMargins(0, 0, 0, 0);
    contentsColumn->setSpacing(0);
    // The outer lambda may capture by reference because it runs only inside this constructor. The
    // two inner ones outlive it, so they hold their own copies of the number and the anchor.
    auto contentsRow = [&](const QString& number, const QString& title, const QString& anchor) {
        LabButton::Look look;
        look.font = Lab::sans(15, QFont::Normal);
        look.textColor = Lab::soft;
        look.padLeft = 0;
        look.padRight = 0;
        look.height = 44;
        look.stretch = true;
        look.align = Qt::AlignLeft | Qt::AlignVCenter;
        look.gap = 14;
        look.leadingSize = QSizeF(22, 14);
        look.leading = [number](QPainter& p, const QRectF& box) {
            p.setFont(Lab::mono(11.5));
            p.setPen(Lab::faint);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, number);
        };
        auto* row = new LabButton(title, look);
        connect(row, &QAbstractButton::clicked, this, [this, anchor] { scrollToAnchor(anchor); });
        contentsColumn->addWidget(row);
        contentsColumn->addWidget(LabPieces::hairline(Qt::Horizontal, Lab::hair));
        anchors_.append(anchor);
    };
    // The rows come before their blocks exist. That works because the anchor is resolved at the
    // click, not here.
    for (qsizetype i = 0; i < report_.sections.size(); ++i)
        contentsRow(sectionNumber(int(i) + 1), report_.sections[i].title, report_.sections[i].id);
    // This anchor must stay equal to the key given to anchorBlocks_ for the builder block below,
    // or the row would lead nowhere.
    contentsRow(QStringLiteral("\u2197"), QStringLiteral("Build your own chart"), QStringLiteral("builder"));
    addColumn(contents, 28);

    for (qsizetype i = 0; i < report_.sections.size(); ++i) {
        QWidget* block = sectionBlock(report_, report_.sections[i], int(i));
        addColumn(block, 0);
        // Section ids need to be unique and different from "builder": inserting a key again
        // replaces the earlier block, and both rows would then scroll to the later one.
        anchorBlocks_.insert(report_.sections[i].id, block);
    }

    auto* builder = new QWidget;
    auto* builderColumn = new QVBoxLayout(builder);
    builderColumn->setContentsMargins(0, 0, 0, 0);
    builderColumn->setSpacing(12);
    builderColumn->addWidget(LabPieces::kicker(QStringLiteral("Try the full report\u2019s chart builder")));
    builderColumn->addWidget(headline(QStringLiteral("Follow the pattern you care about.")));
    builderColumn->addWidget(LabPieces::wrapped(QStringLiteral("Pick a signal. Compare ") + report_.youLabel
            + QStringLiteral(" and ") + report_.themLabel
            + QStringLiteral(". Change the dates, switch between smooth and original lines, or put a few patterns "
                             "on the same chart. This is their real report data."),
        Lab::sans(16, QFont::Normal), Lab::soft, 6));
    addColumn(builder, 56);
    anchorBlocks_.insert(QStringLiteral("builder"), builder);

    SignalLabInputs labInputs;
    labInputs.source
        = report_.youLabel + QStringLiteral(" and ") + report_.themLabel + QStringLiteral("\u2019s real report data");
    labInputs.initialSignals = QStringList {QStringLiteral("Affection"), QStringLiteral("Repair")};
    lab_ = new SignalLabView(report_.lab, labInputs);
    // Added without addColumn on purpose of width: the lab may grow past the 720 of the text
    // column, up to the side margins.
    stack_->addSpacing(18);
    stack_->addWidget(lab_);

    closing_ = new QWidget;
    auto* closingColumn = new QVBoxLayout(closing_);
    closingColumn->setContentsMargins(0, 0, 0, 0);
    closingColumn->setSpacing(14);
    closingColumn->addWidget(LabPieces::kicker(QStringLiteral("Your conversation has its own story")));
    closingColumn->addWidget(headline(QStringLiteral("See what keeps coming back in yours.")));
    LabButton::Look start;
    start.font = Lab::sans(15, QFont::DemiBold);
    start.textColor = Lab::bg;
    start.padLeft = start.padRight = 20;
    start.height = 48;
    start.fill = Lab::fg;
    start.gap = 8;
    start.leadingSize = QSizeF(0, 0);
    auto* startButton = new LabButton(QStringLiteral("Analyze your messages"), start);
    {
        LabButton::Look look = startButton->look();
        look.trailing = QStringLiteral("\u2192");
        look.trailingFont = Lab::sans(14, QFont::DemiBold);
        look.trailingColor = Lab::bg;
        look.trailingGap = 8;
        startButton->setLook(look);
    }
    // Signal to signal: the view only passes the press on and leaves what happens next to whoever
    // listens.
    connect(startButton, &QAbstractButton::clicked, this, &SampleReportView::startRequested);
    closingColumn->addSpacing(6);
    // The alignment keeps the button at its own width instead of stretching it over the column.
    closingColumn->addWidget(startButton, 0, Qt::AlignLeft);
    addColumn(closing_, 56);
    // The bottom space is an item of the stack because applyMetrics sets the bottom margin to 0.
    // The stretch after it takes up spare height when the viewport is taller than the article, so
    // the blocks are not pulled apart.
    stack_->addSpacing(64);
    stack_->addStretch(1);

    scroller_->setWidget(page_);
    // Connected only now, since the slot reads closing_. The range is watched too: a change in the
    // page's or viewport's height can bring the closing block into view while the scroll value
    // stays the same.
    connect(scroller_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SampleReportView::checkClosingInView);
    connect(scroller_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SampleReportView::checkClosingInView);
    applyMetrics();
}

// The margin is 5.2% of the width, held between 20 and 60. A width of 1000 gives margins of 52 and
// leaves 896, so the column is capped at 720; a width of 390 gives 20.28 and a column of 349.44,
// with the lower lab. Below a width of 40 the column turns negative, which applyMetrics raises to
// 0.
SampleReportView::Metrics SampleReportView::metrics(double width)
{
    Metrics m;
    m.sideMargin = std::clamp(width * 0.052, 20.0, 60.0);
    m.column = std::min(width - 2 * m.sideMargin, 720.0);
    m.labHeight = width < 700 ? 720 : 760;
    return m;
}

// remove edits the string in place, hence the copy. It takes out the exact-case text wherever it
// occurs, and a title without it comes back unchanged.
QString SampleReportView::heroTitle(const QString& title)
{
    QString shown = title;
    return shown.remove(QStringLiteral("The Quorvel: "), Qt::CaseSensitive);
}

QString SampleReportView::sectionNumber(int position)
{
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

// The caller owns the returned page. No widths are fixed here, so the blocks fill the page between
// its margins of 40. A report with fewer than three sections shows those it has.
QWidget* SampleReportView::preview(const SampleReport& report)
{
    auto* page = new QWidget;
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Lab::bg);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(0);
    column->addWidget(hero(report));
    for (qsizetype i = 0; i < std::min<qsizetype>(3, report.sections.size()); ++i)
        column->addWidget(sectionBlock(report, report.sections[i], int(i)));
    column->addStretch(1);
    return page;
}

// An unknown anchor yields a null block and nothing moves. y() is measured within page_, the same
// pixels the scroll bar counts; setValue clamps to the range, so a block near the end may stop
// below the top of the viewport.
void SampleReportView::scrollToAnchor(const QString& anchor)
{
    if (QWidget* block = anchorBlocks_.value(anchor))
        scroller_->verticalScrollBar()->setValue(block->y());
}

void SampleReportView::resizeEvent(QResizeEvent*)
{
    applyMetrics();
}

// Needs stack_, lab_ and closing_, so the constructor calls it last. The margin is rounded and the
// column cut to whole pixels: at 390 wide that is 20 + 349 + 20, which still fits. Where the space
// between the margins is wider than the column, the layout centres the blocks, as they carry no
// alignment.
void SampleReportView::applyMetrics()
{
    const Metrics m = metrics(width());
    const int margin = int(std::round(m.sideMargin));
    stack_->setContentsMargins(margin, 28, margin, 0);
    for (QWidget* block : columnBlocks_)
        block->setFixedWidth(std::max(0, int(m.column)));
    lab_->setFixedHeight(m.labHeight);
    checkClosingInView();
}

// Both rectangles are in page coordinates: closing_ is laid out in page_, and the viewport is
// shifted down by the scroll value. A block without height never counts as shown.
void SampleReportView::checkClosingInView()
{
    const QRect viewport(QPoint(0, scroller_->verticalScrollBar()->value()), scroller_->viewport()->size());
    const bool shown = closing_->geometry().intersects(viewport) && closing_->height() > 0;
    // Only the change from hidden to shown emits, so scrolling on within the block is silent,
    // while leaving it and coming back emits again.
    if (shown && !closingShown_)
        Q_EMIT finished();
    closingShown_ = shown;
}

} // namespace qv

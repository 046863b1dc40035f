/*
 * Builds the all-metrics tab and keeps its controls, grid and empty note in step with one list of
 * analyzers. The search field and the switch feed a query and a flag, and any change to these or
 * to the list ends in refresh(), which turns them into positions in m_analyzers for the grid to
 * show. The grid reports a chosen plate by the same kind of position, so panel and grid must hold
 * the same list. A chosen plate opens a detail sheet; showing another closes the one before it,
 * and the keyboard returns to what opened the sheet once it is gone.
 */
#include "ui/dossier/AnalyzerPanel.h"

#include "core/insights/AnalyzerFilter.h"
#include "ui/design/EmptyNote.h"
#include "ui/design/FieldBackdrop.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Opener.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Section.h"
#include "ui/design/SheetHost.h"
#include "ui/design/SymbolView.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelMotion.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/AnalyzerDetailSheet.h"
#include "ui/dossier/AnalyzerGrid.h"
#include "ui/dossier/DossierWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace qv {

namespace {

using namespace Vitrel;
using namespace DossierWidgets;

// The field's box: the surface in a small rounded rectangle with a hairline inside its edge, which
// takes the focused edge of every field while the field has the keyboard.
class SearchBox : public QWidget
{
public:
    SearchBox() { setObjectName(QStringLiteral("search")); }

    // The box paints the focus edge on the field's behalf, so it watches the field's focus events
    // to know when to repaint.
    void follow(QWidget* field)
    {
        m_field = field;
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        // Returning false lets the field still handle its own focus events.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor edge
            = m_field && m_field->hasFocus() ? VitrelUI::FieldChrome::focusedBorder() : QColor(Palette::stroke);
        VitrelPaint::fillAndStrokeInside(p, QRectF(rect()), Radius::tick, Palette::surface, edge, Metrics::hairline);
    }

private:
    QWidget* m_field = nullptr;
};

// A switch in the accent tint: a capsule track with a round knob that sits right when on.
class Switch : public QAbstractButton
{
public:
    Switch()
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        VitrelUI::FocusMark::install(this, Radius::pill);
        setObjectName(QStringLiteral("failedSwitch"));
        setFixedSize(32, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.fillPath(
            VitrelPaint::roundedRect(track, Radius::pill), isChecked() ? Palette::accent : Palette::trackInactive);
        // In the fixed 32 by 18 box the track spans 0.5 to 31.5 across and is 17 high, so the knob
        // is 13 wide with 2 points of room above and below. Its left edge stands at 2.5 when off
        // and at 31.5 - 2 - 13 = 16.5 when on.
        const double knob = track.height() - 4;
        const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
        p.setBrush(isChecked() ? Palette::accentInk : Palette::textSecondary);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    }
};

} // namespace

AnalyzerPanel::AnalyzerPanel(const QList<AnalyzerResult>& analyzers, double, QWidget* parent)
    : QWidget(parent)
    , m_analyzers(analyzers)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);

    QWidget* head = stack(14);
    m_header = new VitrelUI::Section(QStringLiteral("Every analyzer"), AnalyzerFilter::countNote(m_analyzers.size()));
    add(head, m_header);

    m_controls = row(12, true);
    auto* box = new SearchBox;
    auto* field = new QHBoxLayout(box);
    field->setContentsMargins(12, 8, 12, 8);
    field->setSpacing(8);
    field->addWidget(new VitrelUI::SymbolView(QStringLiteral("magnifyingglass"), 11, Palette::textQuaternary));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Filter"));
    // The field draws no frame or background of its own, so the surface and edge painted by the
    // box around it show through.
    m_search->setFrame(false);
    m_search->setFont(Typography::body(Typography::proseSm));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    VitrelUI::setTextColor(m_search, Palette::textPrimary);
    VitrelUI::FieldBackdrop::install(m_search, Palette::surface);
    field->addWidget(m_search, 1);
    box->follow(m_search);
    box->setMaximumWidth(260);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layoutOf(m_controls)->addWidget(box, 1);
    layoutOf(m_controls)->addStretch(0);

    m_switchRow = row(8, true);
    m_switchRow->setObjectName(QStringLiteral("switchRow"));
    // The label starts empty; rebuildHeader() finds it by type inside the row and writes the text
    // with the failed count.
    add(m_switchRow, smallLabel(QString()));
    m_switch = new Switch;
    add(m_switchRow, m_switch);
    add(m_controls, m_switchRow);
    add(head, m_controls);
    column->addWidget(head);

    m_grid = new AnalyzerGrid;
    column->addWidget(m_grid);
    m_empty = new VitrelUI::EmptyNote(QString());
    m_empty->setObjectName(QStringLiteral("emptyNote"));
    column->addWidget(m_empty);
    column->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, &AnalyzerPanel::setQuery);
    connect(m_switch, &QAbstractButton::toggled, this, &AnalyzerPanel::setShowsFailed);
    connect(m_grid, &AnalyzerGrid::activated, this, &AnalyzerPanel::showDetail);

    // The grid needs the list before refresh() hands it positions into that list. refresh() is
    // called directly because no control has changed yet to trigger it.
    m_grid->setAnalyzers(m_analyzers);
    rebuildHeader();
    refresh();
}

AnalyzerPanel::~AnalyzerPanel()
{
    // The sheet's close callback captures this panel, so an open sheet is closed before the panel
    // goes.
    if (m_sheet)
        m_sheet->close();
}

void AnalyzerPanel::setAnalyzers(const QList<AnalyzerResult>& analyzers)
{
    // An equal list leaves the grid and its measured plates alone. A different one is shown under
    // the query and switch state already set.
    if (analyzers == m_analyzers)
        return;
    m_analyzers = analyzers;
    m_grid->setAnalyzers(m_analyzers);
    rebuildHeader();
    refresh();
}

void AnalyzerPanel::rebuildHeader()
{
    if (auto* note = m_header->noteText())
        note->setText(AnalyzerFilter::countNote(m_analyzers.size()));
    // Failures are counted over the whole list, not the filtered one, so typing a query never
    // hides the switch or changes its number.
    const qsizetype failed = AnalyzerFilter::failed(m_analyzers).size();
    m_switchRow->setVisible(failed > 0);
    if (auto* label = m_switchRow->findChild<VitrelUI::SystemLabel*>())
        label->setText(AnalyzerFilter::switchLabel(failed));
}

void AnalyzerPanel::setQuery(const QString& query)
{
    // Typing arrives here with the field already up to date. A call from code sets the field
    // first, whose textChanged enters this method again: with "cpu" on an empty field, the inner
    // call stores the query and refreshes, then the outer one finds it equal and returns, so the
    // filter runs once.
    if (m_search->text() != query)
        m_search->setText(query);
    if (query == m_query)
        return;
    m_query = query;
    refresh();
}

void AnalyzerPanel::setShowsFailed(bool shows)
{
    // Works as setQuery() does: setChecked() emits toggled, the nested call does the refresh, and
    // the outer call stops at the comparison below.
    if (m_switch->isChecked() != shows)
        m_switch->setChecked(shows);
    if (shows == m_showsFailed)
        return;
    m_showsFailed = shows;
    refresh();
}

void AnalyzerPanel::refresh()
{
    const QList<qsizetype> shown = AnalyzerFilter::filtered(m_analyzers, m_query, m_showsFailed);
    m_grid->setShown(shown);
    // Grid and empty note take turns in the same column: exactly one is set visible.
    m_grid->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    if (shown.isEmpty()) {
        if (auto* text = m_empty->findChild<VitrelUI::WrappedText*>())
            text->setText(AnalyzerFilter::emptyNote(m_query));
    }
}

void AnalyzerPanel::showDetail(qsizetype position)
{
    if (position < 0 || position >= m_analyzers.size())
        return;
    // The keyboard comes back to what opened the sheet (the plate, in the grid) when it closes.
    QWidget* focus = QApplication::focusWidget();
    // The focus is read before closeDetail(), since closing an open sheet can move it. With the
    // focus outside the panel, or nowhere, the opener holds null.
    const VitrelUI::Opener opener(isAncestorOf(focus) ? focus : nullptr);
    closeDetail();
    auto* sheet = new AnalyzerDetailSheet(m_analyzers.at(position));
    m_detail = sheet;
    // The sheet's own close request and the host's callback both lead to closeDetail(), so the
    // panel's pointers are cleared the same way for each.
    connect(sheet, &AnalyzerDetailSheet::closeRequested, this, &AnalyzerPanel::closeDetail);
    m_sheet = VitrelUI::SheetHost::present(this, sheet,
        QSize(AnalyzerDetailSheet::sheetMinimumWidth + 80, AnalyzerDetailSheet::sheetMinimumHeight + 140),
        [this] { closeDetail(); });
    m_sheet->setMinimumSize(AnalyzerDetailSheet::sheetMinimumWidth, AnalyzerDetailSheet::sheetMinimumHeight);
    // However the sheet goes, the panel no longer holds a detail.
    connect(m_sheet, &QObject::destroyed, this, [this, host = m_sheet.data(), opener] {
        // A sheet closed for another one leaves the keyboard to that one.
        if (m_sheet && m_sheet.data() != host)
            return;
        m_detail = nullptr;
        opener.giveBack();
    });
}

void AnalyzerPanel::closeDetail()
{
    // Does no harm with no sheet open. Clearing m_sheet afterwards lets the destroyed handler tell
    // a plain close, where it gives the focus back, from a replacement, where a newer host is
    // stored.
    if (m_sheet)
        m_sheet->close();
    m_sheet = nullptr;
    m_detail = nullptr;
}

} // namespace qv

/*
 * Shows a report as a rail of tabs above one panel. A tab click runs through select and
 * setSection, which store the section, rebuild the panel, tell listeners and, once the view has
 * been shown, start the tab's loading. rebuildPanel gets a new widget from live and swaps it into
 * the column; model signals and a changed evidence focus take the same path. A width change
 * instead goes through fitPanel, which resizes the standing panel where it can. The current
 * section and focus must be stored before a rebuild, since live reads them.
 */
#include "ui/dossier/DossierView.h"

#include "core/insights/DeepAnalysisModel.h"
#include "core/insights/MemoryLaneModel.h"
#include "core/insights/ReadMessageCount.h"
#include "core/insights/ReportChatModel.h"
#include "core/jobs/ReportRoute.h"
#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "ui/design/EmptyNote.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Hairline.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/PressableButton.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/Section.h"
#include "ui/design/SidewaysScroll.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/AnalyzerDetailSheet.h"
#include "ui/dossier/AnalyzerPanel.h"
#include "ui/dossier/DossierWidgets.h"
#include "ui/dossier/EvidencePanel.h"
#include "ui/dossier/IntelligencePanel.h"
#include "ui/dossier/PatternsPanel.h"
#include "ui/dossier/SignalsPanel.h"

#include <cmath>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace qv {

namespace {

using namespace Vitrel;

// One tab of the rail: its label over a 2-point bar that shows the selection. It is its label alone: the
// focus mark is a line under the label, above where the bar goes.
class RailButton : public QAbstractButton
{
public:
    RailButton(DossierSection section, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(DossierSections::rawValue(section));
        setToolTip(DossierSections::summary(section));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        VitrelUI::FocusMark::install(this, VitrelUI::FocusMark::underline, false);
        setObjectName(QStringLiteral("tab"));
    }

    QSize sizeHint() const override
    {
        // Text height plus a gap of 9 and the bar's 2: a text 15 high gives 26. The bar's room is
        // kept for unselected tabs too, so selecting one does not shift the row. paintEvent
        // repeats these figures, so both must change together.
        const QFontMetricsF metrics(VitrelUI::SystemLabel::font(Typography::labelSm));
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())) + 9 + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFont font = VitrelUI::SystemLabel::font(Typography::labelSm);
        const double textHeight = std::ceil(QFontMetricsF(font).height());
        p.setFont(font);
        p.setPen(isChecked() ? Palette::textPrimary : Palette::textQuaternary);
        p.drawText(QRectF(0, 0, width(), textHeight), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (isChecked())
            p.fillRect(QRectF(0, textHeight + 9, width(), 2), Palette::accent);
        // The mark's box ends 4 below the text, which leaves 5 clear above the selection bar.
        if (VitrelUI::FocusMark::shows(this))
            VitrelUI::FocusMark::paint(p, QRectF(0, 0, width(), textHeight + 4), VitrelUI::FocusMark::underline);
    }
};

// The rail's row of tabs: as wide as its tabs whenever the window leaves room for them, otherwise
// narrower and scrolled sideways.
class RailScroller : public VitrelUI::SidewaysScroll
{
public:
    explicit RailScroller(QWidget* tabs)
        : SidewaysScroll(Palette::shell)
    {
        setObjectName(QStringLiteral("tabScroller"));
        setWidgetResizable(true);
        VitrelUI::fillBackground(viewport(), Palette::shell);
        VitrelUI::fillBackground(tabs, Palette::shell);
        setWidget(tabs);
        // The height is taken once, here, so the tabs must already be in their row when the
        // scroller is made.
        setFixedHeight(tabs->sizeHint().height());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The scroll area's own hint is capped at a few hundred points, which would cut the row short
    // even in a wide window.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    // A minimum width of zero lets the layout squeeze the row until it scrolls; otherwise the tabs
    // would set the least width of the window.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
};

// Does nothing without a scroller, as in the layout that does not scroll, or without a button for
// the section. The cast is unchecked, so the row must be the RailScroller that buildRail makes.
void keepInView(QScrollArea* row, QWidget* tab)
{
    if (row && tab)
        static_cast<RailScroller*>(row)->keepInView(tab);
}

// "Play the reveal" in a thin rounded border.
class PlayButton : public VitrelUI::PressableButton
{
public:
    explicit PlayButton(QWidget* parent = nullptr)
        : PressableButton(parent)
    {
        setText(QStringLiteral("Play the reveal"));
        setToolTip(QStringLiteral("Watch the report play out, one insight at a time"));
        setObjectName(QStringLiteral("play"));
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(VitrelUI::SystemLabel::font(Typography::labelSm));
        // Padding 12, symbol 9, gap 6, text, padding 12: a text 80 wide gives 119. paintFace
        // places its parts by the same numbers.
        return QSize(int(std::ceil(12 + 9 + 6 + metrics.horizontalAdvance(text()) + 12)),
            int(std::ceil(7 + std::max(9.0, metrics.height()) + 7)));
    }

protected:
    double focusRadius() const override { return Radius::tick; }

    void paintFace(QPainter& p, const QRectF& rect) override
    {
        VitrelPaint::fillAndStrokeInside(
            p, rect, Radius::tick, Qt::transparent, Palette::strokeStrong, Metrics::hairline);
        const QRectF inner = rect.adjusted(12, 7, -12, -7);
        VitrelPaint::symbol(p, QStringLiteral("play.fill"), QRectF(inner.left(), inner.center().y() - 4.5, 9, 9),
            Palette::textPrimary, 1.6);
        p.setFont(VitrelUI::SystemLabel::font(Typography::labelSm));
        p.setPen(Palette::textPrimary);
        // The 15 is the symbol's 9 plus the gap of 6.
        p.drawText(inner.adjusted(15, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

// The overview's card that opens the chat tab.
class ChatCard : public VitrelUI::PressableButton
{
public:
    explicit ChatCard(QWidget* parent = nullptr)
        : PressableButton(parent, 0.995)
    {
        setText(QString::fromUtf8(DossierView::chatCardTitle));
        setObjectName(QStringLiteral("chatCard"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    static QFont titleFont() { return Typography::label(14, QFont::DemiBold); }
    static QFont noteFont() { return Typography::body(12); }

    QSize sizeHint() const override
    {
        const double textHeight = QFontMetricsF(titleFont()).height() + 3 + QFontMetricsF(noteFont()).height();
        // The width only echoes the present one; the height is the real answer. It fits two single
        // lines with 3 between them, and never less than the 16-point symbol.
        return QSize(width(), int(std::ceil(Space::plateTight * 2 + std::max(textHeight, 16.0))));
    }

protected:
    double focusRadius() const override { return Radius::card; }

    void paintFace(QPainter& p, const QRectF& rect) override
    {
        VitrelPaint::card(
            p, rect.adjusted(0.5, 0.5, -0.5, -0.5), Palette::surface, Radius::card, withOpacity(Palette::accent, 0.3));
        const QRectF inner
            = rect.adjusted(Space::plateTight, Space::plateTight, -Space::plateTight, -Space::plateTight);
        VitrelPaint::symbol(p, QStringLiteral("bubble.left.and.text.bubble.right"),
            QRectF(inner.left(), inner.center().y() - 8, 16, 16), Palette::accent, 1.3);
        VitrelPaint::symbol(p, QStringLiteral("arrow.right"),
            QRectF(inner.right() - 11, inner.center().y() - 5.5, 11, 11), Palette::textQuaternary, 1.6);
        // The text gets what the symbols leave: the bubble takes 16 + 12 on the left and the arrow
        // 11 + 8 on the right, so an inner width of 300 leaves 253.
        const double left = inner.left() + 16 + 12;
        const double right = inner.right() - 11 - 8;
        const double titleHeight = QFontMetricsF(titleFont()).height();
        const double noteHeight = QFontMetricsF(noteFont()).height();
        // Title, gap and note are centred as one block, so the text stays level with both symbols.
        const double top = inner.center().y() - (titleHeight + 3 + noteHeight) / 2;
        VitrelPaint::fittedText(
            p, QRectF(left, top, right - left, titleHeight), text(), titleFont(), Palette::textShell, 1);
        VitrelPaint::fittedText(p, QRectF(left, top + titleHeight + 3, right - left, noteHeight),
            QString::fromUtf8(DossierView::chatCardNote), noteFont(), Palette::textTertiary, 1);
    }
};

// Lays a panel out at exactly `width`, its content at the leading edge.
QWidget* framed(QWidget* panel, double width)
{
    // Rounded down, so 640.7 becomes 640 and the panel does not outgrow its column. The width is
    // fixed, so it has to be set again whenever the dossier's width changes.
    panel->setFixedWidth(int(std::floor(width)));
    return panel;
}

// A tab of the sample that only the user's own reads fill: its title and one plain sentence.
QWidget* sampleNote(const QString& title, const char* note)
{
    auto* text = DossierWidgets::text(
        QString::fromUtf8(note), Typography::body(Typography::prose), Palette::readingCopy, 0.55 * Typography::prose);
    auto* section = new VitrelUI::Section(title, std::nullopt, text);
    section->setObjectName(QStringLiteral("sampleNote"));
    return section;
}

// A view from the seams that lays its content out for a width takes a new one as "pageWidth".
void giveWidth(QWidget* view, double width)
{
    // Qt accepts an undeclared name and stores it as a dynamic property that the view would not
    // act on, so the declared property is looked up first.
    if (view->metaObject()->indexOfProperty("pageWidth") >= 0)
        view->setProperty("pageWidth", width);
}

} // namespace

DossierView::DossierView(RevealModel& model, double width, QWidget* parent)
    : DossierView(model, width, Options(), parent)
{
}

// The seams and the focus are read from m_options, not from the parameter, which has been moved
// from by then. Members initialise in the order of their declaration, so m_options must stay
// declared ahead of both.
DossierView::DossierView(RevealModel& model, double width, Options options, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_width(width)
    , m_options(std::move(options))
    , m_seams(m_options.seams ? *m_options.seams : DossierSeams::shared())
    , m_focus(m_options.focus)
{
    // The three models below belong to the dossier, not to a panel, so a panel built again after a
    // tab change is handed the same model. They must exist before the first rebuildPanel, because
    // live dereferences them.
    QuorvelAPI& api = m_options.api ? *m_options.api : QuorvelAPI::shared();
    m_chat = std::make_unique<ReportChatModel>(ReportInsightsAPI(api));
    m_deepAnalysis = std::make_unique<DeepAnalysisModel>(api);
    m_memoryLane = std::make_unique<MemoryLaneModel>(api);

    VitrelUI::fillBackground(this, Palette::background);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildRail();
    column->addWidget(m_rail);
    column->addWidget(new VitrelUI::Hairline);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("content"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 34, 0, 34);
    m_contentLayout->setSpacing(0);
    // The stretch stays last, as panels go in at index 0, and holds a short panel at the top of
    // the column.
    m_contentLayout->addStretch(1);
    if (m_options.scrollable) {
        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        // Takes the scroll area out of the Tab key's round while a click can still give it the
        // focus for scrolling by key.
        m_scroll->setFocusPolicy(Qt::ClickFocus);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        VitrelUI::fillBackground(m_scroll->viewport(), Palette::background);
        m_scroll->setWidget(m_content);
        VitrelUI::OverlayScrollBar::install(m_scroll);
        column->addWidget(m_scroll, 1);
    } else {
        column->addWidget(m_content);
    }

    // The dossier shows its first tab at once; the keyed work starts when it comes on screen.
    m_section = m_focus ? Section::evidence : m_options.initialSection;
    // A focus outranks the requested first section, but either gives way to the overview when this
    // job does not offer the tab.
    if (!sections().contains(m_section))
        m_section = Section::overview;
    for (const auto& [section, button] : m_railButtons)
        button->setChecked(section == m_section);
    keepInView(m_tabScroller, railButton(m_section));
    // m_shown is still false, so this builds the panel without starting a load; showEvent does
    // that.
    rebuildPanel();

    // The job and the timeline rebuild whichever tab is open; the handlers after these two first
    // check that the open tab uses what changed. Passing this as context ends the connections with
    // the dossier.
    connect(&model, &RevealModel::jobChanged, this, [this] { rebuildPanel(); });
    connect(&model, &RevealModel::timelineChanged, this, [this] { rebuildPanel(); });
    connect(&model, &RevealModel::signalLabChanged, this, [this] {
        if (m_section == Section::charts)
            rebuildPanel();
    });
    // Memory Lane takes the partner's name from the exhibits and the deep analysis its message
    // count. Both are read when the panel is built, so a late reply needs a rebuild.
    connect(&model, &RevealModel::exhibitsChanged, this, [this] {
        if (m_section == Section::memory || m_section == Section::deep)
            rebuildPanel();
    });
    // The play button depends on the scenes whichever tab is open, so it is updated before the
    // section is checked.
    connect(&model, &RevealModel::reportChanged, this, [this] {
        if (m_play)
            m_play->setVisible(!m_model->scenes().isEmpty());
        if (m_section == Section::overview)
            rebuildPanel();
    });
}

DossierView::~DossierView() = default;

QList<DossierView::Section> DossierView::sections() const
{
    return DossierSections::shown(m_model ? m_model->jobId() : QString());
}

double DossierView::narrowWidth() const
{
    return DossierSections::narrowWidth(m_width);
}

double DossierView::wideWidth() const
{
    return DossierSections::wideWidth(m_width);
}

QAbstractButton* DossierView::railButton(Section section) const
{
    for (const auto& [s, button] : m_railButtons) {
        if (s == section)
            return button;
    }
    return nullptr;
}

QAbstractButton* DossierView::playButton() const
{
    // Tests the button's own hidden flag, not its visibility on screen, so the answer is right
    // before the window has been shown.
    return m_play && !m_play->isHidden() ? m_play : nullptr;
}

void DossierView::buildRail()
{
    m_rail = new QWidget;
    m_rail->setObjectName(QStringLiteral("rail"));
    VitrelUI::fillBackground(m_rail, Palette::shell);
    m_railRow = new QHBoxLayout(m_rail);
    // No bottom margin, so the bar under the selected tab rests on the hairline below the rail.
    m_railRow->setContentsMargins(24, 14, 24, 0);
    m_railRow->setSpacing(0);

    auto* tabs = new QWidget;
    m_tabs = new QHBoxLayout(tabs);
    m_tabs->setContentsMargins(0, 0, 0, 0);
    m_tabs->setSpacing(22);
    for (Section section : sections()) {
        auto* button = new RailButton(section);
        connect(button, &QAbstractButton::clicked, this, [this, section] { select(section); });
        m_tabs->addWidget(button, 0, Qt::AlignVCenter);
        m_railButtons.append({section, button});
    }
    // Without scrolling the tabs go straight into the rail, m_tabScroller is not set here, and
    // keepInView has nothing to do.
    if (m_options.scrollable) {
        m_tabScroller = new RailScroller(tabs);
        m_railRow->addWidget(m_tabScroller, 0, Qt::AlignBottom);
    } else {
        m_railRow->addWidget(tabs, 0, Qt::AlignBottom);
    }
    m_railRow->addSpacing(16);
    m_railRow->addStretch(1);

    auto* play = new PlayButton;
    connect(play, &QAbstractButton::clicked, this, &DossierView::playRequested);
    auto* playBox = new QVBoxLayout;
    // Lifts the button 8 above the rail's lower edge, which the tabs touch.
    playBox->setContentsMargins(0, 0, 0, 8);
    playBox->addWidget(play);
    m_railRow->addLayout(playBox);
    m_railRow->setAlignment(playBox, Qt::AlignBottom);
    m_play = play;
    // Comes after the button has been laid out in the rail: a widget without a parent would open
    // as a window of its own when made visible.
    m_play->setVisible(!m_model->scenes().isEmpty());
}

void DossierView::select(Section section)
{
    // A section this job does not offer is ignored, leaving the panel as it is and sending no
    // signal.
    if (!sections().contains(section))
        return;
    setSection(section);
}

void DossierView::setSection(Section section)
{
    if (section == m_section)
        return;
    // Stored before the rebuild, because rebuildPanel and live read m_section to choose the panel.
    // The signal follows the rebuild, so a listener finds the new panel in place.
    m_section = section;
    for (const auto& [s, button] : m_railButtons)
        button->setChecked(s == section);
    keepInView(m_tabScroller, railButton(section));
    rebuildPanel();
    Q_EMIT sectionChanged(section);
    // Before the first show the load is left to showEvent, which runs it for whichever tab is
    // selected by then.
    if (m_shown)
        runSectionTask();
}

void DossierView::setEvidenceFocus(std::optional<EvidenceFocus> focus)
{
    if (focus == m_focus)
        return;
    // Stored first, because live hands m_focus to the evidence panel. A new focus on another tab
    // switches to the evidence, which builds the panel with it; on the evidence tab a new or
    // cleared focus rebuilds in place. Clearing it on another tab changes nothing on screen.
    m_focus = std::move(focus);
    if (m_focus && m_section != Section::evidence)
        setSection(Section::evidence);
    else if (m_section == Section::evidence)
        rebuildPanel();
}

void DossierView::setWidth(double width)
{
    if (width == m_width)
        return;
    // The narrow width is worked out from m_width on each call, so the old one must be taken
    // before the new width is stored.
    const double oldNarrow = narrowWidth();
    m_width = width;
    if (m_panel)
        fitPanel(oldNarrow);
}

// A new width keeps what the panel shows (where it is scrolled to, a question being typed, the
// chart builder's lines and playhead): the panel takes the width where it stands, and only the
// insights, whose headline is sized for the column, are built again when that size changes.
void DossierView::fitPanel(double oldNarrow)
{
    QWidget* panel = m_panel;
    switch (m_section) {
    case Section::overview:
        // The overview has no fixed width of its own, so its parts are looked up and sized one by
        // one. The page is found by the name live gives to one that has none, and the chat card
        // may be absent.
        if (auto* page = panel->findChild<QWidget*>(QStringLiteral("reportPage")))
            giveWidth(page, m_width);
        if (auto* card = panel->findChild<QWidget*>(QStringLiteral("chatCard")))
            card->setFixedWidth(int(std::floor(narrowWidth())));
        if (auto* traces = panel->findChild<SignalsPanel*>())
            framed(traces, wideWidth());
        return;
    case Section::insights:
        // Compares the headline size before and after, so most drags of the window edge that leave
        // it unchanged only resize the panel. The rebuilt panel has the same content, hence the
        // kept scroll position.
        if (IntelligencePanel::headlineSize(oldNarrow) != IntelligencePanel::headlineSize(narrowWidth())) {
            rebuildPanel(KeepScroll::yes);
            return;
        }
        framed(panel, narrowWidth());
        return;
    case Section::metrics:
        framed(panel, wideWidth());
        return;
    case Section::charts:
        // Asks the same question as chartsPanel did, so the panel keeps the kind of width it was
        // built with.
        framed(panel, chartsPanelIsWide() ? wideWidth() : narrowWidth());
        return;
    case Section::chat:
        giveWidth(panel, narrowWidth());
        framed(panel, narrowWidth());
        return;
    case Section::deep:
    case Section::memory:
    case Section::evidence:
        framed(panel, narrowWidth());
        return;
    }
}

void DossierView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown many times, for example after being hidden; only the first show starts
    // the load.
    if (!m_shown) {
        m_shown = true;
        runSectionTask();
    }
}

// Event sizes are whole numbers and m_width need not be, so a difference below one is ignored: 900
// against 900.4 changes nothing.
void DossierView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The dossier fills the report window, so its own width is the width it lays out for.
    if (event->size().width() > 0 && std::abs(event->size().width() - m_width) >= 1)
        setWidth(event->size().width());
}

// The memory lane loads whenever its tab becomes the selected one; the model skips the fetch when
// it already holds this job's reply.
void DossierView::runSectionTask()
{
    // The sample job shows a fixed note on this tab in place of the lane, so there is nothing to
    // load for it.
    if (m_section != Section::memory || !m_model || m_model->jobId() == ReportAPI::sampleJobId)
        return;
    m_memoryLane->load(m_model->jobId(), false);
}

void DossierView::rebuildPanel(KeepScroll keepScroll)
{
    if (!m_model)
        return;
    // The analyzer grid keeps its filter, switch and open sheet while its tab stays selected.
    if (auto* analyzers = qobject_cast<AnalyzerPanel*>(m_panel.data()); analyzers && m_section == Section::metrics) {
        // Updated in place, not replaced. The section is part of the test because on leaving the
        // tab the old panel still stands while m_section has already moved on.
        analyzers->setAnalyzers(m_model->job() ? m_model->job()->dossier.analyzers : QList<AnalyzerResult>());
        framed(analyzers, wideWidth());
        return;
    }
    // The rebuild may have been started by a widget inside the old panel, such as the chat card's
    // click. Deleting it here would destroy the sender in the middle of its signal, so it is
    // hidden now and deleted from the event loop.
    if (m_holder) {
        m_contentLayout->removeWidget(m_holder);
        m_holder->hide();
        m_holder->deleteLater();
    }
    m_panel = live(m_section);
    // The overview takes the whole width (its report page sets its own column); the other panels
    // sit centred at their own width.
    m_holder = m_section == Section::overview ? m_panel.data() : DossierWidgets::placed(m_panel, true);
    // Read before the new panel goes in, since a changed scroll range can clamp the bar's value.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    m_contentLayout->insertWidget(0, m_holder);
    // Made after the window, the panel would be read after everything else in it.
    VitrelUI::ReadingOrder::place(m_holder);
    if (!m_scroll)
        return;
    if (keepScroll == KeepScroll::no) {
        m_scroll->verticalScrollBar()->setValue(0);
        return;
    }
    // The scroll range follows the new panel once it shows and the column has laid it out.
    m_holder->show();
    m_contentLayout->activate();
    // Sent, not posted, so the scroll area updates its range before the next line. With a range
    // still ending at 400, a saved position of 900 would be cut to 400.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &relayout);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Needs a model, which rebuildPanel checks first. The widget comes back without a parent and gets
// one when it is placed in the column.
QWidget* DossierView::live(Section section)
{
    RevealModel& model = *m_model;
    // Without a job the panels get a dossier built from an empty JSON value, so they need no case
    // of their own for it. This is a local copy that ends with the call, so a panel must not keep
    // a reference to it.
    const ReportDossier dossier = model.job() ? model.job()->dossier : ReportDossier::build(JSONValue());
    switch (section) {
    case Section::overview: {
        auto* stack = new QWidget;
        stack->setObjectName(QStringLiteral("overview"));
        auto* column = new QVBoxLayout(stack);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(int(Space::document));
        QWidget* page = m_seams.reportPage(model, m_width, [this] { Q_EMIT playRequested(); });
        // A name set by the factory is kept; otherwise the page gets the one that fitPanel
        // searches for.
        page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("reportPage") : page->objectName());
        column->addWidget(page);
        // The card and the signals sit centred at their own widths, as every other panel does, so
        // they keep the page's side margins rather than starting at the window's edge.
        if (sections().contains(Section::chat))
            column->addWidget(DossierWidgets::placed(chatCard(), true));
        column->addWidget(DossierWidgets::placed(
            framed(new SignalsPanel(model.timeline(), wideWidth(), m_seams), wideWidth()), true));
        return stack;
    }
    case Section::chat:
        return framed(m_seams.chatPanel(*m_chat, model.jobId(), narrowWidth()), narrowWidth());
    case Section::deep:
        if (model.jobId() == ReportAPI::sampleJobId)
            return framed(sampleNote(QStringLiteral("AI deep analysis"), sampleDeepAnalysisNote), narrowWidth());
        // With no job the health score is passed as absent, not as zero, so the view can tell the
        // two apart.
        return framed(
            m_seams.deepAnalysis(*m_deepAnalysis, model.jobId(), readMessageCount(model.exhibits(), model.job()),
                model.job() ? model.job()->dossier.healthScore : std::nullopt, narrowWidth()),
            narrowWidth());
    case Section::insights: {
        auto* stack = new QWidget;
        stack->setObjectName(QStringLiteral("insights"));
        auto* column = new QVBoxLayout(stack);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(int(Space::document));
        column->addWidget(new IntelligencePanel(dossier, narrowWidth()));
        column->addWidget(new PatternsPanel(dossier.os, narrowWidth()));
        return framed(stack, narrowWidth());
    }
    case Section::metrics:
        return framed(new AnalyzerPanel(dossier.analyzers, wideWidth()), wideWidth());
    case Section::charts:
        return chartsPanel();
    case Section::memory:
        if (model.jobId() == ReportAPI::sampleJobId)
            return framed(sampleNote(QStringLiteral("Memory Lane"), sampleMemoryLaneNote), narrowWidth());
        return framed(m_seams.memoryLane(*m_memoryLane, narrowWidth(), model.exhibits().names.partner), narrowWidth());
    case Section::evidence: {
        auto* panel = new EvidencePanel(dossier, narrowWidth(), m_focus);
        connect(panel, &EvidencePanel::clearFocusRequested, this, &DossierView::clearFocusRequested);
        return framed(panel, narrowWidth());
    }
    }
    // Reached only by a value that no case names. An empty widget, not null, lets rebuildPanel
    // place the result without a check.
    return new QWidget;
}

// The signal lab and the chart builder take the wide width; the note that there is nothing to
// chart, the narrow one.
bool DossierView::chartsPanelIsWide() const
{
    // A timeline that has loaded but holds no buckets counts as nothing to chart.
    return m_model->signalLab() || (m_model->timeline() && !m_model->timeline()->buckets.isEmpty());
}

QWidget* DossierView::chartsPanel()
{
    RevealModel& model = *m_model;
    // The lab comes first, even when there is a timeline too; the chart builder is used without a
    // lab, and the note when neither has anything to show.
    if (const std::optional<SignalLabData>& lab = model.signalLab()) {
        const QString title
            = model.job() ? changeTitle(model.job()->route) : QStringLiteral("Watch your relationship change.");
        QWidget* view = m_seams.signalLab(*lab, title, QString::fromUtf8(signalLabSource), wideWidth());
        // fitPanel later changes only the width, so the height stays 760 at every window size.
        view->setFixedHeight(760);
        return framed(view, wideWidth());
    }
    // The lab has been ruled out above, so a wide panel here means that the timeline holds a value
    // and has buckets.
    if (chartsPanelIsWide())
        return framed(m_seams.chartBuilder(*model.timeline(), wideWidth()), wideWidth());
    return framed(new VitrelUI::EmptyNote(QString::fromUtf8(noTimelineNote)), narrowWidth());
}

QWidget* DossierView::chatCard()
{
    auto* card = new ChatCard;
    card->setFixedWidth(int(std::floor(narrowWidth())));
    // Set once: both texts are limited to one line, so a later change of width leaves the height
    // as it is.
    card->setFixedHeight(card->sizeHint().height());
    // Goes through select, as a click on the rail does, so the rail's buttons and the
    // sectionChanged signal follow.
    connect(card, &QAbstractButton::clicked, this, [this] { select(Section::chat); });
    return card;
}

} // namespace qv

/*
 * Fills the memory tab by throwing away its whole column and building it again from the model's
 * current state, so no widget is ever updated in place. Both model signals go through
 * scheduleRebuild, which queues one rebuild on the event loop, while the constructor calls rebuild
 * directly so the view has content from the start. rebuild empties the layout, then uses the
 * state's kind to choose between the waiting row, the failure note, and the count with the
 * memories. The builder methods return widgets without a parent; adding them to the layout hands
 * them to this view.
 */
#include "ui/reading/MemoryLaneView.h"

#include "ui/design/EmptyNote.h"
#include "ui/design/Ledger.h"
#include "ui/design/MetricPlate.h"
#include "ui/design/PlateGrid.h"
#include "ui/design/Section.h"
#include "ui/design/Spinner.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/dossier/DossierWidgets.h"
#include "ui/reading/MemoryQuoteGrid.h"

#include <cmath>

#include <QBoxLayout>

namespace qv {

namespace {

using namespace Vitrel;
namespace W = DossierWidgets;
using Kind = MemoryLaneModel::State::Kind;

} // namespace

MemoryLaneView::MemoryLaneView(MemoryLaneModel& model, double width, QString partner, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_partner(std::move(partner))
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("memoryLane"));
    // Rounded down to whole pixels and never negative: 612.8 gives 612, and -5 gives 0.
    setFixedWidth(int(std::max(0.0, std::floor(width))));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(int(Space::document));
    connect(m_model, &MemoryLaneModel::stateChanged, this, &MemoryLaneView::scheduleRebuild);
    connect(m_model, &MemoryLaneModel::packetChanged, this, &MemoryLaneView::scheduleRebuild);
    rebuild();
}

// A fetch that lands changes the state and the packet one after the other; one rebuild follows both.
void MemoryLaneView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Queued so that it runs after the current signal handlers return. With this view as the
    // context object, Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void MemoryLaneView::rebuild()
{
    // Cleared before any building, so a model change signalled while the column is being built can
    // still queue another rebuild.
    m_rebuildPending = false;
    // takeAt hands over the layout item but not its widget, which stays a child of this view. The
    // widget is hidden at once because deleteLater only removes it on a later turn of the event
    // loop, and until then it would show behind the new column. The trailing stretch has no
    // widget, so only its item is deleted.
    while (QLayoutItem* item = m_stack->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The pointer turns null when the model is destroyed; the column then stays empty.
    if (!m_model)
        return;
    const MemoryLaneModel::State& state = m_model->state();
    switch (state.kind) {
    // Before loading starts the tab already shows the waiting row, so nothing changes on screen
    // when idle turns to loading.
    case Kind::idle:
    case Kind::loading:
        m_stack->addWidget(waitingRow());
        break;
    case Kind::failed: {
        auto* note = new VitrelUI::EmptyNote(state.message);
        note->setObjectName(QStringLiteral("failedNote"));
        m_stack->addWidget(note);
        break;
    }
    case Kind::ready:
        // A ready state without a packet adds nothing but the stretch below; packetChanged brings
        // another rebuild once the packet is there.
        if (const std::optional<MemoryLanePacket>& packet = m_model->packet()) {
            if (QWidget* count = countSection(*packet))
                m_stack->addWidget(count);
            m_stack->addWidget(memories(*packet));
        }
        break;
    }
    // Takes up the spare height, so the sections stay at the top at their own size.
    m_stack->addStretch(1);
}

QWidget* MemoryLaneView::waitingRow() const
{
    auto* row = W::row(10, true);
    row->setObjectName(QStringLiteral("waitingRow"));
    W::layoutOf(row)->setContentsMargins(0, 40, 0, 40);
    auto* spinner = new VitrelUI::Spinner(Palette::textTertiary);
    spinner->setFixedSize(16, 16);
    W::add(row, spinner);
    W::add(row, new VitrelUI::SystemLabel(QString::fromUtf8(waitingText)));
    W::layoutOf(row)->addStretch(1);
    return row;
}

// Returns null when there is no summary or it yields no plates, so the caller must test the result
// before adding it.
QWidget* MemoryLaneView::countSection(const MemoryLanePacket& packet) const
{
    if (!packet.summary)
        return nullptr;
    const QList<MemoryLanePacket::Summary::Plate> plates = packet.summary->plates();
    if (plates.isEmpty())
        return nullptr;
    // Stays unset unless the range exists and has a label. A label of "two years" would give
    // "Across two years."
    std::optional<QString> note;
    if (packet.range)
        if (const std::optional<QString> label = packet.range->label())
            note = QStringLiteral("Across ") + *label + QLatin1Char('.');
    auto* grid = new PlateGrid(Space::column, Space::grid);
    for (const MemoryLanePacket::Summary::Plate& plate : plates) {
        VitrelUI::MetricPlate::Content content;
        content.name = plate.name;
        content.index = plate.index;
        content.value = plate.value;
        content.unit = plate.unit;
        grid->addItem(new VitrelUI::MetricPlate(content));
    }
    auto* section = new VitrelUI::Section(QStringLiteral("The count"), note, grid);
    section->setObjectName(QStringLiteral("count"));
    return section;
}

QWidget* MemoryLaneView::memories(const MemoryLanePacket& packet) const
{
    if (packet.memories.isEmpty()) {
        auto* note = new VitrelUI::EmptyNote(QString::fromUtf8(nothingNote));
        note->setObjectName(QStringLiteral("nothingNote"));
        return note;
    }
    // One memory with text is enough to choose the quote grid, and those without text are then
    // left out. With five memories of which two have text, two quotes show; with none having text,
    // all five become ledger rows.
    QList<MemoryLanePacket::Memory> quotable;
    for (const MemoryLanePacket::Memory& memory : packet.memories)
        if (!memory.text.isEmpty())
            quotable.append(memory);

    QWidget* body = nullptr;
    QString note;
    if (!quotable.isEmpty()) {
        note = QString::fromUtf8(quotesNote);
        std::vector<MemoryQuoteGrid::Quote> quotes;
        quotes.reserve(size_t(quotable.size()));
        for (const MemoryLanePacket::Memory& memory : quotable) {
            const QString meta = memory.meta(m_partner);
            // An empty meta line becomes no value at all, so the quote is told there is none and
            // not given a blank one.
            quotes.push_back({memory.text, meta.isEmpty() ? std::nullopt : std::optional<QString>(meta), memory.state});
        }
        body = new MemoryQuoteGrid(std::move(quotes));
        body->setObjectName(QStringLiteral("quotes"));
    } else {
        note = QString::fromUtf8(datesNote);
        std::vector<VitrelUI::Ledger::Row> rows;
        // "Moment" stands in only when the state is absent; a state that is present but empty is
        // shown as it is.
        for (const MemoryLanePacket::Memory& memory : packet.memories)
            rows.push_back({memory.state.value_or(QStringLiteral("Moment")), memory.meta(m_partner)});
        body = new VitrelUI::Ledger(std::move(rows));
        body->setObjectName(QStringLiteral("dates"));
    }
    auto* section = new VitrelUI::Section(QStringLiteral("Moments worth keeping"), note, body);
    section->setObjectName(QStringLiteral("moments"));
    return section;
}

} // namespace qv

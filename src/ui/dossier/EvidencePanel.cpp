#include "ui/dossier/EvidencePanel.h"

#include "ui/design/EmptyNote.h"
#include "ui/design/QuoteGrid.h"
#include "ui/design/RowButton.h"
#include "ui/design/Section.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/DossierWidgets.h"

#include <QBoxLayout>

namespace qv {

namespace {

// A report may keep thousands of excerpts: each quote is made when it comes near the screen and let go
// when it is far from it again, so a jump to the end of the trail makes only the last screenful, and
// a trail read to its end holds a few screenfuls of quotes. A quote shows a card's lines.
QWidget* quotes(const QList<EvidenceItem>& items)
{
    std::vector<VitrelUI::QuoteGrid::Quote> list;
    list.reserve(size_t(items.size()));
    for (const EvidenceItem& item : items)
        list.push_back({item.text, item.meta(), item.ref});
    auto* grid = new VitrelUI::QuoteGrid(std::move(list), 0, 10, VitrelUI::QuoteGrid::Making::nearScreen);
    grid->setMaximumLines(VitrelUI::WrappedText::cardLines);
    grid->releaseFarCells(0);
    return grid;
}

} // namespace

EvidencePanel::EvidencePanel(
    const ReportDossier& dossier, double, const std::optional<EvidenceFocus>& focus, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(34);
    if (focus) {
        const QList<EvidenceItem> focused = EvidenceFocus::focused(dossier, focus);
        QWidget* content = DossierWidgets::stack(10);
        if (!focused.isEmpty())
            DossierWidgets::add(content, quotes(focused));
        auto* back = new VitrelUI::RowButton(QStringLiteral("Show the whole trail"), VitrelUI::RowButton::Kind::Quiet,
            QStringLiteral("arrow.uturn.left"));
        back->setObjectName(QStringLiteral("wholeTrail"));
        connect(back, &QAbstractButton::clicked, this, &EvidencePanel::clearFocusRequested);
        DossierWidgets::add(content, back);
        auto* block = new VitrelUI::Section(focus->label,
            focused.isEmpty() ? QStringLiteral("This report did not keep quoted messages for that measurement. The "
                                               "rest of the evidence trail is below.")
                              : QStringLiteral("The messages behind that measurement, as the analyzer cited them."),
            content);
        block->setObjectName(QStringLiteral("focus"));
        column->addWidget(block);
    }
    const QList<EvidenceItem> cited = dossier.intelligence ? dossier.intelligence->evidence : QList<EvidenceItem>();
    if (!cited.isEmpty()) {
        auto* block = new VitrelUI::Section(QStringLiteral("What the read is resting on"),
            QStringLiteral("The model cites these directly. A claim with no citation behind it is one the model "
                           "inferred."),
            quotes(cited));
        block->setObjectName(QStringLiteral("cited"));
        column->addWidget(block);
    }
    if (!dossier.excerpts.isEmpty()) {
        auto* block = new VitrelUI::Section(QStringLiteral("From the thread"),
            QStringLiteral("Lines the server kept alongside the analysis."), quotes(dossier.excerpts));
        block->setObjectName(QStringLiteral("excerpts"));
        column->addWidget(block);
    }
    if (cited.isEmpty() && dossier.excerpts.isEmpty())
        column->addWidget(new VitrelUI::EmptyNote(QStringLiteral("This read carried no quoted evidence.")));
    column->addStretch(1);
}

} // namespace qv

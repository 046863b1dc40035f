/*
 * Builds a widget that lists families of labels as clickable rows, shows one family's labels in a
 * table, and shows the labels of one chosen highlight. The constructor lays out the fixed parts
 * and then calls rebuildLedger() and rebuildLens() to fill the two changing ones. A click on a row
 * or chip stores the choice in openFamily_ or highlight_, and the matching rebuild empties its
 * stack and fills it again from visual_. The static helpers turn the data into text and numbers.
 * Row i belongs to family i and chip i to highlight kind i, which the rebuilds rely on.
 */
#include "ui/exhibits/GenomeExhibit.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/FocusMark.h"
#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitChip.h"
#include "ui/exhibits/ExhibitFlow.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/LedgerTable.h"

#include <cmath>

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

// Between the name and the figures on one line, and between the two lines when they take two.
constexpr double kFiguresGap = 8;
constexpr double kFiguresLineGap = 2;

// One family of the atlas: name and figures over a bar of its share of all detections. When the name
// and the figures do not fit side by side, the figures take a line of their own under the name.
class FamilyRow : public QAbstractButton
{
public:
    // `total` is a divisor and must not be 0; GenomeExhibit::total() guarantees at least 1. A
    // family with 30 detections out of 120 gets a share of 0.25.
    FamilyRow(const GenomeVisual::Family& family, double total, QWidget* parent)
        : QAbstractButton(parent)
        , name_(family.label())
        , figures_(GenomeExhibit::familyFigures(family))
        , color_(ExhibitPalette::family(family.id))
        , share_(family.count / total)
        , nameFont_(Vitrel::Typography::label(12.5, QFont::DemiBold))
        , figureFont_(Vitrel::Typography::mono(10))
    {
        VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The height depends on whether the figures wrap under the name, so the layout has to ask
        // for it by width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setObjectName(family.id.rawValue());
        // Both texts are painted by hand and the button's own text stays empty, so assistive tools
        // need the name set here.
        setAccessibleName(name_ + QStringLiteral(", ") + figures_);
        // The taller font sets the height of both lines, so name and figures centre on each other
        // when they share one.
        textHeight_ = std::max(QFontMetricsF(nameFont_).height(), QFontMetricsF(figureFont_).height());
    }

    // Whether the figures go under the name at `width`.
    bool figuresBelow(double width) const
    {
        // The 20 is the 10 point margin on each side. At width 240 there are 220 points to fill: a
        // 120 point name, the gap of 8 and 100 points of figures make 228, so the figures go
        // below.
        return nameLine_.natural(name_, nameFont_) + kFiguresGap
            + QFontMetricsF(figureFont_).horizontalAdvance(figures_)
            > width - 20;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const double text = figuresBelow(width) ? 2 * textHeight_ + kFiguresLineGap : textHeight_;
        // Top margin, text, gap above the bar, bar, bottom margin. With a text height of 15 this
        // gives 36 on one line and 53 on two. paintEvent() places its parts with the same numbers,
        // so change both together.
        return int(std::ceil(6 + text + 5 + 4 + 6));
    }
    // Before the first layout the width may still be 0, so 240 stands in to give a usable height.
    QSize sizeHint() const override { return QSize(240, heightForWidth(width() > 0 ? width() : 240)); }
    QSize minimumSizeHint() const override { return QSize(40, heightForWidth(width() > 0 ? width() : 240)); }

    bool isOpen() const { return open_; }
    void setOpen(bool open)
    {
        // Being open changes colours but no measurements, so a repaint is enough and no new layout
        // is requested.
        open_ = open;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (open_) {
            p.setPen(Qt::NoPen);
            p.setBrush(Vitrel::Palette::accentSoft);
            p.drawPath(VitrelPaint::roundedRect(QRectF(rect()), Vitrel::Radius::tick));
        }
        const double inner = width() - 20;
        // This is the same test heightForWidth() makes, so the painted arrangement matches the
        // height the row was given.
        const bool below = figuresBelow(width());
        const QFontMetricsF figureMetrics(figureFont_);
        const double figuresWidth = figureMetrics.horizontalAdvance(figures_);
        p.setFont(figureFont_);
        p.setPen(Vitrel::Palette::textTertiary);
        // Under the name the figures can still be wider than the row and are elided. Beside it
        // they are drawn whole, because figuresBelow() has already found room for them.
        if (below)
            p.drawText(QRectF(10, 6 + textHeight_ + kFiguresLineGap, inner, textHeight_),
                Qt::AlignLeft | Qt::AlignVCenter, figureMetrics.elidedText(figures_, Qt::ElideRight, inner));
        else
            p.drawText(QRectF(10, 6, inner, textHeight_), Qt::AlignRight | Qt::AlignVCenter, figures_);
        p.setFont(nameFont_);
        p.setPen(open_ ? Vitrel::Palette::textPrimary : Vitrel::Palette::textSecondary);
        // The name gets what the figures leave over. The lower bound of 0 keeps a very narrow row
        // from passing a negative width on.
        const double nameWidth = std::max(0.0, below ? inner : inner - figuresWidth - kFiguresGap);
        nameLine_.draw(p, QRectF(10, 6, nameWidth, textHeight_), Qt::AlignLeft | Qt::AlignVCenter,
            nameLine_.fitted(name_, nameFont_, nameWidth).text);
        const double barTop = 6 + (below ? 2 * textHeight_ + kFiguresLineGap : textHeight_) + 5;
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        // The bar is at least 2 points wide so that a tiny share stays visible: 0.001 of 220
        // points would be 0.22, and 2 is drawn instead.
        p.drawPath(VitrelPaint::roundedRect(QRectF(10, barTop, std::max(share_ * inner, 2.0), 4), 2));
    }

private:
    QString name_;
    QString figures_;
    QColor color_;
    double share_;
    QFont nameFont_;
    QFont figureFont_;
    double textHeight_ = 0;
    bool open_ = false;
    // The family's name as measured, cut and shaped: only its start is ever measured.
    mutable VitrelUI::KeptLine nameLine_;
};

} // namespace

const QString GenomeExhibit::ledgerNote = QStringLiteral(
    "A message can carry more than one behaviour. Family totals count detections, not unique messages.");
const QString GenomeExhibit::lensNote
    = QStringLiteral("Up to four leading signals in this group. The atlas above contains every observed behaviour.");
const QString GenomeExhibit::emptyLensNote = QStringLiteral("Not measured on this report.");

QString GenomeExhibit::introduction(const GenomeVisual& visual)
{
    return QString::number(visual.observedLabelCount) + QStringLiteral(" of ") + QString::number(visual.vocabularySize)
        + QStringLiteral(" tracked behaviours appeared. Explore every observed label, with both participants side by "
                         "side.");
}

// Exactly one observed label takes the singular; 0 and 2 both read "behaviours".
QString GenomeExhibit::familyFigures(const GenomeVisual::Family& family)
{
    return QString::number(family.observedLabels) + QLatin1Char(' ')
        + (family.observedLabels == 1 ? QStringLiteral("behaviour") : QStringLiteral("behaviours"))
        + QStringLiteral(" \u00B7 ") + ExhibitFormat::count(family.count) + QStringLiteral(" detections");
}

double GenomeExhibit::total(const GenomeVisual& visual)
{
    double sum = 0;
    for (const auto& family : visual.families)
        sum += family.count;
    // FamilyRow divides by this result. Families that add up to 0 give 1, so their shares come out
    // as 0 rather than NaN. A NaN sum passes the `< 1` test as false, which is why finiteness is
    // checked as well.
    return sum < 1 || !std::isfinite(sum) ? 1 : sum;
}

QString GenomeExhibit::lensFigure(
    GenomeVisual::Highlight lens, const GenomeVisual::Label& label, const ParticipantNames& names)
{
    using H = GenomeVisual::Highlight;
    switch (lens) {
    case H::mostIncreased:
    case H::mostDecreased:
        if (!label.delta)
            return ExhibitFormat::missing();
        // The glyph receives the signed change and the percentage its absolute value, so a delta
        // of -0.25 is formatted from 0.25 with the direction left to the glyph.
        return ExhibitFormat::glyph(label.delta) + QLatin1Char(' ') + ExhibitFormat::percent(std::abs(*label.delta), 0)
            + QStringLiteral(" relative change");
    case H::mostAsymmetric:
        return names.you + QLatin1Char(' ') + ExhibitFormat::percent(label.share.you, 0) + QStringLiteral(" \u00B7 ")
            + names.partner + QLatin1Char(' ') + ExhibitFormat::percent(label.share.partner, 0);
    case H::mostPersistent:
    case H::mostEpisodic:
        // Both of these lenses share the coverage text after the switch, which is also what a
        // value matching no case would get.
        break;
    }
    return ExhibitFormat::rate(label.coverage) + QStringLiteral(" of measured windows");
}

// The cell order must match the headers rebuildLedger() passes to the table: label, you, partner,
// total.
std::vector<QStringList> GenomeExhibit::ledgerRows(const GenomeVisual::Family& family)
{
    std::vector<QStringList> rows;
    for (const auto& label : family.labels)
        rows.push_back({label.displayLabel, ExhibitFormat::count(label.countByParticipant.you),
            ExhibitFormat::count(label.countByParticipant.partner), ExhibitFormat::count(label.count)});
    return rows;
}

// Without a pick the first family counts as open. A picked family that is absent from the data
// gives null, as does an empty list, and the ledger is then hidden. The pointer leads into
// visual_.families, so it holds only while that list is unchanged.
const GenomeVisual::Family* GenomeExhibit::openFamily() const
{
    if (!openFamily_)
        return visual_.families.empty() ? nullptr : &visual_.families.front();
    for (const auto& family : visual_.families)
        if (family.id == *openFamily_)
            return &family;
    return nullptr;
}

GenomeExhibit::GenomeExhibit(GenomeVisual visual, ParticipantNames names, QWidget* parent)
    : QWidget(parent)
    , visual_(std::move(visual))
    , names_(std::move(names))
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 14);
    stack->addWidget(
        wrapped(introduction(visual_), Vitrel::Typography::body(13.5), Vitrel::Palette::textSecondary, 0, this));

    QVBoxLayout* atlasStack = nullptr;
    QWidget* atlas = block(6, &atlasStack, this);
    atlas->setObjectName(QStringLiteral("atlas"));
    // One sum serves all rows, so the bars are measured against the same whole.
    const double sum = total(visual_);
    for (const auto& family : visual_.families) {
        auto* row = new FamilyRow(family, sum, atlas);
        const TaxonomyFamily id = family.id;
        // The id is captured by value, so the handler does not depend on the loop's reference.
        connect(row, &QAbstractButton::clicked, this, [this, id] { openFamily(id); });
        // Rows are appended in the order of visual_.families; rebuildLedger() pairs the two by
        // index.
        familyRows_.push_back(row);
        atlasStack->addWidget(row);
    }
    stack->addWidget(atlas);

    ledger_ = block(6, &ledgerStack_, this);
    ledger_->setObjectName(QStringLiteral("ledger"));
    stack->addWidget(ledger_);

    QVBoxLayout* highlights = nullptr;
    QWidget* lens = block(8, &highlights, this);
    lens->setObjectName(QStringLiteral("highlights"));
    highlights->addWidget(line(QStringLiteral("Patterns worth a closer look"), Vitrel::Typography::title(15),
        Vitrel::Palette::textShell, lens));
    auto* chipHost = new QWidget(lens);
    auto* flow = new ExhibitFlow(chipHost);
    for (const GenomeVisual::Highlight kind : GenomeVisual::allHighlights()) {
        auto* text = line(
            GenomeVisual::title(kind), Vitrel::Typography::label(11.5, QFont::Medium), Vitrel::Palette::textTertiary);
        text->setFixed(true);
        auto* chip = new ExhibitChip(kind == highlight_, text, chipHost);
        chip->setObjectName(GenomeVisual::title(kind));
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { showHighlight(kind); });
        lensChips_.push_back(chip);
        flow->addWidget(chip);
    }
    highlights->addWidget(chipHost);
    highlights->addWidget(new ExhibitNote(lensNote, false, lens));
    lensRows_ = block(8, &lensStack_, lens);
    highlights->addWidget(lensRows_);
    stack->addWidget(lens);

    // These calls come last because they use the stacks, rows and chips created above. openFamily_
    // is still unset here, so the first family opens.
    rebuildLedger();
    rebuildLens();
}

void GenomeExhibit::openFamily(TaxonomyFamily family)
{
    openFamily_ = family;
    rebuildLedger();
}

void GenomeExhibit::showHighlight(GenomeVisual::Highlight highlight)
{
    highlight_ = highlight;
    rebuildLens();
}

void GenomeExhibit::rebuildLedger()
{
    const GenomeVisual::Family* open = openFamily();
    for (size_t i = 0; i < familyRows_.size(); ++i)
        static_cast<FamilyRow*>(familyRows_[i])->setOpen(open && &visual_.families[i] == open);
    // Taking an item out of the layout leaves its widget alive as a child of the ledger, so both
    // are deleted. The clicked rows live in the atlas, so a click handler never deletes its own
    // sender here.
    while (QLayoutItem* item = ledgerStack_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    ledger_->setVisible(open != nullptr);
    if (!open)
        return;
    using namespace ExhibitBlocks;
    ledgerStack_->addWidget(line(open->label(), Vitrel::Typography::title(15), Vitrel::Palette::textShell, ledger_));
    ledgerStack_->addWidget(new ExhibitNote(ledgerNote, false, ledger_));
    ledgerStack_->addWidget(
        new LedgerTable({QStringLiteral("Behaviour"), names_.you, names_.partner, QStringLiteral("Total")},
            ledgerRows(*open), ledger_));
}

void GenomeExhibit::rebuildLens()
{
    const auto& kinds = GenomeVisual::allHighlights();
    // Chips were created by walking the same allHighlights() list, so index i names the same kind
    // in both.
    for (size_t i = 0; i < lensChips_.size(); ++i)
        lensChips_[i]->setSelected(kinds[i] == highlight_);
    while (QLayoutItem* item = lensStack_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto found = visual_.highlights.find(highlight_);
    const std::vector<GenomeVisual::Label> empty;
    // A lens missing from the map and one with an empty list take the same path to the note below.
    // `empty` is declared outside this expression so that it outlives the reference.
    const auto& labels = found == visual_.highlights.end() ? empty : found->second;
    if (labels.empty()) {
        lensStack_->addWidget(new ExhibitNote(emptyLensNote, false, lensRows_));
        return;
    }
    using namespace ExhibitBlocks;
    for (const auto& label : labels) {
        auto* entry = new QWidget(lensRows_);
        entry->setObjectName(label.id);
        auto* cells = row(entry, 8);
        QVBoxLayout* names = nullptr;
        QWidget* left = block(1, &names, entry);
        names->addWidget(line(
            label.displayLabel, Vitrel::Typography::label(12.5, QFont::Medium), Vitrel::Palette::textPrimary, left));
        names->addWidget(line(label.familyLabel, Vitrel::Typography::body(11), Vitrel::Palette::textTertiary, left));
        // The stretch of 1 gives spare width to the names, while the figure beside them has none.
        cells->addWidget(left, 1, Qt::AlignTop);
        auto* figure = wrapped(lensFigure(highlight_, label, names_), Vitrel::Typography::mono(11),
            Vitrel::Palette::textSecondary, 0, entry);
        figure->setObjectName(QStringLiteral("figure"));
        cells->addWidget(figure, 0, Qt::AlignTop);
        lensStack_->addWidget(entry);
    }
}

} // namespace qv

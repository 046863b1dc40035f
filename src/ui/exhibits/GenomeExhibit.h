#pragma once

// The behaviour atlas: every observed behaviour label grouped by family, one tappable row per family
// with its share of all detections, the open family's ledger with both people side by side, and five
// highlight lenses that each show up to four leading labels. The first family is open and "Most
// increased" is on show until the user picks otherwise.

#include "core/exhibits/ExhibitVisual.h"
#include "core/exhibits/ParticipantNames.h"

#include <optional>
#include <vector>

#include <QWidget>

class QVBoxLayout;

namespace qv {

class ExhibitChip;

class GenomeExhibit : public QWidget
{
    Q_OBJECT

public:
    GenomeExhibit(GenomeVisual visual, ParticipantNames names, QWidget* parent = nullptr);

    static QString introduction(const GenomeVisual& visual);
    static QString familyFigures(const GenomeVisual::Family& family);
    // Sum of the families' detections, at least 1.
    static double total(const GenomeVisual& visual);
    static QString lensFigure(
        GenomeVisual::Highlight lens, const GenomeVisual::Label& label, const ParticipantNames& names);
    static std::vector<QStringList> ledgerRows(const GenomeVisual::Family& family);

    static const QString ledgerNote;
    static const QString lensNote;
    static const QString emptyLensNote;

    const GenomeVisual::Family* openFamily() const;
    GenomeVisual::Highlight highlight() const { return highlight_; }
    void openFamily(TaxonomyFamily family);
    void showHighlight(GenomeVisual::Highlight highlight);

private:
    void rebuildLedger();
    void rebuildLens();

    GenomeVisual visual_;
    ParticipantNames names_;
    std::optional<TaxonomyFamily> openFamily_;
    GenomeVisual::Highlight highlight_ = GenomeVisual::Highlight::mostIncreased;
    std::vector<QWidget*> familyRows_;
    std::vector<ExhibitChip*> lensChips_;
    QWidget* ledger_ = nullptr;
    QVBoxLayout* ledgerStack_ = nullptr;
    QWidget* lensRows_ = nullptr;
    QVBoxLayout* lensStack_ = nullptr;
};

} // namespace qv

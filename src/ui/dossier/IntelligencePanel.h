#pragma once

// The findings column at the top of the insights tab: the overall reading, the headline and
// narrative with their band chips, then what the read found, its named signals, what to do next,
// what it cannot settle, the takeaways and the long version. A block shows only when its data is
// there; a dossier with nothing shows an empty header and no placeholder.

#include "core/report/ReportDossier.h"

#include <QWidget>

namespace qv {

class IntelligencePanel : public QWidget
{
    Q_OBJECT

public:
    // `width` sizes the headline only.
    IntelligencePanel(const ReportDossier& dossier, double width, QWidget* parent = nullptr);

    // The headline's size: 4.5 % of the width, kept between 24 and 34 points.
    static double headlineSize(double width);
    // The summary's paragraphs: cut at every blank line, trimmed, empty pieces left out.
    static QStringList paragraphs(const QString& summary);

private:
    QWidget* header();
    QWidget* healthPlate(double outOf100);
    QWidget* bands();
    QWidget* beats(const RelationshipIntelligence& intelligence);
    QWidget* signalGrid(const RelationshipIntelligence& intelligence);
    QWidget* nextMove(const RelationshipIntelligence& intelligence);
    QWidget* calibration(const RelationshipIntelligence& intelligence);
    QWidget* takeaways();
    QWidget* longform(const QString& summary);

    ReportDossier m_dossier;
    double m_width;
};

} // namespace qv

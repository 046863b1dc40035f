#pragma once

// What a read measures and how it is made, in the product's own words: six signal families, the
// five steps of the analysis, the names of the reveal's scene kinds and one pull quote.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

namespace SampleContent {

struct Signal
{
    QString num;
    QString label;
    QString sub;
    QString metric;
};

struct PipelineStep
{
    QString number;
    QString label;
    QString sub;
};

// "signals" is a Qt keyword, hence the longer name.
const QList<Signal>& signalRows();
const QList<PipelineStep>& pipeline();
const QStringList& sceneChips();
QString pullQuote();

} // namespace SampleContent

namespace AppEnvironment {
inline constexpr bool isPrototype = false;
} // namespace AppEnvironment

} // namespace qv

/*
 * Picks a small set of distinct quotes from a scene and shows them as a counted grid. items() does
 * the choosing and the constructor does the drawing, so the number in the header is the size of
 * the very list that fills the grid. An empty list hides the widget before any child is made.
 */
#include "ui/stage/ReceiptList.h"

#include "core/stage/StageText.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/stage/AdaptiveGrid.h"
#include "ui/stage/QuoteLine.h"

#include <QBoxLayout>
#include <QSet>

namespace qv {

QList<SceneQuote> ReceiptList::items(const CinematicScene& scene)
{
    // Order matters here: the limit cuts from the end, so quotes of the turning point are kept
    // ahead of evidence.
    QList<SceneQuote> candidates;
    if (scene.turningPoint)
        candidates << scene.turningPoint->quotePair;
    candidates << scene.evidence;
    QList<SceneQuote> out;
    QSet<QString> seen;
    for (const SceneQuote& quote : candidates) {
        // Text and speaker together form the key, so the same words from two speakers stay as two
        // receipts. A missing speaker and an empty one count as the same.
        const QString key = quote.quote + QStringLiteral("::") + quote.speaker.value_or(QString());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << quote;
        // Only kept quotes count towards the limit. With two from the turning point and five in
        // evidence, the first of which repeats one of the two, the result is 2 + 2 = 4.
        if (out.size() == limit)
            break;
    }
    return out;
}

QString ReceiptList::countLine(qsizetype n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" anchored moment") : QStringLiteral(" anchored moments"));
}

ReceiptList::ReceiptList(const CinematicScene& scene, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    const QList<SceneQuote> receipts = items(scene);
    if (receipts.isEmpty()) {
        setVisible(false);
        return;
    }
    auto* header = new QVBoxLayout;
    header->setSpacing(3);
    header->addWidget(new VitrelUI::SystemLabel(
        QStringLiteral("Receipts"), Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm));
    auto* count = new VitrelUI::TextLine(StageText::shown(countLine(receipts.size()), StageText::labelLength));
    count->setTextFont(Vitrel::Typography::label(15, QFont::Bold));
    count->setColor(Vitrel::Palette::textShell);
    count->setObjectName(QStringLiteral("count"));
    header->addWidget(count);
    stack->addLayout(header);
    auto* grid = new AdaptiveGrid(220, 18, 16);
    grid->setObjectName(QStringLiteral("receipts"));
    for (const SceneQuote& quote : receipts)
        grid->addItem(new QuoteLine(quote, false));
    stack->addWidget(grid);
}

} // namespace qv

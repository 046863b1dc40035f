/*
 * Builds its labels once, in the constructor, from the static table in rows() and paints a flat
 * surface behind them, so changing a text or the order means editing that table alone.
 */
#include "ui/reveal/ShortcutsCard.h"

#include "ui/design/PlainWidgets.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace qv {

ShortcutsCard::ShortcutsCard(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new VitrelUI::SystemLabel(
        QStringLiteral("Keys"), Vitrel::Palette::textTertiary, Vitrel::Typography::labelSize, false, this));
    auto* list = new QVBoxLayout;
    list->setSpacing(7);
    for (const Row& row : rows()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        QLabel* key = VitrelUI::plainLabel(row.key, Vitrel::Typography::mono(11), Vitrel::Palette::textPrimary, this);
        // One width for all keys lines the meanings up: the 16-point margins leave 268 of the
        // card's 300, and 104 for the key plus the gap of 12 leave 152 for the meaning.
        key->setFixedWidth(104);
        line->addWidget(key, 0, Qt::AlignVCenter);
        line->addWidget(
            VitrelUI::plainLabel(row.meaning, Vitrel::Typography::body(12), Vitrel::Palette::textTertiary, this), 1,
            Qt::AlignVCenter);
        list->addLayout(line);
    }
    column->addLayout(list);
}

// Text only: nothing is bound here, so a change to the reveal's keys must be matched by hand.
QList<ShortcutsCard::Row> ShortcutsCard::rows()
{
    return {
        {QStringLiteral("\u2192  or  Return"), QStringLiteral("Continue")},
        {QStringLiteral("\u2190"), QStringLiteral("Back")},
        {QStringLiteral("Space"), QStringLiteral("Pause or resume autoplay")},
        {QStringLiteral("S"), QStringLiteral("Skip to the interpretation")},
    };
}

void ShortcutsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Child widgets paint after their parent, so the labels land on this fill.
    p.fillRect(rect(), Vitrel::Palette::surface);
}

} // namespace qv

#pragma once

// Reading what a dossier panel shows: every text it draws, in widget order, and the titles of its
// sections.

#include "DossierFixtures.h"

#include "ui/design/BandChip.h"
#include "ui/design/Section.h"
#include "ui/design/TextLine.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/WrappedText.h"

#include <functional>
#include <optional>

#include <QLayout>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

namespace qv::test {

// The shown texts of every line, wrapping text and band chip under `root`, depth first. `whole` may
// read a widget of another kind in one piece (its children are then not visited).
inline QStringList texts(const QWidget& root, const std::function<std::optional<QString>(const QWidget&)>& whole = {})
{
    QStringList out;
    for (QObject* child : root.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isHidden())
            continue;
        if (auto* line = qobject_cast<VitrelUI::TextLine*>(widget))
            out.append(line->shownText());
        else if (auto* text = qobject_cast<VitrelUI::WrappedText*>(widget))
            out.append(text->text());
        else if (auto* chip = qobject_cast<VitrelUI::BandChip*>(widget))
            out.append(chip->shownText());
        else if (const std::optional<QString> read = whole ? whole(*widget) : std::nullopt) {
            out.append(*read);
            continue;
        }
        out.append(texts(*widget, whole));
    }
    return out;
}

inline QStringList sectionTitles(const QWidget& root)
{
    QStringList out;
    for (VitrelUI::Section* section : root.findChildren<VitrelUI::Section*>())
        out.append(section->titleLabel()->text());
    return out;
}

// Lays `widget` out at `width` and the height it asks for there.
inline void layOut(QWidget& widget, int width)
{
    if (widget.layout())
        widget.layout()->activate();
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    widget.resize(width, std::max(height, 1));
    if (widget.layout())
        widget.layout()->activate();
}

// A panel 780 wide in a scroll area 800 x 600, laid out off screen, as a dossier tab holds it.
struct ScrolledPanel
{
    QScrollArea area;

    explicit ScrolledPanel(QWidget* panel)
    {
        area.setWidgetResizable(true);
        area.resize(800, 600);
        panel->setFixedWidth(780);
        area.setWidget(panel);
        area.setAttribute(Qt::WA_DontShowOnScreen);
        area.show();
    }
};

} // namespace qv::test

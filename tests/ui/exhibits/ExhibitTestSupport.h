#pragma once

// What the exhibit view tests share: the exhibits of the built-in sample report, laying a view out at
// a width as a parent layout would, and the texts a view shows.

#include "Snapshot.h"

#include "core/exhibits/CinematicExhibits.h"
#include "core/report/ReportPayload.h"
#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"

#include <QLayout>
#include <QStringList>
#include <QWidget>

namespace qv::test {

inline const CinematicExhibits& sampleExhibits()
{
    static const CinematicExhibits exhibits = [] {
        const auto bytes = ReportPayload::readSample();
        const auto job = bytes ? ReportPayload::parse(*bytes) : std::nullopt;
        return job ? CinematicExhibits::build(job->results) : CinematicExhibits {};
    }();
    return exhibits;
}

template <typename Visual> Visual sampleVisual(ExhibitSceneID id)
{
    for (const ExhibitScene& scene : sampleExhibits().scenes)
        if (scene.id == id && scene.visual)
            return std::get<Visual>(*scene.visual);
    return Visual {};
}

// Resizes `widget` to `width` and the height it asks for there, lays it out and grabs it.
inline QImage layOut(QWidget& widget, int width, const QString& snapshotName = {})
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    if (widget.layout())
        widget.layout()->activate();
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    widget.resize(width, std::max(height, 1));
    if (widget.layout())
        widget.layout()->activate();
    const QImage image = widget.grab().toImage();
    saveSnapshot(image, snapshotName);
    return image;
}

// Every text of the one-line and wrapping texts under `widget` that is not hidden, in creation order.
inline QStringList shownTexts(const QWidget& widget)
{
    QStringList out;
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&widget))
            continue;
        if (const auto* line = qobject_cast<const VitrelUI::TextLine*>(child))
            out << line->shownText();
        else if (const auto* text = qobject_cast<const VitrelUI::WrappedText*>(child))
            out << text->text();
    }
    return out;
}

inline bool showsText(const QWidget& widget, const QString& text)
{
    return shownTexts(widget).contains(text);
}

} // namespace qv::test

// A caret's blink in the focused fields of the report chat and the sign-in form, as the window
// repaints it: the field asks for its caret's rectangle and the window paints it at once. Beside
// each, the same blink with the field drawn transparent, as it was before the field painted its card's
// colour under itself: every widget beneath the caret, down to an opaque one, then painted too. The
// counter says how many widgets received a paint for one blink.

#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/api/SessionStore.h"
#include "core/insights/ReportChatModel.h"
#include "ui/design/FieldBackdrop.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Vitrel.h"
#include "ui/reading/ReportChatPanel.h"
#include "ui/shell/SignInView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>

namespace {

using namespace qv;

// Counts the paint events of every widget.
class PaintCount : public QObject
{
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++count;
        return false;
    }
};

// The field as it was: transparent over its card, which showed through it.
void drawTransparent(QLineEdit& field)
{
    if (VitrelUI::FieldBackdrop* backdrop = VitrelUI::FieldBackdrop::of(&field)) {
        field.removeEventFilter(backdrop);
        delete backdrop;
    }
    field.setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void blink(benchmark::State& state, QLineEdit& field)
{
    if (state.range(0) == 0)
        drawTransparent(field);
    field.window()->show();
    QApplication::processEvents();
    // Cut to the field, as the field's own update of its caret is.
    const QRect caret = field.inputMethodQuery(Qt::ImCursorRectangle).toRect() & field.rect();
    PaintCount paints;
    for (auto _ : state)
        field.repaint(caret);
    state.counters["paints a blink"] = double(paints.count) / double(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "transparent field (old)" : "field on its own backdrop (new)");
}

void BM_ChatCaretBlink(benchmark::State& state)
{
    test::StandInService service;
    QuorvelAPI client(service.baseUrl());
    ReportChatModel model {ReportInsightsAPI(client)};
    // As the dossier holds the chat: a panel in a scroll area on the page's colour.
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    VitrelUI::fillBackground(scroll.viewport(), Vitrel::Palette::background);
    scroll.resize(700, 760);
    auto* panel = new ReportChatPanel(model, QStringLiteral("bench"), 640);
    scroll.setWidget(panel);
    blink(state, *panel->field());
}
BENCHMARK(BM_ChatCaretBlink)->Arg(0)->Arg(1);

void BM_SignInCaretBlink(benchmark::State& state)
{
    test::StandInService service;
    QuorvelAPI client(service.baseUrl());
    SessionStore session {AuthAPI(client)};
    SignInView view(session, SignInView::Mode::signIn, {}, {}, [](const QUrl&) { return true; });
    view.resize(1100, 720);
    blink(state, *view.emailField());
}
BENCHMARK(BM_SignInCaretBlink)->Arg(0)->Arg(1);

} // namespace

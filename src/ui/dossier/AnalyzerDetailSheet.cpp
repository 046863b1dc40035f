/*
 * Builds a scrollable sheet for one analyzer in its constructor: a title bar that stays put, then
 * plates for an error and for warnings where there are any, then the measured data as a tree. The
 * data goes through showData, called at once or, for a long set-aside text, after a worker thread
 * has read it back, so tree() can be null for a while. Closing is a request sent through
 * closeRequested; the sheet neither hides nor deletes itself.
 */
#include "ui/dossier/AnalyzerDetailSheet.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Hairline.h"
#include "ui/design/LazyRows.h"
#include "ui/design/Mono.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Plate.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/DossierWidgets.h"
#include "ui/dossier/JSONDetail.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFutureWatcher>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

namespace {

using namespace Vitrel;
using namespace DossierWidgets;

// QAbstractButton supplies the click handling and leaves the drawing to paintEvent, which centres
// an 11 by 11 cross in the fixed 20 by 20 box.
class CloseButton : public QAbstractButton
{
public:
    CloseButton()
    {
        setCursor(Qt::PointingHandCursor);
        VitrelUI::FocusMark::install(this, Vitrel::Radius::pill);
        setToolTip(QStringLiteral("Close"));
        setObjectName(QStringLiteral("close"));
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VitrelPaint::symbol(p, QStringLiteral("xmark"), QRectF(4.5, 4.5, 11, 11), Palette::textTertiary, 1.5);
    }
};

} // namespace

AnalyzerDetailSheet::AnalyzerDetailSheet(const AnalyzerResult& analyzer, QWidget* parent)
    : QWidget(parent)
    , m_analyzer(analyzer)
    , m_close(new CloseButton)
{
    setWindowTitle(analyzer.label);
    setMinimumSize(sheetMinimumWidth, sheetMinimumHeight);
    VitrelUI::fillBackground(this, Palette::background);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new QWidget;
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(20, 20, 20, 20);
    titleRow->setSpacing(12);
    QWidget* names = stack(6);
    auto* title = new VitrelUI::TickedLabel(analyzer.label);
    title->setObjectName(QStringLiteral("title"));
    add(names, title);
    auto* key = new VitrelUI::Mono(analyzer.key, Typography::labelSm, 0, Palette::textQuaternary);
    key->setObjectName(QStringLiteral("key"));
    add(names, key);
    titleRow->addWidget(names, 1, Qt::AlignTop);
    // The button was made without a parent; the layout hands it to the title bar here, which then
    // owns it.
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QAbstractButton::clicked, this, &AnalyzerDetailSheet::closeRequested);
    // Escape closes the sheet wherever it is shown, as its close button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is on the sheet or a widget inside it, so it leaves the key
    // alone elsewhere in the same window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &AnalyzerDetailSheet::closeRequested);
    column->addWidget(titleBar);
    column->addWidget(new VitrelUI::Hairline);

    QWidget* body = stack(18);
    body->setContentsMargins(20, 20, 20, 20);
    if (analyzer.error) {
        QWidget* content = stack(6);
        add(content, smallLabel(QStringLiteral("Error"), Palette::caution));
        add(content, text(*analyzer.error, Typography::body(Typography::proseSm), Palette::readingCopy));
        auto* plate = new VitrelUI::Plate(content, Palette::surface, false, Palette::caution, 15);
        plate->setObjectName(QStringLiteral("error"));
        add(body, plate);
    }
    if (!analyzer.warnings.isEmpty()) {
        QWidget* content = stack(7);
        add(content, smallLabel(QStringLiteral("Warnings"), Palette::warning));
        // An analyzer may send thousands of warnings: they are made as they come near the screen and
        // let go when they are far from it again.
        const QStringList warnings = analyzer.warnings;
        // The lambda runs long after the constructor returns, so it holds its own list instead of
        // the reference to the analyzer. The copy is cheap, as QStringList shares its data.
        auto* rows = VitrelUI::LazyRows::alike(size_t(warnings.size()), 7, [warnings](size_t index) -> QWidget* {
            return text(warnings.at(qsizetype(index)), Typography::body(Typography::proseSm), Palette::textSecondary);
        });
        rows->releaseFarCells(VitrelUI::LazyRows::madeAtOnce);
        rows->setObjectName(QStringLiteral("warningRows"));
        add(content, rows);
        auto* plate = new VitrelUI::Plate(content, Palette::surface, false, Palette::warning, 15);
        plate->setObjectName(QStringLiteral("warnings"));
        add(body, plate);
    }
    // A member set aside when the report was read (a grown list) is put back here: at once when its
    // text is short, else off this thread, the tree following when it is ready.
    if (!analyzer.setAside || analyzer.setAside->text.size() <= readAtOnceBytes) {
        // Taken also when nothing was set aside. The limit is inclusive: a size of 1,048,576 is
        // read here, one more goes to the worker.
        showData(body, analyzer.wholeData());
    } else {
        // The empty holder keeps the tree's place above the stretch added below, since the result
        // arrives after the body is complete.
        auto* holder = stack(0);
        add(body, holder);
        auto* watcher = new QFutureWatcher<std::optional<JSONValue>>(this);
        // Connected before setFuture, so a quick result cannot be missed. With the sheet as
        // context and as the watcher's parent, a sheet destroyed early gets no callback and the
        // holder is not touched.
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, holder] {
            showData(holder, watcher->result());
            watcher->deleteLater();
        });
        // The worker gets its own copy of the analyzer, so it can run on after the sheet is gone.
        watcher->setFuture(QtConcurrent::run([analyzer = m_analyzer] { return analyzer.wholeData(); }));
    }
    layoutOf(body)->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::ClickFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that stays on keeps the viewport's width the same when the tree arrives or opens, so
    // the wrapped texts above it do not wrap anew.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VitrelUI::fillBackground(scroll->viewport(), Palette::background);
    VitrelUI::fillBackground(body, Palette::background);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

// Runs on the window's thread on both paths. Without data it leaves m_tree null and puts a message
// where the tree would stand.
void AnalyzerDetailSheet::showData(QWidget* into, const std::optional<JSONValue>& data)
{
    if (!data) {
        add(into,
            text(QStringLiteral("What this analyzer measured could not be read again."),
                Typography::body(Typography::proseSm), Palette::caution));
        return;
    }
    m_tree = new JSONDetail(QStringLiteral("Everything it measured"), *data, true);
    add(into, m_tree);
}

} // namespace qv

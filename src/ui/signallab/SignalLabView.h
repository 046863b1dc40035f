#pragma once

// The signal lab: every behaviour signal of one read, day by day, for both people. Give it a data
// set and, if wanted, a title, a source line, a kicker and the signals to show first:
//
//     auto* lab = new SignalLabView(data, {.title = title, .source = line});
//
// It owns the lab's state (SignalLabState) and lays out its frame: header, toolbar, stage, dock and
// chips in a main column, and beside it, when the lab is at least 900 points wide, the signal finder;
// narrower, the finder opens as a sheet. It is always dark. Showing it plays the intro once; hiding
// it stops the reveal. setData() starts afresh with a newer data set.

#include "core/signallab/SignalLabData.h"
#include "core/signallab/SignalLabState.h"

#include <QPointer>
#include <QWidget>

namespace qv {

class SignalLabChips;
class SignalLabDock;
class SignalLabFinder;
class SignalLabFinderHead;
class SignalLabHeader;
class SignalLabStage;
class SignalLabToolbar;

namespace VitrelUI {
class SheetHost;
}

class SignalLabView : public QWidget
{
    Q_OBJECT

public:
    // Narrower than this, the finder moves into a sheet.
    static constexpr int narrowBelow = 900;
    // A main column narrower than this is compact.
    static constexpr int compactBelow = 640;
    static constexpr int sidePanelWidth = 360;

    explicit SignalLabView(SignalLabData data, SignalLabInputs inputs = {}, QWidget* parent = nullptr);
    ~SignalLabView() override;

    SignalLabState& state() { return *state_; }
    const SignalLabState& state() const { return *state_; }
    // A newer data set: the lab starts afresh (selection, window, reveal, sparklines and strip).
    void setData(SignalLabData data);

    bool isNarrow() const { return narrow_; }
    bool isCompact() const { return compact_; }
    static bool narrowAt(int width) { return width < narrowBelow; }
    static int mainColumnWidth(int width) { return narrowAt(width) ? width : width - sidePanelWidth; }
    static bool compactAt(int width) { return mainColumnWidth(width) < compactBelow; }

    SignalLabHeader* header() const { return header_; }
    SignalLabToolbar* toolbar() const { return toolbar_; }
    SignalLabStage* stage() const { return stage_; }
    SignalLabDock* dock() const { return dock_; }
    SignalLabChips* chips() const { return chips_; }
    // The side panel's finder (wide), or the open sheet's (narrow), if any.
    SignalLabFinder* finder() const;
    SignalLabFinderHead* finderHead() const;
    VitrelUI::SheetHost* sheet() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void followSheet();

    SignalLabState* state_;
    bool narrow_ = false;
    bool compact_ = false;
    bool built_ = false;
    QWidget* body_ = nullptr;
    SignalLabHeader* header_ = nullptr;
    SignalLabToolbar* toolbar_ = nullptr;
    SignalLabStage* stage_ = nullptr;
    SignalLabDock* dock_ = nullptr;
    SignalLabChips* chips_ = nullptr;
    SignalLabFinder* sideFinder_ = nullptr;
    SignalLabFinderHead* sideHead_ = nullptr;
    QPointer<VitrelUI::SheetHost> sheet_;
    QPointer<SignalLabFinder> sheetFinder_;
    QPointer<SignalLabFinderHead> sheetHead_;
};

} // namespace qv

/*
 * Checks where the keyboard focus is drawn, what keys do there and where focus goes when the page
 * under it changes. The tests build their widgets in a fresh window, wait for it to become active
 * and then move focus with Tab, a mouse reason or a neutral reason, since the reason decides
 * whether the mark shows. Results are read from grabbed pixels, from FocusMark and FieldChrome,
 * from click and shortcut counts, and from scroll bar positions. Activation has to come before the
 * first focus change, because a widget in an inactive window does not get the keyboard.
 */
#include "StateTimeout.h"
#include "TestRegistry.h"

#include "Snapshot.h"

#include "ui/analysis/RelationshipFormControls.h"
#include "ui/analysis/RoleButton.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/FocusMark.h"
#include "ui/design/LegalLinks.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/RowButton.h"
#include "ui/design/SecondaryButton.h"
#include "ui/design/TabChip.h"
#include "ui/design/Vitrel.h"
#include "ui/reveal/RevealButton.h"
#include "ui/reveal/RevealTextButton.h"
#include "ui/reveal/RoundIconButton.h"
#include "ui/shell/ShellStyle.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

enum class Control {
    primary,
    secondary,
    rowLead,
    rowQuiet,
    tabChip,
    textLink,
    shellLink,
    formChip,
    trackPlate,
    intentRow,
    roleButton,
    revealButton,
    revealText,
    roundIcon,
};

// Builds one control of the given kind with fixed sample text. The result has no parent; the
// layout in Rig hands it to the window, which then deletes it. A new kind needs an enumerator, a
// case here and a data row in the first test.
QWidget* make(Control control)
{
    const QFont font = Vitrel::Typography::label(14);
    switch (control) {
    case Control::primary:
        return new PrimaryButton(QStringLiteral("Analyze"));
    case Control::secondary:
        return new SecondaryButton(QStringLiteral("Open report"));
    case Control::rowLead:
        return new RowButton(QStringLiteral("Explore the evidence"), RowButton::Kind::Lead);
    case Control::rowQuiet:
        return new RowButton(QStringLiteral("Cancel"));
    case Control::tabChip:
        return new TabChip(QStringLiteral("Week"));
    case Control::textLink:
        return new TextLink(QStringLiteral("Privacy"), QUrl(), font, Vitrel::Palette::textTertiary);
    case Control::shellLink:
        return ShellStyle::textButton(QStringLiteral("Sign out"), font, Vitrel::Palette::textTertiary);
    case Control::formChip:
        return new FormChip(QStringLiteral("Still together"), false);
    case Control::trackPlate:
        return new TrackPlate(QStringLiteral("heart"), QStringLiteral("Romantic"), QStringLiteral("A partner"), false);
    case Control::intentRow:
        return new IntentRow(
            QStringLiteral("Keep it healthy"), QStringLiteral("What needs attention now."), false, false);
    case Control::roleButton:
        return new RoleButton(QStringLiteral("You"), ParticipantSelection::Role::me, false);
    case Control::revealButton:
        return new RevealButton(RevealButton::Kind::secondary, QStringLiteral("Previous"),
            QStringLiteral("chevron.left"), RevealButton::SymbolSide::leading);
    case Control::revealText:
        return new RevealTextButton(QStringLiteral("Replay"), font, Vitrel::Palette::accent);
    case Control::roundIcon:
        return new RoundIconButton(QStringLiteral("xmark"), QStringLiteral("Close the reveal"));
    }
    return nullptr;
}

// How many pixels of a picture are the focus colour, drawn solid.
int coolPixels(const QImage& picture)
{
    // Plain ARGB32 is not premultiplied, so the channels read below are the drawn colour itself
    // and can be compared with the palette's.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QColor cool = Vitrel::Palette::cool;
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            // Nearly opaque pixels within 12 steps a channel count: for a channel of 100, 88 to
            // 112 pass and 113 does not. This takes in small rounding and leaves out the faint
            // pixels of a smoothed edge.
            if (qAlpha(pixel) > 230 && std::abs(qRed(pixel) - cool.red()) <= 12
                && std::abs(qGreen(pixel) - cool.green()) <= 12 && std::abs(qBlue(pixel) - cool.blue()) <= 12)
                ++count;
        }
    return count;
}

// A window with a field the keyboard starts in, and the control after it.
struct Rig
{
    // Owns both widgets below once the constructor's layout has taken them in, so the raw pointers
    // are valid as long as the rig is.
    QWidget window;
    QLineEdit* lead = new QLineEdit;
    QWidget* control;

    explicit Rig(QWidget* control)
        : control(control)
    {
        auto* column = new QVBoxLayout(&window);
        // The order of adding sets the Tab order: Tab from the field reaches the control, and
        // Shift+Tab goes back.
        column->addWidget(lead);
        column->addWidget(control);
        window.resize(420, 320);
        window.show();
        // This just asks for activation, so tests still wait for the window to become active
        // before they give focus.
        QApplication::setActiveWindow(&window);
    }
};

} // namespace

// Lets a Control travel through a QTest data column. The macro specialises a Qt template and so
// stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Control)

class FocusMarkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theMarkShowsOnlyForTheKeyboard_data()
    {
        QTest::addColumn<Control>("control");
        QTest::newRow("primary button") << Control::primary;
        QTest::newRow("secondary button") << Control::secondary;
        QTest::newRow("row button, lead") << Control::rowLead;
        QTest::newRow("row button, quiet") << Control::rowQuiet;
        QTest::newRow("tab chip") << Control::tabChip;
        QTest::newRow("text link") << Control::textLink;
        QTest::newRow("shell text button") << Control::shellLink;
        QTest::newRow("form chip") << Control::formChip;
        QTest::newRow("track card") << Control::trackPlate;
        QTest::newRow("intent row") << Control::intentRow;
        QTest::newRow("role button") << Control::roleButton;
        QTest::newRow("reveal bar button") << Control::revealButton;
        QTest::newRow("reveal text button") << Control::revealText;
        QTest::newRow("round icon button") << Control::roundIcon;
    }
    void theMarkShowsOnlyForTheKeyboard()
    {
        QFETCH(Control, control);
        Rig rig(make(control));
        QVERIFY(QTest::qWaitForWindowActive(&rig.window, qv::test::stateTimeoutMs));
        rig.lead->setFocus(Qt::OtherFocusReason);
        const QImage idle = rig.control->grab().toImage();
        // The control must hold none of the focus colour at rest, otherwise the count after Tab
        // would not tell the mark from the control's own paint.
        QCOMPARE(coolPixels(idle), 0);

        // A real Tab press makes Qt give focus with the Tab reason, which is what the mark answers
        // to; a setFocus call with a neutral reason would not bring it.
        QTest::keyClick(rig.lead, Qt::Key_Tab);
        QVERIFY(rig.control->hasFocus());
        QVERIFY(FocusMark::shows(rig.control));
        const QImage focused = rig.control->grab().toImage();
        test::saveSnapshot(focused, QStringLiteral("focus-mark-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY2(coolPixels(focused) > 8, qPrintable(QString::number(coolPixels(focused))));

        // Back out, the control looks as it did.
        QTest::keyClick(rig.control, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(rig.lead->hasFocus());
        QCOMPARE(rig.control->grab().toImage(), idle);

        // Focus the program gives shows nothing.
        rig.control->setFocus(Qt::OtherFocusReason);
        QVERIFY(!FocusMark::shows(rig.control));
        QCOMPARE(coolPixels(rig.control->grab().toImage()), 0);
    }

    // A button with the mark owns Return, Enter and Space: each clicks it once and the window's key does
    // not act. Without the mark the window's key acts and the button stays unpressed.
    void aKeyActsOnceOnAFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("windowBinds");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("windowActions");
        const int none = int(Qt::NoModifier);
        const int keypad = int(Qt::KeypadModifier);
        QTest::newRow("Return on the mark") << int(Qt::Key_Return) << none << true << true << 1 << 0;
        QTest::newRow("keypad Enter on the mark") << int(Qt::Key_Enter) << keypad << true << true << 1 << 0;
        QTest::newRow("Space on the mark") << int(Qt::Key_Space) << none << true << true << 1 << 0;
        QTest::newRow("Return on the mark, no window key") << int(Qt::Key_Return) << none << true << false << 1 << 0;
        QTest::newRow("Space on the mark, no window key") << int(Qt::Key_Space) << none << true << false << 1 << 0;
        // Traced: focus comes with a neutral reason, the mark stays off, the shortcut takes
        // Return, so clicked stays at 0 and acted becomes 1.
        QTest::newRow("Return without the mark") << int(Qt::Key_Return) << none << false << true << 0 << 1;
        QTest::newRow("Space without the mark") << int(Qt::Key_Space) << none << false << true << 0 << 1;
        // With no mark and no shortcut the press does nothing, although a plain Qt button with
        // focus would be clicked by Space.
        QTest::newRow("Space without the mark, no window key")
            << int(Qt::Key_Space) << none << false << false << 0 << 0;
    }
    void aKeyActsOnceOnAFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, marked);
        QFETCH(bool, windowBinds);
        QFETCH(int, clicks);
        QFETCH(int, windowActions);
        auto* button = new PrimaryButton(QStringLiteral("Continue the read"));
        Rig rig(button);
        int acted = 0;
        if (windowBinds) {
            // The shortcut is bound to the very key under test, and the window context lets it
            // fire whichever widget in the window has focus, so it competes with the button for
            // the press.
            auto* shortcut = new QShortcut(QKeySequence(key), &rig.window);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, &rig.window, [&acted] { ++acted; });
        }
        QVERIFY(QTest::qWaitForWindowActive(&rig.window, qv::test::stateTimeoutMs));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        rig.lead->setFocus(Qt::OtherFocusReason);
        if (marked)
            QTest::keyClick(rig.lead, Qt::Key_Tab);
        else
            button->setFocus(Qt::OtherFocusReason);
        QVERIFY(button->hasFocus());
        QCOMPARE(FocusMark::shows(button), marked);
        // keyClick delivers press and release before it returns, so the counts can be read without
        // waiting.
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(acted, windowActions);
    }

    // A search row's chrome edges itself in the focus colour while the edit inside it has the keyboard.
    void theFieldChromeFollowsAnEditInsideIt()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* lead = new QLineEdit;
        column->addWidget(lead);
        auto* row = new QWidget;
        auto* inside = new QHBoxLayout(row);
        auto* edit = new QLineEdit(QStringLiteral("maya@example.org"));
        inside->addWidget(edit);
        // The chrome is given the row, not the edit, so it has to notice focus in a widget nested
        // deeper than its own content.
        auto* chrome = new FieldChrome(row);
        column->addWidget(chrome);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
        lead->setFocus(Qt::OtherFocusReason);
        QVERIFY(!chrome->isFocused());
        QTest::keyClick(lead, Qt::Key_Tab);
        QVERIFY(edit->hasFocus());
        QVERIFY(chrome->isFocused());
        QCOMPARE(chrome->borderColor(), FieldChrome::focusedBorder());
        test::saveSnapshot(chrome->grab().toImage(), QStringLiteral("focus-mark-field chrome"));
        QTest::keyClick(edit, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(!chrome->isFocused());
    }

    // When the control the keyboard is on goes with the part of a sheet that is rebuilt, the keyboard
    // goes to the first control of what replaced it; when it was elsewhere, it stays.
    void aReplacedControlHandsTheKeyboardOn_data()
    {
        QTest::addColumn<bool>("onTheStage");
        QTest::newRow("on the stage replaced") << true;
        QTest::newRow("elsewhere") << false;
    }
    void aReplacedControlHandsTheKeyboardOn()
    {
        QFETCH(bool, onTheStage);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* lead = new QLineEdit;
        column->addWidget(lead);
        const auto stage = [](const QString& first, const QString& second) {
            auto* part = new QWidget;
            auto* row = new QHBoxLayout(part);
            row->addWidget(new RowButton(first));
            row->addWidget(new RowButton(second));
            return part;
        };
        QWidget* old = stage(QStringLiteral("Back"), QStringLiteral("Analyze"));
        column->addWidget(old);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
        // Starts on the second button, so ending on the first of the new stage cannot come from
        // keeping the same position. The cast gives the two branches a common type.
        QWidget* before = onTheStage ? old->findChildren<RowButton*>().last() : static_cast<QWidget*>(lead);
        before->setFocus(Qt::TabFocusReason);

        // The keeper is made while the old stage still exists, since deleting the focused button
        // takes the focus away and with it the trace of where the keyboard was.
        const FocusMark::Keeper keeper(&window);
        delete old;
        QWidget* next = stage(QStringLiteral("Cancel"), QStringLiteral("Open report"));
        column->addWidget(next);
        // Called once the new stage is in the window, so its first button is there to take focus.
        // In the other case the field never lost it and must keep it.
        keeper.handOver(next);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (onTheStage)
            QCOMPARE(static_cast<RowButton*>(focus)->text(), QStringLiteral("Cancel"));
        else
            QCOMPARE(focus, lead);
    }

    // A page that scrolls is no stop of its own: Tab and Shift+Tab bring the row they reach into view,
    // whichever end of the page is shown; a click scrolls nothing.
    void tabBringsTheRowItReachesIntoView()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        column->addWidget(field);
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        QList<RowButton*> buttons;
        // Forty rows are far more than a window 300 high can show, so one end of the list is out
        // of sight whenever the other is in view.
        for (int i = 0; i < 40; ++i)
            rows->addWidget(buttons.emplace_back(new RowButton(QStringLiteral("Row %1").arg(i))));
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        // Click focus keeps the scroll area out of the Tab chain; otherwise Tab from the field
        // would stop on it before the first row.
        scroll->setFocusPolicy(Qt::ClickFocus);
        scroll->setWidget(list);
        column->addWidget(scroll);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
        QScrollBar* bar = scroll->verticalScrollBar();

        // Starting at the bottom leaves the first row out of sight, so Tab has to scroll up to
        // show it.
        bar->setValue(bar->maximum());
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons.first());
        QVERIFY(!buttons.first()->visibleRegion().isEmpty());

        field->setFocus(Qt::OtherFocusReason);
        // Shift+Tab from the first widget wraps round to the end of the chain, which is the last
        // row, while the page is shown at its top.
        QTest::keyClick(field, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), buttons.last());
        QVERIFY(!buttons.last()->visibleRegion().isEmpty());

        const int shown = bar->value();
        // The page now stands at its end with row 20 nineteen rows above the last; focus with the
        // mouse reason must leave the bar where it is.
        buttons.at(20)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(bar->value(), shown);
    }

    // The page grows above the row the keyboard is on (a part laid out later, data come in): the row
    // stays in view, until the user scrolls the page away from it.
    void theRowTheKeyboardIsOnStaysInViewAsThePageGrows_data()
    {
        QTest::addColumn<bool>("scrolledAway");
        QTest::newRow("the page grows above it") << false;
        QTest::newRow("the user scrolled away first") << true;
    }

    void theRowTheKeyboardIsOnStaysInViewAsThePageGrows()
    {
        QFETCH(bool, scrolledAway);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        column->addWidget(field);
        auto* page = new QWidget;
        auto* rows = new QVBoxLayout(page);
        auto* above = new QWidget;
        // Taller than the window, so the row starts out of view and Tab has to scroll down to it.
        above->setFixedHeight(600);
        rows->addWidget(above);
        auto* row = new RowButton(QStringLiteral("Row"));
        rows->addWidget(row);
        auto* below = new QWidget;
        below->setFixedHeight(2000);
        rows->addWidget(below);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::ClickFocus);
        scroll->setWidget(page);
        column->addWidget(scroll);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), row);
        QTRY_VERIFY(!row->visibleRegion().isEmpty());
        QCoreApplication::processEvents();

        QScrollBar* bar = scroll->verticalScrollBar();
        // triggerAction emits actionTriggered as a user's scrolling does, while setValue would
        // just change the value, so this move looks like the user's rather than the program's.
        if (scrolledAway)
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        const int away = bar->value();
        // Growing from 600 to 1400 pushes the row down by 800, more than the window's whole
        // height, so it stays visible only if the bar moves along.
        above->setFixedHeight(1400);
        QTest::qWait(50);
        if (scrolledAway) {
            QCOMPARE(bar->value(), away);
        } else {
            QVERIFY(!row->visibleRegion().isEmpty());
        }
        QCOMPARE(QApplication::focusWidget(), row);
    }
};

QV_TEST_CLASS(FocusMarkTest)
#include "FocusMarkTest.moc"

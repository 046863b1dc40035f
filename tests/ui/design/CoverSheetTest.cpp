/*
 * Puts a CoverSheet over a shown, active host window, sends it real key presses and checks which
 * widget holds the focus afterwards. Each test builds its own host on the stack, waits for it to
 * become active, presents a sheet with some content and then sends keys to whatever
 * QApplication::focusWidget() returns. The tests share no state, and two of them run once per row
 * of their _data slot.
 */
#include "StateTimeout.h"
#include "TabChain.h"
#include "TestRegistry.h"

#include "ui/design/CoverSheet.h"
#include "ui/design/FocusMark.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/SecondaryButton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace qv;
using namespace qv::test;

class CoverSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // While the sheet is up, Tab and Shift+Tab go round its own controls and come back, and never
    // stop on what lies under it, even where the host leaves that enabled.
    void tabGoesRoundTheSheetAlone_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void tabGoesRoundTheSheetAlone()
    {
        QFETCH(bool, backwards);
        QWidget host;
        auto* under = new QVBoxLayout(&host);
        // These stay enabled under the sheet, so a Tab that leaked out would show up by name in
        // the stops.
        for (const char* name : {"Under one", "Under two"})
            under->addWidget(new QPushButton(QString::fromLatin1(name), &host));
        host.resize(500, 400);
        host.show();
        QApplication::setActiveWindow(&host);
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // key clicks below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&host, stateTimeoutMs));

        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(new VitrelUI::PrimaryButton(QStringLiteral("Build"), QString(), false, true, content));
        column->addWidget(new VitrelUI::SecondaryButton(QStringLiteral("Close"), content));
        VitrelUI::CoverSheet::present(&host, content);
        QCOMPARE(stopName(QApplication::focusWidget()), QStringLiteral("Build"));

        QStringList stops;
        // Four presses go round the two stops twice. With only two stops, the next one from Build
        // is Close in either direction, so both data rows expect the same list.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            stops << stopName(QApplication::focusWidget());
        }
        QCOMPARE(stops, (QStringList {"Close", "Build", "Close", "Build"}));
    }

    // Closing the sheet gives the keyboard back to the control that opened it, marked as it was, though
    // the host took what lay under the sheet out of reach while the sheet was up.
    void closingGivesTheKeyboardBackToItsOpener_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("opened by the keyboard") << true;
        QTest::newRow("opened by a click") << false;
    }
    void closingGivesTheKeyboardBackToItsOpener()
    {
        // The value is both what giveFocus is told and what shows must report at the end, so the
        // false row fails if closing adds a mark.
        QFETCH(bool, marked);
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* under = new QWidget;
        auto* row = new QVBoxLayout(under);
        row->addWidget(new VitrelUI::SecondaryButton(QStringLiteral("Before"), under));
        // The opener sits between two other buttons, so focus that merely fell to the first or
        // last control would not pass.
        auto* opener = new VitrelUI::SecondaryButton(QStringLiteral("Build a chart"), under);
        row->addWidget(opener);
        row->addWidget(new VitrelUI::SecondaryButton(QStringLiteral("After"), under));
        column->addWidget(under);
        host.resize(500, 400);
        host.show();
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host, stateTimeoutMs));
        VitrelUI::FocusMark::giveFocus(opener, marked);

        auto* content = new QWidget;
        (new QVBoxLayout(content))->addWidget(new VitrelUI::SecondaryButton(QStringLiteral("Close"), content));
        QPointer<VitrelUI::CoverSheet> sheet;
        // The callback holds a reference to the pointer, not a copy, because the pointer is filled
        // only once present returns. It is read when the callback runs.
        sheet = VitrelUI::CoverSheet::present(&host, content, [&sheet] { sheet->close(); });
        // A disabled parent disables the opener too, and a disabled widget cannot take the focus.
        // The closed signal therefore has to re-enable it before the focus can return.
        under->setEnabled(false);
        connect(sheet, &VitrelUI::CoverSheet::closed, under, [under] { under->setEnabled(true); });
        QCOMPARE(stopName(QApplication::focusWidget()), QStringLiteral("Close"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The QPointer turns null once the sheet is destroyed, and the macro keeps events running
        // until then.
        QTRY_VERIFY(!sheet);
        QCOMPARE(QApplication::focusWidget(), opener);
        QCOMPARE(VitrelUI::FocusMark::shows(opener), marked);
    }

    // The sheet moves the focus itself: a stop in a list that scrolls is brought into view all the same.
    void aStopInAScrolledListComesIntoView()
    {
        QWidget host;
        host.resize(400, 300);
        host.show();
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host, stateTimeoutMs));

        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        QList<QPushButton*> buttons;
        // Forty rows cannot fit in a host 300 pixels high: even at 10 pixels each they would need
        // 400.
        for (int i = 0; i < 40; ++i)
            rows->addWidget(buttons.emplace_back(new QPushButton(QStringLiteral("Row %1").arg(i))));
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        // A scroll area accepts focus by default and would be a stop of its own, ahead of the
        // first row.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(list);
        column->addWidget(scroll);
        VitrelUI::CoverSheet::present(&host, content);
        QTRY_VERIFY_WITH_TIMEOUT(buttons.first()->hasFocus(), stateTimeoutMs);

        // Going back from Row 0 wraps to Row 39, at the far end of the list, and the Tab after it
        // wraps to Row 0 again, so scrolling is checked both ways.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(buttons.last()->hasFocus());
        // The visible region is empty when the viewport clips the button away entirely, so even a
        // partly shown button passes.
        QVERIFY(!buttons.last()->visibleRegion().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(buttons.first()->hasFocus());
        QVERIFY(!buttons.first()->visibleRegion().isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after its
// definition.
QV_TEST_CLASS(CoverSheetTest)
#include "CoverSheetTest.moc"

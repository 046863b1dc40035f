#include "TestRegistry.h"

#include "StateTimeout.h"
#include "TabChain.h"
#include "ui/design/CoverSheet.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Opener.h"
#include "ui/design/SecondaryButton.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using namespace qv::VitrelUI;

class OpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The control that opened a cover sheet is made again while the sheet is up (its row rebuilt): the
    // keyboard comes back to the control now standing for it, found by its kind and name, marked as it
    // was; with none left, the first control of the fallback takes it.
    void theKeyboardGoesBackToTheControlMadeAgain_data()
    {
        QTest::addColumn<QString>("madeAgainAs");
        QTest::addColumn<QString>("landing");
        QTest::newRow("made again") << QStringLiteral("Build a chart") << QStringLiteral("Build a chart");
        QTest::newRow("gone, to the fallback") << QStringLiteral("Something else") << QStringLiteral("Before");
    }
    void theKeyboardGoesBackToTheControlMadeAgain()
    {
        QFETCH(QString, madeAgainAs);
        QFETCH(QString, landing);
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* under = new QWidget;
        auto* rows = new QVBoxLayout(under);
        rows->addWidget(new SecondaryButton(QStringLiteral("Before"), under));
        auto* row = new QWidget(under);
        (new QVBoxLayout(row))->addWidget(new SecondaryButton(QStringLiteral("Build a chart"), row));
        rows->addWidget(row);
        column->addWidget(under);
        host.resize(500, 400);
        host.show();
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host, qv::test::stateTimeoutMs));
        QVERIFY(qv::test::tabTo(&host, QStringLiteral("Build a chart")));
        const Opener opener;
        QVERIFY(!opener.isEmpty());

        auto* content = new QWidget;
        (new QVBoxLayout(content))->addWidget(new SecondaryButton(QStringLiteral("Close"), content));
        QPointer<CoverSheet> sheet = CoverSheet::present(&host, content, {});
        QCOMPARE(qv::test::stopName(QApplication::focusWidget()), QStringLiteral("Close"));
        // The row under the sheet is made again while the sheet is up.
        delete row;
        row = new QWidget(under);
        (new QVBoxLayout(row))->addWidget(new SecondaryButton(madeAgainAs, row));
        rows->addWidget(row);
        row->show();
        sheet->close();
        QTRY_VERIFY(!sheet);

        opener.giveBack(Opener::Window::asItComes, under);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(qv::test::stopName(focus), landing);
        QVERIFY(under->isAncestorOf(focus));
        QVERIFY(FocusMark::shows(focus));
    }
};

QV_TEST_CLASS(OpenerTest)
#include "OpenerTest.moc"

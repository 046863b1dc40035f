/*
 * Checks the size given to a file dialog, first against the window it opens over and then against
 * what its file list has to show. One test applies the size over owner windows from 640 x 420 to
 * 1600 x 1000 and compares it with fixed bounds, the screen and the owner. The other shows a real
 * dialog on a directory with one file and waits for the list to fill and its columns to settle
 * before measuring them.
 */
#include "TestRegistry.h"

#include "ScratchHome.h"
#include "Snapshot.h"
#include "ui/design/FileDialogSize.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTreeView>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

// What the screen offers a dialog, its title bar aside.
QSize screenRoom(const QWidget& window)
{
    return window.screen()->availableGeometry().size() - QSize(40, 40);
}

} // namespace

class FileDialogSizeTest : public QObject
{
    Q_OBJECT

private slots:
    void aDialogOverAWindowIsRoomyAndStaysInBounds_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("the smallest main window") << QSize(960, 620);
        QTest::newRow("the default main window") << QSize(1100, 720);
        QTest::newRow("a large window") << QSize(1600, 1000);
        QTest::newRow("a window smaller than the dialog's least") << QSize(640, 420);
    }

    void aDialogOverAWindowIsRoomyAndStaysInBounds()
    {
        QFETCH(QSize, window);
        const test::ScratchHome home;
        QWidget owner;
        owner.resize(window);
        QFileDialog dialog(&owner);
        FileDialogSize::apply(dialog);
        const QSize room = screenRoom(owner);
        QCOMPARE(dialog.size(), FileDialogSize::over(&owner));
        // The screen wins over the fixed bounds: on a screen with less room than the least size,
        // the room becomes the floor, so the test also holds on a small display.
        QVERIFY(dialog.width() >= std::min(FileDialogSize::smallest.width(), room.width()));
        QVERIFY(dialog.height() >= std::min(FileDialogSize::smallest.height(), room.height()));
        QVERIFY(dialog.width() <= std::min(FileDialogSize::largest.width(), room.width()));
        QVERIFY(dialog.height() <= std::min(FileDialogSize::largest.height(), room.height()));
        // A window larger than the dialog's least keeps a margin of itself around the dialog.
        if (window.width() - 80 >= FileDialogSize::smallest.width())
            QVERIFY(dialog.width() <= window.width() - 80);
        // Width and height are judged apart. The 960 x 620 window leaves 880 x 540 after the
        // margin, and a side where that falls below the dialog's least is not checked.
        if (window.height() - 80 >= FileDialogSize::smallest.height())
            QVERIFY(dialog.height() <= window.height() - 80);
    }

    void everyColumnShowsWhatItHolds()
    {
        const test::ScratchHome home;
        QFile file(home.filePath(QStringLiteral("WhatsApp Chat with Sam.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(54321, 'a'));
        file.close();
        QWidget owner;
        owner.resize(1100, 720);
        QFileDialog dialog(&owner, QStringLiteral("Choose a message export to analyse"), home.path());
        // A native dialog has no Qt child widgets, so the tree view looked up below exists only in
        // Qt's own dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        FileDialogSize::apply(dialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, qv::test::stateTimeoutMs));
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(list);
        // The file system model reads the directory in the background, so the row is waited for;
        // it is the file written above.
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 1);
        QHeaderView* header = list->header();
        QVERIFY(header->count() >= 4);
        // The tree view hides the item view's public size hint of a column.
        const QAbstractItemView* view = list;
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            QTRY_VERIFY2(header->sectionSize(column) >= view->sizeHintForColumn(column),
                qPrintable(list->model()->headerData(column, Qt::Horizontal).toString()));
        }
        // The name takes what the other columns leave.
        QTRY_COMPARE(header->length(), list->viewport()->width());
        QVERIFY(header->sectionSize(0) >= view->sizeHintForColumn(0));
        test::snapshot(dialog, QStringLiteral("file-dialog"));
    }
};

QV_TEST_CLASS(FileDialogSizeTest)
#include "FileDialogSizeTest.moc"

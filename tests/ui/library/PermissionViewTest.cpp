/*
 * Checks a page that offers to open the Messages folder: its button hands the folder's address to
 * an opener passed in by the test, and the opener's answer decides whether a refusal appears. The
 * tests click the page's own buttons and read back its widgets, the model's signals and the
 * clipboard, so no file manager is started.
 */
#include "TestRegistry.h"

#include "LibraryTestSupport.h"
#include "ScratchHome.h"
#include "core/library/LibraryModel.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"
#include "ui/library/PermissionView.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

class PermissionViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonOpensTheFolderEachTimeAndChangesNothing()
    {
        const ScratchHome home;
        int primes = 0;
        // The callbacks stand in for the system: one answers false every time, the other counts
        // its calls in `primes`.
        LibraryModel model(
            LibraryModel::Sources {ChatDatabase(QUrl::fromLocalFile(home.filePath(QStringLiteral("x.db")))),
                [] { return false; }, [&] { ++primes; }, nullptr});
        // Done before the spy is attached, so a change of access it may cause is not counted
        // below.
        model.refreshAccess();
        QList<QUrl> opened;
        PermissionView page(model, [&](const QUrl& url) {
            opened << url;
            return true;
        });
        page.resize(900, 700);
        page.show();
        const QImage before = page.grab().toImage();
        QSignalSpy access(&model, &LibraryModel::hasAccessChanged);
        QCOMPARE(page.settingsButton()->title(), QStringLiteral("Open Messages Folder"));
        page.settingsButton()->click();
        page.settingsButton()->click();
        // Each click opens the folder and runs the counter once, yet sends no access change and
        // leaves the page's picture as it was.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(primes, 2);
        QCOMPARE(opened.first(), QUrl::fromLocalFile(home.filePath(QStringLiteral("Library/Messages"))));
        QCOMPARE(access.count(), 0);
        QCOMPARE(page.grab().toImage(), before);
    }

    void aRefusedFolderIsNamedAndItsPathStaysInSight_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("desktop opens it") << true;
        QTest::newRow("desktop refuses") << false;
    }
    void aRefusedFolderIsNamedAndItsPathStaysInSight()
    {
        QFETCH(bool, accepted);
        const ScratchHome home;
        // The test takes over the plain pointer. The model is declared before the page that refers
        // to it, so it is destroyed after the page.
        std::unique_ptr<LibraryModel> model(LibraryModel::previewing({}));
        PermissionView page(*model, [&](const QUrl&) { return accepted; });
        page.resize(900, 760);
        page.show();
        const QString folder = home.filePath(QStringLiteral("Library/Messages"));
        QCOMPARE(page.folderPath(), folder);
        auto* path = page.findChild<VitrelUI::TextLine*>(QStringLiteral("folderPath"));
        QVERIFY(path && path->isVisible());
        QCOMPARE(path->text(), folder);
        page.settingsButton()->click();
        // One comparison serves both rows: the refusal is empty exactly when the opener returned
        // true.
        QCOMPARE(page.refusal().isEmpty(), accepted);
        if (!accepted) {
            QVERIFY(page.refusal().contains(folder));
            QVERIFY(page.findChild<VitrelUI::WrappedText*>(QStringLiteral("refusal"))->isVisible());
        }
        page.findChild<QAbstractButton*>(QStringLiteral("copyPath"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), folder);
        snapshot(page, accepted ? QString() : QStringLiteral("permission-refused"));
    }

    void narrowWindowWrapsWithinTheBlock_data()
    {
        // 420 is narrower than the 560 limit checked below, so the texts have to fit the window;
        // 1400 leaves room to spare, so there the limit itself is tested.
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1400;
    }

    void narrowWindowWrapsWithinTheBlock()
    {
        QFETCH(int, width);
        std::unique_ptr<LibraryModel> model(LibraryModel::previewing({}));
        PermissionView page(*model, [](const QUrl&) { return true; });
        page.resize(width, 900);
        page.show();
        // Lets pending layout events run before the sizes are read.
        QApplication::processEvents();
        for (auto* text : page.findChildren<VitrelUI::WrappedText*>()) {
            // Never wider than the block, never cut: each text has the height its width needs.
            QVERIFY(text->width() <= 560);
            QVERIFY(text->height() >= text->heightForWidth(text->width()));
        }
        snapshot(page, QStringLiteral("permission-%1").arg(width));
    }
};

QV_TEST_CLASS(PermissionViewTest)
#include "PermissionViewTest.moc"

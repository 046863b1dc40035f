/*
 * Checks the legal addresses and the row of links that leads to them. The addresses must use
 * https, share the site's host and carry no query or fragment. The row takes a flag that adds
 * Support and a callback that receives the clicked address, which the click test records in a
 * list.
 */
#include "TestRegistry.h"

#include "ui/design/LegalLinks.h"

#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

class LegalLinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addresses()
    {
        QCOMPARE(Legal::privacy().path(), QStringLiteral("/privacy"));
        QCOMPARE(Legal::terms().path(), QStringLiteral("/terms"));
        QCOMPARE(Legal::dataHandling().path(), QStringLiteral("/quorvel/privacy-and-deletion"));
        QCOMPARE(Legal::support().path(), QStringLiteral("/contact"));
        for (const QUrl& url : { Legal::privacy(), Legal::terms(), Legal::dataHandling(), Legal::support() }) {
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QCOMPARE(url.host(), Legal::site().host());
            QVERIFY(!url.hasQuery() && !url.hasFragment());
        }
    }

    void row()
    {
        LegalLinks plain(false, {});
        QCOMPARE(plain.texts(), (QStringList { "Privacy", "\u00B7", "Terms" }));
        QCOMPARE(plain.layout()->spacing(), 14);
        LegalLinks withSupport(true, {});
        QCOMPARE(withSupport.texts(), (QStringList { "Privacy", "\u00B7", "Terms", "\u00B7", "Support" }));
    }

    void clickOpensTheAddress()
    {
        QList<QUrl> opened;
        LegalLinks links(true, [&](const QUrl& url) {
            opened << url;
            return true;
        });
        links.adjustSize();
        // The separators are not TextLink objects, so the five texts yield three links, and index
        // 2 is Support.
        const auto buttons = links.findChildren<TextLink*>();
        QCOMPARE(buttons.size(), 3);
        QTest::mouseClick(buttons.at(2), Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl> { Legal::support() });
    }
};

QV_TEST_CLASS(LegalLinksTest)
#include "LegalLinksTest.moc"

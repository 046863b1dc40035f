/*
 * Hands an address to an opener and, if that refuses, puts up an alert with the address and a copy
 * button. The alert is opened without waiting for an answer, so both functions return while it is
 * still on screen.
 */
#include "ui/design/OpenOrExplain.h"

#include "ui/design/Alert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>

namespace qv::VitrelUI {

bool openOrExplain(const UrlOpener& opener, const QUrl& url, QWidget* anchor)
{
    // An empty opener counts as success, so no alert appears then.
    if (!opener || opener(url))
        return true;
    explainRefusal(url, anchor);
    return false;
}

Alert* explainRefusal(const QUrl& url, QWidget* anchor)
{
    const bool folder = url.isLocalFile();
    auto* alert
        = new Alert(folder ? QStringLiteral("Couldn't open the folder") : QStringLiteral("Couldn't open the page"),
            refusedSentence(url), anchor ? anchor->window() : nullptr);
    // The alert deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setDetail(shownAddress(url));
    QAbstractButton* copy
        = alert->addButton(folder ? QStringLiteral("Copy Path") : QStringLiteral("Copy Address"), Alert::Role::accept);
    alert->addButton(QStringLiteral("Close"), Alert::Role::cancel);
    alert->setDefaultButton(copy);
    const QString address = shownAddress(url);
    // Copied into the lambda because the url reference may be gone by the time of the click.
    QObject::connect(copy, &QAbstractButton::clicked, [address] { QApplication::clipboard()->setText(address); });
    if (anchor)
        alert->setWindowModality(Qt::WindowModal);
    alert->open();
    return alert;
}

} // namespace qv::VitrelUI

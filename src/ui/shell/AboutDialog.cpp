/*
 * Lays out one centred column in the constructor and does not refresh it afterwards. creditsHtml()
 * joins fixed texts and the site's addresses into rich text for a label. A clicked link comes back
 * from that label as a string and is opened from there.
 */
#include "ui/shell/AboutDialog.h"

#include "core/shell/AutoUpdate.h"
#include "core/util/BundleInfo.h"
#include "ui/design/BrandMark.h"
#include "ui/design/LegalLinks.h"
#include "ui/design/OpenOrExplain.h"
#include "ui/design/Vitrel.h"
#include "ui/shell/ShellStyle.h"

#include <QBoxLayout>
#include <QLabel>

namespace qv {

QString AboutDialog::creditsHtml()
{
    const auto link = [](const QString& title, const QUrl& url) {
        // Both values go into one arg() call, which fills the markers in a single pass: with
        // chained calls, the "%2F" of an encoded address would be taken for marker 2. Escaping
        // follows encoding because encoding leaves "&" alone, so "a=1&b=2" still has to become
        // "a=1&amp;b=2" inside the attribute.
        return QStringLiteral("<a href=\"%1\">%2</a>&nbsp;&nbsp;&nbsp;")
            .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), title.toHtmlEscaped());
    };
    QUrl home = BundleInfo::siteBaseUrl();
    // Replaces any path of the base address, so the link that shows only the host leads to its
    // root.
    home.setPath(QStringLiteral("/"));
    return QStringLiteral("<div align=\"center\">Reads the patterns in a conversation \u2014 timing, effort, repair "
                          "\u2014 for both people separately.<br><br>")
        + link(home.host(), home) + link(QStringLiteral("Privacy"), Legal::privacy())
        + link(QStringLiteral("Support"), Legal::support()) + QStringLiteral("</div>");
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Quorvel"));
    ShellStyle::fillBackground(this, Vitrel::Palette::surface);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(10);
    column->addWidget(new VitrelUI::BrandMark(40, this), 0, Qt::AlignHCenter);
    QLabel* name = ShellStyle::plainLabel(
        QStringLiteral("Quorvel"), Vitrel::Typography::display(20), Vitrel::Palette::textShell, this);
    column->addWidget(name, 0, Qt::AlignHCenter);
    QLabel* version = ShellStyle::plainLabel(
        QStringLiteral("Version %1 (%2)").arg(AutoUpdate::installedVersion()).arg(AutoUpdate::installedBuild()),
        Vitrel::Typography::body(11), Vitrel::Palette::textSecondary, this);
    column->addWidget(version, 0, Qt::AlignHCenter);
    // QLabel emits linkActivated only while openExternalLinks is off, its default; turning it on
    // would bypass the handler below.
    auto* credits = new QLabel(this);
    credits->setObjectName(QStringLiteral("credits"));
    credits->setTextFormat(Qt::RichText);
    credits->setText(creditsHtml());
    credits->setFont(Vitrel::Typography::body(11));
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignHCenter);
    // Through the desktop, so an address it refuses is named to the user rather than lost.
    connect(credits, &QLabel::linkActivated, this,
        [this](const QString& link) { VitrelUI::openOrExplain(systemUrlOpener(), QUrl(link), this); });
    ShellStyle::setTextColor(credits, Vitrel::Palette::textSecondary);
    // A wrapping label can shrink to a tall, narrow block; this floor, with the 28-point side
    // margins, keeps the dialog at least 356 wide.
    credits->setMinimumWidth(300);
    column->addWidget(credits);
}

} // namespace qv

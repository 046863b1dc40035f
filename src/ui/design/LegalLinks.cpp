/*
 * Builds the addresses of the legal pages from one site address and shows some of them as a row of
 * text links parted by dots. Each link is a button that measures and paints its own text. A click
 * goes through openOrExplain, so a refused address ends in an alert over the row's window.
 */
#include "ui/design/LegalLinks.h"

#include "core/util/BundleInfo.h"
#include "ui/design/FocusMark.h"
#include "ui/design/OpenOrExplain.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"

#include <cmath>

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace Legal {

QUrl site()
{
    return BundleInfo::siteBaseUrl();
}

namespace {
QUrl page(const char* path)
{
    QUrl url = site();
    // Replaces whatever path the base address has and keeps its scheme and host.
    url.setPath(QString::fromLatin1(path));
    return url;
}
} // namespace

QUrl privacy()
{
    return page("/privacy");
}
QUrl terms()
{
    return page("/terms");
}
QUrl dataHandling()
{
    return page("/quorvel/privacy-and-deletion");
}
QUrl support()
{
    return page("/contact");
}

} // namespace Legal

namespace VitrelUI {

TextLink::TextLink(const QString& title, const QUrl& url, const QFont& font, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , url_(url)
    , color_(color)
{
    setText(title);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button paints itself entirely, so the keyboard focus needs a mark of its own.
    FocusMark::install(this, FocusMark::underline);
}

QSize TextLink::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up with a point to spare, so the text isn't clipped: an advance of 38.2 gives 39 + 1
    // = 40.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 1, int(std::ceil(metrics.height())));
}

void TextLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(underMouse() ? Vitrel::Palette::textSecondary : color_);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

LegalLinks::LegalLinks(bool includeSupport, UrlOpener opener, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    const QFont font = Vitrel::Typography::body(12.5);
    const auto addLink = [&](const QString& title, const QUrl& url) {
        auto* link = new TextLink(title, url, font, Vitrel::Palette::textTertiary, this);
        // The opener and the address are captured by value because the click comes long after the
        // constructor's arguments are gone. With the row as context, the connection ends when the
        // row is destroyed.
        connect(link, &QAbstractButton::clicked, this, [this, opener, url] { openOrExplain(opener, url, this); });
        row->addWidget(link);
    };
    const auto addDot = [&] {
        auto* dot = new TextLine(QStringLiteral("\u00B7"), this);
        dot->setTextFont(font);
        dot->setColor(Vitrel::Palette::textQuaternary);
        dot->setFixed(true);
        row->addWidget(dot);
    };
    addLink(QStringLiteral("Privacy"), Legal::privacy());
    addDot();
    addLink(QStringLiteral("Terms"), Legal::terms());
    if (includeSupport) {
        addDot();
        addLink(QStringLiteral("Support"), Legal::support());
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QStringList LegalLinks::texts() const
{
    QStringList out;
    for (int i = 0; i < layout()->count(); ++i) {
        // Items are read in layout order, which is the order they were added in; the two casts
        // tell links from dots.
        QWidget* w = layout()->itemAt(i)->widget();
        if (auto* link = qobject_cast<TextLink*>(w))
            out << link->text();
        else if (auto* line = qobject_cast<TextLine*>(w))
            out << line->text();
    }
    return out;
}

} // namespace VitrelUI

} // namespace qv

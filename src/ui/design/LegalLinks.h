#pragma once

// The product's legal and support pages, and the small row of links to them at the foot of the sign-in
// form and the account page: "Privacy" · "Terms" (· "Support").

#include "platform/UrlOpener.h"

#include <QAbstractButton>
#include <QUrl>
#include <QWidget>

namespace qv {

namespace Legal {
// The product web site's secure origin; every page below lives there.
QUrl site();
QUrl privacy();
QUrl terms();
QUrl dataHandling();
QUrl support();
} // namespace Legal

namespace VitrelUI {

// A text link: plain text that opens its address when clicked.
class TextLink : public QAbstractButton
{
    Q_OBJECT

public:
    TextLink(const QString& title, const QUrl& url, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QUrl url() const { return url_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl url_;
    QColor color_;
};

class LegalLinks : public QWidget
{
    Q_OBJECT

public:
    explicit LegalLinks(bool includeSupport = false, UrlOpener opener = systemUrlOpener(), QWidget* parent = nullptr);

    // The texts of the row in order, links and dots alike.
    QStringList texts() const;
};

} // namespace VitrelUI

} // namespace qv

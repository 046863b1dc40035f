#pragma once

// The About box: name, icon, version and build, the credits line and three links (the site's host,
// Privacy, Support).

#include <QDialog>

namespace qv {

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The credits as shown, in the toolkit's rich text (built from fixed texts only).
    static QString creditsHtml();
};

} // namespace qv

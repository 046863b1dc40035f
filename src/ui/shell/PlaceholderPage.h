#pragma once

// A plain page for a tab or window whose content arrives with a later part of the application.

#include <QWidget>

namespace qv {

class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    PlaceholderPage(const QString& title, const QString& line, QWidget* parent = nullptr);

    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace qv

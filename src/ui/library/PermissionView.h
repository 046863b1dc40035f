#pragma once

// The Messages tab while the Messages database cannot be read: three short steps on putting the
// database where this computer expects it, and one button that opens that folder. The page holds
// nothing and checks nothing itself: the window probes access again whenever it becomes active, and
// the tab then shows the library instead.

#include "platform/UrlOpener.h"

#include <QWidget>

namespace qv {

class LibraryModel;

namespace VitrelUI {
class PrimaryButton;
} // namespace VitrelUI

class PermissionView : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionView(LibraryModel& model, UrlOpener opener = systemUrlOpener(), QWidget* parent = nullptr);

    VitrelUI::PrimaryButton* settingsButton() const { return m_button; }

private:
    QWidget* step(const QString& number, const QString& title, const QString& detail, QWidget* parent);

    LibraryModel& m_model;
    UrlOpener m_opener;
    VitrelUI::PrimaryButton* m_button = nullptr;
};

} // namespace qv

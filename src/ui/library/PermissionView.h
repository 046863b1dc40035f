#pragma once

// The Messages tab while the Messages database cannot be read: three short steps on putting the
// database where this computer expects it, the folder's path to copy, and one button that opens that
// folder (saying so, with the path, when the desktop cannot). The page checks nothing itself: the
// window probes access again whenever it becomes active, and the tab then shows the library instead.

#include "platform/UrlOpener.h"

#include <QWidget>

namespace qv {

class LibraryModel;

namespace VitrelUI {
class PrimaryButton;
class WrappedText;
} // namespace VitrelUI

class PermissionView : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionView(LibraryModel& model, UrlOpener opener = systemUrlOpener(), QWidget* parent = nullptr);

    VitrelUI::PrimaryButton* settingsButton() const { return m_button; }
    // The folder the page names, and the sentence shown when the desktop would not open it (empty
    // until then).
    QString folderPath() const;
    QString refusal() const;

private:
    QWidget* step(const QString& number, const QString& title, const QString& detail, QWidget* parent);

    LibraryModel& m_model;
    UrlOpener m_opener;
    VitrelUI::PrimaryButton* m_button = nullptr;
    VitrelUI::WrappedText* m_refusal = nullptr;
};

} // namespace qv

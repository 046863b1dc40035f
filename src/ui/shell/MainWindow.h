#pragma once

// The main window: the root view (sign-in form or the signed-in screen) fills it.

#include "ui/shell/RootView.h"

#include <QMainWindow>

namespace qv {

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize {960, 620};
    static constexpr QSize kDefaultSize {1100, 720};

    explicit MainWindow(RootView::Environment environment = {}, QWidget* parent = nullptr);

    // The area that the root view fills.
    QWidget* rootArea() const;
    RootView* rootView() const { return m_root; }

private:
    RootView* m_root;
};

} // namespace qv

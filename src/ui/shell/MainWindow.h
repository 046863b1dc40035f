#pragma once

// The main window: the root view of the signed-in application lives inside it.

#include <QMainWindow>

namespace qv {

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize {960, 620};
    static constexpr QSize kDefaultSize {1100, 720};

    explicit MainWindow(QWidget* parent = nullptr);

    // The area that the root view fills.
    QWidget* rootArea() const;
};

} // namespace qv

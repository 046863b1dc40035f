#pragma once

// The control that opens and closes a scene's full interpretation: a chevron (right while closed,
// down while open) and "Read the full interpretation and linked evidence" / "Hide the full
// interpretation". The whole row takes the click; a click flips the state and reports it. It takes
// no keyboard focus (the report window binds its keys itself).

#include <QAbstractButton>

namespace qv {

class InterpretationToggle : public QAbstractButton
{
    Q_OBJECT

public:
    static inline const QString openText = QStringLiteral("Read the full interpretation and linked evidence");
    static inline const QString closeText = QStringLiteral("Hide the full interpretation");

    explicit InterpretationToggle(bool isOpen, QWidget* parent = nullptr);

    bool isOpen() const { return isChecked(); }
    void setOpen(bool open) { setChecked(open); }
    // The label for a state, and the name of its chevron ("chevron.right" or "chevron.down").
    static QString label(bool isOpen);
    static QString symbol(bool isOpen);

    QSize sizeHint() const override;

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv

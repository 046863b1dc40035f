#pragma once

// The design's message box: a title, one or more sentences, an optional line of text the user can
// select and copy (an address, a path), and capsule buttons on the right. Escape presses the cancel
// button, Return the focused button or else the default one. Everything shown is plain text. When it
// ends, the control that opened it has the keyboard again, marked as it was.

#include "ui/design/Opener.h"

#include <QDialog>
#include <QList>

class QAbstractButton;
class QHBoxLayout;
class QLineEdit;

namespace qv::VitrelUI {

class WrappedText;

class Alert : public QDialog
{
    Q_OBJECT

public:
    enum class Role { cancel, accept, destructive };

    Alert(const QString& title, const QString& message, QWidget* parent = nullptr);

    // Buttons stand in the order they are added; an accept button is drawn in the accent fill.
    QAbstractButton* addButton(const QString& text, Role role);
    void setDefaultButton(QAbstractButton* button) { m_default = button; }
    QAbstractButton* defaultButton() const { return m_default; }
    // A line under the message, selectable and never cut: the user can copy it from here.
    void setDetail(const QString& detail);

    QString title() const;
    QString message() const;
    QString detail() const;
    QList<QAbstractButton*> buttons() const { return m_buttons; }
    // The button that ended the alert; none after Escape without a cancel button.
    QAbstractButton* clickedButton() const { return m_clicked; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finish(QAbstractButton* button, Role role);

    WrappedText* m_title;
    WrappedText* m_message;
    QLineEdit* m_detail;
    QHBoxLayout* m_row;
    QList<QAbstractButton*> m_buttons;
    QList<Role> m_roles;
    QAbstractButton* m_default = nullptr;
    QAbstractButton* m_clicked = nullptr;
    Opener m_opener;
};

} // namespace qv::VitrelUI

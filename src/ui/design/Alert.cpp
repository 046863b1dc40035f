/*
 * Builds a fixed-width dialog as one column of title, message, copyable detail and button row. A
 * click, or a Return or Escape that presses a button, reaches finish(), which notes the button and
 * closes the dialog. addButton() appends to m_buttons and m_roles together, so an index found in
 * one fits the other, as Escape handling needs. The height is worked out in showEvent(), from the
 * texts and buttons present by then.
 */
#include "ui/design/Alert.h"

#include "ui/design/PlainWidgets.h"
#include "ui/design/RowButton.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace qv::VitrelUI {

namespace {

constexpr int alertWidth = 440;

// The cancel role leaves the switch and shares the final return, so a role without a case here
// would also be drawn Quiet.
RowButton::Kind kindOf(Alert::Role role)
{
    switch (role) {
    case Alert::Role::accept:
        return RowButton::Kind::Lead;
    case Alert::Role::destructive:
        return RowButton::Kind::Danger;
    case Alert::Role::cancel:
        break;
    }
    return RowButton::Kind::Quiet;
}

} // namespace

Alert::Alert(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    // QDialog emits finished after accept() and reject() alike, so the opener is handled on either
    // way out.
    connect(this, &QDialog::finished, this, [this] { m_opener.giveBackOnceClosed(); });
    fillBackground(this, Vitrel::Palette::surface);
    setFixedWidth(alertWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(10);
    m_title
        = new WrappedText(title, Vitrel::Typography::label(15, QFont::DemiBold), Vitrel::Palette::textShell, 0, this);
    m_title->setObjectName(QStringLiteral("alertTitle"));
    column->addWidget(m_title);
    m_message = new WrappedText(message, Vitrel::Typography::body(13), Vitrel::Palette::readingCopy, 4, this);
    m_message->setObjectName(QStringLiteral("alertMessage"));
    // A hidden widget takes no room in the layout, so an empty message leaves no gap.
    m_message->setVisible(!message.isEmpty());
    column->addWidget(m_message);

    // A read-only field: long addresses scroll inside it rather than being cut, and it copies.
    m_detail = new QLineEdit(this);
    m_detail->setObjectName(QStringLiteral("alertDetail"));
    m_detail->setReadOnly(true);
    m_detail->setFrame(false);
    m_detail->setFont(Vitrel::Typography::mono(12));
    m_detail->setTextMargins(8, 5, 8, 5);
    // Click focus allows selecting with the mouse but keeps the field out of the Tab order.
    m_detail->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = m_detail->palette();
    palette.setColor(QPalette::Base, Vitrel::Palette::background);
    palette.setColor(QPalette::Text, Vitrel::Palette::textSecondary);
    m_detail->setPalette(palette);
    m_detail->hide();
    column->addWidget(m_detail);

    column->addSpacing(8);
    m_row = new QHBoxLayout;
    m_row->setSpacing(8);
    // The stretch comes before any button and takes the spare width, which pushes the buttons to
    // the right.
    m_row->addStretch(1);
    column->addLayout(m_row);
}

QAbstractButton* Alert::addButton(const QString& text, Role role)
{
    auto* button = new RowButton(text, kindOf(role), {}, this);
    // Tab moves between the buttons; a click does not leave a focus ring behind.
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QAbstractButton::clicked, this, [this, button, role] { finish(button, role); });
    m_row->addWidget(button);
    m_buttons << button;
    m_roles << role;
    return button;
}

void Alert::setDetail(const QString& detail)
{
    m_detail->setText(detail);
    // setText() leaves the cursor at the end, which would scroll a long address to its tail.
    m_detail->setCursorPosition(0);
    m_detail->setVisible(!detail.isEmpty());
}

QString Alert::title() const
{
    return m_title->text();
}

QString Alert::message() const
{
    return m_message->text();
}

QString Alert::detail() const
{
    return m_detail->text();
}

void Alert::finish(QAbstractButton* button, Role role)
{
    // Set before closing, because accept() and reject() emit signals whose slots may ask for
    // clickedButton(). Accept and destructive both give the Accepted result; only the button tells
    // them apart.
    m_clicked = button;
    if (role == Role::cancel)
        reject();
    else
        accept();
}

void Alert::showEvent(QShowEvent* event)
{
    // As tall as the wrapped sentences need at the alert's width: a dialog's own minimum knows
    // nothing of wrapping.
    if (QLayout* column = layout()) {
        column->activate();
        // The total includes the margins: at 440 wide, 24 on each side leaves 392 for the wrapped
        // text.
        setFixedHeight(column->totalHeightForWidth(width()));
    }
    QDialog::showEvent(event);
}

void Alert::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // An edge of its own, so the alert stands apart from a page of the same colour behind it.
    QPainter p(this);
    p.setPen(QPen(Vitrel::Palette::strokeStrong, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen is centred on its path, so the half-pixel inset fills whole pixels: at 440
    // wide the sides run at 0.5 and 439.5, covering columns 0 and 439.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void Alert::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        const qsizetype cancel = m_roles.indexOf(Role::cancel);
        if (cancel >= 0)
            m_buttons[cancel]->click();
        else
            reject();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        // Focus in the detail field is not a button, so Return falls to the default. With no
        // default the key is still consumed and QDialog never sees it.
        if (focused && m_buttons.contains(focused))
            focused->click();
        else if (m_default)
            m_default->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qv::VitrelUI

/*
 * Puts a title button above a content widget and shows or hides the content. isOpen() is the one
 * source of the state, taking the user's stored choice if there is one and `startsOpen_`
 * otherwise. toggle() writes the choice and setStartsOpen() the default; a change of state must
 * then go through apply(), which updates content and chevron, before openChanged is emitted.
 */
#include "ui/exhibits/ExhibitDisclosure.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/exhibits/ExhibitBlocks.h"

#include <QPainter>

namespace qv {

namespace {

// The chevron, pointing down when open and right when closed.
class Chevron : public QWidget
{
public:
    Chevron(const ExhibitDisclosure* owner, QWidget* parent)
        : QWidget(parent)
        , owner_(owner)
    {
        setFixedSize(10, 10);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Asks the owner for its state on each paint instead of keeping a copy, so a repaint is enough
    // to turn the chevron.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VitrelPaint::symbol(p, owner_->isOpen() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
            QRectF(rect()), Vitrel::Palette::textSecondary, 1.6);
    }

private:
    const ExhibitDisclosure* owner_;
};

// A button without chrome whose whole rectangle, children included, is the hit area.
class PlainButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton leaves this pure virtual, so it needs a body; the children draw everything
    // visible.
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

ExhibitDisclosure::ExhibitDisclosure(const QString& title, bool startsOpen, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
    , startsOpen_(startsOpen)
{
    auto* stack = ExhibitBlocks::column(this, 10);
    auto* button = new PlainButton(this);
    VitrelUI::FocusMark::install(button, Vitrel::Radius::tick);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(title);
    auto* label = ExhibitBlocks::row(button, 6);
    chevron_ = new Chevron(this, button);
    titleText_ = ExhibitBlocks::wrapped(
        title, Vitrel::Typography::label(12, QFont::Medium), Vitrel::Palette::textSecondary, 0, button);
    titleText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(chevron_, 0, Qt::AlignVCenter);
    label->addWidget(titleText_, 1, Qt::AlignVCenter);
    // The title may wrap, so the button's height depends on its width, and the policy has to tell
    // the column so.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
    header_ = button;
    connect(button, &QAbstractButton::clicked, this, &ExhibitDisclosure::toggle);
    stack->addWidget(button);
    // Without content the title row still works and reports its state.
    if (content_) {
        content_->setParent(this);
        stack->addWidget(content_);
    }
    // Runs last because it needs the chevron and the content in place. It emits nothing, so the
    // initial state is not announced.
    apply();
}

QString ExhibitDisclosure::title() const
{
    return titleText_->text();
}

void ExhibitDisclosure::setStartsOpen(bool startsOpen)
{
    // Comparing before and after keeps the signal to real changes. If the user has closed the
    // block, passing true stores the new default but leaves isOpen() false, so nothing is emitted.
    const bool was = isOpen();
    startsOpen_ = startsOpen;
    if (isOpen() != was) {
        apply();
        Q_EMIT openChanged(isOpen());
    }
}

void ExhibitDisclosure::toggle()
{
    // Filling the optional is what ends the owner's influence; nothing here clears it again.
    isOpen_ = !isOpen();
    apply();
    Q_EMIT openChanged(isOpen());
}

void ExhibitDisclosure::apply()
{
    // A hidden widget takes no room in the column, so the block closes up.
    if (content_)
        content_->setVisible(isOpen());
    chevron_->update();
}

} // namespace qv

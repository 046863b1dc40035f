/*
 * Shows one form that serves both for signing in and for creating an account, and runs the call to
 * the session store. The constructor builds the widgets for both modes; refresh() then derives
 * titles, checklist, failure text and button state from the mode, the fields, m_working and the
 * store's failure. Edits, a mode switch and a changed failure all end in refresh(), so no other
 * method sets these by hand. submit() checks the form, marks it as working and starts run(), a
 * coroutine that waits for the store and emits signedIn if an account is then signed in.
 */
#include "ui/shell/SignInView.h"

#include "core/api/CredentialPolicy.h"
#include "core/api/SessionStore.h"
#include "core/shell/AppAnalytics.h"
#include "core/util/BundleInfo.h"
#include "ui/design/BrandMark.h"
#include "ui/design/BreakRule.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/LegalLinks.h"
#include "ui/design/OpenOrExplain.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/shell/ShellStyle.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qv {

namespace P = Vitrel::Palette;
namespace T = Vitrel::Typography;

namespace {

// The placeholder disappears once something is typed, so the same words also serve as the
// accessible name. Frame and background are off because the constructor wraps each field in a
// FieldChrome.
QLineEdit* makeField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFrame(false);
    field->setFont(T::body(14));
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(P::textShell.name(QColor::HexArgb)));
    return field;
}

// Only caps the width; the centring comes from the alignment the caller passes to addWidget(). The
// caller also sets the minimum to 320, which pins the block at exactly that width.
QWidget* centred(QWidget* child, int maximumWidth)
{
    child->setMaximumWidth(maximumWidth);
    return child;
}

} // namespace

// Preview texts are filled in before the signals are connected. refresh() uses widgets made
// further down, so a textChanged reaching it earlier would meet pointers not yet set; the call at
// the end covers the prefilled texts.
SignInView::SignInView(SessionStore& session, Mode initialMode, const QString& previewEmail,
    const QString& previewPassword, UrlOpener opener, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_opener(std::move(opener))
    , m_mode(initialMode)
{
    ShellStyle::fillBackground(this, P::background);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(34, 34, 34, 34);
    column->setSpacing(22);
    column->addStretch(1);

    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    header->addWidget(new VitrelUI::BrandMark(30, this), 0, Qt::AlignHCenter);
    m_title = ShellStyle::plainLabel({}, T::display(30), P::textShell, this);
    m_title->setAlignment(Qt::AlignHCenter);
    header->addWidget(m_title, 0, Qt::AlignHCenter);
    m_subtitle = ShellStyle::plainLabel({}, T::body(13.5), P::readingCopy, this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setFixedWidth(420);
    header->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    column->addLayout(header);

    auto* fields = new QWidget(this);
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(10);
    m_email = makeField(QStringLiteral("Email"), fields);
    m_email->setText(previewEmail);
    m_password = makeField(QStringLiteral("Password"), fields);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setText(previewPassword);
    fieldsLayout->addWidget(new VitrelUI::FieldChrome(m_email, fields));
    fieldsLayout->addWidget(new VitrelUI::FieldChrome(m_password, fields));
    m_checklist = new QWidget(fields);
    auto* rules = new QVBoxLayout(m_checklist);
    rules->setContentsMargins(0, 2, 0, 0);
    rules->setSpacing(4);
    // One row per rule, in the order of passwordRequirements(); refresh() matches rows to rules by
    // index.
    for (const CredentialPolicy::Requirement& rule : CredentialPolicy::passwordRequirements()) {
        QLabel* row = ShellStyle::plainLabel(rule.label, T::body(11.5), P::textQuaternary, m_checklist);
        row->setObjectName(rule.id);
        m_ruleRows.append(row);
        rules->addWidget(row);
    }
    fieldsLayout->addWidget(m_checklist);
    column->addWidget(centred(fields, 320), 0, Qt::AlignHCenter);
    fields->setMinimumWidth(320);

    m_failure = ShellStyle::plainLabel({}, T::body(12), P::caution, this);
    m_failure->setAlignment(Qt::AlignHCenter);
    m_failure->setWordWrap(true);
    // The fixed width applies at once, which lets refresh() work out the wrapped text's height
    // from width() before any layout has run.
    m_failure->setFixedWidth(360);
    column->addWidget(m_failure, 0, Qt::AlignHCenter);

    m_submit = new VitrelUI::PrimaryButton(QStringLiteral("Sign in"), QStringLiteral("arrow.right"), false, true, this);
    m_submit->setMaximumWidth(300);
    m_submit->setMinimumWidth(300);
    column->addWidget(m_submit, 0, Qt::AlignHCenter);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(14);
    m_modeSwitch = ShellStyle::textButton({}, T::body(12), P::accent, this);
    footer->addWidget(m_modeSwitch);
    footer->addWidget(ShellStyle::plainLabel(QStringLiteral("\u00b7"), T::body(12), P::textQuaternary, this));
    QPushButton* sample
        = ShellStyle::textButton(QStringLiteral("See a sample report"), T::body(12), P::textSecondary, this);
    footer->addWidget(sample);
    // The dot and the link share a widget so that create mode hides both and leaves no stray
    // separator.
    m_forgotGroup = new QWidget(this);
    auto* forgot = new QHBoxLayout(m_forgotGroup);
    forgot->setContentsMargins(0, 0, 0, 0);
    forgot->setSpacing(14);
    forgot->addWidget(ShellStyle::plainLabel(QStringLiteral("\u00b7"), T::body(12), P::textQuaternary, m_forgotGroup));
    QPushButton* forgotLink
        = ShellStyle::textButton(QStringLiteral("Forgot password?"), T::body(12), P::textTertiary, m_forgotGroup);
    forgot->addWidget(forgotLink);
    footer->addWidget(m_forgotGroup);
    auto* footerRow = new QHBoxLayout;
    footerRow->addStretch(1);
    footerRow->addLayout(footer);
    footerRow->addStretch(1);
    column->addLayout(footerRow);

    column->addStretch(1);
    // `opener` was moved into m_opener above, so the member has to be used from here on.
    auto* legal = new VitrelUI::LegalLinks(true, m_opener, this);
    auto* dim = new QGraphicsOpacityEffect(legal);
    dim->setOpacity(0.8);
    legal->setGraphicsEffect(dim);
    column->addWidget(legal, 0, Qt::AlignHCenter);

    connect(m_email, &QLineEdit::textChanged, this, &SignInView::refresh);
    connect(m_password, &QLineEdit::textChanged, this, &SignInView::refresh);
    connect(m_email, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    // Return does not pass through the button, so submit() makes its own canSubmit() check instead
    // of relying on the button being disabled.
    connect(m_password, &QLineEdit::returnPressed, this, &SignInView::submit);
    connect(m_submit, &QAbstractButton::clicked, this, &SignInView::submit);
    connect(m_modeSwitch, &QAbstractButton::clicked, this, &SignInView::switchMode);
    connect(sample, &QAbstractButton::clicked, this, &SignInView::sampleRequested);
    connect(forgotLink, &QAbstractButton::clicked, this,
        [this] { VitrelUI::openOrExplain(m_opener, forgotPasswordUrl(), this); });
    connect(&m_session, &SessionStore::failureChanged, this, &SignInView::refresh);
    refresh();
}

// setPath() replaces any path the base address has; scheme and host are kept.
QUrl SignInView::forgotPasswordUrl()
{
    QUrl url = BundleInfo::siteBaseUrl();
    url.setPath(QStringLiteral("/forgot-password"));
    return url;
}

// The address is judged without surrounding spaces, just as submit() sends it, while the password
// is taken exactly as typed. The password rules count only when creating an account: an existing
// password that breaks them can still be used to sign in. A call in progress blocks a second one.
bool SignInView::canSubmit() const
{
    if (!CredentialPolicy::isValidEmail(m_email->text().trimmed()))
        return false;
    if (m_password->text().isEmpty() || m_working)
        return false;
    if (m_mode == Mode::create && !CredentialPolicy::unmetPasswordRequirements(m_password->text()).isEmpty())
        return false;
    return true;
}

// Works the rules out afresh from the password and does not read the rows' labels. The list is
// empty while the checklist is hidden.
QList<QPair<QString, bool>> SignInView::checklist() const
{
    QList<QPair<QString, bool>> rows;
    if (m_checklist->isHidden())
        return rows;
    for (const CredentialPolicy::Requirement& rule : CredentialPolicy::passwordRequirements())
        rows.append({rule.label, rule.isSatisfied(m_password->text())});
    return rows;
}

QString SignInView::failureText() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void SignInView::switchMode()
{
    // The mode changes first, so a refresh set off by clearing the failure already draws the new
    // form. The mode has no signal of its own, hence the direct refresh() after it.
    m_mode = m_mode == Mode::signIn ? Mode::create : Mode::signIn;
    m_session.setFailure(std::nullopt);
    refresh();
    // Switched from the keyboard, the link would keep what is typed next: the typing starts again in
    // the form's first field. A click leaves the typing where it was.
    if (m_modeSwitch->hasFocus())
        m_email->setFocus(Qt::OtherFocusReason);
}

// clear() signals only when there was text, so refresh() is called directly for the case of two
// empty fields. m_working is left alone: a call still in progress resets it in run().
void SignInView::reset()
{
    m_mode = Mode::signIn;
    m_email->clear();
    m_password->clear();
    refresh();
}

void SignInView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_email->setFocus();
}

void SignInView::refresh()
{
    const bool creating = m_mode == Mode::create;
    m_title->setText(creating ? QStringLiteral("Create your account") : QStringLiteral("Sign in to Quorvel"));
    m_subtitle->setText(creating
            ? QStringLiteral("One account for this computer, the web and your phone.")
            : QStringLiteral("Your reads follow your account. Anything you ran on the web or on your phone is "
                             "already here."));
    // A wrapped label under an aligned layout item does not get its height for width on its own.
    m_subtitle->setFixedHeight(std::max(0, m_subtitle->heightForWidth(m_subtitle->width())));
    m_modeSwitch->setText(
        creating ? QStringLiteral("Already have an account? Sign in") : QStringLiteral("New here? Create an account"));
    m_forgotGroup->setVisible(!creating);

    // The rules appear with the first character typed in create mode, so an empty form does not
    // open with a list of unmet ones.
    m_checklist->setVisible(creating && !m_password->text().isEmpty());
    const auto& rules = CredentialPolicy::passwordRequirements();
    for (int i = 0; i < rules.size(); ++i) {
        const bool met = rules[i].isSatisfied(m_password->text());
        m_ruleRows[i]->setText((met ? QStringLiteral("\u2713  ") : QStringLiteral("\u25cb  ")) + rules[i].label);
        ShellStyle::setTextColor(m_ruleRows[i], met ? P::textTertiary : P::textQuaternary);
    }

    const std::optional<QString>& failure = m_session.failure();
    m_failure->setVisible(failure.has_value());
    m_failure->setText(BreakRule::laidOut(failure.value_or(QString())));
    // An empty label has no height for width (-1): it takes no room.
    m_failure->setFixedHeight(failure ? std::max(0, m_failure->heightForWidth(m_failure->width())) : 0);

    if (creating)
        m_submit->setText(m_working ? QStringLiteral("Creating your account\u2026") : QStringLiteral("Create account"));
    else
        m_submit->setText(m_working ? QStringLiteral("Signing in\u2026") : QStringLiteral("Sign in"));
    m_submit->setActionEnabled(canSubmit());
}

void SignInView::submit()
{
    if (!canSubmit())
        return;
    // Set before the call starts, so a second Return or click finds canSubmit() false. The
    // returned task is dropped: a QCoro task starts at once and carries on without its handle.
    m_working = true;
    refresh();
    run(m_mode == Mode::create, m_email->text().trimmed(), m_password->text());
}

// The arguments are copies because the coroutine outlives submit()'s temporaries. `creating` is
// fixed at the start too, since the user can switch modes during the wait and the right milestone
// must still be recorded.
QCoro::Task<void> SignInView::run(bool creating, QString email, QString password)
{
    // The call outlives the form when the window swaps it away on success; the store is the root's.
    QPointer<SignInView> self(this);
    SessionStore* session = &m_session;
    try {
        QCoro::Task<void> call
            = creating ? session->signUp(email, password, QString()) : session->signIn(email, password);
        co_await call;
    } catch (...) {
        // The store keeps its own failures; nothing reaches here in practice.
    }
    // Success is read from the store, not from how the call ended, so a refusal and a caught
    // exception take the same path: the form becomes usable again and shows the store's failure,
    // if there is one.
    const bool signedIn = session->isSignedIn();
    if (signedIn)
        AppAnalytics::track(creating ? AppAnalytics::Milestone::accountCreated : AppAnalytics::Milestone::signedIn);
    // The milestone is recorded before this check, so it counts even when the form has gone. Past
    // this point members are reached through `self`.
    if (!self)
        co_return;
    // Reset before the password is cleared, because clearing it runs refresh(), which would
    // otherwise still show the working text. After a failed attempt the password stays for another
    // try.
    self->m_working = false;
    if (signedIn) {
        self->m_password->clear();
        Q_EMIT self->signedIn();
    }
    self->refresh();
}

} // namespace qv

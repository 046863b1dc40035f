#pragma once

// The full-window form shown while the user is signed out: sign in to an existing account or
// create one, with the password checklist while creating. It submits through the session store and
// keeps only what was typed, the mode and a busy flag; the failure sentence is the store's.

#include "platform/UrlOpener.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class SessionStore;

namespace VitrelUI {
class PrimaryButton;
class WrappedText;
} // namespace VitrelUI

class SignInView : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { signIn, create };

    explicit SignInView(SessionStore& session, Mode initialMode = Mode::signIn, const QString& previewEmail = {},
        const QString& previewPassword = {}, UrlOpener opener = systemUrlOpener(), QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    bool isWorking() const { return m_working; }
    bool canSubmit() const;
    // The password rules as shown: (label, satisfied), empty while hidden.
    QList<QPair<QString, bool>> checklist() const;

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    VitrelUI::PrimaryButton* submitButton() const { return m_submit; }
    QString failureText() const;

    static QUrl forgotPasswordUrl();

public Q_SLOTS:
    void switchMode();
    void submit();
    // Back to a fresh form: signing in, both fields empty. The store's failure sentence stays, so an
    // expired session still says why the form is back.
    void reset();

Q_SIGNALS:
    // After a successful sign-in or account creation.
    void signedIn();
    void sampleRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QCoro::Task<void> run(bool creating, QString email, QString password);

    SessionStore& m_session;
    UrlOpener m_opener;
    Mode m_mode;
    bool m_working = false;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QWidget* m_checklist;
    QList<QLabel*> m_ruleRows;
    QLabel* m_failure;
    VitrelUI::PrimaryButton* m_submit;
    QPushButton* m_modeSwitch;
    QWidget* m_forgotGroup;
};

} // namespace qv

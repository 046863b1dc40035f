#pragma once

// Keeps the application up to date through an update backend (the Linux one checks the product
// site for a newer build and offers its download page; it never downloads or runs anything). On top
// of the backend it adds one decision of its own: the offer of a new version waits while a read is
// being prepared or uploaded on this machine, and is shown as soon as that local work ends.
//
// One instance per process, on the GUI thread. The offer itself is asked of a Prompter (a modal
// dialog in the application, a fake in tests) and is always raised from the event loop, never from
// inside the state change of another model.

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>

namespace qv {

class AutoUpdate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool localWorkInFlight READ localWorkInFlight WRITE setLocalWorkInFlight NOTIFY localWorkInFlightChanged)
    Q_PROPERTY(bool isAutomatic READ isAutomatic WRITE setAutomatic NOTIFY settingsChanged)

public:
    class Backend
    {
    public:
        // What the backend found: the version's display text and the action that takes the user to it.
        using UpdateReady = std::function<void(const QString& version, std::function<void()> install)>;

        virtual ~Backend();
        virtual void start(UpdateReady onReady) = 0;
        virtual bool automaticChecks() const = 0;
        virtual void setAutomaticChecks(bool on) = 0;
        virtual void setAutomaticDownloads(bool on) = 0;
        virtual void checkInBackground() = 0;
        // Shows its own outcome (up to date, no connection) when nothing is found.
        virtual void checkByUser() = 0;
        virtual std::optional<QDateTime> lastChecked() const = 0;
    };

    // Asks the user about one version; true for "install now" (here: open the download page).
    using Prompter = std::function<bool(const QString& version)>;

    struct Pending
    {
        QString version;
        std::function<void()> install;
    };

    static AutoUpdate& shared();

    // Starts the backend and makes a background check when automatic checks are on. Called once,
    // before any window opens.
    void setBackend(std::unique_ptr<Backend> backend);
    void setPrompter(Prompter prompter);

    bool localWorkInFlight() const { return m_localWorkInFlight; }
    // Every assignment of false, even a repeated one, retries the held-back offer.
    void setLocalWorkInFlight(bool inFlight);

    const std::optional<Pending>& pending() const { return m_pending; }
    bool promptShowing() const { return m_promptShowing; }
    const std::optional<QString>& dismissedVersion() const { return m_dismissedVersion; }

    static QString installedVersion();
    static int installedBuild();
    // A build value as a decimal integer ("+" or "-" allowed); 0 when it is empty or no number.
    static int buildNumberFrom(const QString& text);

    bool isAutomatic() const;
    // Automatic checks and automatic downloads always move together.
    void setAutomatic(bool on);
    std::optional<QDateTime> lastChecked() const;

    void checkNow();
    // The release notes on the product site.
    static QUrl releaseNotesUrl();

    // Offers the pending update unless something holds it back. Called from the event loop.
    void presentPendingPrompt();

    // For tests: a fresh service.
    explicit AutoUpdate(QObject* parent = nullptr);
    ~AutoUpdate() override;

Q_SIGNALS:
    void localWorkInFlightChanged();
    void settingsChanged();
    void pendingChanged();

private:
    void updateReady(const QString& version, std::function<void()> install);
    void schedulePrompt();

    std::unique_ptr<Backend> m_backend;
    Prompter m_prompter;
    bool m_localWorkInFlight = false;
    std::optional<Pending> m_pending;
    bool m_promptShowing = false;
    std::optional<QString> m_dismissedVersion;
};

} // namespace qv

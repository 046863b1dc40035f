#pragma once

// The Linux update backend: reads a small version manifest from the product site over HTTPS
// ({"version": "0.2.0", "build": 12}) and, when its build number is above the installed one,
// offers the site's download page. It never downloads or runs code. Its two switches and the date
// of the last check live in the application's settings under "updates/".

#include "core/shell/AutoUpdate.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace qv {

class SiteUpdateBackend : public QObject, public AutoUpdate::Backend
{
    Q_OBJECT

public:
    struct Manifest
    {
        QString version;
        int build = 0;
    };

    // `manifestUrl` must be https, or http on the loopback address (for tests).
    explicit SiteUpdateBackend(QUrl manifestUrl = defaultManifestUrl(), QObject* parent = nullptr);

    static QUrl defaultManifestUrl();
    static QUrl downloadPageUrl();
    // None for a body that is not a manifest.
    static std::optional<Manifest> readManifest(const QByteArray& body);

    void start(UpdateReady onReady) override;
    bool automaticChecks() const override;
    void setAutomaticChecks(bool on) override;
    void setAutomaticDownloads(bool on) override;
    void checkInBackground() override;
    void checkByUser() override;
    std::optional<QDateTime> lastChecked() const override;

Q_SIGNALS:
    // The outcome of a check the user asked for when nothing new was found, as one sentence.
    void userCheckFinished(const QString& sentence);
    // The desktop did not take the download page the user chose to open.
    void downloadPageRefused(const QUrl& url);

private:
    void check(bool byUser);

    QUrl m_manifestUrl;
    QNetworkAccessManager* m_network;
    UpdateReady m_onReady;
};

} // namespace qv

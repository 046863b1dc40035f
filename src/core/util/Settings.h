#pragma once

// The one place the user's stored choices are read and written: a thin typed layer over QSettings
// with the keys as the rest of the system names them, and a change signal per key, so that every
// view bound to one choice (the charts' trend switch, say) follows a change made by any other.
//
// The application uses `Settings::shared()`, which keeps its file where QSettings puts the
// application's settings; a test gives a store its own scratch file, or points the shared store at
// one with `useFile()`. A write notifies only when it changes what a read returns; changes are
// written to the file at once (QSettings replaces the file atomically). GUI thread only.
//
//     Settings& settings = Settings::shared();
//     settings.follow(Settings::chartTrendKey, this, [this] { redraw(); });
//     settings.setChartTrend(false);

#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

namespace qv {

// The change signal of one key, handed out by Settings::notifier().
class SettingNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

class Settings : public QObject
{
    Q_OBJECT

public:
    // Whether charts draw their moving average; true when absent.
    static const QString chartTrendKey;
    // Whether the story copy's interpretation is open; false when absent.
    static const QString interpretationOpenKey;
    // Springs give way to short fades; false when absent.
    static const QString reduceMotionKey;
    // Followed by a job id: the scene index the reveal of that job opens at.
    static const QString resumeScenePrefix;

    // The application's store.
    static Settings& shared();

    // A store over its own file (an INI file at `filePath`).
    explicit Settings(const QString& filePath, QObject* parent = nullptr);
    ~Settings() override;

    // Moves this store to another file, or back to the application's own location for an empty
    // path. Notifies nothing: meant for tests, before anything reads.
    void useFile(const QString& filePath);
    // Where the values are kept.
    QString fileName() const;

    bool chartTrend() const;
    void setChartTrend(bool on);
    bool interpretationOpen() const;
    void setInterpretationOpen(bool open);
    bool reduceMotion() const;
    void setReduceMotion(bool on);

    static QString resumeSceneKey(const QString& jobId);
    // The stored scene index of a job, when one is stored and reads as a whole number.
    std::optional<qint64> resumeScene(const QString& jobId) const;
    void setResumeScene(const QString& jobId, qint64 index);
    void removeResumeScene(const QString& jobId);

    // Typed readings of any key. A Boolean stored as text reads "true"/"false" (any letter case)
    // and "1"/"0"; anything else gives the fallback.
    bool boolean(const QString& key, bool fallback) const;
    void setBoolean(const QString& key, bool value);
    // An integer, or text holding a whole decimal integer ("12", "-3"); none for anything else.
    std::optional<qint64> integer(const QString& key) const;
    void setInteger(const QString& key, qint64 value);
    // A date and time stored by setDateTime(); none when absent or unreadable.
    std::optional<QDateTime> dateTime(const QString& key) const;
    void setDateTime(const QString& key, const QDateTime& value);

    // The value as stored; invalid when absent.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    // Removing a key that is not there changes nothing. An empty key is ignored (it would mean
    // every key).
    void remove(const QString& key);

    // The change signal of `key`, made on first ask and kept while the store lives.
    SettingNotifier* notifier(const QString& key);
    // Calls `slot` on `context`'s thread whenever `key` changes, until either object goes away.
    template <typename Slot> QMetaObject::Connection follow(const QString& key, const QObject* context, Slot&& slot)
    {
        return connect(notifier(key), &SettingNotifier::changed, context, std::forward<Slot>(slot));
    }

Q_SIGNALS:
    // After any key changed, with the key.
    void changed(const QString& key);

private:
    Settings();

    void store(const QString& key, const QVariant& value, bool changesReading);
    void announce(const QString& key);

    std::unique_ptr<QSettings> m_settings;
    QHash<QString, SettingNotifier*> m_notifiers;
};

} // namespace qv

/*
 * Typed reads go through value() and accept native variants as well as text, because an INI file
 * hands plain values back as text. Typed writes first work out whether the new value would change
 * what a read returns, then pass that answer to store(), which writes, syncs and announces if told
 * to. An announcement reaches the store-wide signal first and the key's own notifier second.
 */
#include "core/util/Settings.h"

#include <QRegularExpression>
#include <QSettings>

namespace qv {

namespace {

// An empty path selects the default QSettings, which takes its location from the application's
// organization and name, so those must be set before the store is constructed.
std::unique_ptr<QSettings> open(const QString& filePath)
{
    if (filePath.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

// Bool and floating-point variants do not count, so integer() gives none for them.
bool isIntegral(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

const QString Settings::chartTrendKey = QStringLiteral("qv.reveal.chartTrend");
const QString Settings::interpretationOpenKey = QStringLiteral("qv.reveal.interpretationOpen");
const QString Settings::reduceMotionKey = QStringLiteral("qv.reduceMotion");
const QString Settings::resumeScenePrefix = QStringLiteral("qv.reveal.scene.");

Settings& Settings::shared()
{
    static Settings settings;
    return settings;
}

Settings::Settings()
    : m_settings(open(QString()))
{
}

Settings::Settings(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_settings(open(filePath))
{
}

Settings::~Settings() = default;

void Settings::useFile(const QString& filePath)
{
    // Flushes pending writes to the old file before its QSettings is replaced. The notifiers stay,
    // so followers remain connected across the move.
    m_settings->sync();
    m_settings = open(filePath);
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}

bool Settings::chartTrend() const
{
    return boolean(chartTrendKey, true);
}

void Settings::setChartTrend(bool on)
{
    setBoolean(chartTrendKey, on);
}

bool Settings::interpretationOpen() const
{
    return boolean(interpretationOpenKey, false);
}

void Settings::setInterpretationOpen(bool open)
{
    setBoolean(interpretationOpenKey, open);
}

bool Settings::reduceMotion() const
{
    return boolean(reduceMotionKey, false);
}

void Settings::setReduceMotion(bool on)
{
    setBoolean(reduceMotionKey, on);
}

QString Settings::resumeSceneKey(const QString& jobId)
{
    return resumeScenePrefix + jobId;
}

std::optional<qint64> Settings::resumeScene(const QString& jobId) const
{
    return integer(resumeSceneKey(jobId));
}

void Settings::setResumeScene(const QString& jobId, qint64 index)
{
    setInteger(resumeSceneKey(jobId), index);
}

void Settings::removeResumeScene(const QString& jobId)
{
    remove(resumeSceneKey(jobId));
}

bool Settings::boolean(const QString& key, bool fallback) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // A stored integer 2 reads as true, while the text "2" matches neither word list below and
    // gives the fallback.
    if (isIntegral(stored))
        return stored.toLongLong() != 0;
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
    }
    return fallback;
}

void Settings::setBoolean(const QString& key, bool value)
{
    // With !value as the fallback, an unreadable entry counts as a change: if "maybe" is stored
    // and true is set, the read gives false, which differs, so followers are told. A stored "1"
    // already reads as true and stays quiet.
    store(key, value, !contains(key) || boolean(key, !value) != value);
}

std::optional<qint64> Settings::integer(const QString& key) const
{
    const QVariant stored = value(key);
    if (isIntegral(stored))
        return stored.toLongLong();
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    // The whole text must match, so "12 px" and "+5" are refused.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    const QString text = stored.toString();
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // Digits that overflow give none: "9223372036854775808" is one past the largest qint64.
    return ok ? std::optional(number) : std::nullopt;
}

void Settings::setInteger(const QString& key, qint64 value)
{
    // An empty optional differs from every number, so the first write of a key is announced.
    store(key, value, integer(key) != value);
}

std::optional<QDateTime> Settings::dateTime(const QString& key) const
{
    const QVariant stored = value(key);
    QDateTime when;
    if (stored.typeId() == QMetaType::QDateTime)
        when = stored.toDateTime();
    else if (stored.typeId() == QMetaType::QString)
        when = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    return when.isValid() ? std::optional(when) : std::nullopt;
}

void Settings::setDateTime(const QString& key, const QDateTime& value)
{
    // QDateTime compares instants, so the same moment given in another time zone is stored but not
    // announced.
    store(key, value, dateTime(key) != value);
}

QVariant Settings::value(const QString& key) const
{
    if (key.isEmpty())
        return {};
    return m_settings->value(key);
}

bool Settings::contains(const QString& key) const
{
    return !key.isEmpty() && m_settings->contains(key);
}

void Settings::remove(const QString& key)
{
    // An empty key also stops here, since contains() is false for it.
    if (!contains(key))
        return;
    m_settings->remove(key);
    m_settings->sync();
    announce(key);
}

SettingNotifier* Settings::notifier(const QString& key)
{
    // The reference points into the hash, so the assignment below fills the new entry in place;
    // the store, as parent, deletes the notifier.
    SettingNotifier*& notifier = m_notifiers[key];
    if (!notifier)
        notifier = new SettingNotifier(this);
    return notifier;
}

void Settings::store(const QString& key, const QVariant& value, bool changesReading)
{
    if (key.isEmpty())
        return;
    // Written even when the reading stays the same, which turns a text "1" into a real Boolean,
    // for example.
    m_settings->setValue(key, value);
    m_settings->sync();
    if (changesReading)
        announce(key);
}

void Settings::announce(const QString& key)
{
    Q_EMIT changed(key);
    // Looks up with value() rather than [], so announcing a key nobody follows adds no entry.
    if (SettingNotifier* notifier = m_notifiers.value(key))
        Q_EMIT notifier->changed();
}

} // namespace qv

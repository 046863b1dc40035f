/*
 * Collects written bytes up to a fixed capacity, then refuses further writes with an error text;
 * reads always fail.
 */
#include "FailingDevice.h"

namespace qv::test {

FailingDevice::FailingDevice(qint64 capacity, QObject* parent)
    : QIODevice(parent)
    , m_capacity(capacity)
{
}

qint64 FailingDevice::readData(char*, qint64)
{
    return -1;
}

qint64 FailingDevice::writeData(const char* data, qint64 size)
{
    const qint64 room = m_capacity - m_written.size();
    if (room <= 0) {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    // With capacity 10 and 8 bytes held, a write of 5 takes 2.
    const qint64 taken = std::min(room, size);
    m_written.append(data, taken);
    return taken;
}

} // namespace qv::test

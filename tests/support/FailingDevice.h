#pragma once

// A write-only device that accepts `capacity` bytes and then fails like a full disk, to prove that
// writers report the failure instead of leaving a short file behind.

#include <QIODevice>

namespace qv::test {

class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 capacity, QObject* parent = nullptr);

    const QByteArray& written() const { return m_written; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 m_capacity;
    QByteArray m_written;
};

} // namespace qv::test

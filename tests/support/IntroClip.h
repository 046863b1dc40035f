#pragma once

// A small uncompressed clip, pictures growing lighter at ten a second, in a container the media stack
// reads without a codec. The player seeks to the start of a clip as it loads it; a container with an
// index takes that seek at any moment, where a bare YUV stream's reader that has already read its
// header fails on it (13 starts in 350), and the clip then never ends.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

namespace qv::test {

namespace introclip {

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray chunk(const char* id, const QByteArray& body)
{
    return QByteArray(id, 4) + le32(quint32(body.size())) + body;
}

inline QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

} // namespace introclip

// Writes a clip of `frames` pictures into `dir`; its address, or an empty one when it could not be
// written.
inline QUrl writeIntroClip(const QTemporaryDir& dir, quint32 frames)
{
    using namespace introclip;
    constexpr quint32 width = 64;
    constexpr quint32 height = 48;
    constexpr quint32 framesPerSecond = 10;
    constexpr quint32 frameBytes = width * height * 3 / 2;
    const QByteArray i420("I420", 4);
    const QByteArray header = le32(1'000'000 / framesPerSecond) + le32(frameBytes * framesPerSecond) + le32(0)
        + le32(0x10) /* has an index */ + le32(frames) + le32(0) + le32(1) + le32(frameBytes) + le32(width)
        + le32(height) + QByteArray(16, '\0');
    const QByteArray stream = QByteArray("vids", 4) + i420 + le32(0) + le32(0) + le32(0) + le32(1)
        + le32(framesPerSecond) + le32(0) + le32(frames) + le32(frameBytes) + le32(0xffffffff) + le32(0) + le16(0)
        + le16(0) + le16(quint16(width)) + le16(quint16(height));
    const QByteArray format
        = le32(40) + le32(width) + le32(height) + le16(1) + le16(12) + i420 + le32(frameBytes) + QByteArray(16, '\0');
    QByteArray pictures;
    QByteArray index;
    for (quint32 i = 0; i < frames; ++i) {
        const QByteArray picture = QByteArray(int(width * height), char(16 + i * (200 / frames)))
            + QByteArray(int(width * height / 2), char(128));
        index += QByteArray("00db", 4) + le32(0x10) /* key frame */ + le32(4 + quint32(pictures.size()))
            + le32(frameBytes);
        pictures += chunk("00db", picture);
    }
    const QByteArray avi = QByteArray("AVI ", 4)
        + list("hdrl", chunk("avih", header) + list("strl", chunk("strh", stream) + chunk("strf", format)))
        + list("movi", pictures) + chunk("idx1", index);

    QFile file(dir.filePath(QStringLiteral("intro.avi")));
    if (!file.open(QIODevice::WriteOnly) || file.write(chunk("RIFF", avi)) < 0)
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace qv::test

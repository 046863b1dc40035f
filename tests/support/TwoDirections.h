#pragma once

#include <QString>

namespace qv::test {

// Every other letter Latin, then Hebrew, without a break: Qt makes an item of each letter.
inline QString alternating(int letters)
{
    QString out;
    out.reserve(letters);
    for (int i = 0; i < letters; ++i)
        out += i % 2 ? QChar(0x05D0 + i % 27) : QChar(u'a' + i % 26);
    return out;
}

} // namespace qv::test

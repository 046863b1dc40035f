#pragma once

// Thrown by a reply reader (`T::fromJson`) when a reply does not have the shape it needs; the
// client turns it into QuorvelAPIError::decoding.

#include <stdexcept>

#include <QString>

namespace qv {

class JsonDecodeError : public std::runtime_error
{
public:
    explicit JsonDecodeError(const QString& what)
        : std::runtime_error(what.toStdString())
    { }
};

} // namespace qv

/*
 * Copies the message into the base as UTF-8 before moving it into the member.
 */
#include "core/util/FileError.h"

namespace qv {

FileError::FileError(QString message, QString path)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_path(std::move(path))
{
}

} // namespace qv

/*
 * Encodes wide messages into what() and decodes what() as UTF-8, whichever constructor filled it.
 */
#include "foundation/base/ovExceptions.h"

Exception::Exception(const QString& message) : std::runtime_error(message.toStdString()) {}

QString Exception::Message() const {
    return QString::fromUtf8(what());
}

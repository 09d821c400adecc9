/*
 * Keeps the UTF-8 bytes in FWhat, so what()'s pointer outlives the call.
 */
#include "platform/Exceptions.h"

const char *Exception::what() const noexcept
{
    FWhat = Message.toUtf8();
    return FWhat.constData();
}

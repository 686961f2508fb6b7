#pragma once
// The message of the exception an action raises, for tests that assert the
// exact text a user or author would see.

#include "utils/Exceptions.h"

#include <QString>

template <typename F>
QString MessageOf(F &&Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message;
    }
    return QStringLiteral("<no exception>");
}

#pragma once
// The one exception hierarchy of the player. Every failure is raised as an
// `Exception` carrying its message; the few places that catch (a COM method,
// a problem load, an object load, an answer check) read `Message` and decide.
// The subclasses stand for the runtime errors of the number and conversion
// machinery, so that callers can tell, for example, a division by zero from a
// text that is not a number.

#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception
{
public:
    explicit Exception(const QString &message) : Message(message), m_utf8(message.toStdString()) {}
    const char *what() const noexcept override { return m_utf8.c_str(); }
    QString Message;

private:
    std::string m_utf8;
};

#define LEDGERLY_DECLARE_EXCEPTION(Name, Base)                                  \
    class Name : public Base                                                   \
    {                                                                          \
    public:                                                                    \
        explicit Name(const QString &message) : Base(message) {}               \
    };

// A text or value that cannot be converted to the kind asked for.
LEDGERLY_DECLARE_EXCEPTION(EConvertError, Exception)
// An operation a value kind does not support (an array compared as a whole).
LEDGERLY_DECLARE_EXCEPTION(EVariantError, Exception)
// Integer arithmetic errors.
LEDGERLY_DECLARE_EXCEPTION(EIntError, Exception)
LEDGERLY_DECLARE_EXCEPTION(EDivByZero, EIntError)
LEDGERLY_DECLARE_EXCEPTION(EIntOverflow, EIntError)
LEDGERLY_DECLARE_EXCEPTION(ERangeError, EIntError)
// Floating-point errors; raised only inside a strict-arithmetic scope.
LEDGERLY_DECLARE_EXCEPTION(EMathError, Exception)
LEDGERLY_DECLARE_EXCEPTION(EInvalidOp, EMathError)
LEDGERLY_DECLARE_EXCEPTION(EZeroDivide, EMathError)
LEDGERLY_DECLARE_EXCEPTION(EOverflow, EMathError)
LEDGERLY_DECLARE_EXCEPTION(EUnderflow, EMathError)
// A list index outside its items.
LEDGERLY_DECLARE_EXCEPTION(EListError, Exception)

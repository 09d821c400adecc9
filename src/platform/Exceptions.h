#pragma once
// The root of every exception class of the system and the general classes that the
// platform layer itself raises. Each unit derives its own classes from these.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    Exception() = default;
    explicit Exception(const QString &message) : Message(message) {}
    ~Exception() override = default;

    const char *what() const noexcept override;

    QString Message;

private:
    mutable QByteArray FWhat;
};

#define ZP_DECLARE_EXCEPTION(Name, Base)                                \
    class Name : public Base                                            \
    {                                                                   \
    public:                                                             \
        using Base::Base;                                               \
    }

ZP_DECLARE_EXCEPTION(EConvertError, Exception);
ZP_DECLARE_EXCEPTION(EInvalidCast, Exception);
ZP_DECLARE_EXCEPTION(EListError, Exception);
ZP_DECLARE_EXCEPTION(EStringListError, EListError);
ZP_DECLARE_EXCEPTION(EInvalidOperation, Exception);
// "Range check error": a value outside the range of its target type.
ZP_DECLARE_EXCEPTION(ERangeError, Exception);
ZP_DECLARE_EXCEPTION(EInvalidArgument, Exception);
ZP_DECLARE_EXCEPTION(EAbort, Exception);
ZP_DECLARE_EXCEPTION(EOSError, Exception);
ZP_DECLARE_EXCEPTION(EVariantError, Exception);
ZP_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
ZP_DECLARE_EXCEPTION(EStreamError, Exception);
ZP_DECLARE_EXCEPTION(EReadError, EStreamError);
ZP_DECLARE_EXCEPTION(EWriteError, EStreamError);
ZP_DECLARE_EXCEPTION(EFCreateError, EStreamError);
ZP_DECLARE_EXCEPTION(EFOpenError, EStreamError);
ZP_DECLARE_EXCEPTION(EThread, Exception);
ZP_DECLARE_EXCEPTION(EComponentError, Exception);
ZP_DECLARE_EXCEPTION(ERegistryException, Exception);
// "Resource <name> not found": a resource built into a library is missing.
ZP_DECLARE_EXCEPTION(EResNotFound, Exception);
// "Abstract Error": an operation that a class leaves to its descendants was called on it.
ZP_DECLARE_EXCEPTION(EAbstractError, Exception);
// A failed assertion of the program ("Assert"), with the assertion's text.
ZP_DECLARE_EXCEPTION(EAssertionFailed, Exception);

// Runs Cleanup after Body whether Body raised or not; Body's failure propagates.
template <typename Body, typename Cleanup>
void TryFinally(Body &&body, Cleanup &&cleanup)
{
    try {
        body();
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}

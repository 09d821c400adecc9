// The module libraries of the main window's tests, one source built several ways: with or without
// "GetVer" and "GetType", as a tab, a sub-frame or a dialog, one whose "CreateFrame" throws from
// its second call on, one whose "CreateFrame" throws an exception of a class of its own, and one
// that hands the host only texts made of literals (its version, and on the frame message
// "literal" a debug and a Tamso log line and a hint). Each frame writes the frame messages it
// gets into the host's debug log as "<lib> msg <id>:<text>", so a test reads what reached which
// module. The frame and the dialog themselves are the same in every library (ZpTestLibraryFrame).
#include "ZpTestLibraryFrame.h"

#include "modules/ModuleExport.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

#ifdef ZP_TEST_LITERAL_TEXTS
constexpr bool cLiteralTexts = true;
#else
constexpr bool cLiteralTexts = false;
#endif

namespace {

int gFrames = 0;

} // namespace

#if defined(ZP_TEST_LITERAL_TEXTS)
ZP_MODULE_EXPORT void GetVer(QString *Ver)
{
    *Ver = QStringLiteral("2025.1.3.0");
}
#elif !defined(ZP_TEST_NO_GETVER)
ZP_MODULE_EXPORT void GetVer(QString *Ver)
{
    *Ver = ZpTestLibraryVersion(reinterpret_cast<const void *>(&GetVer));
}
#endif

#ifdef ZP_TEST_TYPE
ZP_MODULE_EXPORT std::uint8_t GetType()
{
    return ZP_TEST_TYPE;
}
#endif

ZP_MODULE_EXPORT void CreateDialog(TZpForm **Dialog)
{
    *Dialog = ZpTestLibraryDialog(QStringLiteral("Dialog " ZP_TEST_LIB));
}

ZP_MODULE_EXPORT void CreateFrame(TWinControl *Parent, TZpFrame **Frame)
{
#ifdef ZP_TEST_THROW_SECOND
    if (gFrames >= 1)
        throw std::runtime_error("second instance refused");
#endif
#ifdef ZP_TEST_THROW_OWN
    ZpTestLibraryRefuse();
#endif
    ++gFrames;
    *Frame = ZpTestLibraryFrame(Parent, QStringLiteral(ZP_TEST_LIB), cLiteralTexts);
}

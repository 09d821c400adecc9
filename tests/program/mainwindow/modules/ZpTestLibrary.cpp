// The module libraries of the main window's tests, one source built several ways: with or without
// "GetVer" and "GetType", as a tab, a sub-frame or a dialog, one whose "CreateFrame" throws from
// its second call on, one whose "CreateFrame" throws an exception of a class of its own, and one
// that hands the host only texts made of literals (its version, and on the frame message
// "literal" a debug and a Tamso log line and a hint). Each frame writes the frame messages it
// gets into the host's debug log as "<lib> msg <id>:<text>", so a test reads what reached which
// module.
#include "modules/ModuleSupport.h"

#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"

#include <stdexcept>

namespace {

// An exception class of the library's own: its destructor lives in the library.
class EModuleRefusal : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    ~EModuleRefusal() override { Note.clear(); }
    QString Note = QStringLiteral("refused by the module");
};

class TTestLibraryFrame : public TZpFrame
{
public:
    explicit TTestLibraryFrame(TComponent *AOwner) : TZpFrame(AOwner)
    {
        SetName(QStringLiteral(ZP_TEST_LIB));
        SetStateButton(TSetOfExStateButton{esbRefresh, esbExport});
        OnMessage = [this](TObject *, int Id, const QString &Text) {
#ifdef ZP_TEST_LITERAL_TEXTS
            if (Text == QLatin1String("literal")) {
                FceCMD(cs_cmdAppDebugAddToLog, QStringLiteral("Řádek modulu v protokolu"));
                FceCMD(cs_cmdAppTamsoAddToLog, QStringLiteral("Řádek modulu pro Tamso"));
                FceCMD(cs_cmdAppHintView, QStringLiteral("Nápověda modulu"));
                return;
            }
#endif
            FceCMD(cs_cmdAppDebugAddToLog, QStringLiteral(ZP_TEST_LIB " msg %1:%2").arg(Id).arg(Text));
        };
        OnCanClose = [this](TObject *, bool &Can) { Can = !Params()->ToStringList().contains(QStringLiteral("nezavirat")); };
    }
};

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
    *Ver = ZpModuleVersion(reinterpret_cast<const void *>(&GetVer));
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
    auto *F = new TZpForm(nullptr);
    F->SetCaption(QStringLiteral("Dialog " ZP_TEST_LIB));
    *Dialog = F;
}

ZP_MODULE_EXPORT void CreateFrame(TWinControl *Parent, TZpFrame **Frame)
{
#ifdef ZP_TEST_THROW_SECOND
    if (gFrames >= 1)
        throw std::runtime_error("second instance refused");
#endif
#ifdef ZP_TEST_THROW_OWN
    throw EModuleRefusal("refused");
#endif
    ++gFrames;
    auto *F = NewFrame<TTestLibraryFrame>(nullptr);
    F->SetParent(Parent);
    *Frame = F;
}

/*
 * Makes the frame and the dialog that a test library hands out, and throws its refusal. The
 * frame's constructor installs its handlers, so incoming messages go back out through FceCMD,
 * while closing depends on the frame's parameters. Both objects are created without an owner and
 * returned as raw pointers.
 */
#include "ZpTestLibraryFrame.h"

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
    // Destroying the exception runs code of this library, so a catcher must let go of it before
    // the library is unloaded.
    ~EModuleRefusal() override { Note.clear(); }
    QString Note = QStringLiteral("refused by the module");
};

class TTestLibraryFrame : public TZpFrame
{
public:
    TTestLibraryFrame(TComponent *AOwner, const QString &Lib, bool LiteralTexts) : TZpFrame(AOwner), FLib(Lib)
    {
        SetName(FLib);
        SetStateButton(TSetOfExStateButton{esbRefresh, esbExport});
        OnMessage = [this, LiteralTexts](TObject *, int Id, const QString &Text) {
            if (LiteralTexts && Text == QLatin1String("literal")) {
                FceCMD(cs_cmdAppDebugAddToLog, QStringLiteral("Řádek modulu v protokolu"));
                FceCMD(cs_cmdAppTamsoAddToLog, QStringLiteral("Řádek modulu pro Tamso"));
                FceCMD(cs_cmdAppHintView, QStringLiteral("Nápověda modulu"));
                return;
            }
            // Text goes in last, so a "%1" inside it stays as it came; "A", 5 and "x" give "A msg
            // 5:x".
            FceCMD(cs_cmdAppDebugAddToLog, QStringLiteral("%1 msg %2:%3").arg(FLib).arg(Id).arg(Text));
        };
        // Checked at each call: a whole entry equal to "nezavirat" sets Can to false.
        OnCanClose = [this](TObject *, bool &Can) { Can = !Params()->ToStringList().contains(QStringLiteral("nezavirat")); };
    }

private:
    QString FLib;
};

} // namespace

QString ZpTestLibraryVersion(const void *Anchor)
{
    return ZpModuleVersion(Anchor);
}

TZpForm *ZpTestLibraryDialog(const QString &Caption)
{
    auto *F = new TZpForm(nullptr);
    F->SetCaption(Caption);
    return F;
}

TZpFrame *ZpTestLibraryFrame(TWinControl *Parent, const QString &Lib, bool LiteralTexts)
{
    auto *F = NewFrame<TTestLibraryFrame>(nullptr, Lib, LiteralTexts);
    F->SetParent(Parent);
    return F;
}

void ZpTestLibraryRefuse()
{
    throw EModuleRefusal("refused");
}

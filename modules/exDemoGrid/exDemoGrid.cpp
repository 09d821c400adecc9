// The demo list of persons: the list from the server ("Demo_Seznam") behind the toolbar's
// export. The grid pages come with the data grids.
#include "modules/ModuleSupport.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/export/ZpDlgExport.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpFrame.h"
#include "platform/Application.h"
#include "platform/Messages.h"

namespace {

// The main window binds the carriers of a new query to its main wire when told of them.
constexpr UINT cWmDmCreate = 0x802E;

class TDemoGridFrame : public TZpFrame
{
public:
    explicit TDemoGridFrame(TComponent *AOwner)
        : TZpFrame(AOwner), Seznam(new TRudeIOServerMethodDataSet(this)), Export(new TZpDlgExport(this))
    {
        SetName(QStringLiteral("exDemoGrid"));
        SetStateButton(TSetOfExStateButton{esbRefresh, esbExport, esbFirst, esbLast, esbPrev, esbNext});
        SetMainDataSet(Seznam);
        Export->SetZpFrameForCommunication(this);
        OnDBRefresh = [this](TObject *) { Open(); };
        OnDBExport = [this](TObject *) { Export->Execute(); };
        OnAfterCreate = [this](TObject *) { Open(); };
    }

    // The list from the server, its filter and order applied there.
    void Open()
    {
        if (HWND Main = Application->MainFormHandle())
            ::SendMessage(Main, cWmDmCreate, WPARAM(static_cast<TObject *>(Seznam)), 0);
        Seznam->Close();
        TZpParams *P = Seznam->Params();
        P->Clear();
        P->CreateParam(ftWideString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("Demo_Seznam"));
        P->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(64);
        P->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsInteger(0);
        P->CreateParam(ftWideString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetAsString(QString());
        if (Seznam->RudeClientWire())
            Seznam->Open();
    }

    TRudeIOServerMethodDataSet *Seznam;
    TZpDlgExport *Export;
};

} // namespace

ZP_MODULE_EXPORT void GetVer(QString *Ver)
{
    *Ver = ZpModuleVersion(reinterpret_cast<const void *>(&GetVer));
}

ZP_MODULE_EXPORT std::uint8_t GetType()
{
    return 0;
}

ZP_MODULE_EXPORT void CreateFrame(TWinControl *Parent, TZpFrame **Frame)
{
    auto *F = NewFrame<TDemoGridFrame>(nullptr);
    F->SetParent(Parent);
    *Frame = F;
}

// A module library for the visual tests: it exports the entry points a module library has and
// makes a frame that answers the host's operations through typed commands, settings and buttons.
#include "package/dataset/MemoryDS.h"
#include "package/visual/ZpFrame.h"

namespace {

class TTestModuleFrame : public TZpFrame
{
public:
    explicit TTestModuleFrame(TComponent *AOwner) : TZpFrame(AOwner), Data(new TMemoryDS(this))
    {
        Data->FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
        Data->Open();
        for (int i = 1; i <= 3; ++i)
            Data->AppendRecord({i});
        Data->First();
        SetMainDataDrivenButtons(StateButtonSet(0x1FFF));
        SetMainDataSet(Data);
        SetDescription(QStringLiteral("Testovací modul"));
        OnSettingsLoad = [this](TObject *) { Counter = LoadIntSetting(QStringLiteral("Counter"), 10); };
        OnSettingsSave = [this](TObject *) { SaveIntSetting(QStringLiteral("Counter"), Counter); };
        OnDBRefresh = [this](TObject *) {
            ++Counter;
            SetLabel(QStringLiteral("obnoveno %1").arg(Counter));
        };
        OnDBPrint = [this](TObject *) { FceCMD(cs_cmdAppPrint, QStringLiteral("report"), Data); };
        OnMessage = [this](TObject *, int Id, const QString &Text) {
            FceCMD(cs_cmdAppDebugAddToLog, QStringLiteral("%1:%2").arg(Id).arg(Text));
        };
    }
    TMemoryDS *Data;
    int Counter = 0;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) void GetVer(QString *Ver)
{
    *Ver = QStringLiteral("29.1.0.7");
}

__attribute__((visibility("default"))) void CreateFrame(TWinControl *Parent, TZpFrame **Frame)
{
    auto *F = NewFrame<TTestModuleFrame>(Parent);
    F->SetParent(Parent);
    *Frame = F;
}
}

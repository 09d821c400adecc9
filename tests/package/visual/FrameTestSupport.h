#pragma once
// A test host for module frames: it wires a frame as the main window does (typed commands,
// settings kept in a map, toolbar changes counted) and a frame that logs every operation that
// reaches it, so that the order and reach of the host's operations can be read off one log.
#include "FormTestSupport.h"

#include "package/visual/ZpFrame.h"
#include "package/visual/ZpFormSeams.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <vector>

namespace FrameTest {

struct TCommand
{
    TCSCMD Fce;
    QString Params;
    TObject *Obj;
};

class TTestHost
{
public:
    void Wire(TZpFrame *Frame)
    {
        Frame->OnFceCMD = [this](TCSCMD Fce, const QString &P, TObject *O) {
            Commands.push_back({Fce, P, O});
            if (OnCommand)
                OnCommand(Fce, P);
        };
        Frame->OnUpdateStateButton = [this](TObject *) { ++ButtonUpdates; };
        Frame->OnLoadStrSetting = [this](const QString &Key) { return Settings.value(Key); };
        Frame->OnSaveStrSetting = [this](const QString &Key, const QString &Value) { Settings[Key] = Value; };
    }
    std::vector<TCommand> Commands;
    QMap<QString, QString> Settings;
    int ButtonUpdates = 0;
    std::function<void(TCSCMD, const QString &)> OnCommand;
};

// A frame that writes "<name>:<operation>" into a shared log for the operations it sees.
class TLogFrame : public TZpFrame
{
public:
    TLogFrame(TComponent *AOwner, const QString &Name, QStringList *Log, bool LogSettingsLoad = true)
        : TZpFrame(AOwner), FName(Name), FLog(Log)
    {
        auto Logger = [this](const char *What) { return [this, What](TObject *) { Add(What); }; };
        OnDBRefresh = Logger("Refresh");
        OnDBNew = Logger("New");
        OnDBError = Logger("Error");
        OnDBPrint = Logger("Print");
        OnSettingsSave = Logger("Save");
        if (LogSettingsLoad)
            OnSettingsLoad = Logger("Load");
        OnMessage = [this](TObject *, int Id, const QString &Text) { Add(QStringLiteral("Msg%1%2").arg(Id).arg(Text)); };
        OnCanClose = [this](TObject *, bool &CanClose) {
            Add("CanClose");
            if (Refuse)
                CanClose = false;
        };
    }
    void Add(const QString &What) { FLog->push_back(FName + u':' + What); }
    bool Refuse = false;

private:
    QString FName;
    QStringList *FLog;
};

// A tab strip double: tabs with IDs and visibility, the silent selection and the three events.
class TTabsDouble : public IZpCoolTabs
{
public:
    struct TTab
    {
        QString ID;
        bool Visible;
    };
    std::vector<TTab> Tabs;
    int Selected = -1;
    TZpCoolTabsCanChangeEvent CanChange;
    TZpCoolTabsChangeEvent Change, After;

    int TabCount() const override { return int(Tabs.size()); }
    Variant TabID(int Index) const override { return Variant(Tabs[size_t(Index)].ID); }
    bool TabVisible(int Index) const override { return Tabs[size_t(Index)].Visible; }
    int SelectedTabIndex() const override { return Selected; }
    Variant GetSelectedTabID() const override { return Selected < 0 ? Null() : TabID(Selected); }
    void SetSelTabIndexWithNoEvent(int Index) override { Selected = Index; }
    TZpCoolTabsCanChangeEvent CoolTabsOnCanChangePage() const override { return CanChange; }
    TZpCoolTabsChangeEvent CoolTabsOnChangeActivePage() const override { return Change; }
    TZpCoolTabsChangeEvent CoolTabsAfterChangePage() const override { return After; }
};

} // namespace FrameTest

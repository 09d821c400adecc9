#pragma once
// Host commands of a module frame: the codes that travel to the host with a parameter text and an
// optional object, and their fixed names, so that a command can be written as the first word of
// a menu item or a link and turned back into its code. The module-frame base TZpFrame: the one
// contract between the host (the main window) and a module (its operations are in
// ZpFrameHost.cpp, its settings routines in ZpFrameSettings.cpp).
#include "package/visual/ZpForm.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Sets.h"
#include "platform/StringList.h"
#include "platform/Variants.h"
#include "platform/VirtualKeys.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TCSCMD : std::uint8_t {
    cs_cmdNone,
    cs_cmdAppRepairSize,
    cs_cmdAppPost,
    cs_cmdAppClose,
    cs_cmdAppAbout,
    cs_cmdAppClearCache,
    cs_cmdAppDayTip,
    cs_cmdAppCharMap,
    cs_cmdAppDocButtonsView,
    cs_cmdAppDocListView,
    cs_cmdAppExplorer,
    cs_cmdAppExport,
    cs_cmdAppFind,
    cs_cmdAppRepaint,
    cs_cmdAppRefresh,
    cs_cmdAppUpdate,
    cs_cmdAppFullScreen,
    cs_cmdAppGetDate,
    cs_cmdAppGetDateTime,
    cs_cmdAppGetTime,
    cs_cmdAppHelp,
    cs_cmdModHelp,
    cs_cmdAppDlgSign,
    cs_cmdAppHintView,
    cs_cmdAppImport,
    cs_cmdAppISButtonView,
    cs_cmdAppISTreeDock,
    cs_cmdAppISTreeView,
    cs_cmdAppLock,
    cs_cmdAppResetCountDown,
    cs_cmdAppMail,
    cs_cmdAppNews,
    cs_cmdAppPreview,
    cs_cmdAppPrint,
    cs_cmdAppPrintFile,
    cs_cmdAppPrinterSetup,
    cs_cmdModPrintGetReportInfo,
    cs_cmdModPrintSetReportInfo,
    cs_cmdAppTamsoReconnect,
    cs_cmdAppSetup,
    cs_cmdAppSetLng,
    cs_cmdAppScanLng,
    cs_cmdAppSetFocus,
    cs_cmdAppToolsView,
    cs_cmdAppSetStatus,
    cs_cmdAppCardRead,
    cs_cmdAppDirLang,
    cs_cmdAppDirTemp,
    cs_cmdAppDirLib,
    cs_cmdAppDirExe,
    cs_cmdAppModInMenu,
    cs_cmdAppSetIcon,
    cs_cmdAppRunZephro,
    cs_cmdAppTaskOverlayIcon,
    cs_cmdAppTaskOverlayHint,
    cs_cmdAppTaskProgressValue,
    cs_cmdAppTaskProgressState,
    cs_cmdAppTaskProgressMax,
    cs_cmdAppGetLocalIP,
    cs_cmdAppGetLocalMAC,
    cs_cmdAppGetDBInfo,
    cs_cmdAppSessionID,
    cs_cmdOSVER,
    cs_cmdDBRefresh,
    cs_cmdDBSave,
    cs_cmdDBClose,
    cs_cmdDBDelete,
    cs_cmdDBFirst,
    cs_cmdDBLast,
    cs_cmdDBNew,
    cs_cmdDBNext,
    cs_cmdDBPrev,
    cs_cmdModClose,
    cs_cmdModGoto,
    cs_cmdModLoad,
    cs_cmdModRepaint,
    cs_cmdModRefresh,
    cs_cmdModSendMessage,
    cs_cmdModSendMessageWithoutOpen,
    cs_cmdModSendMessageWithoutSwitch,
    cs_cmdModIsOpen,
    cs_cmdModOpenList,
    cs_cmdModHistory,
    cs_cmdModIniRead,
    cs_cmdModIniWrite,
    cs_cmdModRight,
    cs_cmdMods,
    cs_cmdModSettingsLoad,
    cs_cmdModSettingsLoadFromDB,
    cs_cmdAppSettingsLoad,
    cs_cmdModSettingsSave,
    cs_cmdModSettingsSaveToDB,
    cs_cmdAppSettingsSave,
    cs_cmdModHelpParams,
    cs_cmdModHelpLink,
    cs_cmdAppTranslatorListen,
    cs_cmdModPrev,
    cs_cmdModNext,
    cs_cmdModNum,
    cs_cmdModSetIconIndex,
    cs_cmdModSetCaption,
    cs_cmdModSetCaptionIni,
    cs_cmdModSetDescription,
    cs_cmdModSetDescriptionIni,
    cs_cmdModGetIconIndex,
    cs_cmdModGetCaption,
    cs_cmdModGetCaptionIni,
    cs_cmdModGetDescription,
    cs_cmdModGetDescriptionIni,
    cs_cmdModActiveLibName,
    cs_cmdModLibName,
    cs_cmdModVer,
    cs_cmdModDBVer,
    cs_cmdModGetID,
    cs_cmdModSetDetailID,
    cs_cmdModGetDetailID,
    cs_cmdModDlgModal,
    cs_cmdModDock,
    cs_cmdLangCZ,
    cs_cmdLangEN,
    cs_cmdLangGE,
    cs_cmdDocLoad,
    cs_cmdDocSave,
    cs_cmdDocSaveData,
    cs_cmdDocExist,
    cs_cmdSignPDF,
    cs_cmdAppDebug,
    cs_cmdAppDebugWindow,
    cs_cmdAppDebugClearLog,
    cs_cmdAppDebugAddToLog,
    cs_cmdAppTamsoClearLog,
    cs_cmdAppTamsoAddToLog,
    cs_cmdAppErrorClearLog,
    cs_cmdAppErrorAddToLog,
    cs_cmdAppGetData,
    cs_cmdAppSendKey,
    cs_cmdAppRefreshTreeMenu,
    cs_cmdAppGetZephroVer,
    cs_cmdAppGetZephroDBVer,
    cs_cmdAppSnapShotCreate,
    cs_cmdAppSnapShotData,
    cs_cmdAppSnapShotClear,
    cs_cmdModSetFaculty,
    cs_cmdModGetPrintInfo,
    cs_cmdGetExportList,
    cs_cmdGetExportTemplate,
    cs_cmdAppOpenPortal,
    cs_cmdAppOpenPortalEx,
    cs_cmdAppOpenPortalBrowser,
    cs_cmdAppURL,
    cs_cmdCustom
};

inline constexpr int TCSCMDCount = 151;

// Entry n is the name of ordinal n.
extern const char *const TCSCMDstr[TCSCMDCount];

// The code of a name, letter case ignored (ASCII only); cs_cmdNone for a name not in the table.
TCSCMD FCECMD2Code(const QString &s);
// The name of a code; empty for a code outside the table.
QString Code2FCECMD(TCSCMD CSCMDCode);

// ---------------------------------------------------------------------------------------------

class IZpCoolTabs;
class TZpDataSet;
class TZpDataSource;
class TZpGraphicControl;
class TZpWinControl;

// The numbered frame messages (TZpFrame::SendMessage ids) between the host and module frames;
// the print processor's report events are 500 (mtPrintAfterPrint) to 509 (mtPrintStream).
inline constexpr int mtDBRefresh = 0;
inline constexpr int mtDBNew = 1;
inline constexpr int mtDBClose = 2;
inline constexpr int mtDBSave = 3;
inline constexpr int mtDBFirst = 4;
inline constexpr int mtDBLast = 5;
inline constexpr int mtDBPrev = 6;
inline constexpr int mtDBNext = 7;
inline constexpr int mtDBDelete = 8;
inline constexpr int mtDBPrint = 9;
inline constexpr int mtDBFind = 10;
inline constexpr int mtDBExport = 11;
inline constexpr int mtDBImport = 12;
inline constexpr int mtDBChParams = 13;
inline constexpr int mtDBPrintBefore = 14;
inline constexpr int mtDBPrintAfter = 15;
inline constexpr int mtDBPrintGetReportInfo = 16;
inline constexpr int mtDBReconnect = 102;
inline constexpr int mtDBDisconnect = 103;
inline constexpr int mtDBInfo = 104;
inline constexpr int mtSessionID = 105;
inline constexpr int mtShow = 200;
inline constexpr int mtGetModCaption = 201;
inline constexpr int mtGetModDescription = 202;
inline constexpr int mtGetModLibName = 203;
inline constexpr int mtGetModDBVer = 204;
inline constexpr int mtGetModVer = 205;
inline constexpr int mtGetModID = 206;
inline constexpr int mtModActivated = 207;
inline constexpr int mtModDeactivated = 208;
inline constexpr int mtAppActivated = 209;
inline constexpr int mtAppDeactivated = 210;
inline constexpr int mtMainFormActivated = 211;
inline constexpr int mtMainFormDeactivated = 212;
inline constexpr int mtGetModIconIndex = 213;
inline constexpr int mtDBRefreshTempPrava = 214;
inline constexpr int mtAppModInMenu = 215;
inline constexpr int mtGetModActiveLibName = 216;
inline constexpr int mtLngChange = 217;
inline constexpr int mtLngScan = 218;
inline constexpr int mtGetModDetailID = 219;
inline constexpr int mtGetModCaptionIni = 220;
inline constexpr int mtImageLogoDabrel = 301;
inline constexpr int mtImageRektorat = 302;
inline constexpr int mtDate = 304;
inline constexpr int mtDateTime = 305;
inline constexpr int mtTime = 306;
inline constexpr int mtOSVer = 307;
inline constexpr int mtZephroVer = 308;
inline constexpr int mtZephroDBVer = 309;
inline constexpr int mtDoc = 310;
inline constexpr int mtCardRead = 312;
inline constexpr int mtBarCodeRead = 313;
inline constexpr int mtExportList = 314;
inline constexpr int mtExportTemplate = 315;
inline constexpr int mtAppOpenPortalBrowser = 318;
inline constexpr int mtImageSnapShot = 319;
inline constexpr int mtLocalIP = 320;
inline constexpr int mtLocalMAC = 321;
inline constexpr int mtModRight = 322;
inline constexpr int mtMods = 323;
inline constexpr int mtLogoOrko = 324;
inline constexpr int mtModOpened = 325;
inline constexpr int mtModClosed = 326;
inline constexpr int mtIni = 400;
inline constexpr int mtIsOpen = 401;
inline constexpr int mtOpenList = 402;
inline constexpr int mtDirExe = 403;
inline constexpr int mtDirLib = 404;
inline constexpr int mtDirTemp = 406;
inline constexpr int mtPrintAfterPrint = 500;
inline constexpr int mtPrintStream = 509;
inline constexpr int mtSignPDF = 600;
inline constexpr int mtSignPDFInfo = 601;
inline constexpr int mtPrintInfo = 809;
inline constexpr int mtDBUser = 1000;

// The host's toolbar command buttons; the set is a 16-bit word, bit n for ordinal n.
enum TExStateButton {
    esbRefresh,
    esbNew,
    esbClose,
    esbSave,
    esbFirst,
    esbLast,
    esbPrev,
    esbNext,
    esbDelete,
    esbPrint,
    esbFind,
    esbExport,
    esbImport
};
using TSetOfExStateButton = TSet<TExStateButton>;
inline std::uint16_t StateButtonWord(TSetOfExStateButton Value) { return std::uint16_t(Value.ToInt()); }
inline TSetOfExStateButton StateButtonSet(std::uint16_t Word) { return TSetOfExStateButton::FromInt(Word & 0x1FFF); }

class TZpFrame;

// (TZpMessageEvent: the application object already names its own message event TMessageEvent.)

using TZpMessageEvent = std::function<void(TObject *Sender, int Id, const QString &Text)>;
// The data travel as a package object; the receiver checks its class (dynamic_cast).
using TMessageDataEvent = std::function<void(TObject *Sender, int Id, TObject *Data)>;
using TMessageTextEvent = std::function<void(TObject *Sender, const QString &Text)>;
using TExShortCutEvent =
    std::function<void(TObject *Sender, TShortCut ShortCut, std::uint16_t Key, TShiftState Shift, bool &ShortCutUsed)>;
using TEventFceCMD = std::function<void(TCSCMD Fce, const QString &Params, TObject *ObjParam)>;
using TEventLoadStrSetting = std::function<QString(const QString &Key)>;
using TEventSaveStrSetting = std::function<void(const QString &Key, const QString &Value)>;
using TConfigTreeGetEvent = std::function<void(TObject *Sender, QString &ConfigTreeStr)>;
using TConfigFrameCreateEvent = std::function<void(TObject *Sender, const QString &ConfigFrameStr, TZpFrame *&ConfigFrame)>;
using TEventDBPrintBeforeWithPrintInfo = std::function<void(TObject *Sender, const QString &PrintInfoStr)>;
using TEventDBPrintUpdateActualValues =
    std::function<void(TObject *Sender, const QString &PrintInfoStr, QString &PrintValuesActualStr)>;

QString ZpBoolToStr(bool Value);
// Value as an integer is not 0; Default when Value is not an integer.
bool ZpStrToBool(const QString &Value, bool Default);

class TZpFrame : public TFrame, public IZpFrame, public TZpFormFrameCommon
{
    ZP_CLASSNAME(TZpFrame)
public:
    explicit TZpFrame(TComponent *AOwner);
    TZpFrame(TWinControl *AParent, TComponent *AOwner);
    ~TZpFrame() override;

    // A frame of class T placed in AParent for the language scan: OnLngScan, then translation.
    template <class T>
    static T *CreateForLngScan(TWinControl *AParent, TComponent *AOwner)
    {
        T *Frame = new T(AParent, AOwner);
        if (Frame->OnLngScan)
            Frame->OnLngScan(Frame);
        Frame->RequestTranslation();
        return Frame;
    }

    // OnCreate (its exception ends the construction), then the colour scheme; the code that makes
    // the frame runs it once its constructors finished (NewFrame does).
    virtual void AfterConstruction();
    // OnDestroy; an exception from it goes to the application's handler.
    virtual void BeforeDestruction();

    // ---- operations the host calls
    void DBError();
    void DBDisconnect();
    void DBReconnect();
    void DBRefresh();
    void DBNew();
    void DBClose();
    void DBSave();
    void DBFirst();
    void DBLast();
    void DBPrev();
    void DBNext();
    void DBDelete();
    void DBPrint();
    void DBPrintBefore();
    void DBPrintAfter();
    void DBPrintBeforeMultiple(const QString &PrintInfoStr);
    void DBPrintAfterMultiple(const QString &PrintInfoStr);
    void DBPrintBeforeSingleFile(const QString &PrintInfoStr);
    void DBPrintAfterSingleFile(const QString &PrintInfoStr);
    void DBPrintBeforeSingle(const QString &PrintInfoStr);
    void DBPrintAfterSingle(const QString &PrintInfoStr);
    void DBPrintUpdateActualValues(const QString &PrintInfoStr, QString &PrintValuesActualStr);
    void DBExport();
    void DBImport();
    void DBFind();
    void SettingsSave();
    void SettingsLoad();
    void SendMessage(int Id, const QString &Text);
    void SendMessageData(int Id, TObject *Data);
    void CardRead(const QString &Text);
    void BarCodeRead(const QString &Text);
    void AfterCreate();
    // The caller presets CanClose to True; handlers refuse by setting it False. Settings are
    // saved in every case.
    void CanClose(bool &CanClose);
    void DoShortCut(TShortCut ShortCut, std::uint16_t Key, TShiftState Shift, bool &ShortCutUsed);
    void ConfigTreeGet(QString &ConfigTreeStr);
    void ConfigFrameCreate(const QString &ConfigFrameStr, TZpFrame *&ConfigFrame);

    // ---- host commands
    void FceCMD(TCSCMD Fce, const QString &Params = QString(), TObject *ObjParam = nullptr);
    // A command started by a dialog: the host's numbered answers reach the dialog first.
    void CallFceCmdForZpForm(TZpForm *Sender, TCSCMD Fce, const QString &Params = QString(),
        TObject *ObjParam = nullptr);
    void RefreshScreen();
    void SetLabel(const QString &Text);

    // ---- sub-frames
    TZpFrame *ActiveSubFrame() const { return FActiveSubFrame; }
    void SetActiveSubFrame(TZpFrame *Value);
    void AddSecondarySubFrame(TZpFrame *SecondarySubFrame, bool Active);
    int GetSecondarySubFrameIndex(const Variant &SecondarySubFrameValue) const;
    void SetSecondarySubFrameActivity(const Variant &SecondarySubFrameValue, bool Active);
    void SetSecondarySubFrameActivityByIndex(int SecondarySubFrameIndex, bool Active);
    TZpFrame *GetSecondarySubFrame(const Variant &SecondarySubFrameValue) const;
    TZpFrame *GetSecondarySubFrameByIndex(int SecondarySubFrameIndex) const;
    void DeleteSecondarySubFrame(const Variant &SecondarySubFrameValue);
    void DeleteSecondarySubFrameByIndex(int SecondarySubFrameIndex);
    int SecondarySubFrameCount() const { return int(FSecondarySubFrames.size()); }
    // The entry's mark: "1"/"0" (active or not) and "*"/"!" (settings loaded or pending).
    QString SecondarySubFrameMark(int Index) const;

    // ---- navigation
    static TZpFrame *GetParentZpFrameOf(TControl *Control);
    static TZpForm *GetParentZpFormOf(TControl *Control);
    TZpFrame *ParentZpFrame() { return GetParentZpFrameOf(this); }
    TZpFrame *MainZpFrame();
    TZpForm *ParentZpForm() { return GetParentZpFormOf(this); }
    TCustomForm *GetParentZpForm() override;
    TControl *ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) override
    {
        return TZpFormFrameCommon::ControlAtScreenPos(ScreenPos, AllowDisabled, AllowWinControls, AllLevels);
    }

    // ---- buttons
    TSetOfExStateButton StateButton() const { return FStateButton; }
    void SetStateButton(TSetOfExStateButton Value);
    TSetOfExStateButton StateButtonNotVisible() const { return FStateButtonNotVisible; }
    void SetStateButtonNotVisible(TSetOfExStateButton Value);
    TZpDataSet *MainDataSet() const { return FMainDataSet; }
    void SetMainDataSet(TZpDataSet *Value);
    TSetOfExStateButton MainDataDrivenButtons() const { return FMainDataDrivenButtons; }
    void SetMainDataDrivenButtons(TSetOfExStateButton Value);
    void UpdateButtonsByDataSource();

    // ---- settings, through the host's callbacks
    void SaveStrSetting(const QString &SetName, const QString &Value);
    QString LoadStrSetting(const QString &SetName);
    void SaveBoolSetting(const QString &SetName, bool Value);
    bool LoadBoolSetting(const QString &SetName, bool DefValue);
    void SaveIntSetting(const QString &SetName, int Value);
    int LoadIntSetting(const QString &SetName, int DefValue);
    void SaveFloatSetting(const QString &SetName, double Value);
    double LoadFloatSetting(const QString &SetName, double DefValue);
    void SaveComponent(const QString &SetName, TZpWinControl *Component);
    void SaveComponent(const QString &SetName, TZpGraphicControl *Component);
    void LoadComponent(const QString &SetName, TZpWinControl *Component);
    void LoadComponent(const QString &SetName, TZpGraphicControl *Component);
    void SaveCoolTabIdx(const QString &SetName, IZpCoolTabs *CoolTabs);
    void LoadCoolTabIdx(const QString &SetName, IZpCoolTabs *CoolTabs, const QString &DefaultTabID);

    // ---- properties
    const QString &Ver() const { return FVer; }
    void SetVer(const QString &Value) { FVer = Value; }
    const QString &Caption() const { return FCaption; }
    // Before AfterCreate the caption and description also become the defaults.
    void SetCaption(const QString &Value);
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &Value);
    const QString &DefaultCaption() const { return FDefCaption; }
    void SetDefaultCaption(const QString &Value) { FDefCaption = Value; }
    const QString &DefaultDescription() const { return FDefDescription; }
    void SetDefaultDescription(const QString &Value) { FDefDescription = Value; }
    const Variant &Value() const { return FValue; }
    void SetValue(const Variant &Value);
    TStringList *Params() const { return FParams.get(); }
    void SetParams(const TStrings *Value);
    TMainMenu *MainMenu() const { return FMainMenu; }
    void SetMainMenu(TMainMenu *Value) { FMainMenu = Value; }
    TCustomForm *FormMain() const { return FFormMain; }
    void SetFormMain(TCustomForm *Value) { FFormMain = Value; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
    bool InitDone() const { return FInitDone; }

    void Notification(TComponent *AComponent, TOperation Operation) override;
    void WndProc(TMessage &Message) override;
    void SetParent(TWinControl *AParent) override;
    void Recolor() override;

    // ---- the host's callbacks
    TEventFceCMD OnFceCMD;
    TNotifyEvent OnUpdateStateButton;
    TEventLoadStrSetting OnLoadStrSetting;
    TEventSaveStrSetting OnSaveStrSetting;

    // ---- the module's events
    TZpMessageEvent OnMessage;
    TNotifyEvent OnLngScan;
    TMessageDataEvent OnMessageData;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnDBError, OnDBReconnect, OnDBDisconnect, OnDBRefresh, OnDBNew, OnDBClose, OnDBSave, OnDBFirst,
        OnDBlast, OnDBPrev, OnDBNext, OnDBDelete, OnDBPrint, OnDBPrintBefore, OnDBPrintAfter;
    TEventDBPrintBeforeWithPrintInfo OnDBPrintBeforeMultiple, OnDBPrintAfterMultiple, OnDBPrintBeforeSingleFile,
        OnDBPrintAfterSingleFile, OnDBPrintBeforeSingle, OnDBPrintAfterSingle;
    TEventDBPrintUpdateActualValues OnDBPrintUpdateActualValues;
    TNotifyEvent OnDBFind, OnDBImport, OnDBExport;
    TNotifyEvent OnAfterCreate;
    TNotifyEvent OnSettingsSave, OnSettingsLoad;
    TCloseQueryEvent OnCanClose;
    TExShortCutEvent OnExShortCut;
    TMessageTextEvent OnCardRead, OnBarCodeRead;
    TConfigTreeGetEvent OnConfigTreeGet;
    TConfigFrameCreateEvent OnConfigFrameCreate;

protected:
    void Loaded() override;
    void ZephroStyleSet() override { Invalidate(); }

private:
    struct TSecondaryEntry
    {
        QString Mark;
        TZpFrame *Frame;
    };
    using TFrameOp = void (TZpFrame::*)();
    using TTextOp = void (TZpFrame::*)(const QString &);
    void ReadWhileActive(TMessageTextEvent TZpFrame::*Event, TTextOp Op, const QString &Text);
    enum class TReach { None, Active, All };
    // The own event, the data-driven step, the active sub-frame, then the secondary ones.
    void Run(const TNotifyEvent &Event, TFrameOp Op, TReach Secondary);
    // The active sub-frame, then the secondary ones that Secondary reaches, last to first.
    void EachSubFrame(TReach Secondary, const std::function<void(TZpFrame *)> &Op);
    void DataStep(TExStateButton Button, const std::function<void(TZpDataSet *)> &Step);
    void Wire(TZpFrame *F);
    void SubFrameStateButtons(TObject *Sender);
    void ForgetSubFrame(TComponent *F);
    // A toolbar set: stored and announced unless unchanged after it was applied once.
    void ApplyStateSet(TSetOfExStateButton &Field, bool &Applied, TSetOfExStateButton Value);
    template <class TControlClass>
    void LoadComponentOf(const QString &SetName, TControlClass *Component);

    bool FInitDone = false;
    bool FInitializedMainDS = false;
    bool FInitializedStateButton = false;
    bool FInitializedStateButtonNotVisible = false;
    QString FVer;
    QString FCaption;
    QString FDescription;
    QString FDefCaption;
    QString FDefDescription;
    TZpFrame *FActiveSubFrame = nullptr;
    std::vector<TSecondaryEntry> FSecondarySubFrames;
    std::unique_ptr<TZpDataSource> FPomDataSource;
    TZpDataSet *FMainDataSet = nullptr;
    TSetOfExStateButton FMainDataDrivenButtons{esbFirst, esbLast, esbPrev, esbNext};
    Variant FValue;
    TMainMenu *FMainMenu = nullptr;
    TCustomForm *FFormMain = nullptr;
    std::unique_ptr<TStringList> FParams;
    TSetOfExStateButton FStateButton{esbRefresh};
    TSetOfExStateButton FStateButtonNotVisible;
    int FPixelsPerInch = 0;
    TZpForm *FZpFormCallBack = nullptr;
    TZpFrame *FGetMainZpFrameCache = nullptr;
    bool FConstructed = false;
    bool FDestroyDone = false;
};

// Makes a frame and runs AfterConstruction (OnCreate and the colour scheme). The frame and the
// controls its constructors make are built at 96 DPI, the DPI their sizes are given in, and the
// finished tree is then scaled to the screen's DPI in one step (a frame made while another is
// being built is scaled with that one).
template <typename T, typename... Args>
T *NewFrame(Args &&...args)
{
    const bool Outermost = !TControl::TDesignPPIScope::Open();
    T *Frame = nullptr;
    {
        TControl::TDesignPPIScope Design;
        Frame = new T(std::forward<Args>(args)...);
    }
    if (Outermost)
        Frame->ScaleForPPI(Screen->PixelsPerInch());
    Frame->AfterConstruction();
    return Frame;
}

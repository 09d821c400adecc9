#pragma once
// The package core: the one per-process object that every package form and control shares
// (registered forms, DPI entries and zoom, the core font, the icon-strip loader settings, the
// repaint tracking of live controls, the active theme and the host's link and photo events),
// and the DPI entries that scale 96-DPI design sizes and convert the "*" settings sizes.
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TControl;
class TTimer;
class TZpCore;
class TZpDPIInfo;
class TZpImageList;
class TZpTheme;
using TZpThemeClass = TClassOf<TZpTheme>;

ZP_DECLARE_EXCEPTION(EZpCore, Exception);

using TExecuteAnchorEvent = std::function<void(TObject *Sender, const QString &URL)>;
using TPhotoInfo = std::function<void(TObject *Sender)>;
// Icon-strip loader callbacks for one source size: when the host's strip last changed and its
// hash (false: unknown), and the strip's PNG bytes (false: fetching failed).
using TProcGetNewDataDateTimeAndHash =
    std::function<bool(int SizeFrom, QDateTime &NewDataDateTime, QString &NewDataHash)>;
using TProcGetNewData = std::function<bool(int SizeFrom, QByteArray &NewData)>;

enum THint_ShowMode { hsmNone, hsmHint, hsmTooltip };
enum TLoadImageListMode { lilmNormal, lilmGoUp, lilmGoDown };
enum TCoreFontType { cftProportional, cftNonProportional };
enum TCoreFontPurpose { cfpTextValue, cfpTextHint };

// What the core needs of package forms, hint windows, frames, controls and their parts: each
// overrides what applies to it. A form or hint window answers with the entry it keeps; a frame,
// control, caption, drawer, painter or label with the entry of what it belongs to.
class TZpCoreClient
{
public:
    virtual ~TZpCoreClient() = default;
    // nullptr: the core falls back to its rules for plain controls and objects.
    virtual TZpDPIInfo *ZpCoreGetDPIInfo() { return nullptr; }
    // Registered forms and hint windows pick their new DPI entry here.
    virtual void ZpCoreDPIChanged() {}
    // Windowed package controls repaint the focused look only after losing the focus; true when
    // the object took care of it.
    virtual bool ZpCoreInvalidateIfLostFocus() { return false; }
    // Windowed package controls convert with their unchanged platform conversion; true when done.
    virtual bool ZpCoreOriginalScreenToClient(TPoint &) { return false; }
};

class TZpDPIInfo : public TObject
{
    ZP_CLASSNAME(TZpDPIInfo)
public:
    static constexpr int DPIDesign = 96;
    static constexpr int PrecalculatedCount = 450;

    // aDPI <= 0: the system DPI.
    TZpDPIInfo(TZpCore *aParentCore, int aDPI);
    ~TZpDPIInfo() override;

    int GetDPIBase() const { return FDPIBase; }
    static int GetDPIDesign() { return DPIDesign; }
    int GetDPIActual() const { return FOverridenDPIActual; }
    double GetDPIResize() const { return FDPIResize; }
    int GetDPIpix(int pix) const;
    int GetDPIpxForImageListType(int ilt) const;
    int GetDPIpxForImageListType(TCoreImageListType ilt) const { return GetDPIpxForImageListType(int(ilt)); }

    int DPIBase() const { return GetDPIBase(); }
    int DPIActual() const { return GetDPIActual(); }
    double DPIResize() const { return GetDPIResize(); }
    int DPIpix(int pix) const { return GetDPIpix(pix); }

    // The entry's core image list of that size class; ForFill clears it first.
    TZpImageList *GetCoreZpImageList(TCoreImageListType ImageListType, bool ForFill);
    TZpImageList *iGetCoreZpImageListSpecial(TCoreImageListType ImageListType);

    // Changes the DPI all scaling uses; the base DPI, metrics and image lists stay. EZpCore for
    // a DPI below 1.
    void OverrideDPI(int NewDPIValue);

    // Core font: the core's override when it has one, else the system font of this entry.
    void GetCoreFontNameAndHeight(QString &Name, int &Height) const;
    int GetCoreFontHeight() const;
    void SetFontToCoreFont(TFont *Font) const;
    void RepairFont(TFont *Font) const;
    void SetLogFontToCoreFont(TLogFont &LogFont) const;
    int GetCoreFontHeightByTM() const { return FSystemFontMetrics.tmHeight; }
    TTextMetric GetCoreFontTM() const { return FSystemFontMetrics; }
    const QString &SystemFontName() const { return FSystemFontName; }
    double SystemFontSize() const { return FSystemFontSize; }

    // "*" settings sizes: device pixels of this entry <-> values at 96 DPI.
    double GetSettPix2DPI96f(int pix) const;
    int GetSettPix2DPI96i(int pix) const;
    QString GetSettPix2DPI96(int pix) const;
    int GetSettDPI962Pix(const QString &Text, int DefaultIn96DPI) const;
    int GetSettDPI962Pixi(double Value) const;

    // Reads the system DPI and icon-title font; a failed font request gives "MS Sans Serif" 8.25.
    static void GetSystemFontAndDPI(int &SystemDPI, QString &SystemFontName, double &SystemFontSize);
    // Replaces what GetSystemFontAndDPI reports for entries created afterwards (tests, a setting);
    // an empty name restores the system's answer.
    static void OverrideSystemFontAndDPI(int SystemDPI, const QString &SystemFontName, double SystemFontSize);
    void DetectSystemFontAndDPI(int aDPI);
    void RecalcPrecalculatedValues();
    void CreateCoreZpImageList();
    void FreeCoreZpImageList();
    // Fills the core list of that class from the icon strips with the core's loader settings;
    // true when it was loaded. Without a cache path the list stays empty (sized ImageListSize).
    bool LoadImageList(TCoreImageListType ImageListType, int ImageListSize, TLoadImageListMode Mode = lilmNormal,
        int BaseSizeIndex = 0);
    // The 16, 24 and 64 lists at this entry's sizes; a list that cannot be loaded stays empty.
    void LoadAllImageLists();

private:
    void ChosenFont(QString &Name, double &Size) const;

    TZpCore *FParentCore = nullptr;
    TFormatSettings FFloatFormatSetting;
    int FDPIBase = 96;
    int FOverridenDPIActual = 96;
    QString FSystemFontName;
    double FSystemFontSize = 8.25;
    TTextMetric FSystemFontMetrics;
    double FDPIResize = 1.0;
    int FDPIValuesArray[PrecalculatedCount + 1] = {};
    TZpImageList *FImageList16 = nullptr;
    TZpImageList *FImageList24 = nullptr;
    TZpImageList *FImageList64 = nullptr;
};

class TZpCore : public TObject
{
    ZP_CLASSNAME(TZpCore)
public:
    TZpCore();
    ~TZpCore() override;

    TExecuteAnchorEvent OnExecuteAnchor;
    TPhotoInfo OnPhotoInfo;

    // A click on a link in any package text: the host's handler decides when it is set;
    // otherwise only http, https and mailto links are opened, others are refused (and logged).
    void ExecuteAnchor(TObject *Sender, const QString &URL);
    void PhotoInfo(TObject *Sender);

    TZpDPIInfo *GetDPIInfoForDPI(int aDPI);
    TZpDPIInfo *GetDPIInfo(TObject *Sender);
    int DPIInfoCount() const { return int(FDPIInfoList.size()); }
    TZpDPIInfo *DPIInfo(int Index) const { return FDPIInfoList.at(size_t(Index)).get(); }

    double Zoom() const { return FZoom; }
    // EZpCore for a zoom that is not a positive number.
    void SetZoom(double NewZoom);

    void SetCoreFontNameAndSize(const QString &CoreFontName, double CoreFontSize);
    const QString &OverridenSystemFontName() const { return FOverridenSystemFontName; }
    double OverridenSystemFontSize() const { return FOverridenSystemFontSize; }

    void SetupImageListLoader(const QString &CachePath, const QString &CacheFilePrefix,
        const QString &CacheFilePostfix, TProcGetNewDataDateTimeAndHash ProcGetNewDataDateTimeAndHash,
        TProcGetNewData ProcGetNewData);
    void SetupImageListLoaderDefault(TProcGetNewDataDateTimeAndHash ProcGetNewDataDateTimeAndHash,
        TProcGetNewData ProcGetNewData);
    const QString &ImageListLoaderCachePath() const { return FImageListLoaderCachePath; }
    const QString &ImageListLoaderCacheFilePrefix() const { return FImageListLoaderCacheFilePrefix; }
    const QString &ImageListLoaderCacheFilePostfix() const { return FImageListLoaderCacheFilePostfix; }
    const TProcGetNewDataDateTimeAndHash &ImageListLoaderProcGetNewDataDateTimeAndHash() const
    {
        return FImageListLoaderProcGetNewDataDateTimeAndHash;
    }
    const TProcGetNewData &ImageListLoaderProcGetNewData() const { return FImageListLoaderProcGetNewData; }

    // The active theme (owned): a TZpThemeBasic from the start. A new theme class replaces it;
    // a null class changes nothing.
    TZpTheme *GetActiveTheme() const { return FActiveTheme.get(); }
    void SetActiveTheme(TZpThemeClass NewThemeClass);

    TControl *GetObjDefault(TObject *Form) const;
    void SetObjDefault(TObject *Form, TControl *NewValue);
    TObject *ObjFocused() const { return FObjFocused; }
    void SetObjFocused(TObject *NewValue);
    TObject *ObjWithMouseIn() const { return FObjWithMouseIn; }
    void SetObjWithMouseIn(TObject *NewValue);
    const TRect &ObjWithMouseInHoldRect() const { return FObjWithMouseInHoldRect; }
    void SetObjWithMouseInHoldRect(const TRect &Value) { FObjWithMouseInHoldRect = Value; }
    std::vector<TObject *> &ObjBlinking() { return FObjBlinking; }
    bool BlinkState() const { return FBlinkState; }

    // Its canvas is the measuring canvas of the DPI entries.
    TBitmap32 *TempBMP() const { return FTempBMP.get(); }
    TColor ColorRecordSelected() const { return FColorRecordSelected; }
    TColor ColorRecordGrayed() const { return FColorRecordGrayed; }

    void RegisterNewZpForm(TObject *Frm);
    const std::vector<TObject *> &ZpFormList() const { return FZpFormList; }
    void RemoveFromStructures(TObject *Control);

    void DoDPIChanged();
    void DoInvalidate();
    void DoInvalidateWinControl(TObject *aWinControl);
    void CallInvalidateOnObject(TObject *Obj);
    void CallInvalidateIfLostFocusOnObject(TObject *Obj);
    void TimerProcStyle(TObject *Sender);
    TTimer *Timer() const { return FTimer.get(); }

private:
    int DefaultIndex(TObject *Form) const;
    void RemoveDefaultAt(int Index);
    void TickFailed(const char *What, const std::exception &E);

    std::vector<TObject *> FObjBlinking;
    std::vector<TObject *> FObjDefaultForm;
    std::vector<TControl *> FObjDefaultCtrl;
    TObject *FObjFocused = nullptr;
    TObject *FObjWithMouseIn = nullptr;
    TRect FObjWithMouseInHoldRect;
    std::unique_ptr<TTimer> FTimer;
    bool FBlinkState = false;
    std::vector<TObject *> FZpFormList;
    std::unique_ptr<TZpTheme> FActiveTheme;
    std::unique_ptr<TBitmap32> FTempBMP;
    TColor FColorRecordSelected = 0xFBD69A;
    TColor FColorRecordGrayed = 0xDDDDDD;
    QString FOverridenSystemFontName;
    double FOverridenSystemFontSize = 9.0;
    QString FImageListLoaderCachePath;
    QString FImageListLoaderCacheFilePrefix;
    QString FImageListLoaderCacheFilePostfix;
    TProcGetNewDataDateTimeAndHash FImageListLoaderProcGetNewDataDateTimeAndHash;
    TProcGetNewData FImageListLoaderProcGetNewData;
    std::vector<std::unique_ptr<TZpDPIInfo>> FDPIInfoList;
    double FZoom = 1.0;
};

// The package core; created on first use unless aForDestroy, which may give nullptr.
TZpCore *GetZpCore(bool aForDestroy = false);
// Frees the core (the package's unload; tests that need a fresh core).
void FreeZpCore();

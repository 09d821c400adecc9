#pragma once
// The form base TZpForm of every window of the system, and what forms and module frames share:
// the colour scheme TZephroStyle that the main form hands out (with its change link), the
// translation request TRecTrConst, the recolouring of owned components by their Tag, the typed
// exchange of objects with the main form (WM_APP+8/9, +35, +36), and TZpFormFrameCommon, the part
// that forms and frames both carry (scheme, translation, DPI accessors, value operations).
#include "package/visual/ZpCore.h"
#include "package/visual/ZpUDef.h"
#include "package/visual/ZpValueOperations.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"
#include "platform/Messages.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TZephroStyle;
class TZpImageList;

// Messages between package forms or frames and the application's main form.
constexpr UINT WM_ZP_STYLE_QUERY = WM_APP + 8;   // wParam: the asking window's handle
constexpr UINT WM_ZP_STYLE_ANSWER = WM_APP + 9;  // wParam: the scheme (a TZephroStyle) or 0
constexpr UINT WM_ZP_TRANSLATE_OBJECT = WM_APP + 35; // wParam: the form or frame to translate
constexpr UINT WM_ZP_TRANSLATE_TEXT = WM_APP + 36;   // wParam: a TRecTrConst, translated in place
constexpr UINT WM_ZP_AFTER_SHOW = WM_APP + 38;   // posted by a form to itself after a show

// Objects travel in wParam of the messages above only as package objects: the sender hands a
// TObject, the receiver gets it back only when it is of the class it expects (module libraries
// share the package's classes, so the check holds across them); anything else reads as nullptr.
LRESULT ZpSendObjectMessage(HWND Wnd, UINT Msg, TObject *Obj);
template <class T>
T *ZpMessageObject(const TMessage &Message)
{
    return dynamic_cast<T *>(reinterpret_cast<TObject *>(Message.WParam));
}
// The object of a WM_APP+35 request: a package form or module frame, nullptr for anything else.
TWinControl *ZpMessageFormOrFrame(const TMessage &Message);
// The main form's window when the application has a main form (and, with Alive, while it is not
// being destroyed); 0 otherwise.
HWND ZpMainFormHandle(bool Alive);

// ---------------------------------------------------------------------------------------------

class TZephroStyleChangeLink : public TObject
{
    ZP_CLASSNAME(TZephroStyleChangeLink)
public:
    ~TZephroStyleChangeLink() override;
    // Fires OnChange with the scheme the link is registered with.
    virtual void Change();
    TZephroStyle *Sender() const { return FSender; }
    TNotifyEvent OnChange;

private:
    friend class TZephroStyle;
    TZephroStyle *FSender = nullptr;
};

// The shared colour scheme; ColZephroModul is the colour of components tagged 4.
class TZephroStyle : public TComponent
{
    ZP_CLASSNAME(TZephroStyle)
public:
    static constexpr TColor DefColZephroModul = TColor(0xE2ABB5);
    explicit TZephroStyle(TComponent *AOwner = nullptr);
    ~TZephroStyle() override;

    void RegisterChanges(TZephroStyleChangeLink *Value);
    void UnRegisterChanges(TZephroStyleChangeLink *Value);
    // Every registered link in order, then OnChange (not while loading or being destroyed).
    void Change();
    TColor ColZephroModul() const { return FColZephroModul; }
    void SetColZephroModul(TColor Value);
    int ClientCount() const { return int(FClients.size()); }
    TNotifyEvent OnChange;

private:
    std::vector<TZephroStyleChangeLink *> FClients;
    TColor FColZephroModul = DefColZephroModul;
};

// One translation request to the main form: Text goes in as the Czech source and comes back
// translated (unchanged when the main form has no translation).
class TRecTrConst : public TObject
{
    ZP_CLASSNAME(TRecTrConst)
public:
    ~TRecTrConst() override { Modul = trmAuto; }
    TTranslateModul Modul = trmAuto;
    QString Nazev;
    QString Text;
    TObject *AObject = nullptr;
};

// The no-colour sentinel that GetTagColor answers without a scheme.
constexpr TColor ZpNoTagColor = TColor(0x1FFFFFFF);
TColor GetTagColor(std::intptr_t Tag, TZephroStyle *Style);
// Recolours the components Control owns by their Tag (not those tagged -1, nor what nested
// frames own); nothing without a scheme.
void Recoloring(TComponent *Control, TZephroStyle *Style);

// ---------------------------------------------------------------------------------------------

// What a form and a module frame both carry. Self is the form or frame itself.
class TZpFormFrameCommon
{
public:
    TZpFormFrameCommon(TWinControl *Self, bool WithTrConst);
    virtual ~TZpFormFrameCommon();

    // Translation of one text through the main form (WM_APP+36); the source without a main form
    // or a translation record. With Args the translated text is a format filled in safely: "%s"
    // and "%d" (an integer only) take the arguments in order, and a format that does not fit the
    // arguments gives "".
    QString Tr(const QString &Original, const QString &Nazev = QString());
    QString Tr(const QString &Original, const QStringList &Args, const QString &Nazev = QString());
    TRecTrConst *TrConst() const { return FTrConst.get(); }
    TTranslateType TranslateType() const { return FTranslateType; }
    void SetTranslateType(TTranslateType Value) { FTranslateType = Value; }
    TTranslateModul TranslateModul() const { return FTranslateModul; }
    void SetTranslateModul(TTranslateModul Value) { FTranslateModul = Value; }

    // The scheme: set here it is subscribed (its changes recolour); taken from WM_APP+9 it is not.
    TZephroStyle *ZephroStyle() const { return FZephroStyle; }
    void SetZephroStyle(TZephroStyle *Value);
    // Asks the main form for its scheme (WM_APP+8 with this window's handle).
    virtual void Recolor();

    TZpDPIInfo *GetDPIInfo();
    TZpImageList *GetCoreZpImageList(TCoreImageListType Type);
    int GetDPIpix(int Pix);
    void GetCoreFont(QString &Name, int &Height);
    TControl *ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls, bool AllLevels);

    // Value and state operations over the controls placed on the form or frame.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    void SaveEnabledState() { FOps.SaveEnabledState(); }
    void RestoreEnabledState() { FOps.RestoreEnabledState(); }
    void SaveReadOnlyState() { FOps.SaveReadOnlyState(); }
    void RestoreReadOnlyState() { FOps.RestoreReadOnlyState(); }
    void SaveTabStopState() { FOps.SaveTabStopState(); }
    void RestoreTabStopState() { FOps.RestoreTabStopState(); }
    void FocusFirstItem() { FOps.FocusFirstItem(); }
    void GetTabOrderListWithRecursionControl(std::vector<TWinControl *> &List, bool Recursive) const
    {
        FOps.GetTabOrderListWithRecursionControl(List, Recursive);
    }
    bool AreAllValuesEqualEnter(bool Rekurzivne, TStrings *ErrorList = nullptr)
    {
        return FOps.AreAllValuesEqualEnter(Rekurzivne, ErrorList);
    }
    bool AreAllValuesValid(bool Rekurzivne, TStrings *ErrorList = nullptr)
    {
        return FOps.AreAllValuesValid(Rekurzivne, ErrorList);
    }
    bool AreAllRequiredValuesFulfilled(bool Rekurzivne, TStrings *ErrorList = nullptr)
    {
        return FOps.AreAllRequiredValuesFulfilled(Rekurzivne, ErrorList);
    }
    bool IsAnyComponentModified(bool Rekurzivne) { return FOps.IsAnyComponentModified(Rekurzivne); }
    void SetAllValueToEnter(bool Rekurzivne) { FOps.SetAllValueToEnter(Rekurzivne); }
    void SetAllEnterToValue(bool Rekurzivne) { FOps.SetAllEnterToValue(Rekurzivne); }
    void SetAllReadOnly(bool aReadOnly, bool Rekurzivne) { FOps.SetAllReadOnly(aReadOnly, Rekurzivne); }
    void SetAllEnabled(bool aEnabled, bool Rekurzivne) { FOps.SetAllEnabled(aEnabled, Rekurzivne); }
    void SetAllComponentsAsEmpty(bool Rekurzivne) { FOps.SetAllComponentsAsEmpty(Rekurzivne); }
    void ClearAllComponents(bool Rekurzivne) { FOps.ClearAllComponents(Rekurzivne); }
    void ClearAllEnterValue(bool Rekurzivne) { FOps.ClearAllEnterValue(Rekurzivne); }
    void SetComponentReadOnly(TZpControlWithReadOnly *C, bool aReadOnly) { FOps.SetComponentReadOnly(C, aReadOnly); }
    void SetCoolDBGridReadOnly(IZpCoolDBGrid *G, bool aReadOnly) { FOps.SetCoolDBGridReadOnly(G, aReadOnly); }
    void SetComponentEnabled(TZpControl *C, bool aEnabled) { FOps.SetComponentEnabled(C, aEnabled); }
    void SetCoolDBGridEnabled(IZpCoolDBGrid *G, bool aEnabled) { FOps.SetCoolDBGridEnabled(G, aEnabled); }
    void SetComponentTabStop(TZpControl *C, bool aTabStop) { FOps.SetComponentTabStop(C, aTabStop); }
    void SetCoolDBGridTabStop(IZpCoolDBGrid *G, bool aTabStop) { FOps.SetCoolDBGridTabStop(G, aTabStop); }
    const TZpValueOperations &ValueOperations() const { return FOps; }

protected:
    // WM_APP+8, WM_APP+9 and CM_ENABLEDCHANGED (after the standard step); true when Message was
    // one of the first two and is handled.
    bool HandleCommonMessage(TMessage &Message);
    void AfterEnabledChanged();
    // The scheme has gone away (free notification).
    void ZephroStyleRemoved(TComponent *AComponent);
    // The scheme's change link is dropped (before destruction).
    void ReleaseZephroStyle();
    // Asks the main form to translate this form or frame (WM_APP+35).
    void RequestTranslation();
    virtual void ZephroStyleSet() {}

    TWinControl *FSelf;
    TZephroStyle *FZephroStyle = nullptr;
    std::unique_ptr<TZephroStyleChangeLink> FZephroStyleChangeLink;
    bool FReadOnly = false;
    TZpValueOperations FOps;
    TTranslateType FTranslateType = trBasic;
    TTranslateModul FTranslateModul = trmAuto;
    std::unique_ptr<TRecTrConst> FTrConst;
};

// ---------------------------------------------------------------------------------------------

class TZpForm : public TForm, public IZpForm, public TZpCoreClient, public TZpFormFrameCommon
{
    ZP_CLASSNAME(TZpForm)
public:
    // A form built in code with a translation record (TranslateType trBasic).
    explicit TZpForm(TComponent *AOwner);
    // A bare form: no translation record, TranslateType trNone.
    TZpForm(TComponent *AOwner, int Dummy);
    ~TZpForm() override;

    // A form of class T placed in ParentWindow, with OnLngScan fired (the language scan).
    template <class T>
    static T *CreateParented(TWinControl *ParentWindow, TComponent *AOwner)
    {
        T *Form = new T(AOwner);
        Form->SetParent(ParentWindow);
        if (Form->OnLngScan)
            Form->OnLngScan(Form);
        return Form;
    }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    int ShowModal() override;
    void AbortModal() { SetModalResult(mrCancel); }
    // A modal dialog centred on its owner on the active monitor does not outgrow its work area.
    void RepairSize();
    void DPIChanged();
    // Dialogs that started a host command through a frame get the host's numbered answers here.
    virtual void CallOnFceCmdMessageForZpForm(int Id, const QString &Text);
    virtual void DoAfterShow();
    virtual void DoAfterFirstShow();

    TZpDPIInfo *ZpCoreGetDPIInfo() override { return FFormDPIInfo; }
    void ZpCoreDPIChanged() override { DPIChanged(); }

    const QString &Style() const { return FStyle; }
    void SetStyle(const QString &Value) { FStyle = Value; }
    bool FirstShowDone() const { return FFirstShow; }
    // The last CM_MOUSEWHEEL the form saw.
    const TMessage &XCMWheelMsg() const { return FXCMWheelMsg; }

    TNotifyEvent OnModalStartInfo;
    TNotifyEvent OnModalFinishInfo;
    TNotifyEvent OnLngScan;
    TNotifyEvent OnAfterShow;
    TNotifyEvent OnAfterFirstShow;

    void Notification(TComponent *AComponent, TOperation Operation) override;
    void WndProc(TMessage &Message) override;

protected:
    void Loaded() override;
    void DoShow() override;
    // The standard wheel handling; a wheel nobody used goes to the scrolling container under
    // the mouse.
    void WMMouseWheel(TMessage &Message) override;

private:
    void Init();
    void ApplyFormDefaults();

    TZpDPIInfo *FFormDPIInfo = nullptr;
    QString FStyle;
    TMessage FXCMWheelMsg;
    bool FFirstShow = false;
};

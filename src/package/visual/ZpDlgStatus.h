#pragma once
// The "busy" window: a coloured header with a title and an optional cancel button, an optional
// status line and an optional progress bar. One process-wide component (StatusDlg) drives it.
// Status requests nest: each show pushes an entry, each hide pops one and shows the entry below
// again. Non-modal statuses may appear after a delay so that quick work shows nothing; modal
// statuses run a work callback while the window is shown.
#include "package/visual/ZpForm.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <QString>

#include <memory>
#include <vector>

class IZpDlgButton;
class IZpDlgLabel;
class IZpDlgProgressBar;
class TThreadedTimer;
class TZpDlgStatus;
class TZpPanel;

ZP_DECLARE_EXCEPTION(EZpDlgStatus, Exception);

enum TShowssrTyp {
    tssrSuperSimple,
    tssrNormal,
    tssrSimpleProgress,
    tssrProgress,
    tssrModalSuperSimple,
    tssrModalNormal,
    tssrModalSimpleProgress,
    tssrModalProgress
};

// One stack entry.
class TStatusSaveRec : public TObject
{
    ZP_CLASSNAME(TStatusSaveRec)
public:
    TShowssrTyp Typ = tssrSuperSimple;
    QString Title;
    QString Text;
    int Min = 0;
    int Max = 100;
    int Value = 0;
    bool CanCancel = false;
};

// The message the window posts to itself to run the modal work.
constexpr UINT WM_ZP_MAKEWORK = WM_USER + 8888;

class TDialogStatus : public TZpForm
{
    ZP_CLASSNAME(TDialogStatus)
public:
    TDialogStatus(TZpDlgStatus *AOwner, int Dummy);
    ~TDialogStatus() override;

    // Lays the window out for a kind; the cancel button only on the first set-up.
    void Setup(bool CanCancel, bool ShowLabel, bool ShowProgress);

    TZpPanel *HeaderPanel() const { return FHeaderPanel; }
    IZpDlgButton *CancelBtn() const { return FCancelBtn; }
    TZpPanel *InfoPanel2() const { return FInfoPanel2; }
    IZpDlgLabel *InfoLabel() const { return FInfoLabel; }
    IZpDlgProgressBar *ProgressBar() const { return FProgressBar; }
    TThreadedTimer *Timer() const { return FTimer; }
    bool CanBtnPressed() const { return FCanBtnPressed; }
    bool Working() const { return FWorking; }

    void WndProc(TMessage &Message) override;

protected:
    // A modal show starts its work also where the window system gives no activation.
    void DoShow() override;

private:
    friend class TZpDlgStatus;
    void PostWork();
    void FCancelBtnClick(TObject *Sender);
    void FTimerTimer(TObject *Sender);
    void FormActivate(TObject *Sender);
    void WMMakeWork();

    TZpDlgStatus *FStatus;
    bool FCanBtnPressed = false;
    bool FMove = false;
    bool FWorking = false;
    bool FDoWork = false;
    bool FWorkPosted = false;
    bool FSetUp = false;
    int FMoveX = 0;
    int FMoveY = 0;
    TThreadedTimer *FTimer = nullptr;
    TZpPanel *FHeaderPanel = nullptr;
    IZpDlgButton *FCancelBtn = nullptr;
    TZpPanel *FInfoPanel1 = nullptr;
    TZpPanel *FInfoPanel2 = nullptr;
    IZpDlgLabel *FInfoLabel = nullptr;
    IZpDlgProgressBar *FProgressBar = nullptr;
    TNotifyEvent FOnTryCancel;
    TNotifyEvent FOnDoWork;
};

class TZpDlgStatus : public TComponent
{
    ZP_CLASSNAME(TZpDlgStatus)
public:
    explicit TZpDlgStatus(TComponent *AOwner = nullptr);
    ~TZpDlgStatus() override;

    void ShowSuperSimple(bool CanCancel, const QString &Title);
    void ShowInfo(bool CanCancel, const QString &Title, const QString &Text);
    void ShowSimpleProgres(bool CanCancel, const QString &Title, int MinValue = 0, int MaxValue = 100);
    void ShowProgres(bool CanCancel, const QString &Title, const QString &Text, int MinValue = 0, int MaxValue = 100);
    void ModalShowSuperSimple(bool CanCancel, const QString &Title);
    void ModalShowInfo(bool CanCancel, const QString &Title, const QString &Text);
    void ModalShowSimpleProgres(bool CanCancel, const QString &Title, int MinValue = 0, int MaxValue = 100);
    void ModalShowProgres(bool CanCancel, const QString &Title, const QString &Text, int MinValue = 0,
                          int MaxValue = 100);

    // Pops the top entry and shows the one below again (without running its work again);
    // EZpDlgStatus on an empty stack.
    void Hide();
    void HideIfCan();
    // Change the top entry and the window; EZpDlgStatus on an empty stack.
    void SetText(const QString &Text);
    void SetProgress(int Value);
    void SetInfo(const QString &Text, int Value);
    void RepaintDlg();

    int ShowDelay() const { return FShowDelay; }
    void SetShowDelay(int NewValue);
    const TNotifyEvent &OnTryCancel() const { return FOnTryCancel; }
    void SetOnTryCancel(TNotifyEvent Value);
    const TNotifyEvent &OnDoWork() const { return FOnDoWork; }
    void SetOnDoWork(TNotifyEvent Value);
    int ProgressValue() const;
    bool CancelButtonPressed() const;

    // The window while the stack is not empty; nil otherwise.
    TDialogStatus *Dlg() const { return FDlg; }
    int StackCount() const { return int(FStack.size()); }

private:
    void iShow(TShowssrTyp ShowType, bool CanCancel, const QString &Title, const QString &Text, int MinValue,
               int MaxValue, bool Again = false);
    void CreateForm(bool CanCancel, bool ShowLabel, bool ShowProgress);
    TStatusSaveRec &Top();

    TDialogStatus *FDlg = nullptr;
    int FShowDelay = 0;
    std::vector<std::unique_ptr<TStatusSaveRec>> FStack;
    TNotifyEvent FOnTryCancel;
    TNotifyEvent FOnDoWork;
};

// The process-wide status component, made on first call.
TZpDlgStatus *StatusDlg();

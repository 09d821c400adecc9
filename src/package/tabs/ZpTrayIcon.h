#pragma once
// An icon of the application in the desktop's notification area: its tip, its menu, mouse actions
// turned into events, balloons from it, and minimising the application to it (hiding the main
// window) and restoring from it. What was asked for (Wanted) is kept apart from what the desktop
// has, so a refused change is repeated: a desktop without a tray is asked again every 1000 ms.
//
// On a Linux desktop:
// - the icon is a QSystemTrayIcon (a StatusNotifierItem where a watcher runs), shown through a
//   small backend that tests replace; the short hint is its tool tip and the popup menu's items
//   its menu; clicks, double clicks, middle clicks and the menu request come as mouse events;
// - a new StatusNotifierWatcher on the session bus stands for the shell's "TaskbarCreated": the
//   icon is put into the new notification area;
// - balloons are desktop notifications (org.freedesktop.Notifications): a click on one fires
//   OnBalloonClick; BalloonsCanBeShowed says whether a notification server runs; the large-icon
//   option has no counterpart;
// - the task list and the window animations are kept as flags only: there is no service-process
//   list and no caption animation to the tray.
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Controls.h"
#include "platform/Icon.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QDBusServiceWatcher;
class QMenu;
class TDesktopNotifications;
class TPopupMenu;
class TTimer;
class TZpImageList;
class TZpTrayIconBackend;

enum TZpBalloonIconType { abtNone, abtError, abtInfo, abtWarning, abtSameAsTray, abtCustom };
enum TZpClickWaitState { acwNone, acwClicked, acwWaitingForDoubleClick };
enum TAppVisibilityState { avsHiddenButNotMinimized, avsVisibleTaskBar, avsHiddenTaskBar };
enum TAppShowParameter { assTaskBar, aasIconTray, aasTaskList };
using TAppShowParameters = TSet<TAppShowParameter>;
enum TAppShowHideAnimateStyle { shasNoAnimation, shasTaskBar, shasIconTray };
using TContextPopupEvent = std::function<void(TObject *Sender, TPoint MousePos, bool &Handled)>;

// The notification-area version this platform offers: the newest.
constexpr std::uint8_t TrayInfoMode = 5;
// Field sizes in UTF-16 units: the tip, a balloon's title and text.
constexpr int cZpTrayTipSize = 128;
constexpr int cZpBalloonTitleSize = 64;
constexpr int cZpBalloonTextSize = 256;

// The shell's flags of one icon operation.
constexpr unsigned NIF_MESSAGE = 1;
constexpr unsigned NIF_ICON = 2;
constexpr unsigned NIF_TIP = 4;
constexpr unsigned NIF_INFO = 16;
enum class TZpTrayCommand { Add, Modify, Delete, SetVersion };

// The unit's shell routines. A Linux desktop has no system-wide minimise animation and no window
// of the notification area to animate towards: the animation setting is a flag of this process,
// GetTrayHandle gives 0 and the tray animations do nothing.
bool IsApplicationMinimized();
bool GetAnimation();
void SetAnimation(bool Value);
// Shows (any CmdShow but 0) or hides (0) the window with the animation off for the call.
void ShowWinNoAnimate(HWND Handle, int CmdShow);
HWND GetTrayHandle();
void AnimateToTray(HWND Handle);
void AnimateFromTray(HWND Handle);

class TZpTrayIcon : public TComponent
{
    ZP_CLASSNAME(TZpTrayIcon)
public:
    // Backend nullptr: the desktop's tray.
    explicit TZpTrayIcon(TComponent *AOwner, std::unique_ptr<TZpTrayIconBackend> Backend = nullptr);
    ~TZpTrayIcon() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool VisibleInIconTray() const { return FVisibleInIconTray; }
    bool WantedVisibleInIconTray() const { return FWantedVisibleInIconTray; }
    void SetVisibleInIconTray(bool Value);
    bool VisibleInTaskList() const { return FVisibleInTaskList; }
    void SetVisibleInTaskList(bool Value);
    bool VisibleInTaskBar() const { return FWantedVisibleInTaskBar; }
    void SetVisibleInTaskBar(bool Value);
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value);
    // The hint the desktop last took.
    QString AcceptedHint() const { return FWantedHint; }
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value);
    TZpImageList *ImageListForControl() const { return FImageListForControl; }
    void SetImageListForControl(TZpImageList *Value);
    int IconIndex() const { return FIconIndex; }
    void SetIconIndex(int Value);
    TPopupMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu *Value);
    bool DoubleClickActivation() const { return FDoubleClickActivation; }
    void SetDoubleClickActivation(bool Value) { FDoubleClickActivation = Value; }
    bool AutoMinimize() const { return FAutoMinimize; }
    void SetAutoMinimize(bool Value) { FAutoMinimize = Value; }
    bool AutoRestore() const { return FAutoRestore; }
    void SetAutoRestore(bool Value) { FAutoRestore = Value; }
    bool AutoSelectDefaultPopupAction() const { return FAutoSelectDefaultPopupAction; }
    void SetAutoSelectDefaultPopupAction(bool Value) { FAutoSelectDefaultPopupAction = Value; }
    bool InitiallyMinimized() const { return FInitiallyMinimized; }
    void SetInitiallyMinimized(bool Value) { FInitiallyMinimized = Value; }
    TAppShowParameters ShowParametersMinimized() const { return FShowParametersMinimized; }
    void SetShowParametersMinimized(TAppShowParameters Value) { FShowParametersMinimized = Value; }
    TAppShowParameters ShowParametersRestored() const { return FShowParametersRestored; }
    void SetShowParametersRestored(TAppShowParameters Value) { FShowParametersRestored = Value; }
    TAppShowHideAnimateStyle AnimationStyleMinimize() const { return FAnimationStyleMinimize; }
    void SetAnimationStyleMinimize(TAppShowHideAnimateStyle Value) { FAnimationStyleMinimize = Value; }
    TAppShowHideAnimateStyle AnimationStyleRestore() const { return FAnimationStyleRestore; }
    void SetAnimationStyleRestore(TAppShowHideAnimateStyle Value) { FAnimationStyleRestore = Value; }

    // A notification server runs.
    bool BalloonsCanBeShowed() const;
    bool ApplicationVisible() const;
    void SetApplicationVisible(bool Value);
    int BalloonCount() const { return FBalloonCount; }

    // Title and Text are cut to their fields; the text is sent escaped. Delay in ms.
    void ShowBalloonHint(const QString &Title, const QString &Text, TZpBalloonIconType BalloonIconType,
        TZpBalloonIconType BalloonIconBackupType = abtNone, unsigned Delay = 10000, bool CancelPrevious = false,
        bool NoSound = false, bool LargeIcons = false, TIcon *CustomIcon = nullptr, int CustomIconIndex = -1);
    // Closes every balloon shown, each once.
    void CancelBalloonHints();
    void ApplicationShow();
    void ApplicationHide();
    void ApplicationMinimize();
    void ApplicationRestore();

    // The retry timer (1000 ms) and the click timer (double-click time), for tests.
    TTimer *RetryTimer() const { return FRetryTimer.get(); }
    TTimer *ClickTimer() const { return FClickTimer.get(); }
    // The menu the desktop shows, filled from the popup menu when it opens.
    QMenu *TrayMenu() const { return FTrayMenu.get(); }
    // A mouse action from the desktop (the backend calls this).
    void Activated(int Activation);
    // The desktop's notification area came anew.
    void TaskbarCreated();

    TNotifyEvent OnBalloonClick;
    TNotifyEvent OnShowApplication;
    TNotifyEvent OnHideApplication;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseEvent OnClick;
    TMouseEvent OnDblClick;
    TContextPopupEvent OnContextPopup;

protected:
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    bool Quiet() const;
    void RefreshIcon(unsigned Flags);
    bool DoIconOperation(TZpTrayCommand Command, unsigned Flags);
    void ActiveChanged(TZpTrayCommand Command, unsigned Flags);
    void RetryTimerTick();
    void ClickTimerTick();
    void SetTask(bool Value);
    void StartUp(bool AfterLoading);
    void HideFromTaskBar();
    void DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void DoDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    void ContextPopup(int X, int Y);
    void AutoMinimizeOrRestore();
    void ApplyShowParameters(TAppShowParameters P);
    QImage CurrentIcon();
    void FillTrayMenu();
    void BalloonShown(std::uint32_t Id, unsigned Generation);
    void BalloonClicked(std::uint32_t Id, const QString &ActionKey);

    std::unique_ptr<TZpTrayIconBackend> FBackend;
    bool FWantedVisibleInIconTray = false;
    bool FVisibleInIconTray = false;
    bool FWantedVisibleInTaskList = true;
    bool FVisibleInTaskList = true;
    bool FWantedVisibleInTaskBar = true;
    QString FHint;
    QString FWantedHint;
    TCoreImageListType FImageListForControlType = ilt16;
    TZpImageList *FImageListForControl = nullptr;
    int FIconIndex = -1;
    TPopupMenu *FPopupMenu = nullptr;
    bool FDoubleClickActivation = true;
    bool FAutoMinimize = true;
    bool FAutoRestore = true;
    bool FAutoSelectDefaultPopupAction = false;
    bool FInitiallyMinimized = false;
    bool FEnabled = true;
    bool FWantedEnabled = true;
    TAppShowParameters FShowParametersMinimized{aasIconTray, aasTaskList};
    TAppShowParameters FShowParametersRestored{assTaskBar, aasIconTray, aasTaskList};
    TAppShowHideAnimateStyle FAnimationStyleMinimize = shasIconTray;
    TAppShowHideAnimateStyle FAnimationStyleRestore = shasIconTray;
    TIcon FIcon;
    TIcon FCustomIcon;
    // The operation that waits for a retry, and the flags collected for it.
    TZpTrayCommand FMessage = TZpTrayCommand::Add;
    unsigned FPendingFlags = 0;
    bool FTimerActiveOperationTimeoutSolver = false;
    int FBalloonCount = 0;
    std::vector<std::uint32_t> FBalloonIds;
    unsigned FBalloonGeneration = 0;
    TZpClickWaitState FClickWaitState = acwNone;
    TAppVisibilityState FAppVisibilityState = avsVisibleTaskBar;
    bool FHooked = false;
    int FHookId = 0;
    TMouseButton FClickedButton = mbLeft;
    TShiftState FClickedShift;
    int FClickedX = 0;
    int FClickedY = 0;
    std::unique_ptr<TTimer> FRetryTimer;
    std::unique_ptr<TTimer> FClickTimer;
    std::unique_ptr<QMenu> FTrayMenu;
    std::vector<std::pair<QAction *, class TMenuItem *>> FTrayMenuMap;
    std::unique_ptr<TDesktopNotifications> FNotifications;
    std::unique_ptr<QDBusServiceWatcher> FWatcher;
};

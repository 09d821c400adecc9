/*
 * Keeps an icon in the notification area and ties it to showing and hiding the main window, with a
 * menu and balloon notifications. The setters store a wish in the FWanted fields, and the real
 * state follows only while the component is enabled and neither loading nor being designed;
 * StartUp applies what had to wait. Icon changes run through RefreshIcon and DoIconOperation to
 * the backend, and a failed one is tried again by a timer. Clicks come back through Activated and
 * may minimise or restore the application. Balloons are tracked by the ids the notification server
 * returns.
 */
#include "package/tabs/ZpTrayIcon.h"

#include "package/tabs/ZpShellText.h"
#include "package/tabs/ZpTrayIconBackend.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QMenu>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

constexpr WPARAM SC_MINIMIZE = 0xF020;
const char *const cStatusNotifierWatcher = "org.kde.StatusNotifierWatcher";

// Whether Item is still one of the items below Root.
bool HoldsItem(TMenuItem *Root, TMenuItem *Item)
{
    // Searches submenus too and only compares addresses. Item is not read, so the pointer may
    // belong to an item that is already deleted.
    for (int I = 0; I < Root->Count(); ++I)
        if (Root->Items(I) == Item || HoldsItem(Root->Items(I), Item))
            return true;
    return false;
}

} // namespace

namespace {

bool GAnimation = true;

} // namespace

bool IsApplicationMinimized()
{
    TCustomForm *Main = GuiApplication()->MainForm();
    return Main && Main->WindowState() == wsMinimized;
}

bool GetAnimation()
{
    return GAnimation;
}

void SetAnimation(bool Value)
{
    GAnimation = Value;
}

void ShowWinNoAnimate(HWND Handle, int CmdShow)
{
    // The flag is put back to its former value, not simply to true. CmdShow counts only as zero or
    // nonzero: zero hides the window, any other value shows it.
    const bool Was = GetAnimation();
    SetAnimation(false);
    if (TWinControl *W = FindControl(Handle))
        W->SetVisible(CmdShow != 0);
    SetAnimation(Was);
}

HWND GetTrayHandle()
{
    return 0;
}

void AnimateToTray(HWND)
{
}

void AnimateFromTray(HWND)
{
}

// A backend passed in is taken over; with a null one the system's own is created. Both timers
// start disabled and are used as one-shots, since their tick handlers switch them off first.
TZpTrayIcon::TZpTrayIcon(TComponent *AOwner, std::unique_ptr<TZpTrayIconBackend> Backend)
    : TComponent(AOwner), FBackend(Backend ? std::move(Backend) : ZpCreateSystemTrayIconBackend()),
      FRetryTimer(std::make_unique<TTimer>()), FClickTimer(std::make_unique<TTimer>()),
      FNotifications(std::make_unique<TDesktopNotifications>())
{
    FBackend->OnActivated = [this](TZpTrayActivation A) { Activated(int(A)); };
    FRetryTimer->SetEnabled(false);
    FRetryTimer->SetInterval(1000);
    FRetryTimer->SetOnTimer([this](TObject *) { RetryTimerTick(); });
    FClickTimer->SetEnabled(false);
    FClickTimer->SetOnTimer([this](TObject *) { ClickTimerTick(); });
    FNotifications->OnActionInvoked = [this](std::uint32_t Id, const QString &Key) { BalloonClicked(Id, Key); };
    FNotifications->OnNotificationClosed = [this](std::uint32_t Id, std::uint32_t) {
        // Forgets a balloon that the server has closed. With ids 5 and 6 and a count of 2, closing
        // 5 leaves one id and lowers the count to 1; an unknown id changes nothing.
        std::erase(FBalloonIds, Id);
        FBalloonCount = std::min<int>(FBalloonCount, int(FBalloonIds.size()));
    };
    QDBusConnection Bus = Desktop::SessionBus();
    if (Bus.isConnected()) {
        // Reports when the desktop's tray service registers on the bus, for example after the
        // desktop shell restarts, so that the icon can be added again. Without a session bus
        // FWatcher stays null.
        FWatcher = std::make_unique<QDBusServiceWatcher>(QLatin1String(cStatusNotifierWatcher), Bus,
            QDBusServiceWatcher::WatchForRegistration);
        QObject::connect(FWatcher.get(), &QDBusServiceWatcher::serviceRegistered, FWatcher.get(),
            [this](const QString &) { TaskbarCreated(); });
    }
}

TZpTrayIcon::~TZpTrayIcon()
{
    FRetryTimer->SetEnabled(false);
    FClickTimer->SetEnabled(false);
    // The hook captures this, so it must not outlive the object.
    if (FHooked)
        GuiApplication()->UnhookMainWindow(FHookId);
    // Goes straight to the backend: DoIconOperation would do nothing on a disabled component and
    // could start the retry timer on failure.
    if (FVisibleInIconTray)
        FBackend->Delete();
    // The backend must let go of the menu before FTrayMenu is destroyed with the members.
    FBackend->SetMenu(nullptr);
    SetTask(true);
}

bool TZpTrayIcon::Quiet() const
{
    return ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning);
}

// The icon in the notification area --------------------------------------------------------------

QImage TZpTrayIcon::CurrentIcon()
{
    // An index outside the list, such as -1 or Count(), or a missing list falls back to the
    // application's window icon.
    if (FImageListForControl && FIconIndex >= 0 && FIconIndex < FImageListForControl->Count()) {
        FIcon.SetImage(FImageListForControl->Image(FIconIndex));
        return FIcon.Image();
    }
    return QApplication::windowIcon().pixmap(32).toImage();
}

bool TZpTrayIcon::DoIconOperation(TZpTrayCommand Command, unsigned Flags)
{
    // Nothing is lost here: the wish stays in the fields, and StartUp applies it on enabling or
    // after loading.
    if (Quiet() || !FEnabled)
        return false;
    // While a retry waits the flags of all later changes collect.
    if (!FTimerActiveOperationTimeoutSolver)
        FPendingFlags = 0;
    // If a hint change fails with NIF_TIP and an icon change follows during the wait, the flags
    // become NIF_TIP | NIF_ICON, and a later success confirms both. The flags serve this
    // bookkeeping only; the backend gets the full icon and tip with each Add or Modify.
    FPendingFlags |= Flags;
    FMessage = Command;
    const QString Tip = ZpCutAtCharBoundary(TGuiApplication::GetShortHint(FHint), cZpTrayTipSize);
    bool Done = false;
    switch (Command) {
    case TZpTrayCommand::Add: Done = FBackend->Add(CurrentIcon(), Tip); break;
    case TZpTrayCommand::Modify: Done = FBackend->Modify(CurrentIcon(), Tip); break;
    case TZpTrayCommand::Delete: Done = FBackend->Delete(); break;
    case TZpTrayCommand::SetVersion: Done = true; break;
    }
    if (Done) {
        ActiveChanged(Command, FPendingFlags);
    } else if (!FTimerActiveOperationTimeoutSolver) {
        // Starts one wait at a time; further failures during it join the pending retry.
        FTimerActiveOperationTimeoutSolver = true;
        FRetryTimer->SetEnabled(true);
    }
    return Done;
}

void TZpTrayIcon::ActiveChanged(TZpTrayCommand Command, unsigned Flags)
{
    if (Command == TZpTrayCommand::Add || Command == TZpTrayCommand::Delete)
        FVisibleInIconTray = Command == TZpTrayCommand::Add;
    // FWantedHint thus holds the hint the backend last accepted, and SetHint compares with it to
    // skip changes that are already shown.
    if (Flags & NIF_TIP)
        FWantedHint = FHint;
}

void TZpTrayIcon::RefreshIcon(unsigned Flags)
{
    // A difference in visibility goes first, and Add carries the icon and hint along, so Flags
    // need no step of their own then. Flags of 0 bring only the visibility into line.
    if (FWantedVisibleInIconTray != FVisibleInIconTray) {
        if (FWantedVisibleInIconTray)
            DoIconOperation(TZpTrayCommand::Add, NIF_MESSAGE | NIF_ICON | NIF_TIP);
        else
            DoIconOperation(TZpTrayCommand::Delete, 0);
    } else if (Flags && FVisibleInIconTray) {
        // Only a shown icon can be changed; a hidden one takes the changes when it is added.
        DoIconOperation(TZpTrayCommand::Modify, Flags);
    }
}

void TZpTrayIcon::RetryTimerTick()
{
    // Both the timer and its flag are reset before the new attempt, so that another failure in
    // DoIconOperation can start the next wait.
    FRetryTimer->SetEnabled(false);
    FTimerActiveOperationTimeoutSolver = false;
    const QString Tip = ZpCutAtCharBoundary(TGuiApplication::GetShortHint(FHint), cZpTrayTipSize);
    // After a failed Add, a successful Modify shows that the icon exists after all, and the
    // pending command is booked as done. If Modify fails, RefreshIcon(0) repeats an Add or Delete
    // only where the visibility still differs from the wish.
    if (FEnabled && FBackend->Modify(CurrentIcon(), Tip))
        ActiveChanged(FMessage, FPendingFlags);
    else
        RefreshIcon(0);
}

void TZpTrayIcon::SetVisibleInIconTray(bool Value)
{
    // The wish is stored before the early return, so a value set while loading or disabled takes
    // effect in StartUp. The comparison is with the real state, not with the former wish.
    FWantedVisibleInIconTray = Value;
    if (Quiet() || Value == FVisibleInIconTray || !FEnabled)
        return;
    if (Value)
        DoIconOperation(TZpTrayCommand::Add, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    else
        DoIconOperation(TZpTrayCommand::Delete, 0);
}

void TZpTrayIcon::SetHint(const QString &Value)
{
    FHint = Value;
    if (!Quiet() && FEnabled && FHint != FWantedHint)
        RefreshIcon(NIF_TIP);
}

void TZpTrayIcon::SetImageListForControlType(TCoreImageListType Value)
{
    FImageListForControlType = Value;
    if (!Quiet() && FEnabled)
        RefreshIcon(NIF_ICON);
}

void TZpTrayIcon::SetImageListForControl(TZpImageList *Value)
{
    // Deregistering from the old list and registering with the new one lets Notification clear the
    // pointer when the list is freed. Setting the same list again leaves one registration and
    // refreshes the icon.
    if (FImageListForControl)
        FImageListForControl->RemoveFreeNotification(this);
    FImageListForControl = Value;
    if (Value)
        Value->FreeNotification(this);
    if (!Quiet() && FEnabled)
        RefreshIcon(NIF_ICON);
}

void TZpTrayIcon::SetIconIndex(int Value)
{
    FIconIndex = Value;
    if (!Quiet() && FEnabled)
        RefreshIcon(NIF_ICON);
}

void TZpTrayIcon::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FImageListForControl) {
        // Cleared before the refresh, so that CurrentIcon no longer reaches into the list and
        // takes the window icon.
        FImageListForControl = nullptr;
        if (!Quiet() && FEnabled && !ComponentState().Contains(csDestroying))
            RefreshIcon(NIF_ICON);
    }
    if (AComponent == FPopupMenu) {
        FPopupMenu = nullptr;
        // The backend drops its menu pointer first; only then may the QMenu behind it be
        // destroyed.
        FBackend->SetMenu(nullptr);
        FTrayMenuMap.clear();
        FTrayMenu.reset();
    }
}

// The menu -----------------------------------------------------------------------------------------

void TZpTrayIcon::SetPopupMenu(TPopupMenu *Value)
{
    if (FPopupMenu == Value)
        return;
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    // The old menu is detached from the backend before it is destroyed. The connections made below
    // use the QMenu as their context, so they end together with it.
    FBackend->SetMenu(nullptr);
    FTrayMenuMap.clear();
    FTrayMenu.reset();
    if (!Value)
        return;
    Value->FreeNotification(this);
    FTrayMenu = std::make_unique<QMenu>();
    // Refilled at each opening, so changes made to the popup menu in the meantime show up.
    QObject::connect(FTrayMenu.get(), &QMenu::aboutToShow, FTrayMenu.get(), [this] { FillTrayMenu(); });
    QObject::connect(FTrayMenu.get(), &QMenu::triggered, FTrayMenu.get(), [this](QAction *Chosen) {
        for (const auto &[A, Item] : FTrayMenuMap) {
            // The item may have gone since the menu was filled.
            if (A == Chosen && FPopupMenu && HoldsItem(FPopupMenu->Items(), Item)) {
                // Qt does not support exceptions leaving a slot, so they are handed to the
                // application's handler here.
                try {
                    Item->Click();
                } catch (...) {
                    CallApplicationHandleException(Item);
                }
                // The click may have replaced the popup menu and cleared FTrayMenuMap, so the loop
                // must not go on to its next entry.
                return;
            }
        }
    });
    // Filled once before the hand-over, so the backend does not receive an empty menu when there
    // are items.
    FillTrayMenu();
    FBackend->SetMenu(FTrayMenu.get());
}

void TZpTrayIcon::FillTrayMenu()
{
    // Clearing the menu deletes its actions, so the map that points to them is emptied with it.
    FTrayMenu->clear();
    FTrayMenuMap.clear();
    if (FPopupMenu)
        FillQMenu(FTrayMenu.get(), FPopupMenu->Items(), FTrayMenuMap);
}

// Enabling, start-up, task list and task bar -------------------------------------------------------

void TZpTrayIcon::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FWantedEnabled = Value;
    if (Value) {
        // Set before StartUp, because the icon and window operations return at once while FEnabled
        // is false.
        FEnabled = true;
        StartUp(false);
        return;
    }
    if (FHooked) {
        GuiApplication()->UnhookMainWindow(FHookId);
        FHooked = false;
    }
    // FWantedVisibleInIconTray is left alone, so enabling the component again brings the icon
    // back.
    if (FWantedVisibleInIconTray)
        DoIconOperation(TZpTrayCommand::Delete, 0);
    SetTask(true);
    if (!ApplicationVisible()) {
        // A disabled component could not bring a hidden window back, so it is shown now. The wish
        // is kept over the call, whose OnShowApplication handler may change it, and the next
        // enabling can hide the window again.
        const bool Wish = FWantedVisibleInTaskBar;
        ApplicationShow();
        FWantedVisibleInTaskBar = Wish;
    }
    // Last, since the removal of the icon and ApplicationShow above need FEnabled to be true.
    FEnabled = false;
}

void TZpTrayIcon::Loaded()
{
    TComponent::Loaded();
    if (FEnabled)
        StartUp(true);
}

void TZpTrayIcon::StartUp(bool AfterLoading)
{
    // Each step acts only where wish and real state differ, so StartUp may run again, for instance
    // on enabling and then once more after loading.
    if (FWantedVisibleInIconTray != FVisibleInIconTray)
        RefreshIcon(0);
    if (FWantedVisibleInTaskList != FVisibleInTaskList)
        SetTask(FWantedVisibleInTaskList);
    if (!FWantedVisibleInTaskBar)
        HideFromTaskBar();
    if (AfterLoading) {
        TAppShowParameters P;
        bool Have = true;
        // Chooses the parameter set by how the program starts, and only if the matching automatic
        // mode is on; otherwise the wishes stay as they are.
        if (FInitiallyMinimized && FAutoMinimize)
            P = FShowParametersMinimized;
        else if (!FInitiallyMinimized && FAutoRestore)
            P = FShowParametersRestored;
        else
            Have = false;
        // These parameters can only add the icon and only take away the task-bar and task-list
        // presence. With just aasIconTray in P and only the last two wished for, the icon is
        // added, the main form hidden and the task-list flag cleared.
        if (Have) {
            if (P.Contains(aasIconTray) && !FWantedVisibleInIconTray) {
                FWantedVisibleInIconTray = true;
                RefreshIcon(0);
            }
            if (!P.Contains(assTaskBar) && FWantedVisibleInTaskBar) {
                FWantedVisibleInTaskBar = false;
                HideFromTaskBar();
            }
            if (!P.Contains(aasTaskList) && FWantedVisibleInTaskList) {
                FWantedVisibleInTaskList = false;
                SetTask(false);
            }
        }
    }
    // FHooked prevents a second hook, which would run ApplicationMinimize twice for one command.
    if (!FHooked) {
        FHooked = true;
        FHookId = GuiApplication()->HookMainWindow([this](TMessage &Message) {
            // The low four bits of a WM_SYSCOMMAND parameter are for the system's own use and are
            // masked off: 0xF023 also counts as 0xF020.
            if (Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_MINIMIZE && FAutoMinimize)
                ApplicationMinimize();
            return false;
        });
    }
}

void TZpTrayIcon::SetTask(bool Value)
{
    // No service-process list on this platform: only the flag.
    FVisibleInTaskList = Value;
}

void TZpTrayIcon::SetVisibleInTaskList(bool Value)
{
    FWantedVisibleInTaskList = Value;
    if (!Quiet() && Value != FVisibleInTaskList && FEnabled)
        SetTask(Value);
}

void TZpTrayIcon::SetVisibleInTaskBar(bool Value)
{
    // Compared with what ApplicationVisible finds now, since the window can be hidden or minimised
    // without this setter.
    FWantedVisibleInTaskBar = Value;
    if (!Quiet() && Value != ApplicationVisible() && FEnabled)
        SetApplicationVisible(Value);
}

void TZpTrayIcon::HideFromTaskBar()
{
    // The start-up way of hiding: the application is told not to show its main form, and a form
    // that already exists is hidden. Unlike ApplicationHide, it does not raise OnHideApplication.
    GuiApplication()->SetShowMainForm(false);
    if (TCustomForm *Main = GuiApplication()->MainForm())
        Main->Hide();
    FAppVisibilityState = avsHiddenButNotMinimized;
}

bool TZpTrayIcon::ApplicationVisible() const
{
    TCustomForm *Main = GuiApplication()->MainForm();
    // With the main form on the task bar only its Visible flag counts. Otherwise the stored state
    // and a minimised main form decide, and without a main form the stored state alone.
    if (GuiApplication()->MainFormOnTaskBar())
        return Main && Main->Visible();
    return FAppVisibilityState != avsHiddenButNotMinimized && !(Main && Main->WindowState() == wsMinimized);
}

void TZpTrayIcon::SetApplicationVisible(bool Value)
{
    FWantedVisibleInTaskBar = Value;
    if (Value)
        ApplicationShow();
    else
        ApplicationHide();
}

void TZpTrayIcon::ApplicationHide()
{
    if (!FEnabled)
        return;
    if (ApplicationVisible()) {
        if (TCustomForm *Main = GuiApplication()->MainForm())
            Main->Hide();
        GuiApplication()->SetShowMainForm(false);
    }
    FAppVisibilityState = avsHiddenTaskBar;
    // Raised even if the window was hidden already; ApplyShowParameters avoids that by asking
    // ApplicationVisible first.
    if (OnHideApplication && !Quiet())
        OnHideApplication(this);
}

void TZpTrayIcon::ApplicationShow()
{
    if (!FEnabled)
        return;
    // Set before the test below, because ApplicationVisible may read this state.
    FAppVisibilityState = avsVisibleTaskBar;
    if (!ApplicationVisible()) {
        if (TCustomForm *Main = GuiApplication()->MainForm()) {
            if (Main->WindowState() == wsMinimized)
                Main->SetWindowState(wsNormal);
            Main->Show();
            GuiApplication()->BringToFront();
        }
    }
    if (OnShowApplication && !Quiet())
        OnShowApplication(this);
}

void TZpTrayIcon::ApplyShowParameters(TAppShowParameters P)
{
    if (!FEnabled)
        return;
    // Unlike the start-up step, this works in both directions: P holding only aasIconTray hides
    // the window, shows the icon and clears the task-list flag, while P without aasIconTray
    // removes the icon.
    if (P.Contains(assTaskBar)) {
        if (!ApplicationVisible())
            ApplicationShow();
    } else if (ApplicationVisible()) {
        ApplicationHide();
    }
    SetVisibleInIconTray(P.Contains(aasIconTray));
    SetVisibleInTaskList(P.Contains(aasTaskList));
}

void TZpTrayIcon::ApplicationMinimize()
{
    ApplyShowParameters(FShowParametersMinimized);
}

void TZpTrayIcon::ApplicationRestore()
{
    ApplyShowParameters(FShowParametersRestored);
}

void TZpTrayIcon::AutoMinimizeOrRestore()
{
    // Works as a toggle. A visible application with FAutoMinimize off is left alone, even if
    // FAutoRestore is on.
    if (ApplicationVisible()) {
        if (FAutoMinimize)
            ApplicationMinimize();
    } else if (FAutoRestore) {
        ApplicationRestore();
    }
}

void TZpTrayIcon::TaskbarCreated()
{
    if (!FEnabled)
        return;
    // The new notification area has no icon: drop the old one and add it again. The window stays
    // as it is (a cycle through disabling would show an application minimised to the tray).
    if (FVisibleInIconTray) {
        FBackend->Delete();
        // Makes the real state differ from a wish for the icon, so that RefreshIcon(0) adds it
        // again; without that wish nothing is added.
        FVisibleInIconTray = false;
    }
    RefreshIcon(0);
}

// Mouse ----------------------------------------------------------------------------------------------

void TZpTrayIcon::Activated(int Activation)
{
    if (Quiet())
        return;
    // The activation carries no position or keys, so both are read at this moment.
    const TPoint P = GetMouseCursorPosOnScreen();
    const TShiftState Shift = ShiftStateFromQt(QApplication::keyboardModifiers());
    switch (TZpTrayActivation(Activation)) {
    case TZpTrayActivation::Click:
        if (OnMouseDown)
            OnMouseDown(this, mbLeft, Shift, P.X, P.Y);
        // A click on the icon is what may activate the application.
        FClickWaitState = acwClicked;
        // One activation stands for a whole click, so the press event and the release follow each
        // other here. DoMouseUp goes beyond its event only in state acwClicked, which the middle
        // button does not set.
        DoMouseUp(mbLeft, Shift, P.X, P.Y);
        break;
    case TZpTrayActivation::MiddleClick:
        if (OnMouseDown)
            OnMouseDown(this, mbMiddle, Shift, P.X, P.Y);
        DoMouseUp(mbMiddle, Shift, P.X, P.Y);
        break;
    case TZpTrayActivation::DoubleClick: DoDblClick(mbLeft, Shift, P.X, P.Y); break;
    case TZpTrayActivation::Context: ContextPopup(P.X, P.Y); break;
    }
}

void TZpTrayIcon::DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    if (FClickWaitState != acwClicked)
        return;
    // The click is stored until it is clear that no second one follows. With an interval of 400
    // ms, a double click after 250 ms stops the timer and OnClick is not raised; otherwise
    // ClickTimerTick raises it after 400 ms. Minimising or restoring is then left to the double
    // click.
    if (FDoubleClickActivation) {
        FClickedButton = Button;
        FClickedShift = Shift;
        FClickedX = X;
        FClickedY = Y;
        FClickWaitState = acwWaitingForDoubleClick;
        FClickTimer->SetInterval(unsigned(QApplication::doubleClickInterval()));
        FClickTimer->SetEnabled(true);
        return;
    }
    FClickWaitState = acwNone;
    AutoMinimizeOrRestore();
    if (OnClick)
        OnClick(this, Button, Shift, X, Y);
}

void TZpTrayIcon::ClickTimerTick()
{
    FClickTimer->SetEnabled(false);
    if (FClickWaitState != acwWaitingForDoubleClick)
        return;
    FClickWaitState = acwNone;
    if (OnClick)
        OnClick(this, FClickedButton, FClickedShift, FClickedX, FClickedY);
}

void TZpTrayIcon::DoDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The double click replaces the waiting single click, so OnClick must not follow.
    if (FClickWaitState == acwWaitingForDoubleClick) {
        FClickTimer->SetEnabled(false);
        FClickWaitState = acwNone;
    }
    // A handler takes the place of the built-in reaction below.
    if (OnDblClick) {
        OnDblClick(this, Button, Shift, X, Y);
        return;
    }
    if (Button != mbLeft)
        return;
    AutoMinimizeOrRestore();
    if (FPopupMenu && FAutoSelectDefaultPopupAction) {
        TMenuItem *Root = FPopupMenu->Items();
        // Looks at the top level of the menu only and clicks the first default item.
        for (int I = 0; I < Root->Count(); ++I)
            if (Root->Items(I)->Default()) {
                Root->Items(I)->Click();
                break;
            }
    }
}

void TZpTrayIcon::ContextPopup(int X, int Y)
{
    // The desktop shows the menu itself (TrayMenu); the event still comes first.
    bool Handled = false;
    if (OnContextPopup)
        OnContextPopup(this, TPoint{X, Y}, Handled);
}

// Balloons -------------------------------------------------------------------------------------------

bool TZpTrayIcon::BalloonsCanBeShowed() const
{
    return FNotifications->ServiceAvailable();
}

void TZpTrayIcon::ShowBalloonHint(const QString &Title, const QString &Text, TZpBalloonIconType BalloonIconType,
    TZpBalloonIconType BalloonIconBackupType, unsigned Delay, bool CancelPrevious, bool NoSound, bool LargeIcons,
    TIcon *CustomIcon, int CustomIconIndex)
{
    (void)BalloonIconBackupType; // every type is available in the newest mode
    (void)LargeIcons;            // notifications choose their own icon size
    if (!FEnabled || !BalloonsCanBeShowed())
        return;
    // Must come before the generation is read below, or the new balloon would count as cancelled
    // too.
    if (CancelPrevious)
        CancelBalloonHints();
    TDesktopNotifications::TNotification N;
    // Both texts are cut to their limits first and the body is escaped afterwards, so the cut
    // cannot split an entity such as &lt;.
    N.Summary = ZpCutAtCharBoundary(Title, cZpBalloonTitleSize);
    // The server may read the body as markup: it shows as written.
    N.Body = ZpCutAtCharBoundary(Text, cZpBalloonTextSize).toHtmlEscaped();
    // Limited before the conversion, since a Delay above INT_MAX could otherwise turn negative.
    N.ExpireTimeout = int(std::min<unsigned>(Delay, INT_MAX));
    N.SuppressSound = NoSound;
    switch (BalloonIconType) {
    case abtError: N.AppIcon = QStringLiteral("dialog-error"); break;
    case abtInfo: N.AppIcon = QStringLiteral("dialog-information"); break;
    case abtWarning: N.AppIcon = QStringLiteral("dialog-warning"); break;
    case abtSameAsTray: N.Image = CurrentIcon(); break;
    case abtCustom:
        // A given icon wins over the index; with neither usable, the balloon carries no image.
        if (CustomIcon) {
            FCustomIcon.Assign(CustomIcon);
            N.Image = FCustomIcon.Image();
        } else if (CustomIconIndex >= 0 && FImageListForControl && CustomIconIndex < FImageListForControl->Count()) {
            N.Image = FImageListForControl->Image(CustomIconIndex);
        }
        break;
    default: break;
    }
    if (Title.isEmpty() && Text.isEmpty()) {
        // An empty balloon takes the last one back.
        if (!FBalloonIds.empty()) {
            FNotifications->CloseNotification(FBalloonIds.back());
            FBalloonIds.pop_back();
        }
        FBalloonCount = std::max(0, FBalloonCount - 1);
        return;
    }
    // The id arrives through the callback. If the balloon is sent in generation 3 and
    // CancelBalloonHints raises it to 4 before the answer, BalloonShown sees the difference and
    // closes the balloon at once.
    const unsigned Generation = FBalloonGeneration;
    FNotifications->Notify(N, [this, Generation](std::uint32_t Id) { BalloonShown(Id, Generation); });
}

void TZpTrayIcon::BalloonShown(std::uint32_t Id, unsigned Generation)
{
    // Id 0 means that no notification was made, so there is nothing to track.
    if (Id == 0)
        return;
    // Taken back before the server answered.
    if (Generation != FBalloonGeneration) {
        FNotifications->CloseNotification(Id);
        return;
    }
    FBalloonIds.push_back(Id);
    ++FBalloonCount;
}

void TZpTrayIcon::CancelBalloonHints()
{
    if (!FEnabled)
        return;
    // Marks balloons whose ids are still on their way as cancelled; they are not in FBalloonIds
    // yet.
    ++FBalloonGeneration;
    // Each shown balloon is closed once, whatever the server answers.
    const std::vector<std::uint32_t> Ids = std::move(FBalloonIds);
    // The ids were moved to a local list, so a close report that changes FBalloonIds cannot
    // disturb the loop. The standard leaves a moved-from vector's content unspecified, hence the
    // clear.
    FBalloonIds.clear();
    for (std::uint32_t Id : Ids)
        FNotifications->CloseNotification(Id);
    FBalloonCount = 0;
}

void TZpTrayIcon::BalloonClicked(std::uint32_t Id, const QString &ActionKey)
{
    // "default" is the standard action key for a click on the notification itself. Ids that are
    // not in FBalloonIds are ignored.
    if (ActionKey != QLatin1String("default") || std::find(FBalloonIds.begin(), FBalloonIds.end(), Id) == FBalloonIds.end())
        return;
    if (OnBalloonClick && !Quiet())
        OnBalloonClick(this);
    // One click takes back all balloons still shown, whether or not a handler is set.
    CancelBalloonHints();
}

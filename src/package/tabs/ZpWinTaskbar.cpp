/*
 * Holds what a window's task-bar button should show (progress, overlay, thumbnail buttons, tab
 * options, clip region) and sends the progress to the desktop's launcher entry; the other parts
 * are only stored. A setter stores its value and calls the matching Apply method, and most of
 * those start with BeginApply, which raises FChangesNeedsToBeApplied. The flag stays up while the
 * owner form has no window handle, and CheckApplyChanges later applies everything that waits. The
 * buttons and the clip region report their own changes through OnChange. A separate popup menu,
 * one per application, opens on a posted message.
 */
#include "package/tabs/ZpWinTaskbar.h"

#include "package/tabs/ZpShellText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Forms.h"

#include <QVariantMap>

#include <algorithm>

int ZpProgressFlag(TZpTaskBarProgressState State)
{
    switch (State) {
    case TZpTaskBarProgressState::Indeterminate: return TBPF_INDETERMINATE;
    case TZpTaskBarProgressState::Normal: return TBPF_NORMAL;
    case TZpTaskBarProgressState::Error: return TBPF_ERROR;
    case TZpTaskBarProgressState::Paused: return TBPF_PAUSED;
    default: return TBPF_NOPROGRESS;
    }
}

// Thumbnail buttons ------------------------------------------------------------------------------

namespace {

// Returns its argument so that it can run inside a constructor's initialiser list, before the base
// class sees the collection. A null collection passes unchecked.
TCollection *CheckRoom(TCollection *Collection)
{
    if (Collection && Collection->Count() >= cZpMaxThumbButtons)
        throw EZpWinTaskbarException(
            QStringLiteral("Windows taskbar only supports %1 buttons on preview tabs").arg(cZpMaxThumbButtons));
    return Collection;
}

} // namespace

TZpThumbBarButton::TZpThumbBarButton(TCollection *Collection)
    : TCollectionItem(CheckRoom(Collection)), FIcon(std::make_unique<TIcon>())
{
    // The mask names the fields of FButton that count. The tip is not among them until SetHint
    // adds THB_TOOLTIP.
    FButton.dwMask = THB_ICON | THB_FLAGS;
    UpdateFlags();
}

TZpThumbBarButton::~TZpThumbBarButton() = default;

void TZpThumbBarButton::Assign(TPersistent *Source)
{
    // The flags in FButton and the set in FButtonState are two forms of the same state, so both
    // are copied. The picture goes through TIcon::Assign, and this button keeps its own TIcon
    // object.
    if (auto *B = dynamic_cast<TZpThumbBarButton *>(Source)) {
        FButton = B->FButton;
        FButtonState = B->FButtonState;
        FIcon->Assign(B->FIcon.get());
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

void TZpThumbBarButton::UpdateFlags()
{
    // The flags are rebuilt from nothing on each call, and Enabled is the inverted one: its
    // absence sets a bit. So {Enabled, Hidden} gives THBF_HIDDEN alone, while an empty set gives
    // THBF_DISABLED.
    std::uint32_t F = FButtonState.Contains(TZpThumbButtonState::Enabled) ? 0 : THBF_DISABLED;
    if (FButtonState.Contains(TZpThumbButtonState::DismissOnClick))
        F |= THBF_DISMISSONCLICK;
    if (FButtonState.Contains(TZpThumbButtonState::NoBackground))
        F |= THBF_NOBACKGROUND;
    if (FButtonState.Contains(TZpThumbButtonState::Hidden))
        F |= THBF_HIDDEN;
    if (FButtonState.Contains(TZpThumbButtonState::NonInteractive))
        F |= THBF_NONINTERACTIVE;
    FButton.dwFlags = F;
}

void TZpThumbBarButton::SetButtonState(TZpThumbButtonStates Value)
{
    FButtonState = Value;
    UpdateFlags();
    Changed(false);
}

void TZpThumbBarButton::SetIcon(TIcon *Value)
{
    FIcon->Assign(Value);
    Changed(false);
}

QString TZpThumbBarButton::Hint() const
{
    const auto *Tip = FButton.szTip.data();
    // The search stops at the array's end, so a tip without a terminator is still read within
    // bounds.
    const auto End = std::find(FButton.szTip.begin(), FButton.szTip.end(), u'\0');
    return QString::fromUtf16(Tip, End - FButton.szTip.begin());
}

void TZpThumbBarButton::SetHint(const QString &Value)
{
    // One unit is held back for the terminating zero: an array of N units takes at most N - 1 of
    // text.
    const QString Tip = ZpCutAtCharBoundary(Value, int(FButton.szTip.size()) - 1);
    // Clearing the whole array first removes the tail of a longer earlier tip and leaves the
    // terminator in place.
    FButton.szTip.fill(u'\0');
    std::copy_n(reinterpret_cast<const char16_t *>(Tip.utf16()), Tip.size(), FButton.szTip.begin());
    FButton.dwMask |= THB_TOOLTIP;
    Changed(false);
}

TZpThumbBarButtonList::TZpThumbBarButtonList(TPersistent *AOwner, TCollectionItem *AOwnerItem)
    : TOwnedCollection(AOwner,
          [this](TCollection *) -> TCollectionItem * {
              // The new button is created with a null collection, which its constructor lets pass,
              // so the limit has to be checked here.
              CheckRoom(this);
              return new TZpThumbBarButton(nullptr);
          }),
      FOwnerItem(AOwnerItem)
{
}

TZpThumbBarButton *TZpThumbBarButtonList::Add()
{
    return static_cast<TZpThumbBarButton *>(TOwnedCollection::Add());
}

TZpThumbBarButton *TZpThumbBarButtonList::Items(int Index) const
{
    return static_cast<TZpThumbBarButton *>(TOwnedCollection::Items(Index));
}

TZpThumButtonArray TZpThumbBarButtonList::GetButtonArray() const
{
    TZpThumButtonArray A;
    for (int I = 0; I < Count(); ++I) {
        // B is a copy: the icon handle and the id are filled in for the caller and the stored
        // button stays as it was.
        THUMBBUTTON B = Items(I)->Button();
        B.hIcon = Items(I)->Icon()->Handle();
        // The id is the position in the list, the same number DoThumbButtonNotify uses to find the
        // button again.
        B.iId = std::uint32_t(I);
        A.push_back(B);
    }
    return A;
}

void TZpThumbBarButtonList::Update(TCollectionItem *Item)
{
    TOwnedCollection::Update(Item);
    if (OnChange)
        OnChange(this);
}

// Clip region ----------------------------------------------------------------------------------

void TZpPreviewClipRegion::Assign(TPersistent *Source)
{
    if (auto *R = dynamic_cast<TZpPreviewClipRegion *>(Source)) {
        // All four values are read before the first setter runs, so assigning a region to itself
        // or an OnChange handler in between cannot disturb them. Left and Top must be set before
        // Width and Height, which are added to them: Left 10 and Width 50 store Right 60.
        const int L = R->Left(), T = R->Top(), H = R->Height(), W = R->Width();
        SetLeft(L);
        SetTop(T);
        SetHeight(H);
        SetWidth(W);
        if (OnChange)
            OnChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

// Takes the edge by reference, so the four setters share one rule: an unchanged value does not
// fire OnChange.
void TZpPreviewClipRegion::Set(int &Field, int Value)
{
    if (Field == Value)
        return;
    Field = Value;
    if (OnChange)
        OnChange(this);
}

void TZpPreviewClipRegion::SetLeft(int Value)
{
    Set(FBounds.Left, Value);
}

void TZpPreviewClipRegion::SetTop(int Value)
{
    Set(FBounds.Top, Value);
}

void TZpPreviewClipRegion::SetHeight(int Value)
{
    // Only the bottom edge is stored, worked out from the current Top; a later SetTop does not
    // move it.
    Set(FBounds.Bottom, FBounds.Top + Value);
}

void TZpPreviewClipRegion::SetWidth(int Value)
{
    Set(FBounds.Right, FBounds.Left + Value);
}

// The task-bar button ---------------------------------------------------------------------------

TZpWinTaskbar::TZpWinTaskbar(TComponent *AOwner)
    : TTaskbarHandler(AOwner), FPreviewClipRegion(std::make_unique<TZpPreviewClipRegion>()),
      FTaskbarButtons(std::make_unique<TZpThumbBarButtonList>(this, nullptr)), FOverlayIcon(std::make_unique<TIcon>())
{
    // A change to the button list goes straight to ApplyButtonsChanges. The destructor has to cut
    // this link because the lambda holds this.
    FTaskbarButtons->OnChange = [this](TObject *) { ApplyButtonsChanges(); };
    if (auto *Form = dynamic_cast<TCustomForm *>(AOwner)) {
        Form->SetTaskbarHandler(this);
        // The preview bitmap exists only when a form owns the component; without it both preview
        // requests return at once.
        FTmpPreviewBitmap = std::make_unique<TBitmap>();
    }
}

TZpWinTaskbar::~TZpWinTaskbar()
{
    // The handler's own destructor leaves the forms; the buttons must not call back meanwhile.
    FTaskbarButtons->OnChange = nullptr;
}

// Looks for the owner's address among the application's forms instead of casting Owner().
TCustomForm *TZpWinTaskbar::OwnerForm() const
{
    // The owner is dying when its form part is gone already: no form then.
    for (TCustomForm *F : Forms())
        if (static_cast<TComponent *>(F) == Owner())
            return F;
    return nullptr;
}

bool TZpWinTaskbar::FormHasHandle() const
{
    const TCustomForm *Form = OwnerForm();
    return Form && Form->HandleAllocated();
}

bool TZpWinTaskbar::TaskbarIsAvailable()
{
    // Only a positive answer is remembered. While the bus is missing it is asked again on each
    // call, and Initialize drops the remembered answer.
    if (FLastStateOfTaskbarIsAvailable)
        return true;
    if (ComponentState().Contains(csReading) || ComponentState().Contains(csDesigning))
        return false;
    FLastStateOfTaskbarIsAvailable = Desktop::SessionBusConnected();
    return FLastStateOfTaskbarIsAvailable;
}

HWND TZpWinTaskbar::MainWindow()
{
    // The handle is kept after the first success; while it is still 0 the lookup runs again. The
    // active form is preferred to the owner form.
    if (!FLastStateOfMainWindow) {
        if (TCustomForm *Active = Screen->ActiveForm())
            FLastStateOfMainWindow = Active->Handle();
        else if (TCustomForm *Form = OwnerForm())
            FLastStateOfMainWindow = Form->Handle();
    }
    return FLastStateOfMainWindow;
}

HWND TZpWinTaskbar::GetMainWindowHwnd() const
{
    return GetApplicationMainFormHandle();
}

// The common start of most Apply methods. Without a task bar it returns false and leaves the flag
// alone; with one it raises the flag, and a false answer then means that the form has no handle
// yet and the change stays pending. A caller that gets true lowers the flag when done.
bool TZpWinTaskbar::BeginApply()
{
    if (!TaskbarIsAvailable())
        return false;
    FChangesNeedsToBeApplied = true;
    return FormHasHandle();
}

void TZpWinTaskbar::CheckApplyChanges()
{
    if (FChangesNeedsToBeApplied)
        ApplyChanges();
    FChangesNeedsToBeApplied = false;
}

void TZpWinTaskbar::ApplyChanges()
{
    if (!TaskbarIsAvailable())
        return;
    // Replaces the handle MainWindow has cached, which may belong to a form that was active
    // earlier.
    FLastStateOfMainWindow = GetMainWindowHwnd();
    ApplyOverlayChanges();
    ApplyButtonsChanges();
    ApplyTabsChanges();
    ApplyClipAreaChanges();
    ApplyProgressChanges();
}

void TZpWinTaskbar::ApplyOverlayChanges()
{
    if (!BeginApply())
        return;
    // No overlay on a Linux dock: the icon and hint stay stored.
    FChangesNeedsToBeApplied = false;
}

void TZpWinTaskbar::ApplyProgressChanges()
{
    if (!BeginApply())
        return;
    const TZpProgressState &P = FProgressState;
    // Indeterminate hides the bar just as no progress does, since the entry is given only a
    // fraction.
    const bool Visible = P.State == TZpTaskBarProgressState::Normal || P.State == TZpTaskBarProgressState::Error ||
                         P.State == TZpTaskBarProgressState::Paused;
    QVariantMap Properties;
    // The entry takes a fraction: 30 of 120 is sent as 0.25. A maximum of 0 gives 0.0 instead of a
    // division by zero.
    Properties.insert(QStringLiteral("progress"), P.MaxValue > 0 ? double(P.CurrentValue) / double(P.MaxValue) : 0.0);
    Properties.insert(QStringLiteral("progress-visible"), Visible);
    Properties.insert(QStringLiteral("urgent"), P.State == TZpTaskBarProgressState::Error);
    LauncherEntry::Update(Properties);
    FChangesNeedsToBeApplied = false;
}

void TZpWinTaskbar::ApplyButtonsChanges()
{
    // Checks its conditions without BeginApply, so a change of buttons does not touch the pending
    // flag.
    if (!TaskbarIsAvailable() || ComponentState().Contains(csReading) || FTaskbarButtons->Count() == 0 ||
        !FormHasHandle())
        return;
    // No thumbnail toolbar: nothing was added.
    FTaskbarButtons->SetButtonsAdded(false);
}

void TZpWinTaskbar::ApplyTabsChanges()
{
    if (!BeginApply())
        return;
    UpdateTab();
    FChangesNeedsToBeApplied = false;
}

void TZpWinTaskbar::ApplyClipAreaChanges()
{
    if (!BeginApply())
        return;
    FChangesNeedsToBeApplied = false;
}

void TZpWinTaskbar::UpdateTab()
{
    // The window is its own button: there is no tab to register.
}

void TZpWinTaskbar::Initialize()
{
    // Forgets the cached answer so that the session bus is really asked again.
    FLastStateOfTaskbarIsAvailable = false;
    if (TaskbarIsAvailable() && FormHasHandle()) {
        ApplyTabsChanges();
        ApplyOverlayChanges();
        ApplyProgressChanges();
    }
    // After the three calls above the flag is down and this does nothing; it matters when they
    // were skipped and an earlier change still waits.
    CheckApplyChanges();
}

void TZpWinTaskbar::UnregisterTab()
{
    FRegistered = false;
}

bool TZpWinTaskbar::ActivateTab()
{
    if (!TaskbarIsAvailable())
        return false;
    // There is no tab to activate, so the call only sends the progress again and answers false
    // either way.
    ApplyProgressChanges();
    return false;
}

void TZpWinTaskbar::SetProgressValue(std::int64_t Value)
{
    if (Value == FProgressState.CurrentValue)
        return;
    // The value is clamped after the comparison: with a maximum of 100, setting 150 stores 100,
    // and setting 150 again passes the comparison and sends once more. SetProgressMaxValue keeps
    // the upper bound from going below 0, as std::clamp needs.
    FProgressState.CurrentValue = std::clamp<std::int64_t>(Value, 0, FProgressState.MaxValue);
    FChangesNeedsToBeApplied = true;
    ApplyProgressChanges();
}

void TZpWinTaskbar::SetProgressMaxValue(std::int64_t Value)
{
    if (Value == FProgressState.MaxValue)
        return;
    FChangesNeedsToBeApplied = true;
    // The new maximum is stored first because SetProgressValue clamps against it. Going from 80 of
    // 100 to a maximum of 50 leaves 50 of 50; a negative maximum becomes 0.
    FProgressState.MaxValue = std::max<std::int64_t>(Value, 0);
    if (FProgressState.CurrentValue > FProgressState.MaxValue)
        SetProgressValue(FProgressState.MaxValue);
    ApplyProgressChanges();
}

void TZpWinTaskbar::SetProgressState(TZpTaskBarProgressState Value)
{
    if (Value == FProgressState.State)
        return;
    FChangesNeedsToBeApplied = true;
    FProgressState.State = Value;
    ApplyProgressChanges();
}

void TZpWinTaskbar::SetOverlayIcon(TIcon *Value)
{
    FOverlayIcon->Assign(Value);
    ApplyOverlayChanges();
}

void TZpWinTaskbar::SetOverlayHint(const QString &Value)
{
    FOverlayHint = Value;
    FChangesNeedsToBeApplied = true;
    ApplyOverlayChanges();
}

void TZpWinTaskbar::SetTabProperties(TZpThumbTabProperties Value)
{
    using P = TZpThumbTabProperty;
    FChangesNeedsToBeApplied = true;
    // Of a pair that excludes each other the one already set goes; when neither was, the one for
    // the active state goes.
    auto Exclusive = [&](P Always, P WhenActive) {
        if (!Value.Contains(Always) || !Value.Contains(WhenActive))
            return;
        // With AppThumbAlways set so far and both asked for, Always is dropped and WhenActive
        // remains, so the newly added option wins.
        if (FTabProperties.Contains(Always))
            Value.Exclude(Always);
        else if (FTabProperties.Contains(WhenActive))
            Value.Exclude(WhenActive);
        else
            Value.Exclude(WhenActive);
    };
    Exclusive(P::AppThumbAlways, P::AppThumbWhenActive);
    Exclusive(P::AppPeekAlways, P::AppPeekWhenActive);
    FTabProperties = Value;
    ApplyTabsChanges();
}

void TZpWinTaskbar::SetToolTip(const QString &Value)
{
    if (Value == FToolTip)
        return;
    FToolTip = Value;
    FChangesNeedsToBeApplied = true;
    ApplyTabsChanges();
}

void TZpWinTaskbar::SetTaskBarButtons(TZpThumbBarButtonList *Value)
{
    FTaskbarButtons->Assign(Value);
    ApplyTabsChanges();
}

void TZpWinTaskbar::SetPreviewClipRegion(TZpPreviewClipRegion *Value)
{
    FChangesNeedsToBeApplied = true;
    FPreviewClipRegion->Assign(Value);
    ApplyClipAreaChanges();
}

void TZpWinTaskbar::DoThumbButtonNotify(std::uint16_t ItemID)
{
    // An id at or past the end of the list, such as one for a button removed meanwhile, is
    // ignored.
    if (ItemID < FTaskbarButtons->Count() && OnThumbButtonClick)
        OnThumbButtonClick(FTaskbarButtons->Items(ItemID), ItemID);
}

void TZpWinTaskbar::CheckPreviewBitmap() const
{
    // The handler must leave the bitmap in 32-bit format, or the request ends in an exception.
    // Both callers have checked before that the bitmap exists.
    if (FTmpPreviewBitmap->PixelFormat() != pf32bit)
        throw EInvalidGraphicOperation(QStringLiteral("Invalid pixel format"));
}

void TZpWinTaskbar::DoThumbPreviewRequest(std::uint16_t APreviewHeight, std::uint16_t APreviewWidth)
{
    if (!OnThumbPreviewRequest || !FTmpPreviewBitmap)
        return;
    // The bitmap is reused between requests; emptying it keeps the previous picture from reaching
    // the handler.
    FTmpPreviewBitmap->SetSize(0, 0);
    OnThumbPreviewRequest(this, APreviewHeight, APreviewWidth, FTmpPreviewBitmap.get());
    CheckPreviewBitmap();
}

void TZpWinTaskbar::DoWindowPreviewRequest()
{
    if (!OnWindowPreviewItemRequest || !FTmpPreviewBitmap)
        return;
    FTmpPreviewBitmap->SetSize(0, 0);
    TPoint Position{0, 0};
    OnWindowPreviewItemRequest(this, Position, FTmpPreviewBitmap.get());
    CheckPreviewBitmap();
}

// The task-bar button's menu --------------------------------------------------------------------

TZpTaskBarMenu *&TZpTaskBarMenu::Instance()
{
    // Returned by reference, so the constructor and destructor can write the pointer as well as
    // read it.
    static TZpTaskBarMenu *Menu = nullptr;
    return Menu;
}

namespace {

// Runs while the base class argument is evaluated: a second menu throws before any of it is built,
// its destructor does not run, and Instance() still points to the first.
TComponent *CheckSingleInstance(TComponent *AOwner, bool Exists)
{
    if (Exists)
        throw Exception(QStringLiteral("Only one instance of this component can be used per application!"));
    return AOwner;
}

} // namespace

TZpTaskBarMenu::TZpTaskBarMenu(TComponent *AOwner) : TZpPopupMenu(CheckSingleInstance(AOwner, Instance() != nullptr))
{
    Instance() = this;
    FHookHandle = AllocateHWnd([this](TMessage &Message) { WndProc(Message); });
    FHookId = GuiApplication()->HookMainWindow([this](TMessage &Message) {
        if (Message.Msg != WM_TASKBARMENUREQUEST)
            return false;
        // The menu is opened by a posted message, so the hook returns before Popup runs.
        PostMessage(FHookHandle, WM_TASKBARMENUSHOW);
        return true;
    });
}

TZpTaskBarMenu::~TZpTaskBarMenu()
{
    Instance() = nullptr;
    // The hook goes before the window, because it posts to FHookHandle.
    GuiApplication()->UnhookMainWindow(FHookId);
    DeallocateHWnd(FHookHandle);
}

void TZpTaskBarMenu::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    // A request sent directly to this window takes the same posted route as one caught by the main
    // window's hook.
    case WM_TASKBARMENUREQUEST: PostMessage(FHookHandle, WM_TASKBARMENUSHOW); break;
    case WM_TASKBARMENUSHOW: {
        // The menu opens at the mouse cursor; no position is read from the message.
        const TPoint P = GetMouseCursorPosOnScreen();
        Popup(P.X, P.Y);
        break;
    }
    default: Message.Result = DefWindowProc(FHookHandle, Message.Msg, Message.WParam, Message.LParam);
    }
}

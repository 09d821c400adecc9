#pragma once
// The form's button on the desktop's task bar: progress, an overlay icon with its hint, up to
// seven thumbnail buttons, the thumbnail tooltip and clip, tab properties, previews, and a popup
// menu of the button (TZpTaskBarMenu). A form owns the component, which becomes the form's
// task-bar handler. What was asked for is kept apart from what reached the desktop: changes made
// before the form has a window are applied once it has one (CheckApplyChanges, Initialize).
//
// On a Linux desktop the button's text and icon are the window's title and icon, which the form
// sets. Progress goes out as the launcher entry's Update signal (progress = value / maximum,
// progress-visible, urgent for Error), shown by the common docks; the task bar counts as available
// while the session bus is connected. The rest has no counterpart there, so these keep, clamp and
// check their values and send nothing:
// - the state Indeterminate (no bar: the progress is hidden) and Paused (shown as Normal);
// - the overlay icon and its hint;
// - thumbnail buttons (still at most seven; ButtonsAdded stays False), thumbnail tooltip and clip;
// - tab properties and tab registration, iconic thumbnails and live previews (the preview events
//   still run and their bitmaps are checked), the proxy window of a multiple-document child;
// - TZpTaskBarMenu: no desktop asks for the button's menu; the one-instance rule holds and the
//   menu shows when the request message reaches it.
#include "package/visual/ZpPopupMenu.h"
#include "platform/Collections.h"
#include "platform/Icon.h"
#include "platform/Messages.h"
#include "platform/Sets.h"
#include "platform/TaskbarHandler.h"
#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TCustomForm;

ZP_DECLARE_EXCEPTION(EZpWinTaskbarException, Exception);

enum class TZpTaskBarProgressState { None, Indeterminate, Normal, Error, Paused };
enum class TZpThumbButtonState { Enabled, DismissOnClick, NoBackground, Hidden, NonInteractive };
using TZpThumbButtonStates = TSet<TZpThumbButtonState>;
enum class TZpThumbTabProperty { AppThumbAlways, AppThumbWhenActive, AppPeekAlways, AppPeekWhenActive, CustomizedPreview };
using TZpThumbTabProperties = TSet<TZpThumbTabProperty>;

// The shell's progress flags of the states, and the flags and mask bits of a thumbnail button.
constexpr int TBPF_NOPROGRESS = 0;
constexpr int TBPF_INDETERMINATE = 1;
constexpr int TBPF_NORMAL = 2;
constexpr int TBPF_ERROR = 4;
constexpr int TBPF_PAUSED = 8;
int ZpProgressFlag(TZpTaskBarProgressState State);
constexpr std::uint32_t THB_ICON = 2;
constexpr std::uint32_t THB_TOOLTIP = 4;
constexpr std::uint32_t THB_FLAGS = 8;
constexpr std::uint32_t THBF_DISABLED = 1;
constexpr std::uint32_t THBF_DISMISSONCLICK = 2;
constexpr std::uint32_t THBF_NOBACKGROUND = 4;
constexpr std::uint32_t THBF_HIDDEN = 8;
constexpr std::uint32_t THBF_NONINTERACTIVE = 16;
// At most this many thumbnail buttons.
constexpr int cZpMaxThumbButtons = 7;

// One thumbnail-toolbar button as the shell takes it.
struct THUMBBUTTON
{
    std::uint32_t dwMask = 0;
    std::uint32_t iId = 0;
    std::uint32_t iBitmap = 0;
    HICON hIcon = 0;
    std::array<char16_t, 260> szTip{};
    std::uint32_t dwFlags = 0;
};
using TZpThumButtonArray = std::vector<THUMBBUTTON>;

struct TZpProgressState
{
    TZpTaskBarProgressState State = TZpTaskBarProgressState::None;
    std::int64_t MaxValue = 100;
    std::int64_t CurrentValue = 0;
};

using TZpThumbPreviewItemRequestEvent =
    std::function<void(TObject *Sender, int APreviewHeight, int APreviewWidth, TBitmap *PreviewBitmap)>;
using TZpWindowPreviewItemRequestEvent = std::function<void(TObject *Sender, TPoint &Position, TBitmap *PreviewBitmap)>;
using TZpThumbButtonNotifyEvent = std::function<void(TObject *Sender, int AButtonID)>;

class TZpThumbBarButton : public TCollectionItem
{
    ZP_CLASSNAME(TZpThumbBarButton)
public:
    // EZpWinTaskbarException when the collection holds seven buttons already.
    explicit TZpThumbBarButton(TCollection *Collection);
    ~TZpThumbBarButton() override;
    void Assign(TPersistent *Source) override;

    TZpThumbButtonStates ButtonState() const { return FButtonState; }
    void SetButtonState(TZpThumbButtonStates Value);
    TIcon *Icon() const { return FIcon.get(); }
    void SetIcon(TIcon *Value);
    QString Hint() const;
    // At most 259 characters (a character is never split); adds the tooltip bit to the mask.
    void SetHint(const QString &Value);
    const THUMBBUTTON &Button() const { return FButton; }

private:
    void UpdateFlags();
    THUMBBUTTON FButton;
    TZpThumbButtonStates FButtonState{TZpThumbButtonState::Enabled};
    std::unique_ptr<TIcon> FIcon;
};

class TZpThumbBarButtonList : public TOwnedCollection
{
    ZP_CLASSNAME(TZpThumbBarButtonList)
public:
    TZpThumbBarButtonList(TPersistent *AOwner, TCollectionItem *AOwnerItem);
    // EZpWinTaskbarException with seven buttons present.
    TZpThumbBarButton *Add();
    TZpThumbBarButton *Items(int Index) const;
    TZpThumButtonArray GetButtonArray() const;
    TCollectionItem *OwnerItem() const { return FOwnerItem; }
    bool ButtonsAdded() const { return FButtonsAdded; }
    void SetButtonsAdded(bool Value) { FButtonsAdded = Value; }
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override;

private:
    TCollectionItem *FOwnerItem;
    bool FButtonsAdded = false;
};

class TZpPreviewClipRegion : public TPersistent
{
    ZP_CLASSNAME(TZpPreviewClipRegion)
public:
    void Assign(TPersistent *Source) override;
    const TRect &Bounds() const { return FBounds; }
    int Left() const { return FBounds.Left; }
    int Top() const { return FBounds.Top; }
    int Height() const { return FBounds.Bottom - FBounds.Top; }
    int Width() const { return FBounds.Right - FBounds.Left; }
    // Left and Top move only that edge; Height and Width set the bottom and right edge.
    void SetLeft(int Value);
    void SetTop(int Value);
    void SetHeight(int Value);
    void SetWidth(int Value);
    TNotifyEvent OnChange;

private:
    void Set(int &Field, int Value);
    TRect FBounds;
};

class TZpWinTaskbar : public TTaskbarHandler
{
    ZP_CLASSNAME(TZpWinTaskbar)
public:
    explicit TZpWinTaskbar(TComponent *AOwner);
    ~TZpWinTaskbar() override;

    // A connected session bus; only a True answer is kept.
    bool TaskbarIsAvailable();
    HWND MainWindow();
    void SetMainWindow(HWND Value) { FLastStateOfMainWindow = Value; }

    TZpThumbBarButtonList *TaskBarButtons() const { return FTaskbarButtons.get(); }
    void SetTaskBarButtons(TZpThumbBarButtonList *Value);
    TZpTaskBarProgressState ProgressState() const { return FProgressState.State; }
    void SetProgressState(TZpTaskBarProgressState Value);
    std::int64_t ProgressMaxValue() const { return FProgressState.MaxValue; }
    void SetProgressMaxValue(std::int64_t Value);
    std::int64_t ProgressValue() const { return FProgressState.CurrentValue; }
    void SetProgressValue(std::int64_t Value);
    TIcon *OverlayIcon() const { return FOverlayIcon.get(); }
    void SetOverlayIcon(TIcon *Value);
    QString OverlayHint() const { return FOverlayHint; }
    void SetOverlayHint(const QString &Value);
    TZpPreviewClipRegion *PreviewClipRegion() const { return FPreviewClipRegion.get(); }
    void SetPreviewClipRegion(TZpPreviewClipRegion *Value);
    TZpThumbTabProperties TabProperties() const { return FTabProperties; }
    void SetTabProperties(TZpThumbTabProperties Value);
    QString ToolTip() const { return FToolTip; }
    void SetToolTip(const QString &Value);
    // Values changed that did not reach the desktop yet.
    bool ChangesNeedToBeApplied() const { return FChangesNeedsToBeApplied; }
    bool Registered() const { return FRegistered; }

    TZpThumbPreviewItemRequestEvent OnThumbPreviewRequest;
    TZpWindowPreviewItemRequestEvent OnWindowPreviewItemRequest;
    TZpThumbButtonNotifyEvent OnThumbButtonClick;

    // The task-bar handler's hooks.
    void DoWindowPreviewRequest() override;
    void DoThumbPreviewRequest(std::uint16_t APreviewHeight, std::uint16_t APreviewWidth) override;
    void DoThumbButtonNotify(std::uint16_t ItemID) override;
    void CheckApplyChanges() override;
    void Initialize() override;
    void UnregisterTab() override;
    bool ActivateTab() override;

    void UpdateTab();
    void ApplyChanges();
    void ApplyOverlayChanges();
    void ApplyProgressChanges();
    void ApplyButtonsChanges();
    void ApplyTabsChanges();
    void ApplyClipAreaChanges();
    void ClearClipArea() {}
    void InvalidateThumbPreview() {}
    HWND GetMainWindowHwnd() const;
    HICON GetOverlayHIcon() const { return FOverlayIcon->Handle(); }

private:
    TCustomForm *OwnerForm() const;
    // The form has a window: changes can reach the desktop.
    bool FormHasHandle() const;
    // The common start of the deferred Apply operations: false when nothing can be applied now.
    bool BeginApply();
    // The preview bitmap must be 32 bits a pixel.
    void CheckPreviewBitmap() const;

    bool FLastStateOfTaskbarIsAvailable = false;
    HWND FLastStateOfMainWindow = 0;
    TZpProgressState FProgressState;
    std::unique_ptr<TZpPreviewClipRegion> FPreviewClipRegion;
    QString FOverlayHint;
    TZpThumbTabProperties FTabProperties;
    QString FToolTip;
    bool FChangesNeedsToBeApplied = false;
    bool FRegistered = false;
    std::unique_ptr<TZpThumbBarButtonList> FTaskbarButtons;
    std::unique_ptr<TIcon> FOverlayIcon;
    std::unique_ptr<TBitmap> FTmpPreviewBitmap;
};

// The popup menu of the application's task-bar button; at most one per application.
class TZpTaskBarMenu : public TZpPopupMenu
{
    ZP_CLASSNAME(TZpTaskBarMenu)
public:
    // The task bar's request for the window's menu, and what it is turned into.
    static constexpr UINT WM_TASKBARMENUREQUEST = 0x313;
    static constexpr UINT WM_TASKBARMENUSHOW = WM_USER + 1;

    // Exception "Only one instance of this component can be used per application!" when one
    // exists.
    explicit TZpTaskBarMenu(TComponent *AOwner);
    ~TZpTaskBarMenu() override;
    // The window that takes the request (the application's main window hooks send it there too).
    HWND HookHandle() const { return FHookHandle; }

private:
    static TZpTaskBarMenu *&Instance();
    void WndProc(TMessage &Message);
    HWND FHookHandle = 0;
    int FHookId = 0;
};

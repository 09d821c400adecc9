#pragma once
// The page container of the package: TZpCoolPages holds a stack of TZpCoolPageSheet pages, shows
// one of them (the active page) and hides the rest. It draws no tabs; the page-bound tab strip
// (TZpCoolTabControl) creates, deletes and moves its pages, and dialogs switch its pages in code.
// The page order is each page's PageIndex, not the order of the children. Each page is a panel
// box, and the container passes the panel boxes' bulk operations on to every page, hidden ones
// included. A one-pixel grey border line may be drawn on each side that the bound strip asks for,
// in the container's own non-client area.
#include "package/dataset/Cool_Types.h"
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpPanelStyleCtrl.h"
#include "package/visual/ZpWinControl.h"

#include <QString>

#include <functional>

class TZpCoolPages;
class TZpControl;
class TZpControlWithReadOnly;
class IZpCoolDBGrid;
class TStrings;

class TZpCoolPageSheet : public TCustomZpPanelBoxStyleCtrl
{
    ZP_CLASSNAME(TZpCoolPageSheet)
public:
    // Created hidden and aligned to the client; only its container shows and hides it.
    explicit TZpCoolPageSheet(TComponent *AOwner);
    // Tells its container first, which renumbers the pages after it.
    ~TZpCoolPageSheet() override;

    // Both only store the value: neither reparents the page nor renumbers the others.
    TZpCoolPages *PageControl() const { return FPageControl; }
    void SetPageControl(TZpCoolPages *Value) { FPageControl = Value; }
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int Value) { FPageIndex = Value; }

protected:
    void AdjustClientRect(TRect &Rect) override;
    void Paint() override;

private:
    TZpCoolPages *FPageControl = nullptr;
    int FPageIndex = -1;
};

// ---------------------------------------------------------------------------------------------

class TZpCoolPages : public TZpWinControlWithCanvas, public IZpCoolPages
{
    ZP_CLASSNAME(TZpCoolPages)
public:
    using TPgChangeEvent = std::function<void(TObject *Sender, TZpCoolPageSheet *OldPage, TZpCoolPageSheet *NewPage)>;
    using TPgGetBorderLines = std::function<TBorderLines(TObject *Sender)>;

    explicit TZpCoolPages(TComponent *AOwner);
    ~TZpCoolPages() override;

    // A new hidden page at the end of the order, owned by the first form or frame above the
    // container and named ComponentName, or "ZpCoolPageSheet_<time stamp>_<number>" when that is
    // empty. Raises "NewPage: Form not found!" without a form or frame above.
    TZpCoolPageSheet *NewPage(const QString &ComponentName);
    // Frees the page; its destructor renumbers the rest.
    void DeletePage(TZpCoolPageSheet *APage);
    // Called by a page's destructor: the pages after it move down by one, and the container
    // forgets it (an active page leaves no page active, and no event fires).
    void RemovePage(TZpCoolPageSheet *APage);
    // The page that carries Index, nullptr when none (of two, the later child).
    TZpCoolPageSheet *GetPage(int Index) const;
    int PageCount() const;

    // -1 when no page is active; setting -1 hides the active page, an index that no page carries
    // leaves the active page as it is.
    int ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }
    void SetActivePageIndex(int Value);
    TZpCoolPageSheet *ActivePage() const { return FActivePage; }
    void SetActivePage(TZpCoolPageSheet *APage);
    void NextPage();
    void PrevPage();
    void FirstPage();
    void LastPage();
    // Exchanges the two pages' indexes when both exist.
    void SwapPages(int Index1, int Index2);
    // Moves one page to another place, shifting those between; nothing unless both indexes name
    // existing pages.
    void ChangeIndex(int FromIdx, int ToIdx);

    // Generated page names: the next number (taken and counted on) and the creation time stamp.
    int GetUniqueID() { return FUID++; }
    int GetUNIXTmStmp() const { return FTMSTMP; }
    // The two stored values that a form being loaded sets back, so that names generated later
    // continue the numbering of the designed container.
    int StoredFUID() const { return FUID; }
    void SetStoredFUID(int Value) { FUID = Value; }
    int StoredFTMSTMP() const { return FTMSTMP; }
    void SetStoredFTMSTMP(int Value) { FTMSTMP = Value; }

    // Inset of the pages from every edge of the client area (the container's own, not the
    // window frame's).
    TBorderWidth BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(TBorderWidth Value);
    // True while the pages after a removed one are renumbered.
    bool ReorderingPages() const { return FReorderingPages; }
    void SetReorderingPages(bool Value) { FReorderingPages = Value; }
    // The bound tab strip's answer which sides get a line (empty: none); it stores only, the
    // strip then calls BorderLinesChanged.
    void SetPageGetBorderLines(TPgGetBorderLines Value) { FPageGetBorderLines = std::move(Value); }
    // The sides on which a border line is drawn.
    TBorderLines CalcBorderLines() const;
    // The sides may have changed (the bound strip moved, turned or was unbound): the client area
    // and the lines are laid out and painted again.
    void BorderLinesChanged();

    // Bulk operations, run on every page in index order (always recursively into the page); the
    // container acts only when asked recursively.
    void SetAllEnabled(bool aEnabled, bool Rekurzivne) override;
    void SaveEnabledState();
    void RestoreEnabledState();
    void SaveReadOnlyState();
    void RestoreReadOnlyState();
    void SaveTabStopState() override;
    void RestoreTabStopState() override;
    bool IsAnyComponentModified(bool Rekurzivne) override;
    bool IsAnyComponentRequired(bool Rekurzivne) override;
    bool IsAnyComponentChecking(bool Rekurzivne) override;
    bool AreAllValuesEqualEnter(bool Rekurzivne, TStrings *ErrorList) override;
    bool AreAllValuesValid(bool Rekurzivne, TStrings *ErrorList) override;
    bool AreAllRequiredValuesFulfilled(bool Rekurzivne, TStrings *ErrorList) override;
    void SetAllValueToEnter(bool Rekurzivne) override;
    void SetAllEnterToValue(bool Rekurzivne) override;
    void SetAllComponentsAsEmpty(bool Rekurzivne) override;
    void ClearAllComponents(bool Rekurzivne) override;
    void ClearAllEnterValue(bool Rekurzivne) override;
    void SetAllReadOnly(bool aReadOnly, bool Rekurzivne) override;
    // Accepted and ignored: single controls are set by the page that holds them.
    void SetComponentReadOnly(TZpControlWithReadOnly *, bool) {}
    void SetCoolDBGridReadOnly(IZpCoolDBGrid *, bool) {}
    void SetComponentEnabled(TZpControl *, bool) {}
    void SetCoolDBGridEnabled(IZpCoolDBGrid *, bool) {}
    void SetComponentTabStop(TZpControl *, bool) {}
    void SetCoolDBGridTabStop(IZpCoolDBGrid *, bool) {}

    // The container's own news first, then the parents'.
    void InformParentAboutSubComponentRequiredAndValidChange() override;
    void ChangeScale(int M, int D) override;
    void WndProc(TMessage &Message) override;

    TPgChangeEvent AfterPageChange;
    TPgChangeEvent BeforePageChange;
    // Called once when the container is destroyed.
    TNotifyEvent OnDestroy;
    TNotifyEvent OnSubComponentRequiredAndValidStatusChange;

protected:
    void AdjustClientRect(TRect &Rect) override;
    void Paint() override;

private:
    bool Quiet() const;
    // Every page in index order; a page whose index is missing is skipped.
    template <class F>
    void ForEachPage(F &&Do) const;
    template <class F>
    bool AnyPage(F &&Ask) const;
    template <class F>
    bool AllPages(F &&Ask) const;
    void NCPaintLines();

    TZpCoolPageSheet *FActivePage = nullptr;
    int FUID = 0;
    int FTMSTMP = 0;
    TBorderWidth FBorderWidth = 4;
    // Set and cleared by the bound tab strip.
    TPgGetBorderLines FPageGetBorderLines;
    bool FReorderingPages = false;
};

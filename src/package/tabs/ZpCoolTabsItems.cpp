// The tabs of the strip and their collection: identity, caption, state, and the bookkeeping
// that keeps the strip's selection on the same tab when tabs come and go.
#include "package/tabs/ZpCoolTabs.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpStyleComponent.h"

// The base receives nullptr, so the tab stays outside the collection until the last statement. A
// null Collection is allowed: the tab then gets no identity and joins nothing.
TZpCTab::TZpCTab(TCollection *Collection, int Index) : TZpCollectionItem(nullptr)
{
    // The identity "Tab" + the smallest free number among the collection's items.
    if (Collection) {
        // This check is what permits the static_cast in the search below; a foreign item ends
        // construction with an exception.
        for (int I = 0; I < Collection->Count(); ++I)
            if (!dynamic_cast<TZpCTab *>(Collection->Items(I)))
                throw Exception(QStringLiteral("Internal error 201207231023 !"));
        // With Tab0 and Tab2 present, N = 0 is taken and N = 1 is free, so the new tab becomes
        // Tab1: gaps are filled before the numbering grows.
        for (int N = 0;; ++N) {
            const Variant Candidate(QStringLiteral("Tab%1").arg(N));
            bool Taken = false;
            for (int I = 0; I < Collection->Count() && !Taken; ++I)
                Taken = ZpVarCompareValue(static_cast<TZpCTab *>(Collection->Items(I))->FTabID, Candidate) == vrEqual;
            if (!Taken) {
                FTabID = Candidate;
                break;
            }
        }
    }
    auto *Owner = Collection ? dynamic_cast<TControl *>(Collection->GetOwner()) : nullptr;
    FCaptionInfo = std::make_unique<TZpCaptionedComponentCaption>(this, Owner);
    FCaptionInfo->SetHTMLEnabled(true);
    FCaptionInfo->CaptionText()->SetValue(VarToStr(FTabID));
    // The strip is looked up at each call instead of being captured, so the handler does nothing
    // while the tab is in no strip.
    FCaptionInfo->OnSetHotURL = [this](TObject *, const QString &Anchor) {
        if (TZpCoolTabs *Strip = TabControl())
            Strip->FHotURL = Anchor;
    };
    FCaptionInfo->OnGetCaptionText = [this](TObject *) { return Caption(); };
    FCaptionInfo->OnUpdateFont = [this](TZpCaptionedComponentCaption *, bool, QString &Name, std::int32_t &Height,
                                     TColor &Color, TFontStyles &Style) { EvUpdateFont(Name, Height, Color, Style); };
    // Joins last, fully built: the strip's reaction to the new tab may lay it out at once.
    if (Collection)
        SetCollectionAt(Collection, Index);
}

TZpCTab::~TZpCTab()
{
    // Leaves while still whole, so that the strip's removal bookkeeping sees a complete tab.
    if (Collection())
        SetCollection(nullptr);
    // The caption's handlers capture this tab, so the caption goes while the tab's other fields
    // still exist.
    FCaptionInfo.reset();
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
}

TZpCoolTabs *TZpCTab::TabControl() const
{
    // A tab without a collection gives a null cast, so callers must be ready for nullptr.
    auto *Tabs = dynamic_cast<TZpCTabs *>(Collection());
    return Tabs ? Tabs->TabControl() : nullptr;
}

// Goes through the collection, which drops this tab's cached measure and lays the strip out again;
// a tab in no collection does nothing.
void TZpCTab::Update()
{
    if (auto *Tabs = dynamic_cast<TZpCTabs *>(Collection()))
        Tabs->Update(this);
}

QString TZpCTab::Caption() const
{
    // The caption's own text handler leads here, so a missing caption object has to yield an empty
    // string.
    if (!FCaptionInfo || !FCaptionInfo->CaptionText())
        return QString();
    return FCaptionInfo->CaptionText()->Value();
}

void TZpCTab::SetCaption(const QString &Value)
{
    FCaptionInfo->CaptionText()->SetValue(Value);
    Update();
}

void TZpCTab::SetCaptionInfo(TZpCaptionedComponentCaption *Value)
{
    // The contents are assigned into the tab's own caption object, which keeps the handlers set in
    // the constructor attached to this tab.
    FCaptionInfo->Assign(Value);
    Update();
}

void TZpCTab::SetEnabled(bool Value)
{
    // An unchanged value returns early and so spares a whole strip layout; the setters below
    // follow the same pattern.
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Update();
}

void TZpCTab::SetShowRightIco(bool Value)
{
    if (FShowRightIco == Value)
        return;
    FShowRightIco = Value;
    Update();
}

void TZpCTab::SetImageIndex(TZpImageIndex Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Update();
}

void TZpCTab::SetImageAlign(TZpButtonLayout Value)
{
    if (FImageAlign == Value)
        return;
    FImageAlign = Value;
    Update();
}

void TZpCTab::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    TZpCoolTabs *Strip = TabControl();
    // FVisible is already false here, so SelectNextTab runs with this tab counted as hidden.
    // Hiding a tab that is not selected leaves the selection alone.
    if (!Value && Strip && Strip->SelectedTabIndex() == Index())
        Strip->SelectNextTab();
    Update();
}

void TZpCTab::SetIndex(int Value)
{
    // The old index has to be read before the base class moves the item, because TabWasMoved needs
    // both positions.
    const int Old = Index();
    if (!Collection() || Old == Value)
        return;
    TCollectionItem::SetIndex(Value);
    if (TZpCoolTabs *Strip = TabControl())
        Strip->TabWasMoved(Old, Value);
}

QString TZpCTab::GetDisplayName() const
{
    return VarToStr(FTabID);
}

int TZpCTab::GetAsLeft() const
{
    // Gives the start along the row of tabs: Top for a strip at the left or right, Left otherwise
    // and also when there is no strip.
    TZpCoolTabs *Strip = TabControl();
    return Strip && (Strip->TabPosition() == ctpLeft || Strip->TabPosition() == ctpRight) ? FTabRect.Top
                                                                                           : FTabRect.Left;
}

int TZpCTab::GetAsRight() const
{
    TZpCoolTabs *Strip = TabControl();
    return Strip && (Strip->TabPosition() == ctpLeft || Strip->TabPosition() == ctpRight) ? FTabRect.Bottom
                                                                                           : FTabRect.Right;
}

void TZpCTab::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TZpCTab *>(Dest);
    if (!D) {
        TZpCollectionItem::AssignTo(Dest);
        return;
    }
    // The fields are written directly, past the setters, so copying does not start a layout for
    // each property.
    D->FCaptionInfo->Assign(FCaptionInfo.get());
    D->FHint = FHint;
    D->FTag = FTag;
    D->FTabID = FTabID;
    D->FEnabled = FEnabled;
    D->FVisible = FVisible;
    D->FShowRightIco = FShowRightIco;
    D->FImageIndex = FImageIndex;
    D->FImageAlign = FImageAlign;
    D->FTabRect = FTabRect;
    D->FTabLine = FTabLine;
    D->FCrossRect = FCrossRect;
    D->FLastOnLine = FLastOnLine;
    D->FDataObject = FDataObject;
}

void TZpCTab::EvUpdateFont(QString &, std::int32_t &, TColor &FontColor, TFontStyles &FontStyle)
{
    // Without a strip that has a parent, the font passed in stays as it was.
    TZpCoolTabs *Strip = TabControl();
    if (!Strip || !Strip->Parent())
        return;
    const bool Indicate = Strip->ErrorIndicationEnabled();
    // The checking flag changes both colour and weight, the required flag only the weight. With
    // indication off, both flags are ignored and bold is removed.
    FontColor = Indicate && FIndicatorCheckingValue ? TColor(0xFF0000) : TColor(0);
    if (Indicate && (FIndicatorRequiredValue || FIndicatorCheckingValue))
        FontStyle.Include(fsBold);
    else
        FontStyle.Exclude(fsBold);
}

// ---------------------------------------------------------------------------------------------

TZpCTabs::TZpCTabs(TZpCoolTabs *TabControl)
    : TZpCTabs(TabControl, [](TCollection *C) -> TCollectionItem * { return new TZpCTab(C); })
{
}

// Items() casts without checking, so a custom factory must create TZpCTab or a class derived from
// it.
TZpCTabs::TZpCTabs(TZpCoolTabs *TabControl, TItemFactory ItemClass)
    : TOwnedCollection(TabControl, std::move(ItemClass)), FTabControl(TabControl)
{
}

TZpCTabs::~TZpCTabs()
{
    // With the pointer cleared first, Notify and Update no longer reach the strip while the tabs
    // go.
    FTabControl = nullptr;
    // The loop ends because each tab's destructor takes the tab out of the collection, which
    // lowers Count.
    while (Count() > 0)
        delete TOwnedCollection::Items(Count() - 1);
}

TZpCTab *TZpCTabs::Items(int Index) const
{
    return static_cast<TZpCTab *>(TOwnedCollection::Items(Index));
}

void TZpCTabs::SetItem(int Index, TZpCTab *Value)
{
    Items(Index)->Assign(Value);
    if (FTabControl)
        FTabControl->Invalidate();
}

TZpCTab *TZpCTabs::Add(const QString &Caption)
{
    // The tab enters the strip with its identity as caption; SetCaption then replaces the text and
    // causes a layout with the real width.
    TZpCTab *Tab = NewTab(-1);
    Tab->SetCaption(Caption);
    return Tab;
}

TZpCTab *TZpCTabs::Insert(const QString &Caption, int Index)
{
    TZpCTab *Tab = NewTab(Index);
    Tab->SetCaption(Caption);
    return Tab;
}

void TZpCTabs::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // The destructor leaves the collection and so runs Notify, which settles the selection before
    // the layout and the event below.
    delete Items(Index);
    if (FTabControl) {
        FTabControl->TabUpdate();
        if (!FTabControl->IsLoading() && FTabControl->AfterChangePage)
            FTabControl->AfterChangePage(FTabControl, -1, FTabControl->FSelectedTabIndex);
    }
}

int TZpCTabs::GetItemIDIndex(int ID) const
{
    for (int I = 0; I < Count(); ++I)
        if (Items(I)->ID() == ID)
            return I;
    return -1;
}

void TZpCTabs::Update(TCollectionItem *Item)
{
    // A null Item fails the cast, so the cached measures stay and only the layout is redone.
    if (auto *Tab = dynamic_cast<TZpCTab *>(Item))
        Tab->FMeasured.Valid = false;
    if (FTabControl) {
        FTabControl->TabUpdate();
        FTabControl->Invalidate();
    }
}

void TZpCTabs::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    TZpCoolTabs *S = FTabControl;
    if (!S || S->IsDestroying())
        return;
    const int I = Item->Index();
    if (Action == cnAdded) {
        S->TabWasAdded(I);
        // Inserting at 1 while 2 is selected makes the selected index 3, the same tab as before.
        // With nothing selected (-1) the test fails.
        if (I <= S->FSelectedTabIndex) {
            ++S->FSelectedTabIndex;
            if (!S->IsLoading() && S->AfterChangePage)
                S->AfterChangePage(S, -1, S->FSelectedTabIndex);
            S->TabUpdate();
            S->Invalidate();
        }
        return;
    }
    if (!S->RectionToExtractOrDeleteEnabled())
        return;
    if (I == S->FSelectedTabIndex) {
        // N is counted while the leaving tab still has its place. If 2 leaves and N is 3, the
        // selection becomes 2, since later tabs move down by one; if N is 1, it stays 1.
        int N = S->GetNextVisTabIndex(I, false);
        if (S->OnDeleteSelectedPage)
            S->OnDeleteSelectedPage(S, I, N);
        S->FSelectedTabIndex = I < N ? N - 1 : N;
    } else if (I < S->FSelectedTabIndex && S->FSelectedTabIndex > 0) {
        // Removing tab 1 while 4 is selected makes the selection 3, which is the same tab after
        // the shift.
        --S->FSelectedTabIndex;
    }
    S->TabIsDeleted(I);
}

// The tree search edit: binding, keys and the flat-order search with wrap-around.
#include "package/lists/ZpEditTreeSearch.h"

#include "package/foundation/ZpLng.h"
#include "package/foundation/ZpUStr.h"
#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpUDef.h"
#include "platform/VirtualKeys.h"

#include <QLocale>

namespace {

// Captions and search text both pass through this fold, which is why NodeMatches can compare with
// a plain contains. A change made for only one side would break matching.
QString FoldForTreeSearch(const QString &S)
{
    return RemoveAccent(QLocale().toLower(S), WideAccentChars(), WideAccentFreeChars());
}

// Goes to the last top-level node and then down the last children. For A, B with the children C
// and D under B, the result is D.
TZpTreeNode *LastTreeNode(TZpTreeNodes *Items)
{
    TZpTreeNode *N = Items->GetFirstNode();
    if (!N)
        return nullptr;
    while (TZpTreeNode *S = N->GetNextSibling())
        N = S;
    while (TZpTreeNode *C = N->GetLastChild())
        N = C;
    return N;
}

// Steps once per node from Start (its successor first, Forward; else its predecessor), wrapping
// at the ends; the first match becomes the selection. Start itself is tested last.
void FindTreeSearchMatch(TZpTreeView *Tree, TZpTreeNode *Start, const QStringList &Words, bool Forward)
{
    TZpTreeNodes *Items = Tree->Items();
    const int Count = Items->Count();
    TZpTreeNode *Cur = Start;
    // The count bounds the walk, because the wrap-around would otherwise circle forever when
    // nothing matches. With A, B, C and a forward start at B the order is C, A, B.
    for (int i = 0; i < Count; ++i) {
        Cur = Cur ? (Forward ? Cur->GetNext() : Cur->GetPrev()) : nullptr;
        if (!Cur)
            Cur = Forward ? Items->GetFirstNode() : LastTreeNode(Items);
        if (!Cur)
            return;
        if (TZpEditTreeSearch::NodeMatches(Cur->Text(), Words)) {
            Tree->SetSelected(Cur);
            return;
        }
    }
}

} // namespace

TZpEditTreeSearch::TZpEditTreeSearch(TComponent *AOwner) : TCustomZpDoubleButtonEdit(AOwner)
{
    SetButtonImgIdxNormal(140);
    SetButton2ImgIdxNormal(139);
    SetHint(sTxtTreeSearchHint);
    SetButtonHint(sTxtTreeSearchPrevHint);
    SetButton2Hint(sTxtTreeSearchNextHint);
    SetShowHint(true);
    SetTabStop(true);
    SetBounds(Left(), Top(), 250, 21);
    SetText(QString());
    SetUseRecoloring(false);
    // The edit searches through its own event fields, so assigning another handler to one of them
    // replaces that way of starting a search.
    OnKeyDown = [this](TObject *Sender, WORD &Key, TShiftState Shift) { iRychleHledaniKeyDown(Sender, Key, Shift); };
    OnButtonClick = [this](TObject *Sender) { iRychleHledaniButtonClick(Sender); };
    OnButton2Click = [this](TObject *Sender) { iRychleHledaniButton2Click(Sender); };
}

TZpEditTreeSearch::~TZpEditTreeSearch()
{
    SetTreeView(nullptr);
}

// The old tree is released before the new one is taken, since its key handler captures this edit.
// A handler the tree had before binding is overwritten and does not come back on unbinding.
void TZpEditTreeSearch::SetTreeView(TZpTreeView *Value)
{
    if (Value == FTreeView)
        return;
    if (FTreeView) {
        FTreeView->RemoveFreeNotification(this);
        FTreeView->OnKeyDown = nullptr;
    }
    FTreeView = Value;
    if (FTreeView) {
        FTreeView->FreeNotification(this);
        FTreeView->OnKeyDown = [this](TObject *Sender, WORD &Key, TShiftState Shift) {
            iTreeViewOnKeyDownEvent(Sender, Key, Shift);
        };
    }
}

void TZpEditTreeSearch::Notification(TComponent *AComponent, TOperation Operation)
{
    // A tree being freed keeps its key event: nothing of it is touched any more.
    if (Operation == opRemove && AComponent && AComponent == FTreeView)
        FTreeView = nullptr;
    TCustomZpDoubleButtonEdit::Notification(AComponent, Operation);
}

QStringList TZpEditTreeSearch::SearchWords(const QString &Text)
{
    // The text Foo "Bar Baz" gives the words foo and bar baz. The loop ends only when Rest is used
    // up, so GetFirstParam has to shorten it on each call.
    QStringList Words;
    QString Rest = FoldForTreeSearch(Text);
    while (!Rest.isEmpty()) {
        QString First;
        GetFirstParam(Rest, First, Rest, u'"');
        // A leading or doubled blank gives an empty word, which would match nothing.
        if (!First.isEmpty())
            Words << First;
    }
    return Words;
}

bool TZpEditTreeSearch::NodeMatches(const QString &NodeText, const QStringList &Words)
{
    // Without this test an empty list would pass the loop below and match every node.
    if (Words.isEmpty())
        return false;
    const QString Folded = FoldForTreeSearch(NodeText);
    // Every word must occur somewhere in the caption, in any order and also inside longer words:
    // "no ta" finds "Table node".
    for (const QString &W : Words)
        if (!Folded.contains(W))
            return false;
    return true;
}

void TZpEditTreeSearch::iTreeViewFindNext(TZpTreeView *Tree, const QString &Text, bool FromBeforeFirst)
{
    if (!Tree || !Tree->Items()->GetFirstNode())
        return;
    const QStringList Words = SearchWords(Text);
    if (Words.isEmpty())
        return;
    // Starting at the last node makes the first forward step wrap to the first node, so the search
    // covers the tree from its top. This serves Home and also a tree without a selection.
    TZpTreeNode *Start = FromBeforeFirst ? nullptr : Tree->Selected();
    if (!Start)
        Start = LastTreeNode(Tree->Items());
    FindTreeSearchMatch(Tree, Start, Words, true);
}

void TZpEditTreeSearch::iTreeViewFindPrev(TZpTreeView *Tree, const QString &Text, bool FromAfterLast)
{
    if (!Tree || !Tree->Items()->GetFirstNode())
        return;
    const QStringList Words = SearchWords(Text);
    if (Words.isEmpty())
        return;
    // Mirror of the forward case: one step back from the first node wraps to the last one.
    TZpTreeNode *Start = FromAfterLast ? nullptr : Tree->Selected();
    if (!Start)
        Start = Tree->Items()->GetFirstNode();
    FindTreeSearchMatch(Tree, Start, Words, false);
}

void TZpEditTreeSearch::iTreeViewKeyDown(TZpTreeView *Tree, WORD &Key, TShiftState Shift, const QString &Text)
{
    if (!Tree)
        return;
    // Other members of the shift state are masked out so that they cannot spoil the comparisons
    // for Enter. Shift+Enter, Alt+Enter and combinations such as Ctrl+Shift+Enter start no search;
    // the remaining keys work with any modifier.
    const TShiftState Mods = Shift & TShiftState{ssShift, ssAlt, ssCtrl};
    switch (Key) {
    case VK_RETURN:
        if (Mods.Empty())
            iTreeViewFindNext(Tree, Text, false);
        else if (Mods == TShiftState{ssCtrl})
            iTreeViewFindPrev(Tree, Text, false);
        break;
    case VK_PRIOR: iTreeViewFindPrev(Tree, Text, false); break;
    case VK_NEXT: iTreeViewFindNext(Tree, Text, false); break;
    case VK_HOME: iTreeViewFindNext(Tree, Text, true); break;
    case VK_END: iTreeViewFindPrev(Tree, Text, true); break;
    default: break;
    }
}

void TZpEditTreeSearch::DoBeforeSearch()
{
    if (OnBeforeSearch)
        OnBeforeSearch(this);
}

void TZpEditTreeSearch::iRychleHledaniKeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    // The event comes before Text() is read, so a handler that changes the text affects this
    // search. It is raised for Enter with any modifier, even where no search follows.
    if (Key == VK_RETURN)
        DoBeforeSearch();
    iTreeViewKeyDown(FTreeView, Key, Shift, Text());
}

void TZpEditTreeSearch::iRychleHledaniButtonClick(TObject *)
{
    DoBeforeSearch();
    iTreeViewFindPrev(FTreeView, Text(), false);
}

void TZpEditTreeSearch::iRychleHledaniButton2Click(TObject *)
{
    DoBeforeSearch();
    iTreeViewFindNext(FTreeView, Text(), false);
}

// Searches the tree that sent the key, using the text of this edit, and does not raise
// OnBeforeSearch. A sender of another type becomes null, which iTreeViewKeyDown ignores.
void TZpEditTreeSearch::iTreeViewOnKeyDownEvent(TObject *Sender, WORD &Key, TShiftState Shift)
{
    iTreeViewKeyDown(dynamic_cast<TZpTreeView *>(Sender), Key, Shift, Text());
}

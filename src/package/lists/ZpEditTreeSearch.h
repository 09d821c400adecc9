#pragma once
// A one-line edit with two buttons that finds nodes of a tree view by the words of their
// captions: the first button searches backwards, the second forwards, Enter forwards from the
// selected node, Ctrl+Enter backwards, Page Up/Down step, Home and End find the first and the
// last match. The same keys work while the bound tree view has the focus (binding takes over the
// tree's OnKeyDown). Case and diacritics are ignored; a quoted part is one word.
#include "package/controls/ZpButtonEdit.h"

class TZpTreeView;
class TZpTreeNode;

class TZpEditTreeSearch : public TCustomZpDoubleButtonEdit
{
    ZP_CLASSNAME(TZpEditTreeSearch)
public:
    explicit TZpEditTreeSearch(TComponent *AOwner);
    // Unbinds, so that the tree keeps no key handler of a freed edit.
    ~TZpEditTreeSearch() override;

    TZpTreeView *TreeView() const { return FTreeView; }
    void SetTreeView(TZpTreeView *Value);

    // Raised before a search started from the edit (Enter or a button).
    TNotifyEvent OnBeforeSearch;

    // Tree searches; all do nothing without a tree, in an empty tree and for a text without words.
    static void iTreeViewFindNext(TZpTreeView *Tree, const QString &Text, bool FromBeforeFirst);
    static void iTreeViewFindPrev(TZpTreeView *Tree, const QString &Text, bool FromAfterLast);
    // The search keys; Key is left as it is, so the control's own handling follows.
    static void iTreeViewKeyDown(TZpTreeView *Tree, WORD &Key, TShiftState Shift, const QString &Text);
    // The search words of Text: lower-cased, without diacritics, split at blanks outside double
    // quotes; empty words are dropped.
    static QStringList SearchWords(const QString &Text);
    static bool NodeMatches(const QString &NodeText, const QStringList &Words);

    void Notification(TComponent *AComponent, TOperation Operation) override;

protected:
    void iRychleHledaniKeyDown(TObject *Sender, WORD &Key, TShiftState Shift);
    void iRychleHledaniButtonClick(TObject *Sender);
    void iRychleHledaniButton2Click(TObject *Sender);
    void iTreeViewOnKeyDownEvent(TObject *Sender, WORD &Key, TShiftState Shift);
    void DoBeforeSearch();

private:
    TZpTreeView *FTreeView = nullptr;
};

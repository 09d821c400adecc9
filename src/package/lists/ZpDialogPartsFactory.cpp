/*
 * Supplies the dialogs with controls they reach only through small interfaces. Each part class
 * inherits both a full control and one interface, and forwards the interface's calls to the
 * control. The factory's Create methods build a part through MakePart, which also gives it a
 * parent, and return it as the interface. Tree nodes are not controls, so the tree part hands out
 * wrappers for them, which it owns and finds again by node. TZpDialogPartsRegistration publishes
 * the factory and withdraws it when it is destroyed.
 */
#include "package/lists/ZpDialogPartsFactory.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpGroupBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/lists/ZpTreeView.h"

#include <map>
#include <memory>

namespace {

// Changes of text, HTML mode, wrapping and auto-size go through Fit, so the bounds are up to date
// when the setter returns. A new setter that affects the measured size must call it too.
class TZpDlgLabelPart final : public TZpLabel, public IZpDlgLabel
{
public:
    explicit TZpDlgLabelPart(TComponent *AOwner) : TZpLabel(AOwner) {}
    TControl *Control() override { return this; }
    QString Caption() const override { return Text(); }
    void SetCaption(const QString &Value) override
    {
        SetText(Value);
        Fit();
    }
    // The class qualifier is needed here and in the similar forwards below: an unqualified call
    // would find this override and recurse without end.
    bool HTMLEnabled() const override { return TZpLabel::HTMLEnabled(); }
    void SetHTMLEnabled(bool Value) override
    {
        TZpLabel::SetHTMLEnabled(Value);
        Fit();
    }
    bool WordWrap() const override { return TZpLabel::WordWrap(); }
    void SetWordWrap(bool Value) override
    {
        // A wrapping label keeps its width and grows in height.
        SetAutoSizeType(Value ? asVertical : asBoth);
        // Both the auto-size type and the wrap mode are in place before Fit measures, so the label
        // is sized under the new rules.
        TZpLabel::SetWordWrap(Value);
        Fit();
    }
    void SetAutoSize(bool Value) override
    {
        TZpLabel::SetAutoSize(Value);
        // After switching auto-size off, Fit does nothing and the label is free to take the
        // caller's bounds.
        Fit();
    }
    void SetTextEllipsisEnd(bool Value) override { SetEllipsis(Value ? teEnd : teNone); }
    // The qualified name reaches the base's event field, which this method of the same name hides.
    const TZpAnchorClickEvent &OnAnchorClick() const override { return TZpGraphicControlWithCaption::OnAnchorClick; }
    void SetOnAnchorClick(TZpAnchorClickEvent Value) override
    {
        TZpGraphicControlWithCaption::OnAnchorClick = std::move(Value);
    }
    void SetTranslateType(TTranslateType Value) override { TZpLabel::SetTranslateType(Value); }

private:
    // The dialogs read the size right after a change, before any paint.
    void Fit()
    {
        // A label of fixed size is left alone; only an auto-sized one is measured again.
        if (AutoSize())
            DoAutosize();
    }
};

class TZpDlgImagePart final : public TZpImage, public IZpDlgImage
{
public:
    explicit TZpDlgImagePart(TComponent *AOwner) : TZpImage(AOwner)
    {
        // Auto-size goes off before stretching goes on, so the picture follows the bounds the
        // dialog sets and not the other way round.
        TZpImage::SetAutoSize(false);
        SetStretch(true);
        SetImageListForControlType(ilt64);
    }
    TControl *Control() override { return this; }
    int ImageIndex() const override { return TZpImage::ImageIndex(); }
    void SetImageIndex(int Value) override { TZpImage::SetImageIndex(Value); }
};

class TZpDlgButtonPart final : public TZpButton, public IZpDlgButton
{
public:
    explicit TZpDlgButtonPart(TComponent *AOwner) : TZpButton(AOwner) {}
    TControl *Control() override { return this; }
    QString Caption() const override { return Text(); }
    void SetCaption(const QString &Value) override { SetText(Value); }
    int MinimalWidth() override { return GetMinimalWidth(); }
    int ImageIndex() const override { return TZpButton::ImageIndex(); }
    void SetImageIndex(int Value) override { TZpButton::SetImageIndex(Value); }
    TModalResult ModalResult() const override { return TZpButton::ModalResult(); }
    void SetModalResult(TModalResult Value) override { TZpButton::SetModalResult(Value); }
    bool Default() const override { return TZpButton::Default(); }
    void SetDefault(bool Value) override { TZpButton::SetDefault(Value); }
    bool Cancel() const override { return TZpButton::Cancel(); }
    void SetCancel(bool Value) override { TZpButton::SetCancel(Value); }
    void Press() override { TZpButton::Press(); }
    void SetOnPress(TNotifyEvent Value) override { OnPress = std::move(Value); }
};

class TZpDlgProgressBarPart final : public TZpProgressBar, public IZpDlgProgressBar
{
public:
    explicit TZpDlgProgressBarPart(TComponent *AOwner) : TZpProgressBar(AOwner) {}
    TControl *Control() override { return this; }
    int MinValue() const override { return TZpProgressBar::MinValue(); }
    int MaxValue() const override { return TZpProgressBar::MaxValue(); }
    int Position() const override { return TZpProgressBar::Position(); }
    void SetMinValue(int Value) override { TZpProgressBar::SetMinValue(Value); }
    void SetMaxValue(int Value) override { TZpProgressBar::SetMaxValue(Value); }
    void SetPosition(int Value) override { TZpProgressBar::SetPosition(Value); }
};

class TZpDlgEditPart final : public TZpEdit, public IZpDlgEdit
{
public:
    explicit TZpDlgEditPart(TComponent *AOwner) : TZpEdit(AOwner) {}
    TControl *Control() override { return this; }
    QString Caption() const override { return TZpEdit::Caption(); }
    void SetCaption(const QString &Value) override { TZpEdit::SetCaption(Value); }
    void SetLabelVisible(bool Value) override { TZpEdit::SetLabelVisible(Value); }
    // The width belongs to the edit's label, so it goes to the label's own settings and does not
    // resize the edit itself.
    void SetLabelWidth(int Value) override { LabelInfo()->SetWidth(Value); }
    void SetReadOnly(bool Value) override { TZpEdit::SetReadOnly(Value); }
    void SetWTabStop(bool Value) override { TZpEdit::SetWTabStop(Value); }
    void SetUseRecoloring(bool Value) override { TZpEdit::SetUseRecoloring(Value); }
    // The interface promises a const getter while the control's getter is not const; the cast
    // bridges the two. Parts are created with plain new, so the object itself is never const.
    QString GetTextValue() const override { return const_cast<TZpDlgEditPart *>(this)->TZpEdit::GetTextValue(); }
    void SetTextValue(const QString &Value) override { TZpEdit::SetTextValue(Value); }
};

class TZpDlgCheckBoxPart final : public TZpCheckBox, public IZpDlgCheckBox
{
public:
    explicit TZpDlgCheckBoxPart(TComponent *AOwner) : TZpCheckBox(AOwner)
    {
        // The caption placement and the auto-size type are chosen before auto-size is switched on,
        // so it starts out with the final settings.
        SetButtonPosition(bpRight);
        SetAutoSizeType(asBoth);
        TZpCheckBox::SetAutoSize(true);
    }
    TControl *Control() override { return this; }
    QString Caption1() const override { return Text(); }
    void SetCaption1(const QString &Value) override { SetText(Value); }
    void SetUseRecoloring(bool Value) override { TZpCheckBox::SetUseRecoloring(Value); }
    // The control's check state is addressed by index; the dialogs' single check box uses index 0
    // for reading and writing alike.
    bool GetChecked() const override { return const_cast<TZpDlgCheckBoxPart *>(this)->TZpCheckBox::GetChecked(0); }
    void SetChecked(bool Value) override
    {
        // Writing the current value returns before OnChange is raised. A handler that writes the
        // same value back therefore does not call itself again.
        if (GetChecked() == Value)
            return;
        TZpCheckBox::SetChecked(0, Value);
        if (OnChange)
            OnChange(this);
    }
    void SetOnChange(TNotifyEvent Value) override { OnChange = std::move(Value); }
};

class TZpDlgGroupBoxPart final : public TZpGroupBox, public IZpDlgGroupBox
{
public:
    explicit TZpDlgGroupBoxPart(TComponent *AOwner) : TZpGroupBox(AOwner) {}
    // Returned as a TWinControl, the type MakePart wants for a parent, so other parts can be
    // placed inside the group box.
    TWinControl *Control() override { return this; }
    QString Caption() const override { return Text(); }
    void SetCaption(const QString &Value) override { SetText(Value); }
};

class TZpDlgBevelPart final : public TZpBevel, public IZpDlgBevel
{
public:
    explicit TZpDlgBevelPart(TComponent *AOwner) : TZpBevel(AOwner) {}
    TControl *Control() override { return this; }
    void SetShapeSpacer() override { SetShape(bsSpacer); }
    void SetTranslateType(TTranslateType Value) override { TZpBevel::SetTranslateType(Value); }
};

class TZpDlgTreeViewPart;

// A top-level node as the dialogs see it; the tree part keeps one per node it made.
class TZpDlgTreeNodePart final : public IZpDlgTreeNode
{
public:
    // Both pointers are borrowed: the tree part owns this wrapper, and the wrapper is usable only
    // while its node is still in the tree.
    TZpDlgTreeNodePart(TZpDlgTreeViewPart *Tree, TZpTreeNode *Node) : FTree(Tree), FNode(Node) {}
    TZpTreeNode *Node() const { return FNode; }
    QString Text() const override { return FNode->Text(); }
    int ImageIndex() const override { return FNode->ImageIndex(); }
    void SetImageIndex(int Value) override
    {
        // The same index serves the selected state, so a node's icon does not change when it is
        // selected.
        FNode->SetImageIndex(Value);
        FNode->SetSelectedIndex(Value);
    }
    IZpDlgTreeNode *GetNextSibling() const override;

private:
    TZpDlgTreeViewPart *FTree;
    TZpTreeNode *FNode;
};

class TZpDlgTreeViewPart final : public TZpTreeView, public IZpDlgTreeView
{
public:
    explicit TZpDlgTreeViewPart(TComponent *AOwner) : TZpTreeView(AOwner) {}
    TControl *Control() override { return this; }
    void Clear() override
    {
        // Clearing destroys the wrappers as well, so callers must drop the node pointers they
        // hold. Leaving the map filled would keep wrappers for nodes the tree no longer has.
        Items()->Clear();
        FNodes.clear();
    }
    // The null parent puts the new node at the top level, and Wrap creates the interface object
    // the caller gets.
    IZpDlgTreeNode *AddChild(const QString &Text) override { return Wrap(Items()->AddChild(nullptr, Text)); }
    IZpDlgTreeNode *GetFirstNode() const override { return Find(Items()->GetFirstNode()); }
    IZpDlgTreeNode *Selected() const override { return Find(const_cast<TZpDlgTreeViewPart *>(this)->TZpTreeView::Selected()); }
    void SetSelected(IZpDlgTreeNode *Node) override
    {
        // The cast is unchecked, so only nodes handed out by this class of tree may be passed.
        // Null stays null and clears the selection.
        auto *Part = static_cast<TZpDlgTreeNodePart *>(Node);
        TZpTreeView::SetSelected(Part ? Part->Node() : nullptr);
    }
    void SetOption(int Index, bool Value) override
    {
        // Index 0 stands for multi-selection; other indexes are ignored without an error.
        if (Index == 0)
            TZpTreeView::SetOption(aetoMultiSelect, Value);
    }
    void SetCaption(const QString &Value) override { TZpTreeView::SetCaption(Value); }
    void SetLabelVisible(bool Value) override { TZpTreeView::SetLabelVisible(Value); }
    void SetUseRecoloring(bool Value) override { TZpTreeView::SetUseRecoloring(Value); }
    void SetTranslateType(TTranslateType Value) override { TZpTreeView::SetTranslateType(Value); }

    // Looks up without creating: a node that was not added through AddChild has no wrapper and
    // gives null. Being const, it also serves the const getters.
    IZpDlgTreeNode *Find(TZpTreeNode *Node) const
    {
        const auto It = FNodes.find(Node);
        return It == FNodes.end() ? nullptr : It->second.get();
    }

private:
    IZpDlgTreeNode *Wrap(TZpTreeNode *Node)
    {
        // The index operator adds an empty slot for a new node, which is then filled. A node
        // already known returns its existing wrapper, so pointers from AddChild, Selected and
        // GetNextSibling can be compared for identity.
        auto &Part = FNodes[Node];
        if (!Part)
            Part = std::make_unique<TZpDlgTreeNodePart>(this, Node);
        return Part.get();
    }

    // Owns the wrappers. Each lives in its own allocation, so pointers given out stay valid while
    // the map grows.
    std::map<TZpTreeNode *, std::unique_ptr<TZpDlgTreeNodePart>> FNodes;
};

// Defined down here because it calls Find, which needs the complete tree class. After the last
// sibling the lookup finds nothing and the result is null, which ends a caller's loop.
IZpDlgTreeNode *TZpDlgTreeNodePart::GetNextSibling() const
{
    return FTree->Find(FNode->GetNextSibling());
}

template <class T>
T *MakePart(TComponent *AOwner, TWinControl *AParent)
{
    // The parent is assigned after construction, so the settings made in a part's constructor are
    // in place before it joins a window. The concrete type is returned, and each Create method
    // converts it to its interface.
    auto *Part = new T(AOwner);
    Part->SetParent(AParent);
    return Part;
}

} // namespace

IZpDlgLabel *TZpDialogPartsFactory::CreateLabel(TComponent *AOwner, TWinControl *AParent)
{
    // The conversion to the interface may shift the pointer, since the interface is the second
    // base class. Getting back to the control must therefore go through Control(), not a
    // reinterpreting cast.
    return MakePart<TZpDlgLabelPart>(AOwner, AParent);
}

IZpDlgImage *TZpDialogPartsFactory::CreateImage(TComponent *AOwner, TWinControl *AParent)
{
    return MakePart<TZpDlgImagePart>(AOwner, AParent);
}

IZpDlgButton *TZpDialogPartsFactory::CreateButton(TComponent *AOwner, TWinControl *AParent)
{
    return MakePart<TZpDlgButtonPart>(AOwner, AParent);
}

IZpDlgProgressBar *TZpDialogPartsFactory::CreateProgressBar(TComponent *AOwner, TWinControl *AParent)
{
    return MakePart<TZpDlgProgressBarPart>(AOwner, AParent);
}

IZpDlgEdit *TZpDialogPartsFactory::CreateEdit(TComponent *AOwner, TWinControl *AParent)
{
    return MakePart<TZpDlgEditPart>(AOwner, AParent);
}

IZpDlgCheckBox *TZpDialogPartsFactory::CreateCheckBox(TComponent *AOwner, TWinControl *AParent)
{
    return MakePart<TZpDlgCheckBoxPart>(AOwner, AParent);
}

IZpDlgGroupBox *TZpDialogPartsFactory::CreateGroupBox(TComponent *AOwner, TWinControl *AParent)
{
    return MakePart<TZpDlgGroupBoxPart>(AOwner, AParent);
}

IZpDlgBevel *TZpDialogPartsFactory::CreateBevel(TComponent *AOwner, TWinControl *AParent)
{
    return MakePart<TZpDlgBevelPart>(AOwner, AParent);
}

IZpDlgTreeView *TZpDialogPartsFactory::CreateTreeView(TComponent *AOwner, TWinControl *AParent)
{
    return MakePart<TZpDlgTreeViewPart>(AOwner, AParent);
}

TZpDialogPartsRegistration::TZpDialogPartsRegistration()
{
    // The first registration wins. A second instance created while the first lives leaves
    // FRegistered false, and its destructor then does not remove the first one's parts.
    if (ZpDialogPartsRegistered())
        return;
    // The registry receives the address of a member, so this object must stay where it is while
    // registered; deleted copying helps to keep that so.
    ZpRegisterDialogParts(&FFactory);
    FRegistered = true;
}

TZpDialogPartsRegistration::~TZpDialogPartsRegistration()
{
    // Withdrawn in the destructor body, while FFactory still exists; otherwise the registry would
    // be left with a pointer to a destroyed factory.
    if (FRegistered)
        ZpRegisterDialogParts(nullptr);
}

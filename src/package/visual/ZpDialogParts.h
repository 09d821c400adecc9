#pragma once
// The parts that the package's message, status and progress dialogs are built of, but that come
// with later parts of the package: the label, picture, push button, progress bar, edit, check box,
// group box and bevel of the input controls (TZpLabel, TZpImage, TZpButton, TZpProgressBar,
// TZpEdit, TZpCheckBox, TZpGroupBox, TZpBevel) and the tree view of the lists (TZpTreeView). The
// dialogs create them through one factory: the input-controls and trees parts register their real
// classes; tests register stand-ins. Each part is a control that also implements its small
// interface here; Control() gives the control itself, owned by the owner passed at creation.
#include "package/visual/ZpUDef.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"

#include <QString>

#include <functional>

class TComponent;
class TControl;
class TWinControl;

using TZpAnchorClickEvent = std::function<void(TObject *Sender, const QString &Anchor)>;

// TZpLabel: a caption of plain text, or markup with HTMLEnabled.
class IZpDlgLabel
{
public:
    virtual ~IZpDlgLabel() = default;
    virtual TControl *Control() = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString &Value) = 0;
    virtual bool HTMLEnabled() const = 0;
    virtual void SetHTMLEnabled(bool Value) = 0;
    virtual bool WordWrap() const = 0;
    // With auto size on, the label keeps the size of its text (its width too unless it wraps).
    virtual void SetWordWrap(bool Value) = 0;
    virtual void SetAutoSize(bool Value) = 0;
    virtual void SetTextEllipsisEnd(bool Value) = 0;
    virtual const TZpAnchorClickEvent &OnAnchorClick() const = 0;
    virtual void SetOnAnchorClick(TZpAnchorClickEvent Value) = 0;
    virtual void SetTranslateType(TTranslateType Value) = 0;
};

// TZpImage: one image of a core icon list, stretched to the control.
class IZpDlgImage
{
public:
    virtual ~IZpDlgImage() = default;
    virtual TControl *Control() = 0;
    virtual int ImageIndex() const = 0;
    virtual void SetImageIndex(int Value) = 0;
};

// TZpButton: pressing it (mouse, or Enter as the default and Escape as the cancel button) gives its
// modal result to its form, then fires OnPress.
class IZpDlgButton
{
public:
    virtual ~IZpDlgButton() = default;
    virtual TControl *Control() = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString &Value) = 0;
    // The least width that shows its caption on one line beside its picture.
    virtual int MinimalWidth() = 0;
    virtual int ImageIndex() const = 0;
    virtual void SetImageIndex(int Value) = 0;
    virtual TModalResult ModalResult() const = 0;
    virtual void SetModalResult(TModalResult Value) = 0;
    virtual bool Default() const = 0;
    virtual void SetDefault(bool Value) = 0;
    virtual bool Cancel() const = 0;
    virtual void SetCancel(bool Value) = 0;
    virtual void Press() = 0;
    virtual void SetOnPress(TNotifyEvent Value) = 0;
};

// TZpProgressBar.
class IZpDlgProgressBar
{
public:
    virtual ~IZpDlgProgressBar() = default;
    virtual TControl *Control() = 0;
    virtual int MinValue() const = 0;
    virtual int MaxValue() const = 0;
    virtual int Position() const = 0;
    virtual void SetMinValue(int Value) = 0;
    virtual void SetMaxValue(int Value) = 0;
    virtual void SetPosition(int Value) = 0;
};

// TZpEdit: a single-line value with its caption label in a strip on its left, inside its bounds.
class IZpDlgEdit
{
public:
    virtual ~IZpDlgEdit() = default;
    virtual TControl *Control() = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString &Value) = 0;
    virtual void SetLabelVisible(bool Value) = 0;
    // The width of the caption strip.
    virtual void SetLabelWidth(int Value) = 0;
    virtual void SetReadOnly(bool Value) = 0;
    // In the tab order or not.
    virtual void SetWTabStop(bool Value) = 0;
    virtual void SetUseRecoloring(bool Value) = 0;
    virtual QString GetTextValue() const = 0;
    virtual void SetTextValue(const QString &Value) = 0;
};

// TZpCheckBox with the box on the right of its caption, sized to its caption.
class IZpDlgCheckBox
{
public:
    virtual ~IZpDlgCheckBox() = default;
    virtual TControl *Control() = 0;
    virtual QString Caption1() const = 0;
    virtual void SetCaption1(const QString &Value) = 0;
    virtual void SetUseRecoloring(bool Value) = 0;
    virtual bool GetChecked() const = 0;
    // Sets the state directly (index 0 of the control); OnChange fires when it changes.
    virtual void SetChecked(bool Value) = 0;
    virtual void SetOnChange(TNotifyEvent Value) = 0;
};

// TZpGroupBox: a framed container with a caption.
class IZpDlgGroupBox
{
public:
    virtual ~IZpDlgGroupBox() = default;
    virtual TWinControl *Control() = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString &Value) = 0;
};

// TZpBevel; the spacer shape reserves its space and draws nothing.
class IZpDlgBevel
{
public:
    virtual ~IZpDlgBevel() = default;
    virtual TControl *Control() = 0;
    virtual void SetShapeSpacer() = 0;
    virtual void SetTranslateType(TTranslateType Value) = 0;
};

// A top-level node of TZpTreeView; the tree owns it.
class IZpDlgTreeNode
{
public:
    virtual ~IZpDlgTreeNode() = default;
    virtual QString Text() const = 0;
    virtual int ImageIndex() const = 0;
    virtual void SetImageIndex(int Value) = 0;
    // The next node on the same level; nil after the last.
    virtual IZpDlgTreeNode *GetNextSibling() const = 0;
};

// TZpTreeView as a flat list of top-level nodes with images of the tree's icon list.
class IZpDlgTreeView
{
public:
    virtual ~IZpDlgTreeView() = default;
    virtual TControl *Control() = 0;
    virtual void Clear() = 0;
    // Items.AddChild (nil, Text): appends a top-level node.
    virtual IZpDlgTreeNode *AddChild(const QString &Text) = 0;
    virtual IZpDlgTreeNode *GetFirstNode() const = 0;
    virtual IZpDlgTreeNode *Selected() const = 0;
    virtual void SetSelected(IZpDlgTreeNode *Node) = 0;
    // One option of the tree's option set by index (0: multi-select).
    virtual void SetOption(int Index, bool Value) = 0;
    virtual void SetCaption(const QString &Value) = 0;
    virtual void SetLabelVisible(bool Value) = 0;
    virtual void SetUseRecoloring(bool Value) = 0;
    virtual void SetTranslateType(TTranslateType Value) = 0;
};

class IZpDialogParts
{
public:
    virtual ~IZpDialogParts() = default;
    virtual IZpDlgLabel *CreateLabel(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgImage *CreateImage(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgButton *CreateButton(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgProgressBar *CreateProgressBar(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgEdit *CreateEdit(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgCheckBox *CreateCheckBox(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgGroupBox *CreateGroupBox(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgBevel *CreateBevel(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgTreeView *CreateTreeView(TComponent *AOwner, TWinControl *AParent) = 0;
};

// Registers the factory (nullptr removes it); the caller keeps it alive while registered.
void ZpRegisterDialogParts(IZpDialogParts *Parts);
// The registered factory; raises EZpDialogParts when none is registered.
IZpDialogParts *ZpDialogParts();
// Whether a factory is registered.
bool ZpDialogPartsRegistered();

ZP_DECLARE_EXCEPTION(EZpDialogParts, Exception);

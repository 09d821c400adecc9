#pragma once
// The parts that the package's message, status and progress dialogs are built of, but that come
// with later parts of the package: the label, picture, push button and progress bar of the input
// controls (TZpLabel, TZpImage, TZpButton, TZpProgressBar). The dialogs create them through one
// factory: the input-controls part registers its real classes; tests register stand-ins. Each part
// is a control that also implements its small interface here; Control() gives the control itself,
// owned by the owner passed at creation.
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

class IZpDialogParts
{
public:
    virtual ~IZpDialogParts() = default;
    virtual IZpDlgLabel *CreateLabel(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgImage *CreateImage(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgButton *CreateButton(TComponent *AOwner, TWinControl *AParent) = 0;
    virtual IZpDlgProgressBar *CreateProgressBar(TComponent *AOwner, TWinControl *AParent) = 0;
};

// Registers the factory (nullptr removes it); the caller keeps it alive while registered.
void ZpRegisterDialogParts(IZpDialogParts *Parts);
// The registered factory; raises EZpDialogParts when none is registered.
IZpDialogParts *ZpDialogParts();

ZP_DECLARE_EXCEPTION(EZpDialogParts, Exception);

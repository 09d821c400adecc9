#pragma once
// The real parts of the package's message, status and progress dialogs: the input controls
// (TZpLabel, TZpImage, TZpButton, TZpProgressBar, TZpEdit, TZpCheckBox, TZpGroupBox, TZpBevel)
// and the tree view (TZpTreeView), each a subclass that also answers the dialogs' small interface.
// It lives with the trees, the lowest folder that may use all of them.
#include "package/visual/ZpDialogParts.h"

class TZpDialogPartsFactory : public IZpDialogParts
{
public:
    IZpDlgLabel *CreateLabel(TComponent *AOwner, TWinControl *AParent) override;
    // A 64-pixel core icon stretched over the control.
    IZpDlgImage *CreateImage(TComponent *AOwner, TWinControl *AParent) override;
    IZpDlgButton *CreateButton(TComponent *AOwner, TWinControl *AParent) override;
    IZpDlgProgressBar *CreateProgressBar(TComponent *AOwner, TWinControl *AParent) override;
    IZpDlgEdit *CreateEdit(TComponent *AOwner, TWinControl *AParent) override;
    IZpDlgCheckBox *CreateCheckBox(TComponent *AOwner, TWinControl *AParent) override;
    IZpDlgGroupBox *CreateGroupBox(TComponent *AOwner, TWinControl *AParent) override;
    IZpDlgBevel *CreateBevel(TComponent *AOwner, TWinControl *AParent) override;
    IZpDlgTreeView *CreateTreeView(TComponent *AOwner, TWinControl *AParent) override;
};

// Registers the real parts for as long as it lives, unless parts are registered already (the
// program's, which the module libraries share, or a test's stand-ins); then it leaves them be.
class TZpDialogPartsRegistration
{
public:
    TZpDialogPartsRegistration();
    ~TZpDialogPartsRegistration();
    TZpDialogPartsRegistration(const TZpDialogPartsRegistration &) = delete;
    TZpDialogPartsRegistration &operator=(const TZpDialogPartsRegistration &) = delete;

    bool Registered() const { return FRegistered; }

private:
    TZpDialogPartsFactory FFactory;
    bool FRegistered = false;
};

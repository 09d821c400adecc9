/*
 * Works on the check boxes directly on a parent, recognised by their interface rather than their
 * class. Nothing is stored: each call collects the list afresh, so added or removed children are
 * picked up.
 */
#include "package/visual/ZpCheckBoxChildren.h"

#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Controls.h"

std::vector<TControl *> ZpCheckBoxChildren(TWinControl *Parent)
{
    std::vector<TControl *> L;
    // A null Parent gives an empty list, so the image is 465, no box counts as unchecked and
    // setting does nothing.
    for (int i = 0; Parent && i < Parent->ControlCount(); ++i)
        if (dynamic_cast<IZpCheckBox *>(Parent->Controls(i)))
            L.push_back(Parent->Controls(i));
    return L;
}

int ZpCheckBoxChildrenImage(TWinControl *Parent)
{
    int Checked = 0, Unchecked = 0;
    for (TControl *C : ZpCheckBoxChildren(Parent))
        (dynamic_cast<IZpCheckBox *>(C)->GetChecked(0) ? Checked : Unchecked)++;
    if (Checked > 0 && Unchecked > 0)
        return 469;
    return Checked > 0 ? 466 : 465;
}

bool ZpAnyCheckBoxChildUnchecked(TWinControl *Parent)
{
    for (TControl *C : ZpCheckBoxChildren(Parent))
        if (!dynamic_cast<IZpCheckBox *>(C)->GetChecked(0))
            return true;
    return false;
}

void ZpSetAllCheckBoxChildren(TWinControl *Parent, bool Checked)
{
    const std::vector<TControl *> L = ZpCheckBoxChildren(Parent);
    for (TControl *C : L)
        dynamic_cast<IZpCheckBox *>(C)->SetChecked(0, Checked);
    if (L.empty())
        return;
    // One notification stands for the whole change, and it is sent even if every box already had
    // the requested state.
    TControl *Last = L.back();
    auto *W = dynamic_cast<TZpWinControl *>(Last);
    if (W && W->OnChange)
        W->OnChange(W);
    else if (Last->OnClick)
        Last->OnClick(Last);
}

bool ZpStrictlyInside(const TRect &R, int X, int Y)
{
    // For edges 0 and 10, coordinates 1 to 9 are inside.
    return X > R.Left && X < R.Right && Y > R.Top && Y < R.Bottom;
}

#pragma once
// A windowless control showing a picture, an icon of the core image lists, or both (the icon
// over the picture): centred, stretched or fitted proportionally; a stretched PNG picture and a
// shrunk icon are resampled with a Lanczos kernel. Palettes need no realisation here.
#include "package/visual/ZpWinControl.h"

#include <memory>

class TPicture;

using TZpImageIndex = int;

// A picture of W x H (both above 0) fitted into CW x CH keeping its proportions: by the width when
// it is wider than high, else by the height, and by the other side when that overflows; the
// lengths are truncated.
void ZpFitProportionally(int CW, int CH, int &W, int &H);

class TZpImage : public TZpGraphicControl
{
    ZP_CLASSNAME(TZpImage)
public:
    explicit TZpImage(TComponent *AOwner);
    ~TZpImage() override;

    TPicture *Picture() const { return FPicture.get(); }
    void SetPicture(TPicture *Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { SetFlag(FTransparent, Value); }
    bool Center() const { return FCenter; }
    void SetCenter(bool Value) { SetFlag(FCenter, Value); }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value) { SetFlag(FStretch, Value); }
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value) { SetFlag(FProportional, Value); }
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool Value) { FIncrementalDisplay = Value; }
    bool Enable() const { return FEnable; }
    void SetEnable(bool Value) { SetFlag(FEnable, Value); }
    bool Hot() const { return FHot; }
    void SetHot(bool Value) { SetFlag(FHot, Value); }
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value);
    TZpImageIndex ImageIndex() const { return FImageIndex; }
    // Below -1 becomes -1; the picture is laid out anew even for the same value.
    void SetImageIndex(TZpImageIndex Value);

    // Where content of W x H goes in the client (stretch, proportion, centring).
    TRect DestRect(int W, int H) const;
    TRect PictureRect() const;
    TRect IconRect() const;

protected:
    bool CanAutoSize(int &NewWidth, int &NewHeight) override;
    void Paint() override;

private:
    void SetFlag(bool &Field, bool Value);
    void PictureChanged(TObject *Sender);
    // The core image list of the type at the control's DPI; nullptr when missing.
    TZpImageList *IconList();

    std::unique_ptr<TPicture> FPicture;
    bool FTransparent = false;
    bool FCenter = false;
    bool FStretch = false;
    bool FProportional = false;
    bool FIncrementalDisplay = false;
    bool FDrawing = false;
    bool FEnable = true;
    bool FHot = false;
    TCoreImageListType FImageListForControlType = ilt16;
    TZpImageIndex FImageIndex = -1;
};

#pragma once
// The title of a grid column: its colour, rich-text caption, alignment and image. The grid
// colours every title's text itself (navy for a parent column, black with a field, green when
// its filter is set, red without a field), so the initial magenta never shows in a working grid.
#include "package/dataset/Cool_Types.h"
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QString>

class TCoolColumn;

class TCoolTitle : public TPersistent
{
    ZP_CLASSNAME(TCoolTitle)
public:
    explicit TCoolTitle(TCoolColumn *Column);
    ~TCoolTitle() override;

    TCoolColumn *Column() const { return FColumn; }

    TColor Color() const { return FColor; }
    void SetFColor(TColor Value);
    bool ColorStored() const { return FColor != TColor(0xD1D6D8); }
    const TZpCaptionString &Caption() const { return FCaption; }
    // Repaints unless the column collection is updating.
    void SetFCaption(const TZpCaptionString &Value);
    TAlignment Align() const { return FAlign; }
    void SetAlign(TAlignment Value);
    TZpImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TZpImageIndex Value) { FImageIndex = Value; }
    TImgPosition ImageAlign() const { return FImageAlign; }
    void SetImageAlign(TImgPosition Value) { FImageAlign = Value; }
    // Not stored; repaints when it changes.
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);

protected:
    // To another title: colour, caption, alignment, image and its side.
    void AssignTo(TPersistent *Dest) override;

private:
    TCoolColumn *FColumn;
    TColor FColor = TColor(0xD1D6D8);
    TZpCaptionString FCaption;
    TAlignment FAlign = taLeftJustify;
    TZpImageIndex FImageIndex = -1;
    TImgPosition FImageAlign = aiLeft;
    TColor FFontColor = TColor(0xFF00FF);
};

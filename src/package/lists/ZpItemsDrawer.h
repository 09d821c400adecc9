#pragma once
// The row drawer of the owner-drawn item views: the protocol a view drives in its layout pass
// (line steps, preparation, each row's bar and content rectangles), its hit tests and its paint
// pass (an off-screen bitmap, then row after row). This base does nothing; descendants measure
// and paint.
#include "platform/Graphics.h"
#include "platform/Sets.h"
#include "platform/Types.h"
#include "package/visual/ZpUDef.h"

#include <cstdint>

class TBitmap32;
class TZpNode;
class TZpWinControl;

enum TZpHitTest { ahtOnItem, ahtOnButton, ahtOnCheckBox };
using TZpHitTests = TSet<TZpHitTest>;

class TZpItemsDrawer : public TObject
{
    ZP_CLASSNAME(TZpItemsDrawer)
public:
    TZpItemsDrawer();
    ~TZpItemsDrawer() override;
    TZpItemsDrawer(const TZpItemsDrawer &) = delete;
    TZpItemsDrawer &operator=(const TZpItemsDrawer &) = delete;

    // ---- slots, in order
    virtual void PrepareLength(std::int64_t) {}
    // The view's small scroll steps come back in LineSX and LineSY (unchanged here).
    virtual void PrepareClear(TZpWinControl *aControl, TCoreImageListType aImageListForControlType,
        std::int64_t &LineSX, std::int64_t &LineSY);
    virtual void PrepareItemsInit(TZpWinControl *aControl, std::int64_t aLength, bool aHTMLEnabled, std::int64_t aMaxWidth);
    // Both rectangles arrive empty at the row's place; the drawer extends them.
    virtual void PrepareItem(std::int64_t, TZpNode *, TRect &, TRect &) {}
    virtual void DrawItemsInit(TBitmap32 *BMP32, std::int64_t aOffsetX, std::int64_t aOffsetY, bool aControlFocused,
        bool aControlEnabled, bool aControlReadOnly);
    virtual void DrawItemsDone() {}
    virtual void DrawItem(TZpWinControl *, std::int64_t, TZpNode *, const TRect &, bool, bool, TColor, TColor) {}
    // Adds ahtOnButton or ahtOnCheckBox for a point in content coordinates.
    virtual void UpdateInternalInfoOfNodeAt(const TPoint &, std::int64_t, TZpHitTests &) {}
    virtual TRect GetTxtRectFor(std::int64_t) { return TRect(0, 0, 0, 0); }

protected:
    TBitmap32 *FBMP32 = nullptr;
    std::int64_t FOffsetX = 0;
    std::int64_t FOffsetY = 0;
    bool FControlFocused = false;
    bool FControlEnabled = false;
    bool FControlReadOnly = false;
};

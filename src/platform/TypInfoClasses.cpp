// The published properties of the platform's own classes (TypInfo.h).
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/TypInfo.h"

namespace {

// The lambda runs while this constant is initialised, which registers the properties without an
// explicit call.
const bool cPlatformPropsPublished = [] {
    PublishedProps<TControl>()
        .Int(QStringLiteral("Width"), &TControl::Width, &TControl::SetWidth)
        .Int(QStringLiteral("Height"), &TControl::Height, &TControl::SetHeight)
        .Str(QStringLiteral("Hint"), &TControl::Hint, &TControl::SetHint);
    // The accessors belong to TControl, but the name is published from TCustomForm down, so a
    // lookup on TControl itself does not find Caption through this registration.
    PublishedProps<TCustomForm>().Str(QStringLiteral("Caption"), &TControl::Caption, &TControl::SetCaption);
    PublishedProps<TMenuItem>()
        .Str(QStringLiteral("Caption"), &TMenuItem::Caption, &TMenuItem::SetCaption)
        .Str(QStringLiteral("Hint"), &TMenuItem::Hint, &TMenuItem::SetHint)
        .Int(QStringLiteral("ImageIndex"), &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex);
    // Obj takes no setter, so Items can only be read.
    PublishedProps<TMenu>().Obj(QStringLiteral("Items"), QStringLiteral("TMenuItem"), &TMenu::Items);
    return true;
}();

} // namespace

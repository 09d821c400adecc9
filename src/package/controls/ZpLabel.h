#pragma once
// The package's static text: a windowless control whose caption is plain text or the rich-text
// subset, transparent unless given a colour (then painted through a 32-bit bitmap), with a
// context menu that copies the text without markup followed by copies of the user's own items.
#include "package/visual/ZpWinControl.h"

#include <QString>

#include <memory>

class TPopupMenu;
class TZpPopupMenu;

// The colour that means "transparent".
constexpr TColor clZpLabelTransparent = TColor(0x1FFFFFFF);

class TCustomZpLabel : public TZpGraphicControlWithCaption
{
    ZP_CLASSNAME(TCustomZpLabel)
public:
    explicit TCustomZpLabel(TComponent *AOwner);
    ~TCustomZpLabel() override;

    TZpCaptionedComponentCaptionClass GetCaptionInfoClass() override;
    bool Transparent() const { return Color() == clZpLabelTransparent; }
    void SetTransparent(bool Value);
    // The user's menu (not owned); its items follow the copy item.
    TPopupMenu *UserPopupMenu() const { return FPopupMenu; }
    void SetUserPopupMenu(TPopupMenu *Value);
    // The menu a right click shows, filled anew.
    TZpPopupMenu *GetPopupMenu();
    void CopyTextToClipboard(TObject *Sender);

protected:
    void Paint() override;
    void CMColorChanged(TMessage &Message) override;
    void WMContextMenu(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TPopupMenu *FPopupMenu = nullptr;
    std::unique_ptr<TZpPopupMenu> FPopupMenuInt;
};

class TZpLabel : public TCustomZpLabel
{
    ZP_CLASSNAME(TZpLabel)
public:
    explicit TZpLabel(TComponent *AOwner) : TCustomZpLabel(AOwner) {}
};

// The label unit's own markup removal (uHTML has functions of these names with other rules)
namespace ZpLabel {

// The label's own markup removal: "<br>" and "<BR>" become CR LF, tags go, the five entities and
// "&nbsp;" (a plain blank here) are replaced, "&amp;" last.
QString HTML2Text(const QString &Text);
// Drops everything from "<" through the next ">", and any ">" outside a tag.
QString RemoveTags(const QString &Text);

} // namespace ZpLabel

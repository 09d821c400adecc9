#pragma once
// The link button: a drop-down image button holding a menu of links for one key value (mostly a
// person's identifier). Each item carries a link format into which the key is put; the link is
// handed to the application's main window, which opens its target. The host fills the menu
// below its title when the package core passes on the button's request for link information.
#include "package/controls/ZpImBtn.h"
#include "platform/Menus.h"

#include <QString>

#include <memory>

class TZpPopupMenu;

// The application's main window takes a link (LParam: the zero-terminated UTF-16 text) and
// then opens what it has taken.
constexpr UINT WM_ZP_LINK_QUEUE = 0x802C;
constexpr UINT WM_ZP_LINK_PROCESS = 0x802D;

class TMenuItemLink : public TMenuItem
{
    ZP_CLASSNAME(TMenuItemLink)
public:
    explicit TMenuItemLink(TComponent *AOwner) : TMenuItem(AOwner) {}
    // The link format; "%s" takes the key.
    const QString &Link() const { return FLink; }
    void SetLink(const QString &Value) { FLink = Value; }

private:
    QString FLink;
};

class TCustomZpLinkButton : public TCustomZpImBtn
{
    ZP_CLASSNAME(TCustomZpLinkButton)
public:
    explicit TCustomZpLinkButton(TComponent *AOwner);
    ~TCustomZpLinkButton() override;

    // An empty key disables the button.
    const QString &Key() const { return FKey; }
    void SetKey(const QString &Value);
    const QString &WithoutModule() const { return FWithoutModule; }
    void SetWithoutModule(const QString &Value) { FWithoutModule = Value; }
    const QString &LastLink() const { return FLastLink; }
    // Empties the own menu down to one title item with the text.
    const QString &MenuTitle() const { return FMenuTitle; }
    void SetMenuTitle(const QString &Value);
    const QString &UniLinkFieldName() const { return FUniLinkFieldName; }
    void SetUniLinkFieldName(const QString &Value) { FUniLinkFieldName = Value; }
    const QString &QueryMenu() const { return FQueryMenu; }
    void SetQueryMenu(const QString &Value) { FQueryMenu = Value; }
    TZpPopupMenu *OwnMenu() const { return FMenu.get(); }

    // Asks the host (through the package core) to fill the menu.
    void RefreshLinkInfo();
    // The click handler the host gives every item: the key into the item's link, the link to
    // the main window ("clipboardkey..." copies the key, "-" does nothing).
    void OnClickItem(TObject *Sender);

private:
    std::unique_ptr<TZpPopupMenu> FMenu;
    QString FKey;
    QString FWithoutModule;
    QString FLastLink;
    QString FMenuTitle;
    QString FUniLinkFieldName;
    QString FQueryMenu;
};

class TZpLinkButton : public TCustomZpLinkButton
{
    ZP_CLASSNAME(TZpLinkButton)
public:
    explicit TZpLinkButton(TComponent *AOwner) : TCustomZpLinkButton(AOwner) {}
};

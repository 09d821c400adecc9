// What the main window does for the package core on behalf of every control of the process: the
// photo and the link menu of photo-link panels and link buttons, and links clicked in rich text.
#include "program/mainwindow/FormMainZephro.h"

#include "program/browser/uPhoto.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLinkButton.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/tabs/ZpPhotoLinkPanel.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpMenu.h"
#include "platform/Variants.h"

namespace {

// The menu entry of a link; chosen, it hands the link to the button that owns the menu.
TMenuItemLink *NewLinkItem(TCustomZpLinkButton *Button, TZpPopupMenu *Menu, const QString &Caption,
                           const QString &Hint, const QString &Link, int Image)
{
    auto *Item = new TMenuItemLink(Menu);
    Item->SetCaption(Caption);
    Item->SetHint(Hint);
    Item->SetLink(Link);
    Item->SetImageIndex(Image);
    // The lambda keeps a bare pointer to the button, so the item must not be clicked after that
    // button is destroyed.
    Item->OnClick = [Button](TObject *Sender) { Button->OnClickItem(Sender); };
    return Item;
}

// A menu that holds only its title has not been filled yet.
bool MenuUnfilled(TCustomZpLinkButton *Button)
{
    // A missing button or a button without a menu counts as not unfilled, so a true result also
    // guarantees that both pointers may be used. FillLinkButtonMenu leaves more than one entry
    // even when its query yields no rows, so a menu is filled once and not queried again on later
    // events.
    return Button && Button->OwnMenu() && Button->OwnMenu()->Items()->Count() == 1;
}

} // namespace

void TFormMainZephro::SetCoreEvents()
{
    // The core outlives the window: the events do nothing once it is gone.
    const std::weak_ptr<int> Alive = FIconStripOwner;
    GetZpCore()->OnExecuteAnchor = [this, Alive](TObject *Sender, const QString &URL) {
        if (!Alive.expired())
            EventProcExecuteAnchor(Sender, URL);
    };
    // The weak pointer is tested before the window is touched, because the captured this may
    // dangle by then.
    GetZpCore()->OnPhotoInfo = [this, Alive](TObject *Sender) {
        if (!Alive.expired())
            EventPhotoInfo(Sender);
    };
}

// Senders are told apart by their run-time type; one that is neither a photo-link panel nor a link
// button matches no branch and is ignored.
void TFormMainZephro::EventPhotoInfo(TObject *Sender)
{
    if (auto *Panel = dynamic_cast<TCustomZpPhotoLinkPanel *>(Sender)) {
        // The default loader is installed only if nothing has set one, so an earlier assignment
        // wins. The leading :: picks the free function over the member of the same name.
        if (!RefreshPhoto)
            RefreshPhoto = [](TZpImage *Image, const QString &PersonId) { ::RefreshPhoto(Image, Variant(PersonId)); };
        // Unlike the menu, the photo is requested again on every event.
        if (Panel->ImagePhoto())
            RefreshPhoto(Panel->ImagePhoto(), Panel->GetKey());
        if (MenuUnfilled(Panel->LinkButton()))
            FillLinkButtonMenu(Panel->LinkButton());
        return;
    }
    if (auto *Button = dynamic_cast<TCustomZpLinkButton *>(Sender); MenuUnfilled(Button))
        FillLinkButtonMenu(Button);
}

void TFormMainZephro::EventProcExecuteAnchor(TObject *, const QString &URL)
{
    cmdAppURL(URL, nullptr);
}

// Needs a button that has its own menu, which MenuUnfilled has checked for both callers. The fixed
// entries go in before the query, so they remain when it fails or returns nothing.
void TFormMainZephro::FillLinkButtonMenu(TCustomZpLinkButton *Button)
{
    TZpPopupMenu *Menu = Button->OwnMenu();
    Menu->Clear();
    Menu->ItemFastAddTitle(Button->MenuTitle());
    Menu->Items()->Add(NewLinkItem(Button, Menu, QStringLiteral("Vložit id do schránky"), QString(),
                                   QStringLiteral("clipboardkey"), 265));
    Menu->Items()->Add(NewLinkItem(Button, Menu, QStringLiteral("-"), QString(), QString(), -1));

    // Rows are copied out of the result set so that the data module can be closed before the menu
    // is built.
    std::vector<TLinkMenuRow> Rows;
    TdmZpFrame *dm = new TdmZpFrame();
    const QString Query = Button->QueryMenu().isEmpty() ? QStringLiteral("Global_PopUpMenuLinky3") : Button->QueryMenu();
    if (FastQueryOpen(dm, Query, qaView,
                      {Variant("XXXZEPHROIP"), Variant(0), Variant("LANG_CODE"), Variant(LngZephroCode),
                       Variant("WITHOUT_MODUL"), Variant(Button->WithoutModule()), Variant("UNIKATNI_NAZEV"),
                       Variant(Button->UniLinkFieldName())})) {
        for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next())
            Rows.push_back({GetStrField(dm, QStringLiteral("nazev"), QString()),
                            GetStrField(dm, QStringLiteral("module_hint"), QString()),
                            GetStrField(dm, QStringLiteral("link_text"), QString()),
                            GetIntField(dm, QStringLiteral("ikona"), -1)});
    }
    DMCloseFreeAndNil(dm);
    AddLinkMenuRows(Button, Rows);
}

void TFormMainZephro::AddLinkMenuRows(TCustomZpLinkButton *Button, const std::vector<TLinkMenuRow> &Rows)
{
    TZpPopupMenu *Menu = Button->OwnMenu();
    for (const TLinkMenuRow &Row : Rows) {
        // Only the first bar splits the name: "A|B|C" becomes the entry "B|C" under the group "A".
        const qsizetype Bar = Row.Nazev.indexOf(u'|');
        if (Bar < 0) {
            Menu->Items()->Add(NewLinkItem(Button, Menu, Row.Nazev, Row.Hint, Row.Link, Row.Ikona));
            continue;
        }
        const QString Group = Row.Nazev.left(Bar);
        TMenuItem *Parent = nullptr;
        // The search covers every top-level item, so an earlier plain row whose caption equals the
        // group exactly becomes the parent.
        for (int i = 0; i < Menu->Items()->Count() && !Parent; ++i)
            if (Menu->Items()->Items(i)->Caption() == Group)
                Parent = Menu->Items()->Items(i);
        if (!Parent) {
            // The group's own item carries no link and takes the icon of the first row that names
            // it; with "A|x" then "A|y", the second row finds "A" and only adds to it.
            Parent = NewLinkItem(Button, Menu, Group, QString(), QString(), Row.Ikona);
            Menu->Items()->Add(Parent);
        }
        Parent->Add(NewLinkItem(Button, Menu, Row.Nazev.mid(Bar + 1), Row.Hint, Row.Link, Row.Ikona));
    }
}

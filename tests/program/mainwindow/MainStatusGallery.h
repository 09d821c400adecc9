#pragma once
// The status area and the indicator panels in the states a gallery shows: the reader pictures on
// (both readers up) or off (not used), the test-instance panel, the read-only warning, the tested
// identity; and a person's link button whose menu holds the clipboard entry, two links and a group
// of two, with the menu's picture and its group's sub-menu beside it.
#include "package/controls/ZpLinkButton.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/readers/DataModuleReaders.h"
#include "program/startup/DmZephro.h"
#include "program/startup/uGlobal.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace MainStatusGallery {

// A reader port whose state the test sets.
struct TPort : TVaComm
{
    bool Open = false;
    QString Name;
    bool Active() const override { return Open; }
    QString DeviceName() const override { return Name; }
};

struct TUsbReader : TCardReader
{
    bool Online = false;
    bool GetCardReaderOnline(const QString &) override { return Online; }
};

// A reader data module of switchable readers, installed as DMRead for its lifetime.
struct TReaders : TDataModuleReaders
{
    TReaders() : TDataModuleReaders(nullptr, nullptr)
    {
        Usb.SetCardReader(QStringLiteral("Virtual PCD 00 00"));
        Card.Name = QStringLiteral("/dev/ttyUSB0");
        Bar.Name = QStringLiteral("/dev/ttyUSB1");
        VaCommCard = &Card;
        UsbSmartCard = &Usb;
        VaCommBarCode = &Bar;
        DMRead = this;
    }
    ~TReaders() override
    {
        DMRead = nullptr;
        VaCommCard = VaCommBarCode = nullptr;
        UsbSmartCard = nullptr;
        UseCardReader = UseBarCodeReader = false;
    }
    TReaders(const TReaders &) = delete;
    TReaders &operator=(const TReaders &) = delete;
    // Both readers used and up (On), or neither used.
    void Set(TFormMainZephro &W, bool On)
    {
        UseCardReader = UseBarCodeReader = On;
        Card.Open = Usb.Online = Bar.Open = On;
        W.RefreshReaderImage(rdNone);
    }
    TPort Card, Bar;
    TUsbReader Usb;
};

// "TEST", "Varování!" and the tested identity (User as the name) in the toolbar. The user's data
// cache answers the name as the server would (uGlobalFinalization empties it again).
inline void ShowIndicators(TFormMainZephro &W, const QString &User)
{
    W.PanelTest->SetVisible(true);
    W.ZpPanelRO->SetVisible(true);
    UserDataID = QStringLiteral("1");
    UserDataLogin = QStringLiteral("svobodova");
    UserDataName = User;
    UserDataTS = Now();
    if (dmZephro) {
        dmZephro->VUID = User;
        W.ApplicatinTitle();
    } else {
        W.ZpPanelVictim->SetCaption(QStringLiteral("<font color=red>") + User + QStringLiteral("</font>"));
        W.ZpPanelVictim->SetWidth(W.GetDPIpix(110));
    }
    W.ZpPanelVictim->SetVisible(true);
}

// A link button on Parent whose menu is filled as the server's rows would fill it.
inline TZpLinkButton *LinkButtonWithGroup(TFormMainZephro &W, TWinControl *Parent)
{
    auto *B = new TZpLinkButton(&W);
    B->SetParent(Parent);
    B->SetKey(QStringLiteral("1042"));
    B->SetMenuTitle(QStringLiteral("Otevření modulu s osobou..."));
    TZpPopupMenu *Menu = B->OwnMenu();
    Menu->Clear();
    Menu->ItemFastAddTitle(B->MenuTitle());
    W.AddLinkMenuRows(B, {{QStringLiteral("Vložit id do schránky"), QString(), QStringLiteral("clipboardkey"), 265},
                          {QStringLiteral("-"), QString(), QString(), -1},
                          {QStringLiteral("Seznam osob"), QString(), QStringLiteral("cmdModGoto exDemoGrid id:%s"), 243},
                          {QStringLiteral("Formulář osoby"), QString(), QStringLiteral("cmdModGoto exDemoForm id:%s"), 181},
                          {QStringLiteral("Nová záložka|Seznam osob"), QString(), QStringLiteral("cmdModLoad exDemoGrid id:%s"), 243},
                          {QStringLiteral("Nová záložka|Formulář osoby"), QString(), QStringLiteral("cmdModLoad exDemoForm id:%s"), 181}});
    return B;
}

// The button's menu with its last entry (the group) selected and the group's sub-menu beside it.
inline QImage MenuWithGroupOpen(TZpLinkButton *B)
{
    TZpPopupMenu *Menu = B->OwnMenu();
    Menu->RefreshMenu();
    std::unique_ptr<QMenu> Window = Menu->CreateMenuWindow();
    Window->ensurePolished();
    Window->resize(Window->sizeHint());
    QAction *Group = Window->actions().isEmpty() ? nullptr : Window->actions().constLast();
    if (Group)
        Window->setActiveAction(Group);
    const QImage Main = Window->grab().toImage();
    QImage Sub;
    if (Group && Group->menu()) {
        QMenu *SubMenu = Group->menu();
        SubMenu->ensurePolished();
        SubMenu->resize(SubMenu->sizeHint());
        Sub = SubMenu->grab().toImage();
    }
    const QRect At = Group ? Window->actionGeometry(Group) : QRect();
    QImage Out(Main.width() + Sub.width(), std::max(Main.height(), At.top() + Sub.height()),
               QImage::Format_ARGB32_Premultiplied);
    Out.fill(Qt::transparent);
    QPainter P(&Out);
    P.drawImage(0, 0, Main);
    if (!Sub.isNull())
        P.drawImage(Main.width() - 2, At.top(), Sub);
    return Out;
}

} // namespace MainStatusGallery

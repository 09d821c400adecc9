// The menu window: a pop-up menu's items as a QMenu, shown by Popup. An owner-drawn menu's
// window asks the items' handlers for their sizes and paints them through their draw handlers;
// a menu background colour fills around and behind the items, as a menu background brush does.
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleOption>

#include <map>

namespace {

// The item an action stands for, by the number it carries; nullptr once the item is gone.
TMenuItem *ItemOf(const QObject *Object)
{
    const auto *A = qobject_cast<const QAction *>(Object);
    if (!A)
        return nullptr;
    bool Ok = false;
    const qulonglong Serial = A->data().toULongLong(&Ok);
    return Ok ? TMenuItem::FindBySerial(Serial) : nullptr;
}

struct TWindowLook
{
    bool OwnerDraw = false;
    TColor Background = clNone;
};

// Sizes and paints the items of an owner-drawn window through their handlers and fills the
// window in the menu's background colour; everything else comes from the application's style.
class TMenuWindowStyle : public QProxyStyle
{
public:
    explicit TMenuWindowStyle(const TWindowLook &Look) : FLook(Look) {}

    int pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const override
    {
        if (FLook.OwnerDraw) {
            // A thin frame and a small margin in the background colour, as the system leaves them.
            if (Metric == PM_MenuPanelWidth)
                return 1;
            if (Metric == PM_MenuHMargin || Metric == PM_MenuVMargin)
                return Scaled(2);
            // Shown at the point asked for, also at the screen's edge.
            if (Metric == PM_MenuDesktopFrameWidth)
                return 0;
        }
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }

    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
        QStyleHintReturn *Return) const override
    {
        if (FLook.OwnerDraw) {
            // Disabled items are selected too (their own look says so), and a menu taller than
            // the screen scrolls instead of breaking into columns.
            if (Hint == SH_Menu_AllowActiveAndDisabled || Hint == SH_Menu_Scrollable)
                return 1;
        }
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }

    QSize sizeFromContents(ContentsType Type, const QStyleOption *Option, const QSize &Size,
        const QWidget *Widget) const override
    {
        const QSize Base = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
        if (Type != CT_MenuItem || !FLook.OwnerDraw)
            return Base;
        TMenuItem *Item = ItemOf(Option->styleObject);
        if (!Item || !Item->OnMeasureItem)
            return Base;
        int Width = Base.width(), Height = Base.height();
        try {
            Item->OnMeasureItem(Item, MeasureCanvas(), Width, Height);
        } catch (...) {
            CallApplicationHandleException(Item);
            return Base;
        }
        return QSize(std::max(Width, 0), std::max(Height, 0));
    }

    void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *Painter,
        const QWidget *Widget) const override
    {
        if (Element == PE_PanelMenu && FLook.Background != clNone) {
            Painter->fillRect(Option->rect, ToQColor(FLook.Background));
            return;
        }
        if (Element == PE_FrameMenu && FLook.OwnerDraw) {
            Painter->save();
            Painter->setPen(QColor(0xA0, 0xA0, 0xA0));
            Painter->setBrush(Qt::NoBrush);
            Painter->drawRect(Option->rect.adjusted(0, 0, -1, -1));
            Painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    }

    void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
        const QWidget *Widget) const override
    {
        if (Element == CE_MenuEmptyArea && FLook.Background != clNone) {
            Painter->fillRect(Option->rect, ToQColor(FLook.Background));
            return;
        }
        if (Element == CE_MenuItem && FLook.OwnerDraw && DrawItem(Option, Painter))
            return;
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }

private:
    static int Scaled(int Pixels) { return Pixels * Screen->PixelsPerInch() / 96; }

    TCanvas *MeasureCanvas() const
    {
        if (!FMeasure) {
            FMeasure = std::make_unique<TBitmap>(1, 1);
            FMeasure->Canvas()->Font()->SetPixelsPerInch(Screen->PixelsPerInch());
        }
        return FMeasure->Canvas();
    }

    // True when the item's handler painted it.
    static bool DrawItem(const QStyleOption *Option, QPainter *Painter)
    {
        const auto *MenuOption = qstyleoption_cast<const QStyleOptionMenuItem *>(Option);
        TMenuItem *Item = MenuOption ? ItemOf(Option->styleObject) : nullptr;
        if (!Item || (!Item->OnAdvancedDrawItem && !Item->OnDrawItem))
            return false;
        const bool Selected = MenuOption->state & QStyle::State_Selected;
        const bool Enabled = Item->Enabled() && (MenuOption->state & QStyle::State_Enabled);
        TOwnerDrawState State;
        if (Selected)
            State.Include(odSelected);
        if (!Enabled)
            State.Include(odDisabled).Include(odGrayed);
        if (Item->Checked())
            State.Include(odChecked);
        if (Item->Default())
            State.Include(odDefault);
        const TRect R = TRect::FromQRect(Option->rect);
        TCanvas Canvas;
        Canvas.BindPainter(Painter);
        try {
            if (Item->OnAdvancedDrawItem)
                Item->OnAdvancedDrawItem(Item, &Canvas, R, State);
            else
                Item->OnDrawItem(Item, &Canvas, R, Selected);
        } catch (...) {
            CallApplicationHandleException(Item);
        }
        Canvas.Unbind();
        if (MenuOption->menuItemType == QStyleOptionMenuItem::SubMenu)
            DrawSubMenuArrow(Painter, Option->rect, Enabled);
        return true;
    }

    // The system adds the arrow of a sub-menu to an owner-drawn item, in the right margin.
    static void DrawSubMenuArrow(QPainter *Painter, const QRect &R, bool Enabled)
    {
        const double Half = Scaled(3) + 0.5;
        const double X = R.right() - Scaled(8), Y = R.center().y() + 0.5;
        Painter->save();
        Painter->setRenderHint(QPainter::Antialiasing);
        Painter->setPen(Qt::NoPen);
        Painter->setBrush(Enabled ? QColor(0x30, 0x30, 0x30) : QColor(0xA0, 0xA0, 0xA0));
        Painter->drawPolygon(QPolygonF({QPointF(X - Half / 2, Y - Half), QPointF(X + Half / 2, Y),
            QPointF(X - Half / 2, Y + Half)}));
        Painter->restore();
    }

    TWindowLook FLook;
    mutable std::unique_ptr<TBitmap> FMeasure;
};

// A QMenu whose item options name their action, so that the style finds the item behind each.
class TMenuWindow : public QMenu
{
public:
    explicit TMenuWindow(QWidget *Parent) : QMenu(Parent) { setSeparatorsCollapsible(false); }

protected:
    void initStyleOption(QStyleOptionMenuItem *Option, const QAction *Action) const override
    {
        QMenu::initStyleOption(Option, Action);
        if (Action)
            Option->styleObject = const_cast<QAction *>(Action);
    }
};

void Fill(QMenu *Menu, TMenuItem *Root, QStyle *Style, const TWindowLook &Look)
{
    std::map<int, QActionGroup *> Groups;
    for (int i = 0; i < Root->Count(); ++i) {
        TMenuItem *I = Root->Items(i);
        if (!I->Visible())
            continue;
        const QVariant Serial = QVariant::fromValue(qulonglong(I->Serial()));
        if (I->IsLine()) {
            Menu->addSeparator()->setData(Serial);
            continue;
        }
        QString Caption = I->Caption();
        // A measured item shows its shortcut itself; otherwise the window sets it apart.
        const QString SC = ShortCutToText(I->ShortCut());
        if (!SC.isEmpty() && !(Look.OwnerDraw && I->OnMeasureItem))
            Caption += QLatin1Char('\t') + SC;
        if (I->Count() > 0) {
            auto *Sub = new TMenuWindow(Menu);
            if (Style)
                Sub->setStyle(Style);
            Sub->setTitle(Caption);
            QAction *A = Menu->addMenu(Sub);
            A->setData(Serial);
            Sub->setEnabled(I->Enabled());
            Fill(Sub, I, Style, Look);
            continue;
        }
        QAction *A = Menu->addAction(Caption);
        A->setData(Serial);
        A->setEnabled(I->Enabled());
        if (I->Checked() || I->AutoCheck() || I->RadioItem()) {
            A->setCheckable(true);
            A->setChecked(I->Checked());
        }
        if (I->RadioItem()) {
            QActionGroup *&G = Groups[I->GroupIndex()];
            if (!G)
                G = new QActionGroup(Menu);
            G->addAction(A);
        }
        if (I->Default()) {
            QFont F = A->font();
            F.setBold(true);
            A->setFont(F);
        }
    }
}

// One style for each look, kept for the whole run: a style builds its base style when made.
QStyle *WindowStyle(const TWindowLook &Look)
{
    if (!Look.OwnerDraw && Look.Background == clNone)
        return nullptr;
    static auto *Styles = new std::map<std::pair<bool, TColor>, QStyle *>;
    QStyle *&Style = (*Styles)[{Look.OwnerDraw, Look.Background}];
    if (!Style)
        Style = new TMenuWindowStyle(Look);
    return Style;
}

} // namespace

void FillQMenu(QMenu *Menu, TMenuItem *Root, std::vector<std::pair<QAction *, TMenuItem *>> &Map)
{
    Fill(Menu, Root, nullptr, TWindowLook{});
    for (QAction *A : Menu->findChildren<QAction *>()) {
        if (TMenuItem *Item = ItemOf(A))
            Map.emplace_back(A, Item);
    }
}

std::unique_ptr<QMenu> TPopupMenu::CreateMenuWindow()
{
    const TWindowLook Look{OwnerDraw(), BackgroundColor()};
    auto Menu = std::make_unique<TMenuWindow>(nullptr);
    QStyle *Style = WindowStyle(Look);
    if (Style)
        Menu->setStyle(Style);
    Fill(Menu.get(), Items(), Style, Look);
    return Menu;
}

void TPopupMenu::Popup(int X, int Y)
{
    CloseMenu();
    const std::weak_ptr<int> Alive = FLife;
    DoPopup(this);
    if (Alive.expired())
        return;
    std::unique_ptr<QMenu> Menu = CreateMenuWindow();
    if (Menu->isEmpty())
        return;
    FOpenMenu = Menu.get();
    QPoint Pos(X, Y);
    const int W = Menu->sizeHint().width();
    if (FAlignment == paRight)
        Pos.rx() -= W;
    else if (FAlignment == paCenter)
        Pos.rx() -= W / 2;
    QAction *Chosen = Menu->exec(Pos);
    // The menu (or its owner) may have been freed by a handler that ran while it was open, and
    // the chosen item by OnClose: both are looked for again.
    if (Alive.expired())
        return;
    FOpenMenu = nullptr;
    const qulonglong Serial = Chosen ? Chosen->data().toULongLong() : 0;
    Menu.reset();
    if (OnClose)
        OnClose(this);
    TMenuItem *Item = Serial ? TMenuItem::FindBySerial(Serial) : nullptr;
    if (!Item)
        return;
    try {
        Item->Click();
    } catch (...) {
        CallApplicationHandleException(Item);
    }
}

bool GetMenuItemRect(HWND, TMenu *Menu, int Item, TRect &Rect)
{
    auto *Popup = dynamic_cast<TPopupMenu *>(Menu);
    if (!Popup || Item < 0 || Item >= Menu->Items()->Count())
        return false;
    const TMenuItem *Wanted = Menu->Items()->Items(Item);
    if (!Wanted->Visible())
        return false;
    QMenu *Window = Popup->OpenMenu();
    std::unique_ptr<QMenu> Laid;
    if (!Window) {
        Laid = Popup->CreateMenuWindow();
        Window = Laid.get();
    }
    for (QAction *A : Window->actions()) {
        if (ItemOf(A) != Wanted)
            continue;
        QRect G = Window->actionGeometry(A);
        if (!Laid)
            G.moveTopLeft(Window->mapToGlobal(G.topLeft()));
        Rect = TRect::FromQRect(G);
        return true;
    }
    return false;
}

// The menu window: a pop-up menu's items as a QMenu, shown by Popup. An owner-drawn menu's
// window asks the items' handlers for their sizes and paints them through their draw handlers;
// a menu background colour fills around and behind the items, as a menu background brush does.
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWidgetAction>

#include <functional>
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

// Runs the OnClick of the item with that number, when it still lives; a failure goes to the
// application's exception handler.
void ClickBySerial(qulonglong Serial)
{
    TMenuItem *Item = Serial ? TMenuItem::FindBySerial(Serial) : nullptr;
    if (!Item)
        return;
    try {
        Item->Click();
    } catch (...) {
        CallApplicationHandleException(Item);
    }
}

struct TWindowLook
{
    bool OwnerDraw = false;
    TColor Background = clNone;
    // The items without an "&" of their own get the first free letter as their key (the menu's
    // AutoHotkeys), each menu window on its own.
    bool AutoHotkeys = false;
};

// Sizes and paints the items of an owner-drawn window through their handlers and fills the
// window in the menu's background colour; everything else comes from the application's style.
class TMenuWindowStyle : public QProxyStyle
{
public:
    explicit TMenuWindowStyle(const TWindowLook &Look) : FLook(Look) {}

    int pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const override
    {
        // The bar's items fill it edge to edge, as the system's menu bar does.
        if (Metric == PM_MenuBarPanelWidth || Metric == PM_MenuBarHMargin || Metric == PM_MenuBarVMargin ||
            Metric == PM_MenuBarItemSpacing)
            return 0;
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
        // Alt alone opens the menu bar (its first item selected), as on the system.
        if (Hint == SH_MenuBar_AltKeyNavigation)
            return 1;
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
        if ((Type != CT_MenuItem && Type != CT_MenuBarItem) || !FLook.OwnerDraw)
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
        // The system widens every owner-drawn item, on the bar and in pop-up menus alike, by a check
        // mark's width: item painters draw their text with margins that their measure leaves out.
        Width += Scaled(12);
        return QSize(std::max(Width, 0), std::max(Height, 0));
    }

    void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *Painter,
        const QWidget *Widget) const override
    {
        if ((Element == PE_PanelMenu || Element == PE_PanelMenuBar) && FLook.Background != clNone) {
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
        if ((Element == CE_MenuEmptyArea || Element == CE_MenuBarEmptyArea) && FLook.Background != clNone) {
            Painter->fillRect(Option->rect, ToQColor(FLook.Background));
            return;
        }
        if ((Element == CE_MenuItem || Element == CE_MenuBarItem) && FLook.OwnerDraw && DrawItem(Option, Painter))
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
    // The item chosen in a column window of this menu (0: none).
    qulonglong Chosen = 0;

protected:
    void initStyleOption(QStyleOptionMenuItem *Option, const QAction *Action) const override
    {
        QMenu::initStyleOption(Option, Action);
        if (Action)
            Option->styleObject = const_cast<QAction *>(Action);
    }
};

// Takes the item chosen in a column window (its serial) once the menus have closed.
using TChosen = std::function<void(qulonglong Serial)>;

// Lazy: sub-menus get their items when they are about to show (a menu bar over thousands of
// items makes only what is opened).
void Fill(QMenu *Menu, TMenuItem *Root, QStyle *Style, const TWindowLook &Look, const TChosen &Chosen,
          bool Lazy = false);
QString WithAltKey(const QString &Caption, bool Auto, QString &Used);

bool HasColumnBreak(const TMenuItem *Root)
{
    for (int i = 1; i < Root->Count(); ++i)
        if (Root->Items(i)->Visible() && Root->Items(i)->Break() != mbNone)
            return true;
    return false;
}

// Closes every open pop-up (the menu windows of a chosen item).
void CloseMenuWindows()
{
    for (int i = 0; i < 32; ++i) {
        QWidget *Popup = QApplication::activePopupWidget();
        if (!Popup)
            break;
        Popup->close();
    }
}

// The items of a menu whose items break into columns (mbBreak, mbBarBreak): the platform's menu
// window has no column breaks of its own, so this one lays them out, paints each through the
// menu window's style (the items' own handlers), and is moved through with the mouse and the
// arrow keys. A vertical line parts the columns of a bar break.
class TMenuColumns : public QWidget
{
public:
    TMenuColumns(TMenuItem *Root, QStyle *Style, const TWindowLook &Look, TChosen Chosen)
        : FStyle(Style ? Style : QApplication::style()), FLook(Look), FChosen(std::move(Chosen))
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (int i = 0; i < Root->Count(); ++i) {
            TMenuItem *I = Root->Items(i);
            if (!I->Visible())
                continue;
            TCell C;
            C.Action = new QAction(StripHotkey(I->Caption()), this);
            C.Action->setData(QVariant::fromValue(qulonglong(I->Serial())));
            C.Action->setEnabled(I->Enabled());
            C.Line = I->IsLine();
            C.Sub = I->Count() > 0;
            C.Break = I->Break();
            FCells.push_back(C);
        }
        Layout();
    }

    QSize sizeHint() const override { return FSize; }
    QSize minimumSizeHint() const override { return FSize; }
    int Current() const { return FCurrent; }
    // The rectangle of the item at Index among the visible ones, in this window.
    QRect CellRect(int Index) const { return Index >= 0 && Index < int(FCells.size()) ? FCells[Index].R : QRect(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        const QColor Back = FLook.Background != clNone ? ToQColor(FLook.Background) : palette().color(QPalette::Window);
        P.fillRect(rect(), Back);
        for (int i = 0; i < int(FCells.size()); ++i) {
            const QStyleOptionMenuItem O = Option(i);
            FStyle->drawControl(QStyle::CE_MenuItem, &O, &P, this);
            if (FCells[i].Break == mbBarBreak && FCells[i].R.left() > 0) {
                P.setPen(QColor(0xC8, 0xC8, 0xC8));
                P.drawLine(FCells[i].R.left() - 1, 0, FCells[i].R.left() - 1, height() - 1);
            }
        }
    }
    void mouseMoveEvent(QMouseEvent *Event) override
    {
        const int i = At(Event->position().toPoint());
        if (i >= 0 && i != FCurrent)
            Select(i, true);
    }
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        const int i = At(Event->position().toPoint());
        if (i >= 0)
            Activate(i);
    }
    void keyPressEvent(QKeyEvent *Event) override
    {
        switch (Event->key()) {
        case Qt::Key_Down: Step(1); return;
        case Qt::Key_Up: Step(-1); return;
        case Qt::Key_Right:
            if (FCurrent >= 0 && FCells[FCurrent].Sub) {
                OpenSub(FCurrent);
                return;
            }
            if (Across(1))
                return;
            break;
        case Qt::Key_Left:
            if (Across(-1))
                return;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (FCurrent >= 0)
                Activate(FCurrent);
            return;
        default: break;
        }
        // Escape, and Left and Right at the outer columns, go to the menu window (and its bar).
        Event->ignore();
    }
    void focusInEvent(QFocusEvent *Event) override
    {
        if (FCurrent < 0)
            Step(1);
        QWidget::focusInEvent(Event);
    }

private:
    struct TCell
    {
        QAction *Action = nullptr;
        bool Line = false;
        bool Sub = false;
        TMenuBreak Break = mbNone;
        QRect R;
    };

    QStyleOptionMenuItem Option(int i) const
    {
        const TCell &C = FCells[std::size_t(i)];
        QStyleOptionMenuItem O;
        O.initFrom(this);
        O.state = QStyle::State_None;
        if (C.Action->isEnabled())
            O.state |= QStyle::State_Enabled;
        if (i == FCurrent && !C.Line)
            O.state |= QStyle::State_Selected;
        O.menuItemType = C.Line ? QStyleOptionMenuItem::Separator
                                : C.Sub ? QStyleOptionMenuItem::SubMenu : QStyleOptionMenuItem::Normal;
        O.checkType = QStyleOptionMenuItem::NotCheckable;
        O.text = C.Line ? QString() : C.Action->text();
        O.rect = C.R;
        O.menuRect = rect();
        O.font = font();
        O.styleObject = C.Action;
        return O;
    }

    void Layout()
    {
        const QFontMetrics M(font());
        int X = 0, Y = 0, Width = 0, Height = 0;
        std::size_t First = 0;
        const auto EndColumn = [&](std::size_t End) {
            for (std::size_t k = First; k < End; ++k)
                FCells[k].R.setWidth(Width);
            X += Width;
            Width = 0;
            Y = 0;
            First = End;
        };
        for (std::size_t i = 0; i < FCells.size(); ++i) {
            if (i > 0 && FCells[i].Break != mbNone)
                EndColumn(i);
            FCells[i].R = QRect(X, Y, 0, 0);
            QStyleOptionMenuItem O = Option(int(i));
            const QSize Base = FCells[i].Line ? QSize(0, M.height() / 2)
                                              : QSize(M.horizontalAdvance(O.text) + M.height() * 3, M.height() + 6);
            const QSize S = FStyle->sizeFromContents(QStyle::CT_MenuItem, &O, Base, this);
            FCells[i].R.setSize(S);
            Y += S.height();
            Width = std::max(Width, S.width());
            Height = std::max(Height, Y);
        }
        EndColumn(FCells.size());
        FSize = QSize(X, Height);
    }

    int At(const QPoint &P) const
    {
        for (int i = 0; i < int(FCells.size()); ++i)
            if (FCells[std::size_t(i)].R.contains(P))
                return i;
        return -1;
    }

    bool Selectable(int i) const { return !FCells[std::size_t(i)].Line; }

    void Select(int i, bool OpenSubMenu)
    {
        FCurrent = i;
        update();
        if (FSub && FSubIndex != i) {
            FSub->hide();
            FSub.reset();
            FSubIndex = -1;
        }
        if (OpenSubMenu && FCells[std::size_t(i)].Sub && FCells[std::size_t(i)].Action->isEnabled())
            OpenSub(i);
    }

    void Step(int Delta)
    {
        const int N = int(FCells.size());
        for (int k = 1; k <= N; ++k) {
            const int i = ((FCurrent < 0 ? (Delta > 0 ? -1 : 0) : FCurrent) + Delta * k + N * 2) % N;
            if (Selectable(i)) {
                Select(i, false);
                return;
            }
        }
    }

    // The item beside the current one in the next (1) or previous (-1) column; false at the edge.
    bool Across(int Direction)
    {
        if (FCurrent < 0)
            return false;
        const QRect Now = FCells[std::size_t(FCurrent)].R;
        int Best = -1, BestDistance = 0;
        for (int i = 0; i < int(FCells.size()); ++i) {
            const QRect &R = FCells[std::size_t(i)].R;
            if (!Selectable(i) || (Direction > 0 ? R.left() <= Now.left() : R.left() >= Now.left()))
                continue;
            const int Distance = std::abs(R.left() - Now.left()) * 4 + std::abs(R.center().y() - Now.center().y());
            if (Best < 0 || Distance < BestDistance) {
                Best = i;
                BestDistance = Distance;
            }
        }
        if (Best < 0)
            return false;
        Select(Best, false);
        return true;
    }

    void OpenSub(int i)
    {
        TMenuItem *Item = TMenuItem::FindBySerial(FCells[std::size_t(i)].Action->data().toULongLong());
        if (!Item || (FSub && FSubIndex == i))
            return;
        auto Sub = std::make_unique<TMenuWindow>(nullptr);
        if (FStyle != QApplication::style())
            Sub->setStyle(FStyle);
        Fill(Sub.get(), Item, FStyle == QApplication::style() ? nullptr : FStyle, FLook, FChosen);
        const TChosen Chosen = FChosen;
        QObject::connect(Sub.get(), &QMenu::triggered, Sub.get(), [Chosen](QAction *A) {
            bool Ok = false;
            const qulonglong Serial = A->data().toULongLong(&Ok);
            if (Ok && Serial) {
                Chosen(Serial);
                CloseMenuWindows();
            }
        });
        FSub = std::move(Sub);
        FSubIndex = i;
        FSub->popup(mapToGlobal(FCells[std::size_t(i)].R.topRight()));
    }

    void Activate(int i)
    {
        const TCell &C = FCells[std::size_t(i)];
        if (C.Line || !C.Action->isEnabled())
            return;
        if (C.Sub) {
            OpenSub(i);
            return;
        }
        const qulonglong Serial = C.Action->data().toULongLong();
        const TChosen Chosen = FChosen;
        CloseMenuWindows();
        Chosen(Serial);
    }

    QStyle *FStyle;
    TWindowLook FLook;
    TChosen FChosen;
    std::vector<TCell> FCells;
    QSize FSize;
    int FCurrent = -1;
    std::unique_ptr<TMenuWindow> FSub;
    int FSubIndex = -1;
};

void Fill(QMenu *Menu, TMenuItem *Root, QStyle *Style, const TWindowLook &Look, const TChosen &Chosen, bool Lazy)
{
    if (HasColumnBreak(Root)) {
        auto *Columns = new QWidgetAction(Menu);
        Columns->setDefaultWidget(new TMenuColumns(Root, Style, Look, Chosen));
        Menu->addAction(Columns);
        return;
    }
    std::map<int, QActionGroup *> Groups;
    QString Used;
    for (int i = 0; i < Root->Count(); ++i) {
        TMenuItem *I = Root->Items(i);
        if (I->Visible() && !I->IsLine())
            (void)WithAltKey(I->Caption(), false, Used);
    }
    for (int i = 0; i < Root->Count(); ++i) {
        TMenuItem *I = Root->Items(i);
        if (!I->Visible())
            continue;
        const QVariant Serial = QVariant::fromValue(qulonglong(I->Serial()));
        if (I->IsLine()) {
            Menu->addSeparator()->setData(Serial);
            continue;
        }
        QString Caption = WithAltKey(I->Caption(), Look.AutoHotkeys, Used);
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
            if (Lazy) {
                const qulonglong Of = I->Serial();
                QObject::connect(Sub, &QMenu::aboutToShow, Sub, [Sub, Of, Style, Look, Chosen] {
                    TMenuItem *Item = TMenuItem::FindBySerial(Of);
                    if (Item && Sub->actions().isEmpty())
                        Fill(Sub, Item, Style, Look, Chosen, true);
                });
            } else {
                Fill(Sub, I, Style, Look, Chosen);
            }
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
QStyle *WindowStyle(const TWindowLook &Look, bool Always = false)
{
    if (!Always && !Look.OwnerDraw && Look.Background == clNone)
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
    Fill(Menu, Root, nullptr, TWindowLook{}, [](qulonglong) {});
    for (QAction *A : Menu->findChildren<QAction *>()) {
        if (TMenuItem *Item = ItemOf(A))
            Map.emplace_back(A, Item);
    }
}

std::unique_ptr<QMenu> TPopupMenu::CreateMenuWindow()
{
    const TWindowLook Look{OwnerDraw(), BackgroundColor(), AutoHotkeys() != maManual};
    auto Menu = std::make_unique<TMenuWindow>(nullptr);
    QStyle *Style = WindowStyle(Look);
    if (Style)
        Menu->setStyle(Style);
    TMenuWindow *Window = Menu.get();
    Fill(Window, Items(), Style, Look, [Window](qulonglong Serial) { Window->Chosen = Serial; });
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
    const qulonglong Serial = Chosen ? Chosen->data().toULongLong() : static_cast<TMenuWindow *>(Menu.get())->Chosen;
    Menu.reset();
    if (OnClose)
        OnClose(this);
    ClickBySerial(Serial);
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

namespace {

// The bar's item options name their action, so that the style finds the item behind each.
class TMenuBarWindow : public QMenuBar
{
public:
    TMenuBarWindow() : QMenuBar(nullptr) { setNativeMenuBar(false); }

protected:
    void initStyleOption(QStyleOptionMenuItem *Option, const QAction *Action) const override
    {
        QMenuBar::initStyleOption(Option, Action);
        if (Action)
            Option->styleObject = const_cast<QAction *>(Action);
    }
};

// The caption with an Alt key: its own "&" mark, else (Auto) the first letter or digit that no
// item before took; Used collects the keys taken.
QString WithAltKey(const QString &Caption, bool Auto, QString &Used)
{
    for (int i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != QLatin1Char('&'))
            continue;
        if (Caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // "&" before anything but a letter or digit is the character itself.
        if (!Caption[i + 1].isLetterOrNumber())
            continue;
        Used += Caption[i + 1].toLower();
        return Caption;
    }
    QString Plain = Caption;
    Plain.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (!Auto)
        return Plain;
    for (int i = 0; i < Plain.size(); ++i) {
        const QChar C = Plain[i];
        if (C.isLetterOrNumber() && !Used.contains(C.toLower())) {
            Used += C.toLower();
            return Plain.left(i) + QLatin1Char('&') + Plain.mid(i);
        }
    }
    return Plain;
}

// Runs the item's OnClick after the menus have closed, as the window's command message would.
void PostClick(qulonglong Serial)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [Serial] { ClickBySerial(Serial); });
}

} // namespace

QMenuBar *CreateMenuBar(QWidget *Window, TMainMenu *Menu)
{
    const TWindowLook Look{Menu->OwnerDraw(), Menu->BackgroundColor(), Menu->AutoHotkeys() != maManual};
    auto *Bar = new TMenuBarWindow();
    QStyle *Style = WindowStyle(Look, true);
    Bar->setStyle(Style);
    // Made with its style before it joins the window, so that it watches the window's Alt key.
    Bar->setParent(Window);
    const bool Auto = Menu->AutoHotkeys() != maManual;
    QString Used;
    TMenuItem *Root = Menu->Items();
    for (int i = 0; i < Root->Count(); ++i) {
        TMenuItem *I = Root->Items(i);
        if (!I->Visible() || I->IsLine())
            continue;
        const QVariant Serial = QVariant::fromValue(qulonglong(I->Serial()));
        const QString Caption = WithAltKey(I->Caption(), Auto, Used);
        QAction *A = nullptr;
        if (I->Count() > 0) {
            auto *Sub = new TMenuWindow(Bar);
            Sub->setStyle(Style);
            Sub->setTitle(Caption);
            Fill(Sub, I, Look.OwnerDraw || Look.Background != clNone ? Style : nullptr, Look, PostClick, true);
            A = Bar->addMenu(Sub);
        } else {
            A = Bar->addAction(Caption);
        }
        A->setData(Serial);
        A->setEnabled(I->Enabled());
    }
    QObject::connect(Bar, &QMenuBar::triggered, Bar, [](QAction *A) {
        bool Ok = false;
        const qulonglong Serial = A->data().toULongLong(&Ok);
        if (Ok && Serial)
            PostClick(Serial);
    });
    Bar->show();
    return Bar;
}

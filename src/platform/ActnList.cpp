#include "platform/ActnList.h"

#include "platform/VirtualKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Every action alive, for the gate below (user-interface thread only).
std::vector<TAction *> &LiveActions()
{
    static std::vector<TAction *> Actions;
    return Actions;
}

// A window's shortcut is the action's only while the action would run: one without a handler, a
// disabled one or one of a suspended list leaves the key to the focused control, as the key of an
// action that does not execute is not taken. The handler is a plain event member, so whether an
// action runs is read again just before Qt matches a key against the shortcuts: Qt offers every
// key to the focus as a shortcut override first, and this filter sees that offer.
class TShortcutGate : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::ShortcutOverride)
            for (TAction *A : LiveActions())
                A->UpdateShortcutState();
        return QObject::eventFilter(Watched, Event);
    }
};

void InstallShortcutGate()
{
    static QPointer<TShortcutGate> Gate;
    if (!Gate && QCoreApplication::instance()) {
        Gate = new TShortcutGate(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(Gate);
    }
}

} // namespace

QKeySequence ShortCutToKeySequence(TShortCut Value)
{
    if (Value == scNone)
        return QKeySequence();
    WORD Key = 0;
    TShiftState Shift;
    ShortCutToKey(Value, Key, Shift);
    int Qt = VirtualKeyToQtKey(Key);
    // The number pad's operators.
    switch (Key) {
    case VK_ADD: Qt = Qt::Key_Plus; break;
    case VK_SUBTRACT: Qt = Qt::Key_Minus; break;
    case VK_MULTIPLY: Qt = Qt::Key_Asterisk; break;
    case VK_DIVIDE: Qt = Qt::Key_Slash; break;
    default: break;
    }
    if (!Qt)
        return QKeySequence();
    int Modifiers = 0;
    if (Shift.Contains(ssCtrl))
        Modifiers |= Qt::ControlModifier;
    if (Shift.Contains(ssShift))
        Modifiers |= Qt::ShiftModifier;
    if (Shift.Contains(ssAlt))
        Modifiers |= Qt::AltModifier;
    if (Key == VK_ADD || Key == VK_SUBTRACT || Key == VK_MULTIPLY || Key == VK_DIVIDE)
        Modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(Modifiers), Qt::Key(Qt)));
}

TAction::TAction(TComponent *AOwner) : TComponent(AOwner)
{
    FAction = new QAction();
    FAction->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(FAction, &QAction::triggered, [this] { Execute(); });
    LiveActions().push_back(this);
    InstallShortcutGate();
    UpdateShortcutState();
}

TAction::~TAction()
{
    auto &Live = LiveActions();
    Live.erase(std::remove(Live.begin(), Live.end(), this), Live.end());
    SetActionList(nullptr);
    Attach(nullptr);
    delete FAction;
}

void TAction::SetActionList(TActionList *List)
{
    if (FActionList == List)
        return;
    if (FActionList) {
        auto &V = FActionList->FActions;
        V.erase(std::remove(V.begin(), V.end(), this), V.end());
        Attach(nullptr);
    }
    FActionList = List;
    if (List) {
        List->FActions.push_back(this);
        Attach(List->FWindow);
    }
    UpdateShortcutState();
}

void TAction::Attach(QWidget *Window)
{
    if (FWindow)
        FWindow->removeAction(FAction);
    FWindow = Window;
    if (Window)
        Window->addAction(FAction);
}

void TAction::SetCaption(const QString &Value)
{
    FCaption = Value;
    FAction->setText(Value);
}

void TAction::SetShortCut(TShortCut Value)
{
    FShortCut = Value;
    FAction->setShortcut(ShortCutToKeySequence(Value));
}

void TAction::SetEnabled(bool Value)
{
    FEnabled = Value;
    UpdateShortcutState();
}

bool TAction::Runs() const
{
    return FEnabled && OnExecute && (!FActionList || FActionList->State() == asNormal);
}

void TAction::UpdateShortcutState()
{
    const bool Take = Runs();
    if (FAction->isEnabled() != Take)
        FAction->setEnabled(Take);
}

bool TAction::Execute()
{
    if (!Runs())
        return false;
    OnExecute(this);
    return true;
}

TActionList::TActionList(TComponent *AOwner, QWidget *Window) : TComponent(AOwner), FWindow(Window) {}

TActionList::~TActionList()
{
    while (!FActions.empty())
        FActions.back()->SetActionList(nullptr);
}

void TActionList::SetWindow(QWidget *Window)
{
    FWindow = Window;
    for (TAction *A : FActions)
        A->Attach(Window);
}

void TActionList::SetState(TActionListState Value)
{
    FState = Value;
    for (TAction *A : FActions)
        A->UpdateShortcutState();
}

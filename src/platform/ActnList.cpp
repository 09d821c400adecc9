#include "platform/ActnList.h"

#include "platform/VirtualKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>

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
}

TAction::~TAction()
{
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
    FAction->setEnabled(Value && (!FActionList || FActionList->State() == asNormal));
}

bool TAction::Execute()
{
    if (!FEnabled || !OnExecute)
        return false;
    if (FActionList && FActionList->State() != asNormal)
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
    // A suspended list lets its keys through to the focused control, as if it had none.
    for (TAction *A : FActions)
        A->FAction->setEnabled(A->FEnabled && Value == asNormal);
}

#pragma once
// Actions and action lists: a named command with a caption, a shortcut, a tag and an execute
// handler, kept in a list owned by a form. Each action is a QAction on the list's window, so its
// shortcut fires wherever the focus is inside that window. A suspended list runs no action. A key
// whose action would not run (no handler, disabled, list suspended) goes to the focused control.
#include "platform/Component.h"
#include "platform/Menus.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class TActionList;

enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

class TAction : public TComponent
{
    ZP_CLASSNAME(TAction)
public:
    explicit TAction(TComponent *AOwner = nullptr);
    ~TAction() override;

    TActionList *ActionList() const { return FActionList; }
    // Joins List (none: leaves its list).
    void SetActionList(TActionList *List);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Whether the action runs now: enabled, with a handler, and its list not suspended.
    bool Runs() const;
    // Runs OnExecute unless the action or its list does not run; true when it ran.
    bool Execute();
    // Gives the shortcut to the action exactly while it runs (called before every key is matched).
    void UpdateShortcutState();

    TNotifyEvent OnExecute;
    QAction *QtAction() const { return FAction; }

private:
    friend class TActionList;
    void Attach(QWidget *Window);
    TActionList *FActionList = nullptr;
    QString FCaption;
    TShortCut FShortCut = scNone;
    bool FEnabled = true;
    QAction *FAction = nullptr;
    QPointer<QWidget> FWindow;
};

class TActionList : public TComponent
{
    ZP_CLASSNAME(TActionList)
public:
    // The shortcuts work in Window (a form); none: nowhere until SetWindow.
    explicit TActionList(TComponent *AOwner = nullptr, QWidget *Window = nullptr);
    ~TActionList() override;

    void SetWindow(QWidget *Window);
    int ActionCount() const { return int(FActions.size()); }
    TAction *Actions(int Index) const { return FActions.at(std::size_t(Index)); }
    TActionListState State() const { return FState; }
    void SetState(TActionListState Value);

private:
    friend class TAction;
    std::vector<TAction *> FActions;
    QWidget *FWindow = nullptr;
    TActionListState FState = asNormal;
};

// The Qt key sequence of a shortcut ("Num +" and "Num -" on the number pad).
class QKeySequence;
QKeySequence ShortCutToKeySequence(TShortCut Value);

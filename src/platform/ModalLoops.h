#pragma once
// Modal loops and the application's end: Application->Terminate (a termination signal, the main
// form closed) ends every modal loop of the user-interface thread. A modal form's loop ends with
// mrCancel (its OnClose still runs, its close query cannot keep it open), and one begun after
// Terminate ends at once; a Qt dialog run through ExecDialog is rejected the same way.
#include <functional>

class QDialog;

// Quit is called on the user-interface thread when the application terminates: at once when
// Terminate runs there, else as soon as that thread's loop runs. Returns the number to remove it
// with. User-interface thread only.
int AddTerminateListener(std::function<void()> Quit);
void RemoveTerminateListener(int Id);
// Called by Terminate (any thread).
void NotifyTerminateListeners();

// Runs a Qt dialog's modal loop (QDialog::exec) as ShowModal runs a form's.
int ExecDialog(QDialog &Dialog);

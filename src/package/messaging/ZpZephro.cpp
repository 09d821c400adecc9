/*
 * Tells the application's main form when a remote query starts and when it ends. The start message
 * carries a text built from the data set's QUERY_NAME and QUERY_ACTION parameters; the stop
 * message carries nothing. Both look the window up at the moment of sending and do nothing when
 * there is none.
 */
#include "package/messaging/ZpZephro.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/Application.h"
#include "platform/Messages.h"

// Takes a plain int, so a number outside the enumeration can arrive and gives "?".
QString QueryAction2String(int Action)
{
    switch (Action) {
    case qaCreate:
        return QStringLiteral("Create");
    case qaModify:
        return QStringLiteral("Modify");
    case qaModify_TS:
        return QStringLiteral("Modify_TS");
    case qaDelete:
        return QStringLiteral("Delete");
    case qaView:
        return QStringLiteral("View");
    case qaViewDetail:
        return QStringLiteral("ViewDetail");
    default:
        return QStringLiteral("?");
    }
}

QString ZephroStartTickText(TRudeIOServerMethodDataSet *DataSet)
{
    // These defaults stand when the data set or a parameter is missing, giving "?" with "(View)".
    QString name = QStringLiteral("?");
    int action = qaView;
    if (DataSet) {
        if (TZpParam *p = DataSet->FindParam(QStringLiteral("QUERY_NAME")))
            name = p->AsString();
        if (TZpParam *p = DataSet->FindParam(QStringLiteral("QUERY_ACTION")))
            action = p->AsInteger();
    }
    return QStringLiteral("#SQLQuery <font color=#0000FF>") + name + QStringLiteral("</font> (") +
           QueryAction2String(action) + QStringLiteral(")");
}

namespace {
HWND MainForm()
{
    return Application ? Application->MainFormHandle() : HWND(0);
}
} // namespace

void ZephroStartTick(TRudeIOServerMethodDataSet *DataSet)
{
    const HWND form = MainForm();
    // Leaves before the parameters are looked up, so no text is built without a window.
    if (!form)
        return;
    const QString text = ZephroStartTickText(DataSet);
    // utf16() is zero-terminated and lives until the send returns.
    SendMessage(form, WM_ZephroStartTick, 0, LPARAM(text.utf16()));
}

void ZephroStopTick()
{
    if (const HWND form = MainForm())
        SendMessage(form, WM_ZephroStopTick, 0, 0);
}

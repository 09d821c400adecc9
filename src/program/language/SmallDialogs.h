#pragma once
// The main window's small dialogs: the information box before the portal opens in the outside
// browser, the tip of the day, and the debug log's settings.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TFormMainZephro;
class TDialogDayTip;
class TDialogLogDebug;
struct TLogDebugType;

// Gives the main window its information box and its tip of the day.
void InstallSmallDialogs(TFormMainZephro &Main);

// The tip of the day of Main (its tip number, count and after-start choice), shown modally;
// its modal result (6: the user asked for the program's help), 0 when no tip came. Run shows the
// dialog (tests answer it); without it the dialog is shown modally.
int RunDayTipDialog(TFormMainZephro &Main, const std::function<int(TDialogDayTip &Dialog)> &Run = {});

// The debug log's settings over the main window's log types, with the stored time format and the
// number of lines the panel shows; when the user confirms ("Vybrat"), Types, TimeFormat and Lines
// take the choice (Lines stays when the edit holds no number) and the result is true. Run shows
// the dialog (tests answer it); without it the dialog is shown modally.
bool RunLogDebugDialog(std::vector<TLogDebugType> &Types, QString &TimeFormat, std::int32_t &Lines,
                       const std::function<int(TDialogLogDebug &Dialog)> &Run = {});

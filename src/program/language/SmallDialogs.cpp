/*
 * Connects the main window to its small dialogs and runs two of them. Each run creates the dialog,
 * calls AfterConstruction, fills it, shows it through Run or ShowModal, reads the result and calls
 * BeforeDestruction before the pointer frees it. The log dialog edits a temporary dataset, so the
 * caller's values change only after mrOk.
 */
#include "program/language/SmallDialogs.h"

#include "program/language/dlgDayTip.h"
#include "program/language/dlgInfo.h"
#include "program/language/dlgLogDebug.h"
#include "program/mainwindow/FormMainZephro.h"

#include "package/controls/ZpEdit.h"
#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpDatasetFields.h"
#include "program/startup/uDef.h"

#include <memory>

void InstallSmallDialogs(TFormMainZephro &Main)
{
    Main.ShowInfo = [](const QString &Title, const QString &Text, bool &ShowNextTime, std::int32_t IconIndex) {
        return ShowInfo(Title, Text, ShowNextTime, IconIndex);
    };
    Main.RunDayTip = [&Main] { return RunDayTipDialog(Main); };
}

int RunDayTipDialog(TFormMainZephro &Main, const std::function<int(TDialogDayTip &Dialog)> &Run)
{
    std::unique_ptr<TDialogDayTip> Dialog(new TDialogDayTip(nullptr, Main.nDayTip, Main.nDayTipMax, Main.bDayTip));
    Dialog->AfterConstruction();
    int Result = 0;
    // A tip that did not come is not shown empty (a failure was reported already).
    if (Dialog->ShowTip())
        Result = Run ? Run(*Dialog) : Dialog->ShowModal();
    Dialog->BeforeDestruction();
    return Result;
}

bool RunLogDebugDialog(std::vector<TLogDebugType> &Types, QString &TimeFormat, std::int32_t &Lines,
                       const std::function<int(TDialogLogDebug &Dialog)> &Run)
{
    // The dialog works on a dataset of the types, as the server gives them.
    TMemoryDS Data;
    Data.FieldDefs()->Add(QStringLiteral("typ"), ftString, 100);
    Data.FieldDefs()->Add(QStringLiteral("odebirat"), ftInteger, 0);
    Data.FieldDefs()->Add(QStringLiteral("ikona"), ftInteger, 0);
    Data.FieldDefs()->Add(QStringLiteral("text"), ftString, 500);
    Data.Open();
    for (const TLogDebugType &T : Types)
        Data.AppendRecord({T.typ, T.odebirat ? 1 : 0, int(T.ikona), T.text});

    std::unique_ptr<TDialogLogDebug> Dialog(new TDialogLogDebug(nullptr));
    Dialog->AfterConstruction();
    // The stored format may stand in double quotes; the dialog gets it without them, and
    // TimeFormat takes back what the dialog returns.
    Dialog->SetTimeFormat(DequotedStr(TimeFormat, u'"'));
    Dialog->ZpEditPocetZnakuDebug->SetText(QString::number(Lines));
    Dialog->Types = &Data;
    Dialog->Start();
    const int Result = Run ? Run(*Dialog) : Dialog->ShowModal();
    const bool Chosen = Result == mrOk;
    if (Chosen) {
        Dialog->Save();
        // Rows are matched to Types by position alone, so the dataset must keep the order in which
        // the types were appended.
        std::size_t i = 0;
        for (Data.First(); !Data.Eof() && i < Types.size(); Data.Next(), ++i)
            Types[i].odebirat = Data.FieldByName(QStringLiteral("odebirat"))->AsInteger() == 1;
        TimeFormat = Dialog->TimeFormat();
        bool Ok = false;
        const int Number = Dialog->ZpEditPocetZnakuDebug->Text().trimmed().toInt(&Ok);
        // Zero, a negative number or other text leaves Lines as it was, while the rest of the
        // choice is still taken.
        if (Ok && Number > 0)
            Lines = Number;
    }
    // Data is a local of this function, so the dialog lets go of it before its closing steps run.
    Dialog->Types = nullptr;
    Dialog->BeforeDestruction();
    return Chosen;
}

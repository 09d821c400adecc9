#pragma once
// The export's test owner: a module frame with an export component over an in-memory dataset of
// students, feeding the component through its events as a module does (two parts: the name, the
// study), recording every event. The dialog is driven by the modal-loop hook: each test says what
// happens in the export dialog (and in the dialogs it opens) as soon as it shows; a dialog still
// open when that is done is cancelled, as the user would. Messages, file dialogs and the shell's
// open are answered and recorded; time stands still on a manual clock and a fixed date.
#include "../dataset/MemoryDSTestUtil.h"
#include "../../platform/PrintQt.h"
#include "package/visual/VisualTestCore.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpMemo.h"
#include "package/controls/ZpProgressBar.h"
#include "package/controls/ZpRadioButton.h"
#include "package/dataset/MemoryDS.h"
#include "package/export/ZpDlgExport.h"
#include "package/export/ZpExportWorkbook.h"
#include "package/lists/ZpCheckListBox.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpFrame.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/ShellOpen.h"
#include "platform/Threads.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace ExportTest {

struct TStudent
{
    const char *Prijmeni, *Jmeno, *Obor, *Poznamka;
};

// Ten students; their values hold what the outputs must carry through: a separator, a double
// quote, a letter outside Windows-1250, path characters, a line break, RTF's own characters.
inline const TStudent cStudents[10] = {
    {"Nováková", "Jana", "Informatika", "bez poznámky"},
    {"Dvořák; st.", "Petr", "Matematika", "stipendium"},
    {"O\"Brien", "Kevin", "Fyzika", "host"},
    {"Жуков", "Ivan", "Chemie", "výměnný pobyt"},
    {"Černý", "Tomáš", "a/b:c", "-"},
    {"Šťastná", "Eva", "Biologie", "dva\r\nřádky"},
    {"Král", "Jiří", "Historie", "{\\rtf}"},
    {"Beneš", "Karel", "Geografie", ".."},
    {"Zeman", "Ondřej", "Filozofie", "1,5"},
    {"Žák", "Lukáš", "Informatika", "poslední"},
};

// The columns of each part.
inline const QStringList cPartColumns[2] = {{QStringLiteral("Příjmení"), QStringLiteral("Jméno")},
                                            {QStringLiteral("Obor"), QStringLiteral("Poznámka")}};

// The dialog's answers to the messages and file dialogs it shows, and what it asked.
class TAnswers
{
public:
    TAnswers()
    {
        SetDialogResponder([this](const QString &Kind, const QString &Text, QString &Value) {
            Asked.append(Kind + QStringLiteral(": ") + Text);
            if (Kind == QLatin1String("message"))
                Messages.append(Text);
            if (Kind == QLatin1String("save") || Kind == QLatin1String("open")) {
                const QString &Answer = Kind == QLatin1String("save") ? SaveAs : OpenFile;
                if (Answer.isEmpty())
                    return int(mrCancel);
                Value = Answer;
            }
            return int(mrOk);
        });
        FOldShell = SetShellOpenHook([this](const QUrl &U) {
            Opened.append(U.toLocalFile());
            return OpenSucceeds;
        });
    }
    ~TAnswers()
    {
        SetDialogResponder(nullptr);
        SetShellOpenHook(FOldShell);
    }
    TAnswers(const TAnswers &) = delete;
    TAnswers &operator=(const TAnswers &) = delete;

    QString SaveAs;   // the save dialog's answer; empty cancels
    QString OpenFile; // the open dialog's answer; empty cancels
    QStringList Asked;
    QStringList Messages;
    QStringList Opened;
    bool OpenSucceeds = true; // whether the desktop has a program for what is opened

private:
    TShellOpenHook FOldShell;
};

// Runs Act on every form shown modally while it lives (each finds its own by class); a form
// still open afterwards is cancelled.
class TModalActs
{
public:
    TModalActs()
    {
        SetModalLoopHook([this](TCustomForm *Form) {
            for (const auto &Act : Acts)
                Act(Form);
            if (Form->ModalResult() == mrNone) {
                ++Cancelled;
                Form->SetModalResult(mrCancel);
            }
        });
    }
    ~TModalActs() { SetModalLoopHook(nullptr); }
    TModalActs(const TModalActs &) = delete;
    TModalActs &operator=(const TModalActs &) = delete;

    // Act for the export dialog alone.
    void OnExport(std::function<void(TDialogExport &)> Act)
    {
        Acts.push_back([Act = std::move(Act)](TCustomForm *Form) {
            if (auto *D = dynamic_cast<TDialogExport *>(Form))
                Act(*D);
        });
    }

    std::vector<std::function<void(TCustomForm *)>> Acts;
    int Cancelled = 0;
};

// Selects the output tab (as a click does: the tab control's events run).
inline void SelectTab(TDialogExport &D, int Index)
{
    D.FZpCoolTabControlOutputFormat->SetSelectedTabIndex(Index);
}

inline void PressOK(TDialogExport &D)
{
    ASSERT_TRUE(D.FZpImBtnOK->Enabled());
    D.FZpImBtnOK->Press();
}

// The owner: a module frame with the component over the students.
class TExportOwner
{
public:
    explicit TExportOwner(int Count = 10) : Frame(nullptr)
    {
        Frame.SetName(QStringLiteral("FrameStudenti"));
        Export = new TZpDlgExport(&Frame);
        Export->SetName(QStringLiteral("ZpDlgExportStudenti"));
        Export->PartExport()->Add(QStringLiteral("Jméno"), QStringLiteral("Příjmení a jméno"), true);
        Export->PartExport()->Add(QStringLiteral("Studium"), QString(), true);
        DS = MakeMemDS({{"Příjmení", ftWideString, 40}, {"Jméno", ftWideString, 40}, {"Obor", ftWideString, 40},
                        {"Poznámka", ftWideString, 200}});
        for (int I = 0; I < Count; ++I) {
            const TStudent &S = cStudents[I % 10];
            AddRow(DS.get(), {Variant(QString::fromUtf8(S.Prijmeni)), Variant(QString::fromUtf8(S.Jmeno)),
                              Variant(QString::fromUtf8(S.Obor)), Variant(QString::fromUtf8(S.Poznamka))});
        }
        Export->OnStart = [this](TObject *) {
            Events << QStringLiteral("Start");
            DS->First();
        };
        Export->OnEnd = [this](TObject *) { Events << QStringLiteral("End"); };
        Export->OnExportRowCount = [this](TObject *, int &Count) {
            Events << QStringLiteral("RowCount");
            Count = RowCount >= 0 ? RowCount : DS->RecordCount();
        };
        Export->OnGetPartHeader = [this](TObject *, int Part) {
            Events << QStringLiteral("Header %1").arg(Part);
            for (const QString &C : cPartColumns[Part])
                Export->AddFieldToLine(C);
        };
        Export->OnStartRecord = [this](TObject *) { Events << QStringLiteral("StartRecord"); };
        Export->OnGetPartData = [this](TObject *, int Part) {
            Events << QStringLiteral("Data %1").arg(Part);
            if (EmptyRecords.contains(DS->RecNo()))
                return;
            for (const QString &C : cPartColumns[Part])
                Export->AddFieldToLine(DS->FieldByName(C)->AsString());
        };
        Export->OnEndRecord = [this](TObject *) {
            Events << QStringLiteral("EndRecord");
            if (AfterRecord)
                AfterRecord(DS->RecNo());
        };
        Export->OnNext = [this](TObject *) {
            Events << QStringLiteral("Next");
            DS->Next();
            if (ClockStepMs)
                Clock.Advance(ClockStepMs);
        };
    }

    // The event log from the n-th record's first event on, up to its Next.
    QStringList RecordEvents(int N) const
    {
        int Seen = 0;
        for (int I = 0; I < Events.size(); ++I)
            if (Events[I] == QLatin1String("StartRecord") && ++Seen == N)
                return Events.mid(I - 1, Events.indexOf(QStringLiteral("Next"), I) - I + 2);
        return {};
    }

    TManualClock Clock;
    TClockGuard ClockGuard{Clock};
    TNowOverride FixedNow{EncodeDateTime(2025, 3, 5, 9, 30, 15, 250)};
    TZpFrame Frame;
    TZpDlgExport *Export = nullptr;
    std::unique_ptr<TMemoryDS> DS;
    QStringList Events;
    // -1: the dataset's record count.
    int RowCount = -1;
    // Records (RecNo) whose part events write nothing.
    QList<int> EmptyRecords;
    // After each record's OnEndRecord, with its RecNo.
    std::function<void(int RecNo)> AfterRecord;
    // Manual time moved after each record.
    std::uint64_t ClockStepMs = 0;
};

inline QByteArray ReadAll(const QString &Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// A program's standard output (and error on failure), or a failure when it cannot run.
inline QByteArray RunProgram(const QString &Program, const QStringList &Args, int TimeoutMs = 120000)
{
    QProcess P;
    P.setProcessChannelMode(QProcess::SeparateChannels);
    P.start(Program, Args);
    if (!P.waitForFinished(TimeoutMs) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        ADD_FAILURE() << Program.toStdString() << " failed: " << P.readAllStandardError().toStdString();
        P.kill();
        P.waitForFinished();
        return {};
    }
    return P.readAllStandardOutput();
}

// The dataset's rows as the owner writes them: part fields in order.
inline QStringList StudentRow(int Index)
{
    const TStudent &S = cStudents[Index % 10];
    return {QString::fromUtf8(S.Prijmeni), QString::fromUtf8(S.Jmeno), QString::fromUtf8(S.Obor),
            QString::fromUtf8(S.Poznamka)};
}

} // namespace ExportTest

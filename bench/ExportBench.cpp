// The CSV export of 1,000,000 rows of 8 fields from a module frame's owner over an in-memory
// dataset, through the whole run of the export dialog (OK pressed, the owner's events, quoting,
// Windows-1250, CR LF, the file written), beside Python's csv.writer writing the same rows into a
// Windows-1250 file (its own timing of opening, writerows and closing). Python's reader then reads
// both files back to the same rows (Python quotes a comma only where it is the separator, so the
// bytes differ there).
#include "WidgetBenchSupport.h"

#include "package/dataset/MemoryDS.h"
#include "package/export/ZpDlgExport.h"
#include "package/visual/ZpFrame.h"
#include "package/controls/ZpImBtn.h"
#include "platform/Forms.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int cRows = 1000000;
constexpr int cFields = 8;

const char *const cSurnames[] = {"Novák", "Svoboda", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý", "Horák",
                                 "Němec", "Pospíšil", "Hájek", "Jelínek", "Král", "Růžička", "Beneš", "Fiala"};
const char *const cNames[] = {"Jan", "Petr", "Jana", "Eva", "Tomáš", "Lucie", "Jiří", "Tereza"};
const char *const cStudies[] = {"Informatika", "Matematika; učitelství", "Fyzika", "Chemie", "Biologie", "Historie"};
const char *const cNotes[] = {"", "stipendium", "přerušeno", "\"host\"", "výměnný pobyt, Erasmus", "-"};

// The rows: number, surname, name, study, year, date, average and a note; now and then a field
// that needs quotes (a separator, a comma, double quotes).
struct TData
{
    std::unique_ptr<TMemoryDS> DS;
    QByteArray ForPython; // fields separated by 0x1F, rows by 0x1E, UTF-8
};

const TData &Data()
{
    static TData D = [] {
        TData Out;
        Out.DS = std::make_unique<TMemoryDS>();
        Out.DS->SetName(QStringLiteral("Studenti"));
        const struct
        {
            const char *Name;
            int Size;
        } Defs[cFields] = {{"CISLO", 10}, {"PRIJMENI", 20}, {"JMENO", 12}, {"OBOR", 30},
                           {"ROCNIK", 2}, {"DATUM", 10}, {"PRUMER", 6}, {"POZNAMKA", 30}};
        for (const auto &Def : Defs)
            Out.DS->FieldDefs()->Add(QString::fromLatin1(Def.Name), ftString, Def.Size);
        Out.DS->Open();
        Out.DS->SetCapacity(cRows);
        Out.DS->DisableControls();
        TZpField *F[cFields];
        for (int I = 0; I < cFields; ++I)
            F[I] = Out.DS->Fields()->Fields(I);
        std::mt19937 Rng(82);
        Out.ForPython.reserve(cRows * 70);
        for (int R = 0; R < cRows; ++R) {
            const QString Values[cFields] = {
                QString::number(100000 + R),
                QString::fromUtf8(cSurnames[Rng() % 16]),
                QString::fromUtf8(cNames[Rng() % 8]),
                QString::fromUtf8(cStudies[Rng() % 6]),
                QString::number(1 + Rng() % 5),
                QStringLiteral("%1.%2.20%3").arg(1 + Rng() % 28).arg(1 + Rng() % 12).arg(10 + Rng() % 15),
                QStringLiteral("%1,%2").arg(1 + Rng() % 3).arg(Rng() % 100, 2, 10, QLatin1Char('0')),
                QString::fromUtf8(cNotes[Rng() % 6]),
            };
            Out.DS->Append();
            for (int I = 0; I < cFields; ++I) {
                F[I]->SetAsString(Values[I]);
                Out.ForPython.append(Values[I].toUtf8());
                Out.ForPython.append(I + 1 < cFields ? '\x1F' : '\x1E');
            }
            Out.DS->Post();
        }
        Out.DS->EnableControls();
        return Out;
    }();
    return D;
}

// Both programs' files in one folder for the comparison at the end.
const QTemporaryDir &Folder()
{
    static const QTemporaryDir Dir;
    return Dir;
}

QString ZephroFile()
{
    return Folder().filePath(QStringLiteral("zephro.csv"));
}

// The export as a module uses it: the frame owns the component, the owner writes each record's
// fields in two parts, handing over the dataset's fields (ByField) or their AsString texts.
void ZephroExportCsv(benchmark::State &State, bool ByField)
{
    const TData &D = Data();
    TZpFrame Frame(nullptr);
    auto *Export = new TZpDlgExport(&Frame);
    Export->SetName(QStringLiteral("ZpDlgExportStudenti"));
    Export->PartExport()->Add(QStringLiteral("Osoba"), QString(), true);
    Export->PartExport()->Add(QStringLiteral("Studium"), QString(), true);
    Export->SetFileName(ZephroFile());
    TMemoryDS *DS = D.DS.get();
    TZpField *F[cFields];
    for (int I = 0; I < cFields; ++I)
        F[I] = DS->Fields()->Fields(I);
    Export->OnStart = [DS](TObject *) { DS->First(); };
    Export->OnExportRowCount = [DS](TObject *, int &Count) { Count = DS->RecordCount(); };
    Export->OnGetPartHeader = [&](TObject *, int Part) {
        for (int I = Part * 4; I < Part * 4 + 4; ++I)
            Export->AddFieldToLine(F[I]->FieldName());
    };
    Export->OnGetPartData = [&](TObject *, int Part) {
        for (int I = Part * 4; I < Part * 4 + 4; ++I) {
            if (ByField)
                Export->AddFieldToLine(F[I]);
            else
                Export->AddFieldToLine(F[I]->AsString());
        }
    };
    Export->OnNext = [DS](TObject *) { DS->Next(); };
    SetModalLoopHook([](TCustomForm *Form) {
        if (auto *Dlg = dynamic_cast<TDialogExport *>(Form))
            Dlg->FZpImBtnOK->Press();
        if (Form->ModalResult() == mrNone)
            Form->SetModalResult(mrCancel);
    });
    for (auto _ : State) {
        if (!Export->Execute())
            State.SkipWithError("the export did not finish");
    }
    SetModalLoopHook(nullptr);
    State.counters["rows"] = cRows;
    State.counters["MB"] = double(QFileInfo(ZephroFile()).size()) / 1e6;
}

void BM_ZephroExportCsv(benchmark::State &State)
{
    ZephroExportCsv(State, true);
}

// For the record: the same run with the owner passing each field's AsString.
void BM_ZephroExportCsvAsStrings(benchmark::State &State)
{
    ZephroExportCsv(State, false);
}

// Python's csv module: its own timing of the writing alone (the rows are read before).
const char *cPython = R"PY(
import csv, sys, time
rows = [r.split('\x1f') for r in open(sys.argv[1], encoding='utf-8', newline='').read().split('\x1e')[:-1]]
start, cpu = time.perf_counter(), time.process_time()
with open(sys.argv[2], 'w', encoding='cp1250', newline='') as f:
    w = csv.writer(f, delimiter=';', lineterminator='\r\n')
    w.writerow(['CISLO', 'PRIJMENI', 'JMENO', 'OBOR', 'ROCNIK', 'DATUM', 'PRUMER', 'POZNAMKA'])
    w.writerows(rows)
print(time.perf_counter() - start, time.process_time() - cpu)
)PY";

const char *cCompare = R"PY(
import csv, sys
def rows(p):
    with open(p, encoding='cp1250', newline='') as f:
        return list(csv.reader(f, delimiter=';'))
a, b = rows(sys.argv[1]), rows(sys.argv[2])
print(len(a), len(b))
sys.exit(0 if a == b and len(a) > 1 else 1)
)PY";

void BM_PythonCsvWriter(benchmark::State &State)
{
    const TData &D = Data();
    const QString In = Folder().filePath(QStringLiteral("rows.txt"));
    const QString Out = Folder().filePath(QStringLiteral("python.csv"));
    {
        QFile F(In);
        if (!F.open(QIODevice::WriteOnly)) {
            State.SkipWithError("no input file");
            return;
        }
        F.write(D.ForPython);
    }
    double Cpu = 0;
    for (auto _ : State) {
        QProcess Py;
        Py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(cPython), In, Out});
        if (!Py.waitForFinished(600000) || Py.exitCode() != 0) {
            State.SkipWithError(Py.readAllStandardError().constData());
            return;
        }
        // Its wall time, and its CPU time beside it: on a loaded machine the CPU times are the
        // ones to compare with the export's CPU column.
        const QList<QByteArray> Times = Py.readAllStandardOutput().trimmed().split(' ');
        State.SetIterationTime(Times.value(0).toDouble());
        Cpu += Times.value(1).toDouble();
    }
    State.counters["rows"] = cRows;
    State.counters["cpu_ms"] = 1000 * Cpu / double(State.iterations());
    // The two files hold the same rows.
    QProcess Check;
    Check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(cCompare), ZephroFile(), Out});
    if (!Check.waitForFinished(600000) || Check.exitCode() != 0)
        State.SkipWithError("the two files differ (or the CSV export did not run before)");
}

// For the record: what the owner's reading of the dataset alone takes (First, eight AsString a
// record, Next), the part of the export's time that is not the export's.
void BM_OwnerReadsTheDataset(benchmark::State &State)
{
    TMemoryDS *DS = Data().DS.get();
    TZpField *F[cFields];
    for (int I = 0; I < cFields; ++I)
        F[I] = DS->Fields()->Fields(I);
    for (auto _ : State) {
        qsizetype Chars = 0;
        for (DS->First(); !DS->Eof(); DS->Next())
            for (TZpField *Field : F)
                Chars += Field->AsString().size();
        benchmark::DoNotOptimize(Chars);
    }
}

BENCHMARK(BM_ZephroExportCsvAsStrings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZephroExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PythonCsvWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OwnerReadsTheDataset)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] { (void)Data(); });
}

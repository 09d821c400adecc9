// The demo study plan: the plan of one programme from the server ("Demo_StudPlan_Semestry" for the
// degree, years and semesters, "Demo_StudPlan" for the subjects, "Demo_StudPlan_Skupiny" for the
// compulsory-optional groups' limits), the first year done and two subjects chosen, in the normal
// or the smaller display mode. A subject dragged into another semester is stored there on the
// server ("Demo_StudPlan_Predmet"); the toolbar's refresh loads the plan again.
#include "modules/DemoQueries.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpLabel.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/studyplan/StudPlanView.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpPanel.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

namespace {

// The module's name on its lines of the debug log.
constexpr const char *cModule = "exDemoStudPlan";

// Stores a subject's semester, group and type.
constexpr const char *cWriteQuery = "Demo_StudPlan_Predmet";

// The view, telling the frame after every paint: the cells' places are known only then.
using TDemoStudPlanView = ZpDemo::TPaintReportingView<TStudPlanView>;

struct TGroupLimits
{
    QString Name;
    Variant MinPredmetu, MaxPredmetu, MinKreditu, MaxKreditu;
    int Rezim = 0;
};

class TDemoStudPlanFrame : public ZpDemo::TDemoFrame
{
public:
    ~TDemoStudPlanFrame() override { View->OnPainted = nullptr; }

    explicit TDemoStudPlanFrame(TComponent *AOwner) : TDemoFrame(AOwner, cModule)
    {
        TZpPanel *Top = ZpDemo::HelpBand(this, QStringLiteral("Předmět <b>přetáhněte myší</b> do jiného semestru, "
                                                            "přesun se uloží na server. Zaškrtnutí předmětů se v "
                                                            "ukázce neukládá."),
                                         190);
        Mini = new TZpCheckBox(this);
        Mini->SetName(QStringLiteral("CheckMini"));
        Mini->SetParent(Top);
        Mini->SetCaption(QStringLiteral("Zmenšené zobrazení"));
        Mini->SetBounds(GetDPIpix(8), GetDPIpix(4), GetDPIpix(170), GetDPIpix(22));
        Mini->OnClick = [this](TObject *) {
            View->SetMiniMode(Mini->Checked());
            ZpDemo::Log(this, cModule, Mini->Checked() ? QStringLiteral("zmenšené zobrazení") : QStringLiteral("normální zobrazení"));
        };
        View = new TDemoStudPlanView(this);
        View->SetName(QStringLiteral("StudPlan"));
        View->SetParent(this);
        View->SetAlign(alClient);
        View->SetLabelVisible(false);
        View->SetOptions(TStudPlanOptions{spoFlatHeader, spoCheckboxsVisible, spoCanBeDragSource, spoCanBeDragTarget,
                                          spoShowDropPosition});
        View->OnGetHeaderCaption = [this](TObject *, const QString &ID, int, int Num, THeaderType Type, QString &Caption) {
            switch (Type) {
            case hetDegree: Caption = QStringLiteral("Bakalářské studium – Informatika"); break;
            case hetYear: Caption = QStringLiteral("%1. ročník").arg(Num); break;
            case hetSemester: Caption = QStringLiteral("%1. semestr (%2)").arg(Num).arg(SemesterNames.value(ID)); break;
            }
        };
        View->OnGroupGetInfo = [this](TObject *, TGroupInfo *Grp) {
            const auto It = Groups.constFind(Grp->CisloSkupiny);
            if (It == Groups.constEnd())
                return;
            Grp->NazevSkupiny = It->Name;
            Grp->MinPocetPredmetu = It->MinPredmetu;
            Grp->MaxPocetPredmetu = It->MaxPredmetu;
            Grp->MinPocetKreditu = It->MinKreditu;
            Grp->MaxPocetKreditu = It->MaxKreditu;
            Grp->WorkMode = TGroupWorkMode(qBound(0, It->Rezim, 3));
        };
        // A drop in this view moves the subject: the view takes it out of its semester and puts it
        // into the new one, which then goes to the server.
        View->OnCanDeleteItemDragedOff = [](TObject *, TObject *, const QString &, const QString &, const QString &,
                                            bool &DeleteItem) { DeleteItem = true; };
        View->OnItemInserted = [this](TObject *, const QString &SemesterID, const QString &, const QString &PlanID,
                                      const QString &GroupID, const QString &Type) {
            // Stored once the drop is over: the view is still inside its drag.
            QPointer<TDemoStudPlanFrame> Self(this);
            QTimer::singleShot(0, this, [Self, SemesterID, PlanID, GroupID, Type] {
                if (Self)
                    Self->Store(SemesterID, PlanID, GroupID, Type);
            });
        };
        View->OnPainted = [this] { ReportPainted(); };
        OnDBRefresh = [this](TObject *) { Load(); };
        OnAfterCreate = [this](TObject *) {
            Load();
            if (View->CanFocus())
                View->SetFocus();
        };
    }

    // The plan as the server holds it, the subject with plan id FocusPlanID focused when given.
    void Load(const QString &FocusPlanID = QString())
    {
        Reported.clear();
        QString Error;
        try {
            if (ZpDemo::OpenNamed(Data, QStringLiteral("Demo_StudPlan_Skupiny"), Error)) {
                Groups.clear();
                for (Data->First(); !Data->Eof(); Data->Next()) {
                    TGroupLimits G;
                    G.Name = Text("nazev");
                    G.MinPredmetu = Limit("min_predmetu");
                    G.MaxPredmetu = Limit("max_predmetu");
                    G.MinKreditu = Limit("min_kreditu");
                    G.MaxKreditu = Limit("max_kreditu");
                    G.Rezim = Data->FieldByName(QStringLiteral("rezim"))->AsInteger();
                    Groups.insert(Text("id"), G);
                }
            }
            if (Error.isEmpty() && ZpDemo::OpenNamed(Data, QStringLiteral("Demo_StudPlan_Semestry"), Error)) {
                SemesterNames.clear();
                for (Data->First(); !Data->Eof(); Data->Next())
                    SemesterNames.insert(Text("semestr_id"), Text("nazev"));
                View->AddAllHeaders(Data, QStringLiteral("stupen_id"), QStringLiteral("stupen_cislo"),
                                    QStringLiteral("rocnik_id"), QStringLiteral("rocnik_cislo"),
                                    QStringLiteral("semestr_id"), QStringLiteral("semestr_cislo"));
            }
            if (Error.isEmpty() && ZpDemo::OpenNamed(Data, QStringLiteral("Demo_StudPlan"), Error)) {
                View->BeginUpdate();
                try {
                    View->AddAllData(Data, QStringLiteral("semestr_id"), QStringLiteral("predmet_id"),
                                     QStringLiteral("predmet_planu_id"), QStringLiteral("zkratka"),
                                     QStringLiteral("nazev"), QStringLiteral("garant"), QStringLiteral("kredity"),
                                     QStringLiteral("pv_skupina_id"), QStringLiteral("povinnost"),
                                     QStringLiteral("typ_predmetu"), QStringLiteral("zakonceni"));
                    // Done subjects, then the chosen ones.
                    for (Data->First(); !Data->Eof(); Data->Next())
                        if (Data->FieldByName(QStringLiteral("stav"))->AsInteger() == 2)
                            View->SetDoneStatusFor(Text("predmet_id"));
                    for (Data->First(); !Data->Eof(); Data->Next())
                        if (Data->FieldByName(QStringLiteral("stav"))->AsInteger() == 1)
                            View->SetCheck(Text("predmet_planu_id"), true);
                } catch (...) {
                    View->EndUpdate();
                    throw;
                }
                View->EndUpdate();
            }
        } catch (const Exception &E) {
            Error = E.Message;
        }
        Data->Close();
        if (!Error.isEmpty()) {
            ZpDemo::Say(QStringLiteral("Studijní plán"), QStringLiteral("Studijní plán se nepodařilo načíst: ") + Error,
                        mtError);
            return;
        }
        if (!FocusPlanID.isEmpty())
            for (const QString &S : View->SemesterID())
                if (View->SetFocusToItemInSemesterByPredmetPlanuID(S, FocusPlanID))
                    break;
        int Subjects = 0;
        for (int X = 0; X < View->SemesterID().size(); ++X)
            for (const auto &Item : *View->SemesterInfo(X)->Data)
                Subjects += Item->BlankItem ? 0 : 1;
        ZpDemo::Log(this, cModule, QStringLiteral("načteno %1 předmětů v %2 semestrech").arg(Subjects).arg(View->SemesterID().size()));
    }

private:
    QString Text(const char *Field) { return Data->FieldByName(QString::fromLatin1(Field))->AsString(); }
    Variant Limit(const char *Field)
    {
        TZpField *F = Data->FieldByName(QString::fromLatin1(Field));
        return F->IsNull() ? Null() : Variant(F->AsInteger());
    }

    // A dropped subject's new semester, group and type on the server; when the server does not take
    // it, the user is told and the plan shows what the server holds.
    void Store(const QString &SemesterID, const QString &PlanID, const QString &GroupID, const QString &Type)
    {
        QString Error;
        const int Rows = ZpDemo::ExecNamed(
            Exec, QString::fromLatin1(cWriteQuery),
            [&](TZpParams *P) {
                P->CreateParam(ftInteger, QStringLiteral("ID"), ptInput)->SetAsInteger(PlanID.toInt());
                P->CreateParam(ftWideString, QStringLiteral("SEMESTR_ID"), ptInput)->SetAsString(SemesterID);
                P->CreateParam(ftWideString, QStringLiteral("PV_SKUPINA_ID"), ptInput)->SetAsString(GroupID);
                P->CreateParam(ftWideString, QStringLiteral("POVINNOST"), ptInput)->SetAsString(Type);
            },
            Error);
        if (Rows == 1) {
            ZpDemo::Log(this, cModule, QStringLiteral("předmět %1 uložen v semestru %2").arg(PlanID, SemesterID));
            // The plan again: the subject keeps its state and the groups their counts as stored.
            Load(PlanID);
            return;
        }
        ZpDemo::Say(QStringLiteral("Studijní plán"),
                    QStringLiteral("Přesun předmětu se nepodařilo uložit: ") +
                        (Rows == 0 ? QStringLiteral("předmět v plánu už není, nebo vám nepatří.") : Error) +
                        QStringLiteral(" Plán ukazuje, co je uloženo na serveru."),
                    mtError);
        Load(PlanID);
    }

    // What the view laid out in its painted cells (the subject's abbreviation, credits and, in the
    // normal mode, its name) with the cell's place on the screen, each cell once per state, on the
    // debug log after the paint.
    void ReportPainted()
    {
        QStringList Lines;
        for (int X = 0; X < View->SemesterID().size(); ++X) {
            const int Rows = int(View->SemesterInfo(X)->VisibleIdx.size());
            for (int Y = 0; Y < Rows; ++Y) {
                TItemInfo *Item = View->GetColItem(X, Y);
                if (!Item || Item->BlankItem)
                    continue;
                const TRect C = View->GetCellRect(X, Y);
                if (C.Bottom <= 0 || C.Top >= View->Height() || C.Right <= C.Left)
                    continue;
                const TPoint At = View->ClientToScreen(TPoint(C.Left, C.Top));
                QStringList Texts{Item->Zkratka, Item->Kredity + QStringLiteral(" kr.")};
                if (!View->MiniMode())
                    Texts << Item->Nazev;
                const QString Line = QStringLiteral("předmět %1 semestr %2 řádek %3 [%4,%5,%6,%7]: %8")
                                         .arg(Item->PredmetPlanuID, View->SemesterID().at(X))
                                         .arg(Y)
                                         .arg(At.X)
                                         .arg(At.Y)
                                         .arg(C.Right - C.Left)
                                         .arg(C.Bottom - C.Top)
                                         .arg(Texts.join(u'|'));
                if (!Reported.contains(Line)) {
                    Reported.insert(Line);
                    Lines << Line;
                }
            }
        }
        ZpDemo::LogLater(this, cModule, Lines);
    }

    TDemoStudPlanView *View = nullptr;
    TZpCheckBox *Mini = nullptr;
    QHash<QString, TGroupLimits> Groups;
    QHash<QString, QString> SemesterNames;
    QSet<QString> Reported;
};

} // namespace

ZP_MODULE_ENTRY_POINTS(TDemoStudPlanFrame, 0)

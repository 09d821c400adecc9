// The demo timetable: a week of the demo programmes' seminar groups from the server (the week,
// the lesson periods, the days, the study years with their groups and the lesson blocks), loaded
// in one update batch; the focused block's details in a panel beside it. Space (or a double click)
// selects the focused block, the arrows move the selected blocks and Shift with the arrows makes
// them shorter or longer; Enter stores the moved blocks on the server ("Demo_Rozvrh_Blok"), Esc
// puts them back as the server has them. The toolbar's refresh loads everything again.
#include "modules/DemoQueries.h"

#include "package/controls/ZpLabel.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/timetable/RozvrhView.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpPanel.h"
#include "platform/DateUtils.h"
#include "platform/VirtualKeys.h"

#include <QSet>

#include <functional>
#include <vector>

namespace {

// The module's name on its lines of the debug log.
constexpr const char *cModule = "exDemoRozvrh";

// Stores a moved block: its day and its times.
constexpr const char *cWriteQuery = "Demo_Rozvrh_Blok";

// The view, telling the frame after every paint: the texts it fitted into the blocks are known
// only then.
using TDemoRozvrhView = ZpDemo::TPaintReportingView<TRozvrhView>;

TDateTime TimeOf(const QString &HhMm)
{
    return EncodeTime(HhMm.section(u':', 0, 0).toInt(), HhMm.section(u':', 1, 1).toInt(), 0, 0);
}

const char16_t *ParityText(const QString &Parity)
{
    return Parity == u"L" ? u"lichý týden" : Parity == u"S" ? u"sudý týden" : u"každý týden";
}

class TDemoRozvrhFrame : public ZpDemo::TDemoFrame
{
public:
    ~TDemoRozvrhFrame() override { View->OnPainted = nullptr; }

    explicit TDemoRozvrhFrame(TComponent *AOwner) : TDemoFrame(AOwner, cModule)
    {
        ZpDemo::HelpBand(this, QStringLiteral("<b>Mezerník</b> nebo dvojklik vybere blok, <b>šipky</b> ho přesunou, "
                                              "<b>Shift+šipky</b> mění délku, <b>Enter</b> uloží, <b>Esc</b> vrátí."),
                         8);
        Side = new TZpPanel(this);
        Side->SetName(QStringLiteral("PanelBlok"));
        Side->SetParent(this);
        Side->SetAlign(alRight);
        Side->SetWidth(GetDPIpix(230));
        Side->SetBevelOuter(bvNone);
        Details = new TZpLabel(this);
        Details->SetName(QStringLiteral("LabelBlok"));
        Details->SetParent(Side);
        Details->SetAlign(alClient);
        Details->CaptionInfo()->SetHTMLEnabled(true);
        Details->CaptionInfo()->SetWordWrap(true);
        Details->CaptionInfo()->SetAlignmentVert(taTopJustify);
        View = new TDemoRozvrhView(this);
        View->SetName(QStringLiteral("Rozvrh"));
        View->SetParent(this);
        View->SetAlign(alClient);
        View->SetLabelVisible(false);
        SetUpView();
        View->OnItemFocused = [this](TRozvrhView *, TRozvrhDataItem *Item) { ShowDetails(Item); };
        View->OnEndItemMove = [this](TObject *) { ShowDetails(View->GetFocusedDataItem()); };
        View->OnEndItemSize = [this](TObject *) { ShowDetails(View->GetFocusedDataItem()); };
        View->OnConfirmMoveChanges = [this](TObject *) { Confirm(); };
        View->OnDiscardMoveChanges = [this](TObject *) { Discard(); };
        // Space takes the focused block into the selection, or out of it: what the arrows then move.
        View->OnKeyDown = [this](TObject *, WORD &Key, TShiftState Shift) {
            if (Key == VK_SPACE && Shift.Empty()) {
                ToggleFocusedBlock();
                Key = 0;
            }
        };
        View->OnPainted = [this] { ReportPainted(); };
        OnDBRefresh = [this](TObject *) {
            if (MayDropMoves())
                Load(FocusedBlock());
        };
        OnAfterCreate = [this](TObject *) {
            Load(0);
            if (View->CanFocus())
                View->SetFocus();
        };
        // Moved blocks that are not stored yet are not dropped without a word.
        OnCanClose = [this](TObject *, bool &CanClose) { CanClose = MayDropMoves(); };
    }

private:
    void SetUpView()
    {
        View->BeginUpdate();
        View->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame, rhoEditMode, rhoDblClickSelectItem});
        View->SetLineHeight(GetDPIpix(44));
        View->SetBoxWidth(GetDPIpix(56));
        View->SetTimeBoxNumberPartSize(GetDPIpix(16));
        View->SetTimeBoxTimePartSize(GetDPIpix(32));
        View->Days()->SetHeaderSize(GetDPIpix(28));
        // The study years beside the days, their names turned.
        View->SuperGroups()->SetVisible(true);
        View->SuperGroups()->SetTextOrientation(toVertical);
        View->SuperGroups()->SetHeaderSize(GetDPIpix(24));
        View->SuperGroups()->SetGroupHeaderVisible(true);
        // The subject in bold at the top, the teacher at the bottom, the room at the bottom right,
        // an odd or even week at the top left; the one-letter week goes first, so the subject
        // finds its room beside or below it, and a long subject loses characters, not the block.
        for (int P = 1; P <= 9; ++P) {
            TFont F;
            F.Assign(View->TextParams(P)->Font());
            F.SetSize(P == 2 ? 8 : 7);
            F.SetStyle(P == 2 ? TFontStyles{fsBold} : TFontStyles{});
            F.SetColor(P == 2 ? TColor(0x202020) : TColor(0x404040));
            View->TextParams(P)->SetFont(&F);
        }
        View->TextParamsLT()->SetPriority(0);
        View->TextParamsCT()->SetPriority(1);
        View->TextParamsCT()->SetPriorityMode(tpmChar);
        View->TextParamsRB()->SetPriority(2);
        View->TextParamsCB()->SetPriority(3);
        View->TextParamsCB()->SetPriorityMode(tpmWord);
        View->EndUpdate();
    }

    bool Run(const char *Query)
    {
        QString Error;
        if (ZpDemo::OpenNamed(Data, QString::fromLatin1(Query), Error))
            return true;
        LoadError = Error;
        return false;
    }
    QString Text(const char *Field) { return Data->FieldByName(QString::fromLatin1(Field))->AsString(); }

    // The whole timetable from the server, in one update batch; the block KeepFocus (its id) keeps
    // the focus when it is still there, else the first block has it.
    void Load(int KeepFocus)
    {
        LoadError.clear();
        Reported.clear();
        Ids.clear();
        View->BeginUpdate();
        try {
            View->Clear();
            // The groups' header at the view's DPI (the layout does not scale it with the view).
            View->SuperGroups()->SetGroupHeaderHeaderSize(View->GetDPIpix(40));
            if (Run("Demo_Rozvrh_Tydny"))
                for (Data->First(); !Data->Eof(); Data->Next()) {
                    TRozvrhWeek *W = View->Weeks()->Add();
                    W->SetID(Text("id"));
                    W->SetText(Text("text"));
                    W->SetDatumOd(Data->FieldByName(QStringLiteral("datum_od"))->Value());
                    W->SetDatumDo(Data->FieldByName(QStringLiteral("datum_do"))->Value());
                }
            // The lesson periods before the groups: a group's time line is looked up by its ID.
            if (LoadError.isEmpty() && Run("Demo_Rozvrh_Hodiny")) {
                TTimeLine *Line = View->TimeLines()->Add();
                Line->SetID(QStringLiteral("1"));
                Line->AddTimeBoxes(Data, QStringLiteral("id"), QStringLiteral("cislo"), QStringLiteral("cas_od"),
                                   QStringLiteral("cas_do"));
            }
            if (LoadError.isEmpty() && Run("Demo_Rozvrh_Dny"))
                View->AddDays(Data, QStringLiteral("den_id"), QStringLiteral("zkratka"));
            if (LoadError.isEmpty() && Run("Demo_Rozvrh_Skupiny"))
                View->AddSuperGroupsAndGroups(Data, TStrArr{QStringLiteral("obor"), QStringLiteral("rocnik")},
                                              QStringLiteral("rocnik_nazev"), QStringLiteral("skupina_id"),
                                              QStringLiteral("skupina_zkratka"), QStringLiteral("casova_osa"),
                                              QStringLiteral("casova_osa_sub"));
            View->AddZeroRozvrh();
            if (LoadError.isEmpty() && Run("Demo_Rozvrh_Bloky"))
                for (Data->First(); !Data->Eof(); Data->Next())
                    AddBlock();
        } catch (const Exception &E) {
            LoadError = E.Message;
        }
        View->EndUpdate();
        Data->Close();
        if (!LoadError.isEmpty()) {
            ZpDemo::Say(QStringLiteral("Rozvrh"), QStringLiteral("Rozvrh se nepodařilo načíst: ") + LoadError, mtError);
            return;
        }
        FocusBlock(KeepFocus);
        ZpDemo::Log(this, cModule, QStringLiteral("načteno %1 bloků").arg(Ids.size()));
    }

    // The current row's block in its day and group (a block of an unknown day or group is left out).
    void AddBlock()
    {
        const int Day = View->Days()->IndexOfDenID(Text("den_id"));
        const QString GroupID = Text("skupina_id");
        int Super = -1, Group = -1;
        for (int S = 0; S < View->SuperGroups()->Count() && Group < 0; ++S)
            if ((Group = View->SuperGroups()->GetSuperGroup(S)->Groups()->IndexOfGrpID(GroupID)) >= 0)
                Super = S;
        if (Day < 0 || Group < 0 || View->Weeks()->Count() == 0)
            return;
        const int Id = Data->FieldByName(QStringLiteral("id"))->AsInteger();
        TRozvrhDataItem *Item = View->AddDataItem(0, Day, Super, Group, 0);
        Item->SetDMRowNum(Id);
        TItemIDRec Rec;
        Rec.ItemType = 1;
        Rec.ItemID = Id;
        Rec.ItemBlokID = Id;
        Rec.MistnostID = Text("mistnost");
        Item->SetItemID(Rec);
        Item->SetCasOd(TimeOf(Text("cas_od")));
        Item->SetCasDo(TimeOf(Text("cas_do")));
        Item->SetBarva(TColor(Data->FieldByName(QStringLiteral("barva"))->AsInteger()));
        const QString Parity = Text("typ_tydne");
        Item->SetTypTydne(Parity);
        Item->SetLineCT(Text("predmet"));
        Item->SetLineCB(Text("ucitel"));
        Item->SetLineRB(Text("mistnost"));
        Item->SetLineLT(Parity == u"K" ? QString() : Parity);
        Item->AddHintLine(QStringLiteral("Předmět: "), Text("predmet") + QStringLiteral(" – ") + Text("predmet_nazev"));
        Item->AddHintLine(QStringLiteral("Vyučující: "), Text("ucitel"));
        Item->AddHintLine(QStringLiteral("Místnost: "), Text("mistnost"));
        Item->AddHintLine(QStringLiteral("Týden: "), QString::fromUtf16(ParityText(Parity)));
        Item->UserInfo()->Add(Text("predmet_nazev"));
        Ids.push_back(Id);
    }

    // Every block of the tree, with its place.
    void ForEachBlock(const std::function<void(TRozvrhDataItem *, const TRozvrhFocusCoordinates &)> &Proc)
    {
        for (int W = 0; W < View->Weeks()->Count(); ++W)
            for (int D = 0; D < View->Days()->Count(); ++D)
                for (int S = 0; S < View->SuperGroups()->Count(); ++S)
                    for (int G = 0; G < View->SuperGroups()->GetSuperGroup(S)->Groups()->Count(); ++G) {
                        const PRozvrhViewGroupData Group = View->DataGetGroupData(W, D, S, G);
                        for (int L = 0; L < int(Group->LineData.size()); ++L)
                            for (int I = 0; I < int(Group->LineData[L].Items.size()); ++I) {
                                TRozvrhDataItem *Item = Group->LineData[L].Items[I];
                                TRozvrhFocusCoordinates F;
                                F.WeekIdx = W;
                                F.DayIdx = D;
                                F.SuperGroupIdx = S;
                                F.GroupIdx = G;
                                F.LineIdx = L;
                                F.ItemIdx = I;
                                Proc(Item, F);
                            }
                    }
    }

    int FocusedBlock()
    {
        TRozvrhDataItem *Item = View->GetFocusedDataItem();
        return Item ? Item->DMRowNum() : 0;
    }

    // The focus on block Id (0 or gone: the earliest block of the first day that has any).
    void FocusBlock(int Id)
    {
        TRozvrhDataItem *Found = nullptr;
        TRozvrhFocusCoordinates At;
        auto Earlier = [](TRozvrhDataItem *A, TRozvrhDataItem *B) {
            return A->DayIdx() != B->DayIdx() ? A->DayIdx() < B->DayIdx() : A->CasOd() < B->CasOd();
        };
        ForEachBlock([&](TRozvrhDataItem *Item, const TRozvrhFocusCoordinates &F) {
            if (Item->Hidden() || (Found && Found->DMRowNum() == Id))
                return;
            if (!Found || Item->DMRowNum() == Id || Earlier(Item, Found)) {
                Found = Item;
                At = F;
            }
        });
        if (!Found)
            return;
        At.TimeLineIdx = Found->TimeLineIdx();
        int First = -1, Last = -1;
        View->GetTimeBoxIdx(Found->TimeLineIdx(), Found->CasOd(), Found->CasDo(), First, Last);
        At.TimeBoxIdx = First;
        View->SetFocusCoordinates(At);
        View->ScrollIntoViewFocus();
        ShowDetails(View->GetFocusedDataItem());
    }

    void ToggleFocusedBlock()
    {
        TRozvrhDataItem *Item = View->GetFocusedDataItem();
        if (!Item)
            return;
        TRozvrhVyucovaniBlokSelList *Sel = View->SelVyucovaniBlokList();
        const int At = Sel->IndexOfItem(Item->ItemID(), false);
        if (At >= 0) {
            Sel->Del(At);
            View->Invalidate();
            ZpDemo::Log(this, cModule, QStringLiteral("blok %1 není vybrán").arg(Item->DMRowNum()));
        } else {
            View->SelectVyucovaniBlok(Item->ItemID());
            ZpDemo::Log(this, cModule, QStringLiteral("blok %1 vybrán k přesunu").arg(Item->DMRowNum()));
        }
        ShowDetails(Item);
    }

    // The moved blocks: those of the selection whose time, day or length changed.
    std::vector<TRozvrhDataItem *> MovedBlocks()
    {
        std::vector<TRozvrhDataItem *> Out;
        TRozvrhVyucovaniBlokSelList *Sel = View->SelVyucovaniBlokList();
        ForEachBlock([&](TRozvrhDataItem *Item, const TRozvrhFocusCoordinates &) {
            if (!Item->Hidden() && Sel->IndexOfItem(Item->ItemID(), false) >= 0 &&
                (Item->XMoveCnt() != 0 || Item->YMoveCnt() != 0 || Item->XSizeCnt() != 0))
                Out.push_back(Item);
        });
        return Out;
    }

    bool MayDropMoves()
    {
        if (MovedBlocks().empty())
            return true;
        TZpMsgDlg Box;
        Box.SetMsgText(QStringLiteral("Přesunuté bloky nejsou uloženy. Chcete je uložit?"));
        Box.SetMsgCaption(QStringLiteral("Rozvrh"));
        Box.SetMsgType(mtConfirmation);
        Box.SetMsgButtons(TMsgDlgButtons{mbYes, mbNo, mbCancel});
        Box.SetMsgDefBut(mbYes);
        Box.SetMsgEscBut(mbCancel);
        switch (Box.Execute()) {
        case mrYes: return Confirm();
        case mrNo: return true;
        default: return false;
        }
    }

    // Enter: every moved block stored on the server; the selection is done with. A block the server
    // does not store is told, and the timetable shows what the server holds. True when all are stored.
    bool Confirm()
    {
        const std::vector<TRozvrhDataItem *> Moved = MovedBlocks();
        QStringList Failed;
        for (TRozvrhDataItem *Item : Moved) {
            const int Id = Item->DMRowNum();
            const QString Day = View->DataGetDayItem(Item->DayIdx())->ID();
            const QString From = ZpDemo::HhMm(Item->CasOd()), To = ZpDemo::HhMm(Item->CasDo());
            QString Error;
            const int Rows = ZpDemo::ExecNamed(
                Exec, QString::fromLatin1(cWriteQuery),
                [&](TZpParams *P) {
                    P->CreateParam(ftInteger, QStringLiteral("ID"), ptInput)->SetAsInteger(Id);
                    P->CreateParam(ftWideString, QStringLiteral("DEN_ID"), ptInput)->SetAsString(Day);
                    P->CreateParam(ftWideString, QStringLiteral("CAS_OD"), ptInput)->SetAsString(From);
                    P->CreateParam(ftWideString, QStringLiteral("CAS_DO"), ptInput)->SetAsString(To);
                },
                Error);
            if (Rows == 1) {
                ZpDemo::Log(this, cModule, QStringLiteral("blok %1 uložen: den %2 %3-%4").arg(Id).arg(Day, From, To));
                View->ResetMoveSize(Item->ItemID());
            } else {
                Failed << QStringLiteral("%1 (%2)").arg(Item->LineCT(),
                    Rows == 0 ? QStringLiteral("v databázi už není, nebo vám nepatří") : Error);
            }
        }
        View->ClearVyucovaniBlokSelection();
        View->Invalidate();
        ShowDetails(View->GetFocusedDataItem());
        if (Failed.isEmpty())
            return true;
        ZpDemo::Say(QStringLiteral("Rozvrh"),
                    QStringLiteral("Tyto bloky se nepodařilo uložit: ") + Failed.join(QStringLiteral(", ")) +
                        QStringLiteral(". Rozvrh ukazuje, co je uloženo na serveru."),
                    mtError);
        Load(FocusedBlock());
        return false;
    }

    // Esc: the moved blocks back where the server has them; the selection is done with.
    void Discard()
    {
        const bool Moved = !MovedBlocks().empty();
        View->ClearVyucovaniBlokSelection();
        if (Moved) {
            ZpDemo::Log(this, cModule, QStringLiteral("přesun vrácen"));
            Load(FocusedBlock());
        } else {
            View->Invalidate();
        }
    }

    void ShowDetails(TRozvrhDataItem *Item)
    {
        if (!Item) {
            Details->SetCaption(QStringLiteral("<br>  Žádný blok není vybrán."));
            return;
        }
        const QString Day = View->DataGetDayItem(Item->DayIdx())->Zkratka();
        const QString Group = View->DataGetGroupItem(Item->SuperGroupIdx(), Item->GroupIdx())->Zkratka();
        const QString Year = View->DataGetSuperGroupItem(Item->SuperGroupIdx())->Zkratka();
        const bool Selected = View->SelVyucovaniBlokList()->IndexOfItem(Item->ItemID(), false) >= 0;
        QString Html = QStringLiteral("<br><b>%1</b><br>%2<br><br>").arg(Item->LineCT().toHtmlEscaped(),
            Item->UserInfo()->Count() > 0 ? Item->UserInfo()->Strings(0).toHtmlEscaped() : QString());
        auto Row = [&](const QString &Label, const QString &Value) {
            Html += QStringLiteral("<b>%1</b> %2<br>").arg(Label, Value.toHtmlEscaped());
        };
        Row(QStringLiteral("Den:"), Day + QStringLiteral(" ") + ZpDemo::HhMm(Item->CasOd()) + QStringLiteral("–") +
                                        ZpDemo::HhMm(Item->CasDoInDay()));
        Row(QStringLiteral("Skupina:"), Group);
        Row(QStringLiteral("Ročník:"), Year);
        Row(QStringLiteral("Místnost:"), Item->LineRB());
        Row(QStringLiteral("Vyučující:"), Item->LineCB());
        Row(QStringLiteral("Týden:"), QString::fromUtf16(ParityText(Item->TypTydne())));
        if (Selected)
            Html += QStringLiteral("<br><b>Vybrán k přesunu</b>");
        if (Item->XMoveCnt() != 0 || Item->YMoveCnt() != 0 || Item->XSizeCnt() != 0)
            Html += QStringLiteral("<br>Přesunut, neuložen (Enter uloží, Esc vrátí)");
        Details->SetCaption(Html);
    }

    // The texts the view fitted into the painted blocks, each block's once per state, on the debug
    // log after the paint: what the user sees, for whoever follows the log.
    void ReportPainted()
    {
        QStringList Lines;
        ForEachBlock([&](TRozvrhDataItem *Item, const TRozvrhFocusCoordinates &) {
            const TLineTextPaintInfo &Info = Item->LineTextPaintInfo();
            if (Item->Hidden() || !Info.Prepared)
                return;
            QStringList Texts;
            for (const TLineTextPaintData &D : Info.Data)
                Texts << QString(D.Text).replace(u'\n', u' ');
            const QString Line = QStringLiteral("blok %1 den %2 %3-%4: %5")
                                     .arg(Item->DMRowNum())
                                     .arg(View->DataGetDayItem(Item->DayIdx())->ID(), ZpDemo::HhMm(Item->CasOd()),
                                          ZpDemo::HhMm(Item->CasDo()), Texts.join(u'|'));
            if (!Reported.contains(Line)) {
                Reported.insert(Line);
                Lines << Line;
            }
        });
        ZpDemo::LogLater(this, cModule, Lines);
    }

    TDemoRozvrhView *View = nullptr;
    TZpPanel *Side = nullptr;
    TZpLabel *Details = nullptr;
    QString LoadError;
    // The ids of the loaded blocks.
    std::vector<int> Ids;
    QSet<QString> Reported;
};

} // namespace

ZP_MODULE_ENTRY_POINTS(TDemoRozvrhFrame, 0)

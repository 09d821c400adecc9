// The demo list of persons: the list from the server ("Demo_Seznam") in a server-method grid whose
// filter row and title clicks re-run the query on the server, behind the toolbar's export (one part,
// the grid's shown columns) and print (the reports of the persons' group); on a second page the
// whole list in a memory grid grouped by field of study.
#include "modules/ModuleSupport.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/dataset/ZpFrxDataSet.h"
#include "package/export/ZpDlgExport.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/MemoryDBGrid.h"
#include "package/grid/SMDBGrid.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpFrame.h"
#include "platform/Application.h"
#include "platform/Messages.h"

namespace {

// The main window binds the carriers of a new query to its main wire when told of them.
constexpr UINT cWmDmCreate = 0x802E;

struct TDemoColumn
{
    const char *Field;
    const char *Caption;
    int Width;
};

const TDemoColumn cColumns[] = {
    {"prijmeni", "Příjmení", 140}, {"jmeno", "Jméno", 110}, {"narozen", "Narozen", 100},
    {"obor", "Obor", 130},         {"rocnik", "Ročník", 70},
};

// The list's columns on a grid.
void AddColumns(TCustomCoolDBGridImp *Grid)
{
    for (const TDemoColumn &C : cColumns) {
        TCoolColumn *Col = Grid->Columns()->Add();
        Col->SetFieldName(QString::fromLatin1(C.Field));
        Col->Title()->SetFCaption(QString::fromUtf8(C.Caption));
        Col->SetWidth(C.Width);
    }
}

// The parameters of a "Demo_Seznam" run.
void ListParams(TZpParams *P)
{
    P->Clear();
    P->CreateParam(ftWideString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("Demo_Seznam"));
    P->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(64);
    P->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsInteger(0);
    P->CreateParam(ftWideString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetAsString(QString());
}

class TDemoGridFrame : public TZpFrame
{
public:
    ~TDemoGridFrame() override
    {
        LeaveWire(Seznam);
        LeaveWire(Vse);
    }

    explicit TDemoGridFrame(TComponent *AOwner)
        : TZpFrame(AOwner), Seznam(new TRudeIOServerMethodDataSet(this)), Grid(new TSMDBGrid(this)),
          Export(new TZpDlgExport(this))
    {
        SetName(QStringLiteral("exDemoGrid"));
        SetStateButton(TSetOfExStateButton{esbRefresh, esbExport, esbPrint, esbFirst, esbLast, esbPrev, esbNext});
        SetMainDataSet(Seznam);
        TZpCoolPageSheet *ListPage = BuildPages();
        Grid->SetName(QStringLiteral("GridSeznam"));
        Grid->SetParent(ListPage);
        Grid->SetAlign(alClient);
        Grid->SetCreateColumnsFromDataset(false);
        Grid->SetFilterVisible(true);
        // A list to look through: the module saves nothing, so its cells are not offered for editing.
        Grid->SetCoolGridReadOnly(true);
        AddColumns(Grid);
        Grid->SetServerMethod(Seznam);
        // The server keeps the export templates of this group.
        Export->SetName(QStringLiteral("ExportSeznam"));
        Export->SetZpFrameForCommunication(this);
        Export->PartExport()->Add(QStringLiteral("Seznam osob"), QString(), true);
        // The export walks the grid's own rows: the grid does not follow the walk, and its row is
        // the one the user stood on afterwards.
        Export->OnStart = [this](TObject *) {
            Back = Seznam->Bookmark();
            Seznam->DisableControls();
            Seznam->First();
        };
        Export->OnEnd = [this](TObject *) {
            try {
                if (!Back.isEmpty() && Seznam->Active())
                    Seznam->GotoBookmark(Back);
            } catch (const Exception &) {
                // The row is gone: the grid stays where the walk ended.
            }
            Seznam->EnableControls();
        };
        Export->OnExportRowCount = [this](TObject *, int &Count) {
            Seznam->FetchAll();
            Count = Seznam->RecordCount();
        };
        Export->OnExportEOF = [this](TObject *, bool &IsEOF) { IsEOF = Seznam->Eof(); };
        // The columns the user sees, in their order: a column hidden in the grid is left out.
        Export->OnGetPartHeader = [this](TObject *, int) {
            for (int i = 0; i < Grid->Columns()->Count(); ++i)
                if (Grid->Columns()->GetColumn(i)->Visible())
                    Export->AddFieldToLine(Grid->Columns()->GetColumn(i)->Title()->Caption());
        };
        Export->OnGetPartData = [this](TObject *, int) {
            for (int i = 0; i < Grid->Columns()->Count(); ++i) {
                if (!Grid->Columns()->GetColumn(i)->Visible())
                    continue;
                TZpField *F = Seznam->FindField(Grid->Columns()->GetColumn(i)->FieldName());
                Export->AddFieldToLine(F ? F->DisplayText() : QString());
            }
        };
        Export->OnNext = [this](TObject *) { Seznam->Next(); };
        OnDBRefresh = [this](TObject *) { Open(); };
        OnDBExport = [this](TObject *) { Export->Execute(); };
        // The list as the reports read it ("Seznam").
        auto *SeznamReport = new TZpFrxDataSet(this);
        SeznamReport->SetName(QStringLiteral("frxSeznam"));
        SeznamReport->SetUserName(QStringLiteral("Seznam"));
        SeznamReport->SetDataSet(Seznam);
        // The reports of the persons' group; a report of one document per person prints the
        // selected rows. A list needs no signature.
        OnDBPrint = [this](TObject *) {
            FceCMD(cs_cmdAppPrintFile, QStringLiteral("osoby zakazat_podpis:true"), Grid);
        };
        // A report walks the list while it is filled: the grid stays on the row it was on.
        OnDBPrintBeforeSingle = [this](TObject *, const QString &) {
            PrintBack = Seznam->Active() ? Seznam->Bookmark() : TBookmark();
            Seznam->DisableControls();
        };
        OnDBPrintAfterSingle = [this](TObject *, const QString &) {
            try {
                if (!PrintBack.isEmpty() && Seznam->Active())
                    Seznam->GotoBookmark(PrintBack);
            } catch (const Exception &) {
                // The row is gone: the grid stays where the walk ended.
            }
            Seznam->EnableControls();
        };
        OnAfterCreate = [this](TObject *) { Open(); };
        // The grids are made here rather than loaded: once the frame is scaled to the screen, their
        // state as built is the default that their stored settings are told apart from.
        OnCreate = [this](TObject *) {
            Grid->Settings_UpdateDefault();
            Obory->Settings_UpdateDefault();
        };
        // The user's column order, widths, sorting and filters come back when the list opens again.
        OnSettingsSave = [this](TObject *) {
            SaveComponent(QStringLiteral("GridSeznam"), Grid);
            SaveComponent(QStringLiteral("GridObory"), Obory);
        };
        OnSettingsLoad = [this](TObject *) {
            LoadComponent(QStringLiteral("GridSeznam"), Grid);
            LoadComponent(QStringLiteral("GridObory"), Obory);
        };
    }

    // The list from the server, with the grid's filter and order applied there.
    void Open()
    {
        if (HWND Main = Application->MainFormHandle())
            ::SendMessage(Main, cWmDmCreate, WPARAM(static_cast<TObject *>(Seznam)), 0);
        Seznam->Close();
        TZpParams *P = Seznam->Params();
        ListParams(P);
        P->CreateParam(ftInteger, QStringLiteral("QUERY_ROWS"), ptInputOutput)->SetAsInteger(-1);
        P->CreateParam(ftMemo, QStringLiteral("QUERY_WHERE"), ptInput);
        P->CreateParam(ftMemo, QStringLiteral("QUERY_ORDER"), ptInput);
        if (Seznam->RudeClientWire())
            Grid->ReActive();
        OpenGroups();
    }

    // The tab strip over two pages: the server grid's list, and the list grouped by field.
    TZpCoolPageSheet *BuildPages()
    {
        auto *Tabs = new TZpCoolTabControl(this);
        Tabs->SetName(QStringLiteral("TabsSeznam"));
        Tabs->SetParent(this);
        Tabs->SetAlign(alTop);
        Tabs->Tabs()->Add(QStringLiteral("Seznam"));
        Tabs->Tabs()->Add(QStringLiteral("Podle oborů"));
        auto *Pages = new TZpCoolPages(this);
        Pages->SetName(QStringLiteral("PagesSeznam"));
        Pages->SetParent(this);
        Pages->SetAlign(alClient);
        // The keys go to the list first; the strip over it comes next.
        Pages->SetTabOrder(0);
        TZpCoolPageSheet *List = Pages->NewPage(QStringLiteral("PageSeznam"));
        TZpCoolPageSheet *Groups = Pages->NewPage(QStringLiteral("PageObory"));
        // The list's tab is the selected one: the strip marks it and shows its page.
        Tabs->SetSelectedTabIndex(0);
        Tabs->SetPages(Pages);
        Pages->SetActivePage(List);
        Vse = new TRudeIOServerMethodDataSet(this);
        Obory = new TMemoryDBGrid(this);
        Obory->SetName(QStringLiteral("GridObory"));
        Obory->SetParent(Groups);
        Obory->SetAlign(alClient);
        Obory->SetCreateColumnsFromDataset(false);
        Obory->SetCoolGridReadOnly(true);
        AddColumns(Obory);
        // Groups need their rows sorted by the group field first.
        TCoolColumn *Obor = Obory->Columns()->GetColumnByFieldName(QStringLiteral("obor"));
        Obor->SetSortType(csrtAsc);
        Obor->SetSortPriority(0);
        Obory->Columns()->GetColumnByFieldName(QStringLiteral("prijmeni"))->SetGroupFooterSummaryType(cstCount);
        Obory->SetOptions2(Obory->Options2() | TCoolGridOptions2{cgoShowGroupFooter});
        Obory->SetGroupFieldNames(QStringLiteral("obor"));
        return List;
    }

    // The whole list, copied into the memory grid, which groups it in memory.
    void OpenGroups()
    {
        if (HWND Main = Application->MainFormHandle())
            ::SendMessage(Main, cWmDmCreate, WPARAM(static_cast<TObject *>(Vse)), 0);
        Obory->Close();
        Vse->Close();
        ListParams(Vse->Params());
        if (!Vse->RudeClientWire())
            return;
        Vse->Open();
        Obory->SetSourceDataSet(Vse);
        Obory->Open();
    }

    TRudeIOServerMethodDataSet *Seznam;
    // The row the user stood on when an export or a report began.
    TBookmark Back, PrintBack;
    TSMDBGrid *Grid;
    TZpDlgExport *Export;
    TRudeIOServerMethodDataSet *Vse = nullptr;
    TMemoryDBGrid *Obory = nullptr;
};

} // namespace

ZP_MODULE_ENTRY_POINTS(TDemoGridFrame, 0)

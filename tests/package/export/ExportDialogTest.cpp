// The export dialog before the run: what OK allows on each page, the what-to-export choice shared
// by the CSV and workbook pages, the parts, the separator, the file and template choices, and what
// the component keeps between two calls.
#include "ExportTestSupport.h"

#include "package/controls/ZpGroupBox.h"
#include "package/visual/ZpWinControlTestSupport.h"

using namespace ExportTest;

namespace {

class ExportDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        ASSERT_TRUE(Dir.isValid());
    }
    QString Path(const QString &Name) const { return Dir.filePath(Name); }

    QTemporaryDir Dir;
    TAnswers Answers;
    TModalActs Acts;
};

void Click(TDialogExport &D, TZpRadioButton *Radio)
{
    Radio->SetCheckedPlain(true);
    if (Radio->OnClick)
        Radio->OnClick(Radio);
    if (Radio->OnChange)
        Radio->OnChange(Radio);
    (void)D;
}

// Runs Check once at each DPI, with the core's font and the screen at that DPI; 96 again after.
template <typename F> void AtEveryDpi(std::initializer_list<int> Dpis, F Check)
{
    for (int DPI : Dpis) {
        SCOPED_TRACE(DPI);
        TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        Screen->OverridePixelsPerInch(DPI);
        Check();
    }
    Screen->OverridePixelsPerInch(0);
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
}

void Tick(TDialogExport &D, TZpCheckListBox *List, int Index, bool Checked)
{
    List->SetChecked(Index, Checked);
    D.ZpCheckListBoxCSVSkupinyChange(List);
}

TEST_F(ExportDialog, TheLayoutCarriesTheTextsAndSizes)
{
    TExportOwner Owner;
    Acts.OnExport([](TDialogExport &D) {
        EXPECT_EQ(D.Caption(), QStringLiteral("Export dat"));
        // The design's size, wider by what the progress row needs in this font.
        EXPECT_GE(D.ClientWidth(), 358);
        EXPECT_LE(D.ClientWidth(), 400);
        EXPECT_EQ(D.ClientHeight(), 422);
        TZpCTabs *Tabs = D.FZpCoolTabControlOutputFormat->Tabs();
        ASSERT_EQ(Tabs->Count(), 3);
        EXPECT_EQ(Tabs->Items(2)->Caption(), QStringLiteral("RTF šablona"));
        EXPECT_EQ(VarToStr(Tabs->Items(2)->TabID()), QStringLiteral("TabRTFSablona"));
        EXPECT_EQ(D.SelectedTabID(), QStringLiteral("TabCSV"));
        EXPECT_EQ(D.FZpImBtnOK->Caption(), QStringLiteral("&Ok"));
        EXPECT_EQ(D.FZpImBtnPrerusit->Caption(), QStringLiteral("&Přerušit export"));
        EXPECT_FALSE(D.FZpImBtnPrerusit->Enabled());
        EXPECT_EQ(D.FZpGroupBoxCSVOddelovac->Caption(), QStringLiteral(" O&ddělovač dat "));
        EXPECT_EQ(D.FZpRadioButtonCSVStrednik->Caption(), QStringLiteral("\";\" &středník"));
        EXPECT_EQ(D.FZpButtonEditRTFSablonaFileNameMask->Caption(), QStringLiteral("maska názvu souboru"));
        EXPECT_EQ(D.FZpCheckBoxOtevritPoExportu->Caption(), QStringLiteral("Po exportu ihned otevřít"));
        EXPECT_EQ(D.FZpEditCasDokonceni->Hint(), QStringLiteral("Předpokládaný čas dokončení"));
        EXPECT_EQ(D.FSaveDialog->Filter,
                  QStringLiteral("CSV soubory (*.csv)|*.csv|Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*"));
        // The parts, as checked, on both pages.
        for (TZpCheckListBox *List : {D.FZpCheckListBoxCSVSkupiny, D.FZpCheckListBoxExcelSkupiny}) {
            ASSERT_EQ(List->Items()->Count(), 2);
            EXPECT_EQ(List->Items()->Strings(1), QStringLiteral("Studium"));
            EXPECT_TRUE(List->Checked(0));
        }
        // Every page's controls sit on their page.
        EXPECT_EQ(D.FZpRadioButtonRTFSablonaDB->Parent(), D.FZpCoolPageSheetRTFSablona);
        EXPECT_EQ(D.FZpGroupBoxExcelExportovat->Parent()->Parent()->Parent(), D.FZpCoolPageSheetExcel);
    });
    Owner.Export->Execute();
}

TEST_F(ExportDialog, OkFollowsWhatThereIsToExport)
{
    struct TCase
    {
        const char *Name;
        bool Parts;
        bool FromDB;
        bool TemplateFile;
        bool Ok[3]; // CSV, workbook, RTF
    } Cases[] = {
        {"parts, server template not chosen", true, true, false, {true, true, false}},
        {"no parts, template file", false, false, true, {false, false, true}},
        {"no parts, template file missing", false, false, false, {false, false, false}},
    };
    const QString Template = Path(QStringLiteral("sablona.rtf"));
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        QFile::remove(Template);
        if (C.TemplateFile) {
            QFile F(Template);
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        }
        TExportOwner Owner;
        if (!C.Parts)
            Owner.Export->PartExport()->Clear();
        Owner.Export->SetTemplateFromDB(C.FromDB);
        Owner.Export->SetTemplateFileName(Template);
        TModalActs Local;
        Local.OnExport([&C](TDialogExport &D) {
            for (int Tab = 0; Tab < 3; ++Tab) {
                SelectTab(D, Tab);
                EXPECT_EQ(D.FZpImBtnOK->Enabled(), C.Ok[Tab]) << "tab " << Tab;
            }
            EXPECT_EQ(D.FZpButtonEditRTFSablonaDBSablona->Text(), QStringLiteral("<není vybrána>"));
            EXPECT_EQ(D.FZpButtonEditRTFSablonaDBSablona->ReadOnly(), !C.FromDB);
            EXPECT_EQ(D.FZpButtonEditRTFSablonaCestaKSablone->ReadOnly(), C.FromDB);
        });
        Owner.Export->Execute();
    }
}

// The CSV and workbook pages share what to export and the parts; the RTF page exports all.
TEST_F(ExportDialog, WhatToExportAndThePartsAreSharedByTwoPages)
{
    TExportOwner Owner;
    Acts.OnExport([&Owner](TDialogExport &D) {
        EXPECT_TRUE(D.FZpRadioButtonCSVVybrane->Checked());
        EXPECT_FALSE(Owner.Export->ExportAll());
        // Parts unticked on the workbook page are unticked on the CSV page.
        SelectTab(D, 1);
        Tick(D, D.FZpCheckListBoxExcelSkupiny, 1, false);
        EXPECT_FALSE(Owner.Export->PartExport()->GetExportItem(1)->Checked());
        EXPECT_FALSE(D.FZpCheckListBoxCSVSkupiny->Checked(1));
        Tick(D, D.FZpCheckListBoxExcelSkupiny, 0, false);
        EXPECT_FALSE(D.FZpImBtnOK->Enabled()) << "nothing chosen";
        // "All" on the workbook page is all on the CSV page too, the lists read-only.
        Click(D, D.FZpRadioButtonExcelVse);
        EXPECT_TRUE(Owner.Export->ExportAll());
        EXPECT_TRUE(D.FZpRadioButtonCSVVse->Checked());
        EXPECT_TRUE(D.FZpCheckListBoxCSVSkupiny->ReadOnly());
        EXPECT_TRUE(D.FZpImBtnOK->Enabled());
        Click(D, D.FZpRadioButtonExcelVybrane);
        EXPECT_FALSE(Owner.Export->ExportAll());
        // A visit to the RTF page leaves both pages on "all".
        SelectTab(D, 2);
        SelectTab(D, 0);
        EXPECT_TRUE(D.FZpRadioButtonCSVVse->Checked());
        EXPECT_TRUE(D.FZpRadioButtonExcelVse->Checked());
        EXPECT_FALSE(D.FZpRadioButtonExcelVybrane->Checked());
        EXPECT_TRUE(Owner.Export->ExportAll());
    });
    Owner.Export->Execute();
}

TEST_F(ExportDialog, TheSeparatorRadios)
{
    TExportOwner Owner;
    Owner.Export->SetDataSeparator(u'\t');
    Acts.OnExport([&Owner](TDialogExport &D) {
        EXPECT_FALSE(D.FZpRadioButtonCSVStrednik->Checked());
        EXPECT_FALSE(D.FZpRadioButtonCSVCarka->Checked());
        EXPECT_EQ(Owner.Export->DataSeparator(), QChar(u'\t'));
        Click(D, D.FZpRadioButtonCSVCarka);
        EXPECT_EQ(Owner.Export->DataSeparator(), QChar(u','));
        Click(D, D.FZpRadioButtonCSVStrednik);
        EXPECT_EQ(Owner.Export->DataSeparator(), QChar(u';'));
        Click(D, D.FZpRadioButtonCSVCarka);
    });
    Owner.Export->Execute();
    EXPECT_EQ(Owner.Export->DataSeparator(), QChar(u','));
}

// The file and template choices: the save and open dialogs fill the edits, an edit typed into
// on its page changes the component, and the template path decides OK on the RTF page.
TEST_F(ExportDialog, FileAndTemplateChoices)
{
    TExportOwner Owner;
    Owner.Export->SetFileName(Path(QStringLiteral("a.csv")));
    Owner.Export->SetTemplateFromDB(false);
    Answers.SaveAs = Path(QStringLiteral("b"));
    const QString Template = Path(QStringLiteral("sablona.rtf"));
    QFile F(Template);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.close();
    Answers.OpenFile = Template;
    Acts.OnExport([&](TDialogExport &D) {
        EXPECT_EQ(D.FZpButtonEditCSVFileName->Text(), Path(QStringLiteral("a.csv")));
        D.ZpButtonEditFileNameButtonClick(D.FZpButtonEditCSVFileName);
        EXPECT_EQ(Owner.Export->FileName(), Path(QStringLiteral("b.csv")));
        EXPECT_EQ(D.FZpButtonEditCSVFileName->Text(), Path(QStringLiteral("b.csv")));
        D.FZpButtonEditCSVFileName->SetText(QStringLiteral("c.csv"));
        D.ZpButtonEditFileNameChange(D.FZpButtonEditCSVFileName);
        EXPECT_EQ(Owner.Export->FileName(), QStringLiteral("c.csv"));

        SelectTab(D, 2);
        EXPECT_FALSE(D.FZpImBtnOK->Enabled()) << "no template file yet";
        D.ZpButtonEditRTFSablonaCestaKSabloneButtonClick(D.FZpButtonEditRTFSablonaCestaKSablone);
        EXPECT_EQ(Owner.Export->TemplateFileName(), Template);
        EXPECT_EQ(D.FZpButtonEditRTFSablonaCestaKSablone->Text(), Template);
        EXPECT_TRUE(D.FZpImBtnOK->Enabled());
        D.FZpButtonEditRTFSablonaOutputDirMask->SetText(QStringLiteral("/tmp/[[yyyy]]"));
        D.ZpButtonEditRTFSablonaOutputDirMaskChange(D.FZpButtonEditRTFSablonaOutputDirMask);
        D.FZpCheckBoxOtevritPoExportu->SetCheckedPlain(false);
        D.ZpCheckBoxOtevritPoExportuChange(D.FZpCheckBoxOtevritPoExportu);
        // Switching to the server's template: none chosen, OK off.
        Click(D, D.FZpRadioButtonRTFSablonaDB);
        EXPECT_TRUE(Owner.Export->TemplateFromDB());
        EXPECT_FALSE(D.FZpImBtnOK->Enabled());
    });
    Owner.Export->Execute();
    EXPECT_EQ(Answers.Asked.filter(QStringLiteral("open: RTF šablona (*.rtf)|*.rtf|Všechny soubory (*.*)|*.*")).size(), 1);
    EXPECT_EQ(Owner.Export->OutputDirMask(), QStringLiteral("/tmp/[[yyyy]]"));
    EXPECT_FALSE(Owner.Export->OpenRTFAfterExport());
}

// Between two calls the component keeps the page, the choices and the server template.
TEST_F(ExportDialog, TheComponentKeepsTheChoicesBetweenCalls)
{
    TExportOwner Owner;
    Acts.OnExport([](TDialogExport &D) {
        SelectTab(D, 1);
        Click(D, D.FZpRadioButtonExcelVse);
        D.FZpButtonEditRTFSablonaDBSablona->SetText(QStringLiteral("Potvrzení"));
        D.FZpButtonEditRTFSablonaDBSablona->SetValue(Variant(QStringLiteral("{\\rtf1 x}")));
    });
    Owner.Export->Execute();
    TModalActs Second;
    Second.OnExport([](TDialogExport &D) {
        EXPECT_EQ(D.SelectedTabID(), QStringLiteral("TabExcel"));
        EXPECT_TRUE(D.FZpRadioButtonExcelVse->Checked());
        EXPECT_TRUE(D.FZpRadioButtonCSVVse->Checked());
        EXPECT_EQ(D.FZpButtonEditRTFSablonaDBSablona->Text(), QStringLiteral("Potvrzení"));
        SelectTab(D, 2);
        EXPECT_TRUE(D.FZpImBtnOK->Enabled()) << "the template kept";
    });
    // The acts of the first call are gone with their object: only the second's run.
    Acts.Acts.clear();
    Owner.Export->Execute();
    EXPECT_TRUE(Owner.Export->ExportAll());
}

} // namespace

// A labelled edit's caption is painted whole in its label's room at every DPI: the label painted
// as laid out equals the same label painted 100 pixels wider (its text is right-aligned, so a cut
// or a text pushed out of the room shows as a difference). At 108 DPI "maska názvu souboru" came
// out wider than the core font measured it and was cut by its edit.
TEST_F(ExportDialog, LabelsShowTheirWholeCaptionsAtEveryDpi)
{
    AtEveryDpi({96, 108, 120, 144, 192}, [&] {
        TExportOwner Owner;
        TModalActs Local;
        Local.OnExport([&](TDialogExport &D) {
            SelectTab(D, 2);
            for (TZpButtonEdit *E : {D.FZpButtonEditRTFSablonaDBSablona, D.FZpButtonEditRTFSablonaCestaKSablone,
                                     D.FZpButtonEditRTFSablonaOutputDirMask, D.FZpButtonEditRTFSablonaFileNameMask,
                                     D.FZpButtonEditCSVFileName}) {
                SCOPED_TRACE(E->Caption().toStdString());
                const int W = E->LabelInfo()->LabelWidth();
                const TRect Bounds = E->BoundsRect();
                const QImage Laid = E->grab().toImage();
                E->LabelInfo()->SetWidth(W + 100);
                E->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width() + 100, Bounds.Height());
                const QImage Wider = E->grab().toImage();
                E->LabelInfo()->SetWidth(W);
                E->SetBoundsRect(Bounds);
                int Differ = 0;
                for (int Y = 0; Y < Laid.height(); ++Y)
                    for (int X = 0; X < W; ++X)
                        Differ += Laid.pixel(X, Y) != Wider.pixel(X + 100, Y);
                EXPECT_EQ(Differ, 0) << "label " << W << " pixels wide";
            }
        });
        Owner.Export->Execute();
    });
}

// The progress fields show their longest texts whole at every DPI: the ink of the text, drawn in
// a field 100 pixels wider, ends inside the field as laid out, clear of its right border.
TEST_F(ExportDialog, TheProgressFieldsShowTheirTextsWholeAtEveryDpi)
{
    AtEveryDpi({96, 108, 120, 144, 192}, [&] {
        TExportOwner Owner;
        TModalActs Local;
        Local.OnExport([&](TDialogExport &D) {
            const std::pair<TZpEdit *, QString> Fields[] = {{D.FZpEditHotovo, QStringLiteral("1234567")},
                                                            {D.FZpEditCelkem, QStringLiteral("1234567")},
                                                            {D.FZpEditCasDokonceni, QStringLiteral("00:00:00")},
                                                            {D.FZpEditCasTrvani, QStringLiteral("00:00:00")}};
            for (const auto &[E, Text] : Fields) {
                SCOPED_TRACE(E->Name().toStdString());
                E->SetText(Text);
                const int LabelW = E->LabelVisible() ? E->LabelInfo()->LabelWidth() : 0;
                const TRect Bounds = E->BoundsRect();
                E->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width() + 100, Bounds.Height());
                const QImage Wider = E->grab().toImage();
                E->SetBoundsRect(Bounds);
                // The text's ink: dark pixels right of the box's left border.
                int InkRight = -1;
                for (int Y = 0; Y < Wider.height(); ++Y)
                    for (int X = LabelW + D.GetDPIpix(3); X < Wider.width() - D.GetDPIpix(3); ++X)
                        if (qGray(Wider.pixel(X, Y)) < 110)
                            InkRight = std::max(InkRight, X);
                ASSERT_GT(InkRight, LabelW) << "no text drawn";
                EXPECT_LT(InkRight, Bounds.Width() - D.GetDPIpix(3)) << "field " << Bounds.Width() << " wide";
            }
        });
        Owner.Export->Execute();
    });
}

// The counts and the estimate share a row: at every DPI each box shows whole in the dialog, as it
// draws itself alone (the estimate's label covered the total's right border when the font made the
// row wider than the design's), and the estimate and the elapsed time end on the bar's right edge.
TEST_F(ExportDialog, TheProgressRowsBoxesShowWholeAtEveryDpi)
{
    AtEveryDpi({96, 108, 120, 144, 192}, [&] {
        TExportOwner Owner;
        TModalActs Local;
        Local.OnExport([&](TDialogExport &D) {
            D.FZpEditHotovo->SetText(QStringLiteral("50"));
            D.FZpEditCelkem->SetText(QStringLiteral("50"));
            D.FZpEditCasDokonceni->SetText(QStringLiteral("00:01:40"));
            EXPECT_GE(D.ClientWidth(), D.GetDPIpix(358));
            const int BarRight = D.FProgressBarExport->Left() + D.FProgressBarExport->Width();
            EXPECT_EQ(D.FZpEditCasDokonceni->Left() + D.FZpEditCasDokonceni->Width(), BarRight);
            EXPECT_EQ(D.FZpEditCasTrvani->Left() + D.FZpEditCasTrvani->Width(), BarRight);
            EXPECT_LE(BarRight + D.GetDPIpix(8), D.FZpGroupBoxPrubehExportu->ClientWidth());
            EXPECT_LT(D.FZpEditCelkem->Left() + D.FZpEditCelkem->Width(), D.FZpEditCasDokonceni->Left());
            const QImage InGroup = D.FZpGroupBoxPrubehExportu->grab().toImage();
            // The estimate's bottom row is the elapsed time's top row, shared by design.
            const std::pair<TWinControl *, int> Boxes[] = {
                {D.FZpEditHotovo, 0}, {D.FZpEditCelkem, 0}, {D.FZpEditCasDokonceni, D.GetDPIpix(1)}};
            for (const auto &[Box, SharedRows] : Boxes) {
                SCOPED_TRACE(Box->Name().toStdString());
                const QImage Alone = Box->grab().toImage();
                int Covered = 0;
                for (int Y = 0; Y < Alone.height() - SharedRows; ++Y)
                    for (int X = 0; X < Alone.width(); ++X)
                        Covered += InGroup.pixel(Box->Left() + X, Box->Top() + Y) != Alone.pixel(X, Y);
                EXPECT_EQ(Covered, 0) << "at " << Box->Left() << ", " << Box->Width() << " wide";
            }
        });
        Owner.Export->Execute();
    });
}

// The state box's top border shows along its whole width under the elapsed time at every DPI:
// inside the group the row is as the box paints it alone.
TEST_F(ExportDialog, TheStateBoxsTopBorderShowsAtEveryDpi)
{
    AtEveryDpi({96, 108, 120, 144, 168, 192}, [&] {
        TExportOwner Owner;
        TModalActs Local;
        Local.OnExport([&](TDialogExport &D) {
            TZpMemo *Memo = D.FZpMemoChyby;
            const QImage Alone = Memo->grab().toImage();
            const QImage InGroup = D.FZpGroupBoxPrubehExportu->grab().toImage();
            // The frame: the first dark row below the label, in the middle of the box.
            int Border = -1;
            for (int Y = Alone.height() / 8; Y < Alone.height() && Border < 0; ++Y)
                if (qGray(Alone.pixel(Alone.width() / 2, Y)) < 200)
                    Border = Y;
            ASSERT_GE(Border, 0);
            int Covered = 0;
            for (int X = 4; X < Memo->Width() - 4; ++X)
                Covered += InGroup.pixel(Memo->Left() + X, Memo->Top() + Border) != Alone.pixel(X, Border);
            EXPECT_EQ(Covered, 0) << "border row " << Border;
        });
        Owner.Export->Execute();
    });
}

// The template page's four fields stand in one column at every DPI: their labels are equally wide,
// so the boxes start at one x and the captions end at one x.
TEST_F(ExportDialog, TheTemplateFieldsStandInOneColumnAtEveryDpi)
{
    AtEveryDpi({96, 120, 144}, [&] {
        TExportOwner Owner;
        TModalActs Local;
        Local.OnExport([&](TDialogExport &D) {
            SelectTab(D, 2);
            const TZpButtonEdit *First = D.FZpButtonEditRTFSablonaDBSablona;
            for (TZpButtonEdit *E : {D.FZpButtonEditRTFSablonaCestaKSablone, D.FZpButtonEditRTFSablonaOutputDirMask,
                                     D.FZpButtonEditRTFSablonaFileNameMask}) {
                SCOPED_TRACE(E->Caption().toStdString());
                EXPECT_EQ(E->LabelInfo()->LabelWidth(), First->LabelInfo()->LabelWidth());
                EXPECT_EQ(E->Left(), First->Left());
            }
        });
        Owner.Export->Execute();
    });
}

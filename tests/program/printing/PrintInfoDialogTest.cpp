// The print-information dialog against zephro-server's lists: filling the form from the print
// information, the module's groups (one the server does not list offered with -1), the records
// service's lists following their check box, the four ways out and what each writes back, a save
// refused with a real box while a value is not valid, and the gallery (<build>/print-info.png at
// 96 and 144 DPI).
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"
#include "program/startup/GalleryTestSupport.h"

#include "program/printing/PrintInfo.h"
#include "program/printing/dlgTiskInfo.h"
#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpComboStrings.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpMemo.h"
#include "package/lists/ZpSearchBox.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/StringList.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Holds the one server that the tests of this fixture share. It stays null until PrintInfoServer
// is first called, so a run that filters these tests out starts no server.
std::unique_ptr<TZephroServerFixture> gPrintInfoServer;

// Ends the shared server while gtest tears down its environments, after the last test, instead of
// leaving it to the destruction of static objects at exit.
class TPrintInfoServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gPrintInfoServer.reset(); }
};
::testing::Environment *const gPrintInfoServerEnv =
    ::testing::AddGlobalTestEnvironment(new TPrintInfoServerEnvironment);

// Passed to Execute by all dialog runs here. Groups 31 and 32 inserted below carry the same module
// name, so the dialog counts them as this module's own.
const QString cPrintInfoModule = QStringLiteral("exDemoGrid");

TZephroServerFixture &PrintInfoServer()
{
    // The pointer is set even when the start fails, so a failed start is not tried again: each
    // later test gets the same fixture and reports its error in SetUp.
    if (!gPrintInfoServer) {
        TZephroServerFixture::TOptions O;
        O.Demo = true;
        gPrintInfoServer = std::make_unique<TZephroServerFixture>(O);
        // Rows go in only when the server came up, and OR IGNORE leaves a row already there as it
        // is. Group 33 belongs to another module and must not turn up in the dialog; the first
        // test would notice, as it compares the whole item list.
        if (gPrintInfoServer->Ok())
            ExecSql(gPrintInfoServer->DatabasePath(),
                    QStringLiteral("INSERT OR IGNORE INTO print_groups (tiskova_skupina_id, modul, nazev) VALUES "
                                   "(31, 'exDemoGrid', 'osoby'), (32, 'exDemoGrid', 'jiná skupina'), "
                                   "(33, 'exDemoForm', 'cizí')"));
    }
    return *gPrintInfoServer;
}

// A stored report of the records service with its signature placed.
void PrintInfoFillStored(TPrintInfo &Info)
{
    // A reference into Info, so the fields are set in place and nothing has to be handed back.
    TPrintInfoSestava &S = *Info.PrintInfoSestava();
    S.Nazev = QStringLiteral("Rozhodnutí o přijetí");
    S.NazevEspis = QStringLiteral("Rozhodnutí");
    S.FileName = S.Nazev;
    S.KategorieTisku = QStringLiteral("Rozhodnutí");
    // ID and name match the row inserted by PrintInfoServer, which lets the dialog select the
    // group by ID 31.
    S.TiskovaSkupinaID = QStringLiteral("31");
    S.TiskovaSkupinaNazev = QStringLiteral("osoby");
    S.Popis = QStringLiteral("<p>Rozhodnutí pro uchazeče.</p>");
    S.Poznamka = QStringLiteral("Ověřeno.");
    S.VybranePrikazy = QStringLiteral("tisk");
    S.SeznamPrikazu = QStringLiteral("tisk\nnáhled");
    S.Viditelna = true;
    S.Rozhodnuti = true;
    S.SpisovaSluzba = true;
    S.TypSpisuID = QStringLiteral("2");
    S.SpisOblastID = QStringLiteral("1");
    S.SmerDokumentuID = QStringLiteral("2");
    // This value does not survive a save: the first test expects the field to come back empty.
    S.TypDokumentuID = QStringLiteral("77");
    S.OdpovednaOrgunitID = QStringLiteral("11");
    // -999 stands for a value that is not given. The dialog shows it as an empty edit and writes
    // it back for an empty edit. The page and PodpisSY start that way while the other measures
    // have numbers, so both directions are covered.
    S.PodpisStrana = -999;
    S.PodpisX = 20;
    S.PodpisY = 30;
    S.PodpisSX = 60;
    S.PodpisSY = -999;
    S.PodpisZarovnaniX = 2;
    S.PodpisZarovnaniY = 1;
}

// Gives each test a new wire to the shared server and the three objects the dialog works on:
// Groups, Info and Report. A test passes its actions to Run, which performs them while the dialog
// is modal; the checks after Run then read Info and Report to see what was written back.
class TPrintInfoDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp and gtest then skips the test body, so no test runs against
        // a server that did not start.
        ASSERT_TRUE(PrintInfoServer().Ok()) << PrintInfoServer().Error().toStdString();
        Wire = ZephroServerWire(PrintInfoServer());
        ASSERT_TRUE(Wire) << PrintInfoServer().Log().toStdString();
        // The host double gets a plain pointer and the unique_ptr keeps ownership, so Wire has to
        // live as long as calls go through Host.
        Host.Wire = Wire.get();
        Groups.Add(QStringLiteral("osoby"));
        // A blank name must give no item. With "osoby" known to the server and "nová skupina" not,
        // the combo ends up with three items: the server's two and the unknown one.
        Groups.Add(QStringLiteral("  "));
        Groups.Add(QStringLiteral("nová skupina"));
        Report.Name = QStringLiteral("Sestava v návrháři");
        Report.Description = QStringLiteral("<p>Popis z návrháře</p>");
        // A tag other than 0 lets the tests tell the saves apart: saving over the report keeps 2,
        // saving as new or to a file sets 0.
        Report.Tag = 2;
    }
    void TearDown() override
    {
        SetModalLoopHook(nullptr);
        uTamsoFinalization();
        uGlobalFinalization();
    }
    // Runs the dialog with Act inside its modal loop (a dialog still open then is cancelled).
    TSaveOperation Run(bool New, const std::function<void(TDialogPrintInfo &)> &Act)
    {
        // AfterConstruction and BeforeDestruction are explicit calls here, one before Execute and
        // one before delete. Code that creates the dialog another way must keep that order.
        auto *D = new TDialogPrintInfo(nullptr);
        D->AfterConstruction();
        // The hook is called for other modal forms too, so it has to let them pass. It captures D
        // and Act by reference, which is why it is removed as soon as Execute returns.
        SetModalLoopHook([&](TCustomForm *Form) {
            if (Form != D)
                return;
            Act(*D);
            // If Act closed nothing, the modal loop would go on without end. The cancel set here
            // ends it, and Execute then returns soCancel.
            if (Form->ModalResult() == mrNone)
                Form->SetModalResult(mrCancel);
        });
        const TSaveOperation R = D->Execute(cPrintInfoModule, &Groups, New, false, Info, Report);
        SetModalLoopHook(nullptr);
        D->BeforeDestruction();
        delete D;
        return R;
    }

    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    TMsgBoxResponder Boxes;
    TStringList Groups;
    TPrintInfo Info;
    TReportMetadata Report;
};

// As the user clicks it.
void PrintInfoSetByUser(TZpCheckBox *C, bool Checked)
{
    // The space key toggles, so it is sent only when the state differs. Keys are used instead of a
    // setter so that the box's change handling runs as it does for a user, and the check at the
    // end catches a box that did not react.
    if (C->Checked() != Checked) {
        C->Perform(WM_KEYDOWN, VK_SPACE, 0);
        C->Perform(WM_KEYUP, VK_SPACE, 0);
    }
    EXPECT_EQ(C->Checked(), Checked);
}

// Writes each item as its text, " (x)" if disabled, and its ID, such as "jiná skupina (x) #32".
// One list comparison then checks order, state and ID together.
QStringList PrintInfoItemTexts(TZpComboBox *C)
{
    QStringList Out;
    for (int I = 0; I < C->Count(); ++I)
        Out << C->ItemText(I) + (C->Items()->GetItemDisabled(I) ? QStringLiteral(" (x)") : QString()) +
                   QStringLiteral(" #") + VarToStr(C->ItemID(I));
    return Out;
}

} // namespace

TEST_F(TPrintInfoDialogTest, FillsTheFormAndSavesWhatWasEdited)
{
    PrintInfoFillStored(Info);
    const TSaveOperation R = Run(false, [](TDialogPrintInfo &D) {
        EXPECT_EQ(D.Caption(), QStringLiteral("Informace o tiskové sestavě"));
        // Only the module's groups may be chosen; the one the server does not know comes with -1.
        EXPECT_EQ(PrintInfoItemTexts(D.ZpComboBoxSkupina),
                  (QStringList{QStringLiteral("jiná skupina (x) #32"), QStringLiteral("osoby #31"),
                               QStringLiteral("nová skupina #-1")}));
        EXPECT_EQ(D.ZpComboBoxSkupina->GetComboStrID(), QStringLiteral("31"));
        EXPECT_EQ(D.ZpEditNazev->Text(), QStringLiteral("Rozhodnutí o přijetí"));
        EXPECT_EQ(D.ZpComboBoxKategorie->Text(), QStringLiteral("Rozhodnutí"));
        EXPECT_TRUE(D.ZpCheckBoxSpis->Checked());
        // The text comes from the server's list, not from Info, which holds just the ID 2. The
        // check therefore also shows that the list was loaded.
        EXPECT_EQ(D.ZpComboBoxTypSpisu->Text(), QStringLiteral("1.2 Studium"));
        EXPECT_EQ(D.ZpComboBoxOblastSpisu->GetComboStrID(), QStringLiteral("1"));
        EXPECT_EQ(D.ZpComboBoxSmerDokumentu->Text(), QStringLiteral("vlastní"));
        EXPECT_TRUE(D.ZpComboBoxTypSpisu->Enabled());
        EXPECT_EQ(D.ZpButtonEditOdpovednaSoucastFR->SelectedItemID(), QStringLiteral("11"));
        EXPECT_EQ(D.ZpEditPodpisStrana->Text(), QString()) << "-999 shows as empty";
        EXPECT_EQ(D.ZpEditPodpisX->Text(), QStringLiteral("20"));
        EXPECT_EQ(D.ZpEditPodpisVyska->Text(), QString());
        EXPECT_EQ(D.ZpComboBoxPodpisZarovnaniX->Text(), QStringLiteral("vpravo"));
        EXPECT_EQ(D.ZpComboBoxPodpisZarovnaniY->Text(), QStringLiteral("na střed"));
        EXPECT_EQ(D.ZpMemoSeznamPrikazu->Text(), QStringLiteral("tisk\nnáhled"));
        EXPECT_TRUE(D.ZpImBtnUlozit->Enabled());
        EXPECT_TRUE(D.ZpImBtnNova->Enabled());

        D.ZpEditNazev->SetText(QStringLiteral("Rozhodnutí o přijetí 2027"));
        // The sign is accepted and the value is read as a number: "+3" is saved as 3.
        D.ZpEditPodpisStrana->SetText(QStringLiteral("+3"));
        D.ZpEditPodpisX->SetText(QString());
        D.ZpComboBoxPodpisZarovnaniY->SetItemIndexPrg(2);
        PrintInfoSetByUser(D.ZpCheckBoxSeznam, true);
        D.ZpMemoPoznamka->SetText(QStringLiteral("Nová poznámka"));
        D.ZpImBtnUlozit->Press();
    });
    // Stops here on another result, since the checks below make sense only after a save over the
    // stored report.
    ASSERT_EQ(R, soSave);
    EXPECT_TRUE(Boxes.Boxes.empty());
    const TPrintInfoSestava &S = *Info.PrintInfoSestava();
    EXPECT_EQ(S.Nazev, QStringLiteral("Rozhodnutí o přijetí 2027"));
    EXPECT_EQ(S.FileName, S.Nazev);
    EXPECT_EQ(S.TiskovaSkupinaID, QStringLiteral("31"));
    EXPECT_EQ(S.TiskovaSkupinaNazev, QStringLiteral("osoby"));
    EXPECT_EQ(S.PodpisStrana, 3);
    EXPECT_EQ(S.PodpisX, -999) << "an empty edit saves as -999";
    EXPECT_EQ(S.PodpisY, 30);
    EXPECT_EQ(S.PodpisSY, -999);
    EXPECT_EQ(S.PodpisZarovnaniX, 2);
    EXPECT_EQ(S.PodpisZarovnaniY, 2);
    EXPECT_TRUE(S.Seznam);
    EXPECT_TRUE(S.Viditelna);
    EXPECT_EQ(S.Poznamka, QStringLiteral("Nová poznámka"));
    EXPECT_EQ(S.TypSpisuID, QStringLiteral("2"));
    EXPECT_EQ(S.SmerDokumentuID, QStringLiteral("2"));
    EXPECT_EQ(S.OdpovednaOrgunitID, QStringLiteral("11"));
    EXPECT_TRUE(S.TypDokumentuID.isEmpty());
    // Looks for the text alone, so the check does not depend on the markup the HTML editor writes
    // around it.
    EXPECT_TRUE(S.Popis.contains(QStringLiteral("Rozhodnutí pro uchazeče."))) << S.Popis.toStdString();
    EXPECT_EQ(Report.Name, QStringLiteral("Rozhodnutí o přijetí 2027"));
    EXPECT_EQ(Report.Description, S.Popis);
    EXPECT_EQ(Report.Tag, 2) << "saved over the stored report";
}

TEST_F(TPrintInfoDialogTest, LeavingTheRecordsServiceClearsItsClassification)
{
    PrintInfoFillStored(Info);
    const TSaveOperation R = Run(false, [](TDialogPrintInfo &D) {
        // Switching off empties the three lists at once. Switching on again does not bring the old
        // choices back, which is why the two saves are disabled in the next step.
        PrintInfoSetByUser(D.ZpCheckBoxSpis, false);
        EXPECT_EQ(D.ZpComboBoxTypSpisu->GetItemIndexPrg(), -1);
        EXPECT_EQ(D.ZpComboBoxOblastSpisu->GetItemIndexPrg(), -1);
        EXPECT_EQ(D.ZpComboBoxSmerDokumentu->GetItemIndexPrg(), -1);
        EXPECT_FALSE(D.ZpComboBoxTypSpisu->Enabled());
        // Back in the records service, a list left empty keeps both saves off.
        PrintInfoSetByUser(D.ZpCheckBoxSpis, true);
        EXPECT_FALSE(D.ZpImBtnUlozit->Enabled());
        EXPECT_FALSE(D.ZpImBtnNova->Enabled());
        EXPECT_TRUE(D.ZpImBtnUlozitDoSouboru->Enabled());
        PrintInfoSetByUser(D.ZpCheckBoxSpis, false);
        EXPECT_TRUE(D.ZpImBtnNova->Enabled());
        // The module's group that the server does not list.
        D.ZpComboBoxSkupina->SetItemIndexPrg(2);
        D.ZpImBtnNova->Press();
    });
    ASSERT_EQ(R, soSaveAsNew);
    const TPrintInfoSestava &S = *Info.PrintInfoSestava();
    EXPECT_FALSE(S.SpisovaSluzba);
    EXPECT_TRUE(S.TypSpisuID.isEmpty());
    EXPECT_TRUE(S.SpisOblastID.isEmpty());
    EXPECT_TRUE(S.SmerDokumentuID.isEmpty());
    // Item 2 of the combo is "nová skupina" with the ID -1. That -1 must not reach the record: the
    // ID is saved empty and the name alone identifies the group.
    EXPECT_TRUE(S.TiskovaSkupinaID.isEmpty()) << S.TiskovaSkupinaID.toStdString();
    EXPECT_EQ(S.TiskovaSkupinaNazev, QStringLiteral("nová skupina"));
    EXPECT_EQ(Report.Tag, 0) << "saved as a new report";
}

TEST_F(TPrintInfoDialogTest, SavingToAFileOrNotSavingLeavesThePrintInformation)
{
    PrintInfoFillStored(Info);
    // The whole print information as one string, so a change in a field that no check names would
    // still be noticed.
    const QString Before = Info.GetAsString();
    EXPECT_EQ(Run(false, [](TDialogPrintInfo &D) {
                  D.ZpEditNazev->SetText(QStringLiteral("Kopie do souboru"));
                  D.ZpImBtnUlozitDoSouboru->Press();
              }),
              soSaveToFile);
    EXPECT_EQ(Info.GetAsString(), Before);
    // A save to a file leaves Info alone but still gives the report the new name and turns its tag
    // from 2 to 0.
    EXPECT_EQ(Report.Name, QStringLiteral("Kopie do souboru"));
    EXPECT_EQ(Report.Tag, 0);

    // The file save left the tag at 0, so a new value is needed to show that cancelling does not
    // reset it.
    Report.Tag = 5;
    Report.Name = QStringLiteral("Beze změny");
    EXPECT_EQ(Run(false, [](TDialogPrintInfo &D) {
                  D.ZpEditNazev->SetText(QStringLiteral("Zahodit"));
                  D.ZpImBtnNeukladat->Press();
              }),
              soCancel);
    EXPECT_EQ(Run(false, [](TDialogPrintInfo &) {}), soCancel) << "closing the window";
    EXPECT_EQ(Info.GetAsString(), Before);
    EXPECT_EQ(Report.Name, QStringLiteral("Beze změny"));
    EXPECT_EQ(Report.Tag, 5);
}

TEST_F(TPrintInfoDialogTest, ANewReportTakesTheDesignersNameAndAnInvalidValueIsRefused)
{
    // Info is left blank here, so with New set the name and description shown can come only from
    // Report.
    const TSaveOperation R = Run(true, [this](TDialogPrintInfo &D) {
        EXPECT_EQ(D.ZpEditNazev->Text(), QStringLiteral("Sestava v návrháři"));
        EXPECT_TRUE(D.ZpHtmlEditorPopisFR->Text().contains(QStringLiteral("Popis z návrháře")));
        EXPECT_EQ(D.ZpComboBoxSkupina->GetComboStrID(), QStringLiteral("31")) << "the module's first group";
        // Text set by the program is silent: the edit's change as the user's typing raises it.
        D.ZpEditNazev->SetText(QString());
        D.ZpEditNazev->OnChange(D.ZpEditNazev);
        EXPECT_FALSE(D.ZpImBtnUlozit->Enabled()) << "the name is required";
        D.ZpEditNazev->SetText(QStringLiteral("Nová sestava"));
        D.ZpEditNazev->OnChange(D.ZpEditNazev);
        EXPECT_TRUE(D.ZpImBtnUlozit->Enabled());
        // The records service's name counts UTF-8 bytes (at most 100) and changes no button: the
        // save tells the user and the dialog stays open.
        D.ZpEditNazevProSpisSluzbuFR->SetText(QString(60, QChar(u'ř')));
        Boxes.Default = [](const TMsgBoxResponder::TBox &) { return int(mrOk); };
        // "ř" takes two bytes in UTF-8, so the 60 characters make 120 bytes and exceed the limit,
        // although a count of characters would pass.
        D.ZpImBtnUlozit->Press();
        EXPECT_EQ(D.ModalResult(), mrNone);
        // Inside the lambda a failed ASSERT leaves just the lambda. Run then cancels the dialog,
        // and the soSave check after it fails as well.
        ASSERT_EQ(Boxes.Boxes.size(), 1u);
        EXPECT_EQ(Boxes.Boxes[0].Type, mtError);
        EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("název pro spis. sl.")))
            << Boxes.Boxes[0].Text.toStdString();
        // The refused save disabled the button, so a corrected text alone is not enough; the
        // dialog has to check its values again first.
        EXPECT_FALSE(D.ZpImBtnUlozit->Enabled());
        D.ZpEditNazevProSpisSluzbuFR->SetText(QString(50, QChar(u'ř')));
        // SetText raises no change, so it is reported by hand. 50 characters of two bytes are
        // exactly the 100 bytes allowed.
        D.EventProcAnyChange(nullptr);
        D.ZpImBtnUlozit->Press();
    });
    ASSERT_EQ(R, soSave);
    EXPECT_EQ(Info.PrintInfoSestava()->Nazev, QStringLiteral("Nová sestava"));
    EXPECT_EQ(Info.PrintInfoSestava()->NazevEspis.size(), 50);
}

TEST_F(TPrintInfoDialogTest, WritesTheGallery)
{
    // Builds a new dialog on each call, as the gallery needs one at each DPI.
    auto Section = [&](int DPI) {
        return GallerySection(DPI, [&] {
            std::vector<QImage> Shots;
            PrintInfoFillStored(Info);
            auto *D = new TDialogPrintInfo(nullptr);
            D->AfterConstruction();
            SetModalLoopHook([&](TCustomForm *Form) {
                if (Form != D)
                    return;
                // Waiting events are handled and the form repainted before the picture is taken.
                // Cancelling afterwards keeps Info as it was filled.
                Application->ProcessMessages();
                Form->Repaint();
                Shots.push_back(BaseTest::Grab(Form));
                Form->SetModalResult(mrCancel);
            });
            D->Execute(cPrintInfoModule, &Groups, false, false, Info, Report);
            SetModalLoopHook(nullptr);
            D->BeforeDestruction();
            delete D;
            return Shots;
        });
    };
    WriteGalleryAt96And144(Section, QStringLiteral("print-info.png"));
}

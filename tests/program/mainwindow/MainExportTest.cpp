// The export templates of zephro-server through the main window: the list of the demo list's
// export group as the template chooser reads it, one template's text, and an RTF export of the
// demo list with a template chosen in the chooser.
#include "DemoModulesFixture.h"

#include "package/controls/ZpLabel.h"
#include "package/export/ExportTestSupport.h"
#include "package/export/ZpDlgExportTemplateSelector.h"
#include "package/lists/ZpDirTreeView.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpUDef.h"
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MainExport : public TDemoModulesFixture
{
protected:
    void SetUp() override
    {
        TDemoModulesFixture::SetUp();
        if (HasFatalFailure())
            return;
        TRecTMI *Rec = MenuRecord(W(), QStringLiteral("exDemoGrid"));
        List = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
        ASSERT_NE(List, nullptr) << Boxes().toStdString();
    }
    void TearDown() override
    {
        W().MenuRecords.clear();
        Scope.Window.reset();
        TDemoModulesFixture::TearDown();
    }
    TFormMainZephro &W() { return *Scope.Window; }
    // What the main window answers a command of the list's frame with (the frame's messages).
    QStringList Answer(TCSCMD Fce, const QString &Params)
    {
        QStringList Got;
        List->Frame->OnMessage = [&Got](TObject *, int Id, const QString &Text) {
            Got << QString::number(Id) + u'|' + Text;
        };
        List->Frame->FceCMD(Fce, Params);
        List->Frame->OnMessage = nullptr;
        return Got;
    }

    TMainWindowScope Scope;
    TRecLMB *List = nullptr;
};

// The tokens of a list answer, each unquoted.
QStringList Tokens(const QString &Answer)
{
    QStringList T;
    QString Rest = Answer, First;
    while (!Rest.trimmed().isEmpty()) {
        GetFirstParam(Rest, First, Rest);
        T << First;
    }
    return T;
}

// The list answer of the demo group: the field count, then five quoted tokens per template,
// rows of one category together; an empty file mask as one blank; the description's values as
// text under their labels.
TEST_F(MainExport, ListOfTheDemoGroupAndOneTemplate)
{
    const QStringList Got = Answer(cs_cmdGetExportList, QStringLiteral("ExportSeznam -2"));
    ASSERT_EQ(Got.size(), 1) << Boxes().toStdString();
    ASSERT_TRUE(Got[0].startsWith(QStringLiteral("314|\"5\" \"1\" "))) << Got[0].toStdString();
    const QStringList T = Tokens(Got[0].mid(4));
    ASSERT_EQ(T.size(), 1 + 3 * 5) << Got[0].toStdString();
    EXPECT_EQ(T[0], QStringLiteral("5"));
    QStringList Ids, Names, Categories, Masks;
    for (int i = 1; i < T.size(); i += 5) {
        Ids << T[i];
        Names << T[i + 1];
        Categories << T[i + 2];
        Masks << T[i + 3];
    }
    EXPECT_EQ(Ids, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Names, (QStringList{"Potvrzení o studiu", "Potvrzení pro dopravce", "Karta osoby"}));
    EXPECT_EQ(Categories, (QStringList{"Potvrzení", "Potvrzení", "Přehledy"}));
    EXPECT_EQ(Masks, (QStringList{"potvrzeni_[[RowNo]].rtf", " ", "karta_[[RowNo]]_[prijmeni].rtf"}));
    EXPECT_TRUE(Got[0].contains(QStringLiteral("\"2\" \"Potvrzení pro dopravce\" \"Potvrzení\" \" \" ")));
    const QString Inserted = DateToStr(EncodeDate(2026, 9, 1)), Changed = DateToStr(EncodeDate(2026, 10, 15));
    EXPECT_EQ(T[10], QStringLiteral("<b>název:</b><br>Potvrzení pro dopravce<br><b>kategorie:</b><br>Potvrzení<br>"
                                    "<b>popis:</b><br>Sleva na jízdné, &lt;b>tučně&lt;/b> a &lt;a "
                                    "href=\"zephro://exDemoForm\">odkaz&lt;/a> jako text.<br><b>vložil:</b><br>") +
                         Inserted + QStringLiteral(", Demo Uživatel<br><b>změnil:</b><br>") + Changed +
                         QStringLiteral(", Demo Uživatel<br>"));

    // Another group, and the list's library under another module: no templates.
    EXPECT_EQ(Answer(cs_cmdGetExportList, QStringLiteral("Jina -2")), QStringList{"314|\"5\" "});
    List->Lib = QStringLiteral("exDemoForm.so");
    EXPECT_EQ(Answer(cs_cmdGetExportList, QStringLiteral("ExportSeznam -2")), QStringList{"314|\"5\" "});
    List->Lib = QStringLiteral("exDemoGrid.so");

    const QStringList Template = Answer(cs_cmdGetExportTemplate, QStringLiteral("3"));
    ASSERT_EQ(Template.size(), 1);
    EXPECT_TRUE(Template[0].startsWith(QStringLiteral("315|{\\rtf1\\ansi\\ansicpg1250"))) << Template[0].toStdString();
    EXPECT_TRUE(Template[0].contains(QStringLiteral("{\\b Karta osoby [[RowNo]]}")));
    EXPECT_EQ(Answer(cs_cmdGetExportTemplate, QStringLiteral("999")), QStringList{"315|"});
    EXPECT_TRUE(Responder.Boxes.empty()) << Boxes().toStdString();
}

// A template without a category (or without a name) is answered with a blank in that field: two
// quotes in a row would be read as a quote character, and the chooser would show a folder named '"'.
TEST_F(MainExport, AnEmptyFieldOfTheListGoesAsABlank)
{
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO exportni_sablony (exportni_sablona_id, lib_name, skupina, poradi, "
                                     "nazev, kategorie, soubor, popis, sablona, vlozeno) VALUES (9, 'exDemoGrid.so', "
                                     "'ExportSeznam', 1, '', '', 'x.rtf', '', '{\\rtf1 x}', '2026-09-01 08:00:00')")),
              QString());
    const QStringList Got = Answer(cs_cmdGetExportList, QStringLiteral("ExportSeznam -2"));
    ASSERT_EQ(Got.size(), 1);
    EXPECT_TRUE(Got[0].startsWith(QStringLiteral("314|\"5\" \"9\" \" \" \" \" \"x.rtf\" "))) << Got[0].toStdString();
    QString Rest = Got[0].mid(4), First;
    QStringList T;
    for (int I = 0; I < 5; ++I) {
        GetFirstParam(Rest, First, Rest, u'"');
        T << First;
    }
    EXPECT_EQ(T, (QStringList{"5", "9", " ", " ", "x.rtf"})) << "as the chooser reads it";
}

// The toolbar's export with a server template: the chooser shows one node per category with its
// templates, a description's markup as text, takes the chosen template's text, and the export
// writes one file per record named by the template's mask.
TEST_F(MainExport, RtfExportWithATemplateChosenInTheChooser)
{
    TZpDlgExport *Export = nullptr;
    for (int i = 0; i < List->Frame->ComponentCount() && !Export; ++i)
        Export = dynamic_cast<TZpDlgExport *>(List->Frame->Components(i));
    ASSERT_NE(Export, nullptr);
    const QString Out = Work.filePath(QStringLiteral("rtf"));
    Export->SetOutputDirMask(Out);
    Export->SetOpenRTFAfterExport(false);
    ExportTest::TAnswers Answers;
    ExportTest::TModalActs Acts;
    QStringList Tree;
    QString Comment, Name;
    Acts.OnExport([&](TDialogExport &D) {
        ExportTest::SelectTab(D, 2);
        D.ZpButtonEditRTFSablonaDBSablonaButtonClick(D.FZpButtonEditRTFSablonaDBSablona);
        Name = D.FZpButtonEditRTFSablonaDBSablona->Text();
        ExportTest::PressOK(D);
    });
    Acts.Acts.push_back([&](TCustomForm *Form) {
        if (Form->Name() != QLatin1String("DialogExportTemplateSelector"))
            return;
        TDialogExportTemplateSelector &S = *Export->Dlg()->ExportTemplateSelectorDlg();
        TZpTreeNode *Karta = nullptr, *Dopravce = nullptr;
        for (TZpTreeNode *N = S.ZpDirTreeViewSeznam()->Items()->GetFirstNode(); N; N = N->GetNextSibling()) {
            QStringList Children;
            for (TZpTreeNode *C = N->GetFirstChild(); C; C = C->GetNextSibling()) {
                Children << C->Text();
                if (C->Text() == QStringLiteral("Karta osoby"))
                    Karta = C;
                if (C->Text() == QStringLiteral("Potvrzení pro dopravce"))
                    Dopravce = C;
            }
            Tree << N->Text() + u'/' + Children.join(u',');
        }
        if (!Karta || !Dopravce)
            return;
        S.ZpDirTreeViewSeznam()->SetSelected(Dopravce);
        Comment = S.ZpLabelComment()->Caption();
        S.ZpDirTreeViewSeznam()->SetSelected(Karta);
        S.ZpImBtnOk()->Press();
    });
    W().ZpImBtnDBExport->Press();
    EXPECT_EQ(Tree, (QStringList{"Potvrzení/Potvrzení o studiu,Potvrzení pro dopravce", "Přehledy/Karta osoby"}));
    EXPECT_TRUE(Comment.contains(QStringLiteral("&lt;b>tučně&lt;/b>"))) << Comment.toStdString();
    EXPECT_EQ(Name, QStringLiteral("Karta osoby"));
    EXPECT_TRUE(Answers.Messages.isEmpty()) << Answers.Messages.join(u'|').toStdString();

    TZpDataSet *DS = List->Frame->MainDataSet();
    const QStringList Files = QDir(Out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(Files.size(), DS->RecordCount()) << Boxes().toStdString();
    DS->First();
    const QString Surname = DS->FieldByName(QStringLiteral("prijmeni"))->AsString();
    const QString First = QStringLiteral("karta_1_") + Surname + QStringLiteral(".rtf");
    ASSERT_TRUE(Files.contains(First)) << First.toStdString();
    QFile F(QDir(Out).filePath(First));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Rtf = F.readAll();
    EXPECT_TRUE(Rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250")) << Rtf.constData();
    EXPECT_TRUE(Rtf.contains("{\\b Karta osoby 1}")) << Rtf.constData();
    EXPECT_TRUE(Rtf.contains(DS->FieldByName(QStringLiteral("obor"))->AsString().toLatin1())) << Rtf.constData();
}

} // namespace

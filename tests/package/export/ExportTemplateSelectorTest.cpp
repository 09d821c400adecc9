// The chooser of server templates against a module frame that answers the host commands as the
// main window does (frame messages 314 and 315 within the command): tabs by faculty, the tree by
// category, the description, and OK that needs the template's text.
#include "ExportTestSupport.h"

#include "package/controls/ZpLabel.h"
#include "package/export/ZpDlgExportTemplateSelector.h"
#include "package/lists/ZpDirTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpForm.h"

using namespace ExportTest;

namespace {

// A template as the main window lists it: every field in double quotes.
QString Listed(const QString &ID, const QString &Name, const QString &Category, const QString &Mask,
               const QString &Description)
{
    QStringList Quoted;
    for (QString F : {ID, Name, Category, Mask, Description})
        Quoted << u'"' + F.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return Quoted.join(u' ');
}

class ExportTemplateSelector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Owner.Export->AddFaculty(QStringLiteral("11"), QStringLiteral("FI"));
        Owner.Export->AddFaculty(QStringLiteral("14"), QStringLiteral("PřF"));
        Owner.Frame.OnFceCMD = [this](TCSCMD Fce, const QString &Params, TObject *) {
            Commands << QStringLiteral("%1 %2").arg(int(Fce)).arg(Params);
            if (Fce == cs_cmdGetExportList)
                Owner.Frame.SendMessage(314, Lists.value(Params.section(u' ', 1)));
            else if (Fce == cs_cmdGetExportTemplate && Answer315)
                Owner.Frame.SendMessage(315, QStringLiteral("{\\rtf1 šablona %1: [prijmeni]}").arg(Params));
        };
        Lists[QStringLiteral("-2")] =
            QStringLiteral("5 ") + Listed("1", "Potvrzení o studiu", "A", "potvrzeni_[[RowNo]].rtf", "<b>Potvrzení</b> pro úřady") +
            u' ' + Listed("2", "Výpis známek", "B", "vypis_[prijmeni].rtf", "Výpis \"celý\"") + u' ' +
            Listed("3", "Diplom", "A", "diplom.rtf", "Diplom");
        // Two blanks in a row: an empty category (the main window never sends one, it quotes a
        // blank: a category of its own).
        Lists[QStringLiteral("11")] = QStringLiteral("5 \"7\" \"Zápočet\"  \"zapocet.rtf\" \"Bez kategorie\" ") +
                                      Listed("8", "Zkouška", " ", "zkouska.rtf", "Zkouška");
        Lists[QStringLiteral("14")] = QStringLiteral("3 \"9\" \"Krátký\" \"D\"");
    }

    // Opens the selector from the export dialog's server-template button; Act runs once it shows.
    void Select(const std::function<void(TDialogExportTemplateSelector &)> &Act)
    {
        Acts.OnExport([](TDialogExport &D) {
            SelectTab(D, 2);
            D.ZpButtonEditRTFSablonaDBSablonaButtonClick(D.FZpButtonEditRTFSablonaDBSablona);
            Name = D.FZpButtonEditRTFSablonaDBSablona->Text();
            Template = VarToStr(D.FZpButtonEditRTFSablonaDBSablona->Value());
            OkAfter = D.FZpImBtnOK->Enabled();
        });
        Acts.Acts.push_back([this, Act](TCustomForm *Form) {
            if (Form->Name() == QLatin1String("DialogExportTemplateSelector"))
                Act(*Owner.Export->Dlg()->ExportTemplateSelectorDlg());
        });
        Owner.Export->Execute();
    }

    // The tree's nodes as "caption" with their children after "/", in order.
    static QStringList Tree(TDialogExportTemplateSelector &S)
    {
        QStringList Out;
        for (TZpTreeNode *N = S.ZpDirTreeViewSeznam()->Items()->GetFirstNode(); N; N = N->GetNextSibling()) {
            QStringList Children;
            for (TZpTreeNode *C = N->GetFirstChild(); C; C = C->GetNextSibling())
                Children << C->Text();
            Out << (Children.isEmpty() ? N->Text() : N->Text() + u'/' + Children.join(u','));
        }
        return Out;
    }

    TExportOwner Owner;
    TAnswers Answers;
    TModalActs Acts;
    QStringList Commands;
    QMap<QString, QString> Lists;
    bool Answer315 = true;
    static inline QString Name, Template;
    static inline bool OkAfter = false;
};

TEST_F(ExportTemplateSelector, TabsListTheirFacultysTemplatesByCategory)
{
    QStringList Trees, Comments;
    Select([&](TDialogExportTemplateSelector &S) {
        EXPECT_EQ(S.Form()->Caption(), QStringLiteral("Výběr exportní šablony"));
        EXPECT_EQ(S.Form()->ClientWidth(), 645);
        EXPECT_EQ(S.ZpCoolTabs()->Tabs()->Count(), 3);
        EXPECT_EQ(S.ZpCoolTabs()->Tabs()->Items(2)->Caption(), QStringLiteral("PřF"));
        Trees << Tree(S).join(u'|');
        // The first node is a category: nothing to confirm yet.
        EXPECT_FALSE(S.ZpImBtnOk()->Enabled());
        Comments << S.ZpLabelComment()->Caption();
        S.ZpCoolTabs()->SetSelectedTabIndex(1);
        Trees << Tree(S).join(u'|');
        EXPECT_TRUE(S.ZpImBtnOk()->Enabled()) << "a template without a category comes first";
        Comments << S.ZpLabelComment()->Caption();
        S.ZpCoolTabs()->SetSelectedTabIndex(2);
        Trees << Tree(S).join(u'|');
        EXPECT_FALSE(S.ZpImBtnOk()->Enabled());
    });
    EXPECT_EQ(Trees, (QStringList{"A/Potvrzení o studiu|B/Výpis známek|A/Diplom", "Zápočet| /Zkouška", ""}));
    EXPECT_EQ(Comments, (QStringList{"", "Bez kategorie"}));
    EXPECT_EQ(Commands, (QStringList{"144 ZpDlgExportStudenti -2", "144 ZpDlgExportStudenti 11",
                                     "144 ZpDlgExportStudenti 14"}));
    EXPECT_EQ(Name, QStringLiteral("<není vybrána>")) << "cancelled";
}

TEST_F(ExportTemplateSelector, OkTakesTheTemplatesTextItsNameAndMask)
{
    QString Comment;
    Select([&](TDialogExportTemplateSelector &S) {
        TZpTreeNode *Second = S.ZpDirTreeViewSeznam()->Items()->GetFirstNode()->GetNextSibling()->GetFirstChild();
        S.ZpDirTreeViewSeznam()->SetSelected(Second);
        Comment = S.ZpLabelComment()->Caption();
        EXPECT_EQ(S.SelectedID(), QStringLiteral("2"));
        S.ZpImBtnOk()->Press();
    });
    EXPECT_EQ(Comment, QStringLiteral("Výpis \"celý\""));
    EXPECT_EQ(Commands.last(), QStringLiteral("145 2"));
    EXPECT_EQ(Name, QStringLiteral("Výpis známek"));
    EXPECT_EQ(Template, QStringLiteral("{\\rtf1 šablona 2: [prijmeni]}"));
    EXPECT_EQ(Owner.Export->FileNameMask(), QStringLiteral("vypis_[prijmeni].rtf"));
    EXPECT_TRUE(OkAfter);
}

// The host that sends no template keeps the selector open with OK off until another choice.
TEST_F(ExportTemplateSelector, NoAnswerKeepsItOpen)
{
    Answer315 = false;
    bool OpenAfterOk = false, OkEnabledAfter = true, OkEnabledAgain = false;
    Select([&](TDialogExportTemplateSelector &S) {
        TZpTreeNode *First = S.ZpDirTreeViewSeznam()->Items()->GetFirstNode()->GetFirstChild();
        S.ZpDirTreeViewSeznam()->SetSelected(First);
        S.ZpImBtnOk()->Press();
        OpenAfterOk = S.Form()->ModalResult() == mrNone;
        OkEnabledAfter = S.ZpImBtnOk()->Enabled();
        S.ZpDirTreeViewSeznam()->SetSelected(S.ZpDirTreeViewSeznam()->Items()->GetFirstNode()->GetNextSibling()->GetFirstChild());
        OkEnabledAgain = S.ZpImBtnOk()->Enabled();
    });
    EXPECT_TRUE(OpenAfterOk);
    EXPECT_FALSE(OkEnabledAfter);
    EXPECT_TRUE(OkEnabledAgain);
    EXPECT_EQ(Commands.last(), QStringLiteral("145 1"));
    EXPECT_EQ(Name, QStringLiteral("<není vybrána>"));
    EXPECT_FALSE(OkAfter);
}

// Without a frame to ask nothing is sent and nothing can be chosen; a frame given explicitly
// is asked in place of the owner.
TEST_F(ExportTemplateSelector, TheFrameAskedIsTheOneForCommunication)
{
    TZpDlgExport Lone(nullptr);
    Lone.SetName(QStringLiteral("Samostatny"));
    TModalActs Local;
    bool TreeEmpty = false, OkOff = false;
    Local.OnExport([](TDialogExport &D) {
        SelectTab(D, 2);
        D.ZpButtonEditRTFSablonaDBSablonaButtonClick(nullptr);
    });
    Local.Acts.push_back([&](TCustomForm *Form) {
        if (Form->Name() != QLatin1String("DialogExportTemplateSelector"))
            return;
        TDialogExportTemplateSelector *S = Lone.Dlg()->ExportTemplateSelectorDlg();
        TreeEmpty = S->ZpDirTreeViewSeznam()->Items()->GetFirstNode() == nullptr;
        OkOff = !S->ZpImBtnOk()->Enabled();
    });
    Lone.Execute();
    EXPECT_TRUE(TreeEmpty);
    EXPECT_TRUE(OkOff);
    EXPECT_TRUE(Commands.isEmpty());

    Lone.SetZpFrameForCommunication(&Owner.Frame);
    Lone.Execute();
    EXPECT_EQ(Commands, QStringList{"144 Samostatny -2"});
}

} // namespace

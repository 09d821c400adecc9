// The placeholders of templates and file names: the engine's states on their own, values as RTF
// text and as parts of file names, RTF runs whose files LibreOffice and unrtf read back, names
// that must not leave their folder, the variable list and the mask editor.
#include "ExportTestSupport.h"

#include "package/controls/ZpEdit.h"
#include "package/export/ZpDlgExportMaskEditor.h"
#include "package/export/ZpDlgExportVariables.h"
#include "package/lists/ZpListBox.h"
#include "package/visual/ZpForm.h"
#include "platform/SystemErrors.h"

#include <QBuffer>
#include <QDirIterator>

using namespace ExportTest;

namespace {

class ExportVariables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        ASSERT_TRUE(Dir.isValid());
    }
    QString Path(const QString &Name) const { return Dir.filePath(Name); }
    // A template file of the given text.
    QString Template(const QByteArray &Text)
    {
        const QString Name = Path(QStringLiteral("sablona.rtf"));
        QFile F(Name);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Text);
        return Name;
    }
    // An RTF run of the owner's records from a template file, OK pressed on the RTF tab.
    bool RunRTF(TExportOwner &Owner, const QString &TemplateFile, const QString &OutputDir, const QString &Mask)
    {
        Owner.Export->SetTemplateFromDB(false);
        Owner.Export->SetTemplateFileName(TemplateFile);
        Owner.Export->SetOutputDirMask(OutputDir);
        Owner.Export->SetFileNameMask(Mask);
        Acts.OnExport([this](TDialogExport &D) {
            SelectTab(D, 2);
            PressOK(D);
            Memo = D.FZpMemoChyby->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        });
        return Owner.Export->Execute();
    }
    QStringList FilesUnder(const QString &Folder) const
    {
        QStringList Files;
        QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext())
            Files << QDir(Folder).relativeFilePath(It.next());
        Files.sort();
        return Files;
    }

    QTemporaryDir Dir;
    TAnswers Answers;
    TModalActs Acts;
    QStringList Memo;
};

// The output folder cannot be made (a file stands where a folder of its path should be): the run
// says so with the system's reason, writes no file, and still ends its events.
TEST_F(ExportVariables, AnOutputFolderThatCannotBeMadeSaysWhyAndWritesNothing)
{
    QFile Blocker(Path(QStringLiteral("soubor")));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    TExportOwner Owner;
    const QString Out = Path(QStringLiteral("soubor/potvrzeni"));
    EXPECT_FALSE(RunRTF(Owner, Template("{\\rtf1 [prijmeni]}"), Out, QStringLiteral("[prijmeni].rtf")));
    EXPECT_EQ(Answers.Messages,
              QStringList{QStringLiteral("Adresář \"%1\" nelze vytvořit: %2").arg(Out, SystemErrorText(ENOTDIR))});
    EXPECT_EQ(FilesUnder(Dir.path()), (QStringList{QStringLiteral("sablona.rtf"), QStringLiteral("soubor")}));
    EXPECT_EQ(Owner.Events.last(), QStringLiteral("End"));
}

TEST_F(ExportVariables, ValuesBecomeRtfTextAndFileNameParts)
{
    const struct
    {
        QString Value;
        QByteArray Rtf;
        QString FileName;
    } Cases[] = {
        {QStringLiteral("dva\r\nřádky"), "dva\\par \\uc1\\u345 ?\\uc1\\u225 ?dky", QStringLiteral("dvařádky")},
        {QStringLiteral("č"), "\\uc1\\u269 ?", QStringLiteral("č")},
        {QStringLiteral("a\rb\nc"), "a\\par b\nc", QStringLiteral("abc")},
        {QStringLiteral("{\\rtf}"), "\\{\\\\rtf\\}", QStringLiteral("{-rtf}")},
        {QStringLiteral("a/b:c"), "a/b:c", QStringLiteral("a-b c")},
        {QStringLiteral("x\\y?z*\t"), "x\\\\y?z*\t", QStringLiteral("x-y_z_")},
        {QStringLiteral(".."), "..", QStringLiteral("_")},
        {QStringLiteral("."), ".", QStringLiteral("_")},
        {QStringLiteral("..."), "...", QStringLiteral("...")},
        {QStringLiteral("\uFF01😀"), "\\uc1\\u-255 ?\\uc1\\u-10179 ?\\uc1\\u-8704 ?", QStringLiteral("\uFF01😀")},
        {QString(), "", QString()},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Value.toStdString());
        EXPECT_EQ(TRTFFileDataInterface::EncodePlainTextForRTF(C.Value), C.Rtf);
        EXPECT_EQ(TFileNameStringDataInterface::CleanFileNameValue(C.Value), C.FileName);
    }
}

// The engine's states outside a run (no columns: a column placeholder is written back lower-cased;
// the record number is 0; the time is now).
TEST_F(ExportVariables, TheEngineWritesBackWhatIsNoPlaceholder)
{
    TExportOwner Owner;
    TDialogExport D(nullptr, Owner.Export);
    D.AfterConstruction();
    const struct
    {
        const char *Source;
        const char *Result;
    } Cases[] = {
        {"[Missing]", "[missing]"},
        {"[] [[] x]y", "[] [[] x]y"},
        {"[[[yyyy]]", "[2025"},
        {"[[RowNo]]/[[ROWNO]]", "0/0"},
        {"[[yyyy]][[mm]][[dd]] [[hh]]:[[nn]]:[[ss]].[[zzz]]", "20250305 09:30:15.250"},
        {"[[yy]] [[m]] [[d]] [[h]] [[n]] [[s]] [[z]]", "25 3 5 9 30 15 250"},
        {"[[mmmm]] [[mmm]] [[dddd]] [[ddd]]", "b\\uc1\\u345 ?ezen b\\uc1\\u345 ?e st\\uc1\\u345 ?eda st"},
        {"[[Bogus]]", "[[bogus]]"},
        {"[[x]y", "[[x]y"},
        {"[a[b]", "[a[b]"},
        {"[[a[b]", "[[a[b]"},
        {"[[a][b]", "[[a][b]"},
        // An opening left unclosed is kept, whatever follows it.
        {"x}[abc", "x}[abc"},
        {"x[", "x["},
        {"x[[", "x[["},
        {"x[[ab", "x[[ab"},
        {"x[[ab]", "x[[ab]"},
        {"\xE8\xFF\x80}", "\xE8\xFF\x80}"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Source);
        QBuffer In, Out;
        In.setData(QByteArray(C.Source));
        In.open(QIODevice::ReadOnly);
        Out.open(QIODevice::ReadWrite);
        D.ReplaceVariablesInRTFStream(&In, &Out, false);
        EXPECT_EQ(Out.data(), QByteArray(C.Result));
    }
    // In a file name with only the date and time replaced the record number stays a placeholder.
    EXPECT_EQ(D.ReplaceVariablesInFileNameString(QStringLiteral("vystup_[[RowNo]]_[[yyyy]].csv"), true),
              QStringLiteral("vystup_[[rowno]]_2025.csv"));
    EXPECT_EQ(D.ReplaceVariablesInFileNameString(QStringLiteral("[[dddd]]: [Sloupec]"), false),
              QStringLiteral("středa: [sloupec]"));
}

// One RTF file per record in a folder made for them; the mask's date and record number; the
// values escaped; the last file opened; LibreOffice and unrtf read the values back.
TEST_F(ExportVariables, AnRtfRunWritesOneFilePerRecord)
{
    TExportOwner Owner;
    const QString Source = Template("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\r\n"
                                    "\\f0 Student: [Prijmeni] [jmeno]\\par\r\nObor: [obor]\\par\r\n"
                                    "Pozn\\'e1mka: [POZNAMKA]\\par\r\n[Missing] [[RowNo]]. [[dd]].[[mm]].[[yyyy]]\\par\r\n}");
    ASSERT_TRUE(RunRTF(Owner, Source, Path(QStringLiteral("vystup/[[yyyy]]/potvrzeni")),
                       QStringLiteral("out_[[yyyy]][[mm]][[dd]]_[[RowNo]].rtf")));
    EXPECT_EQ(Memo, QStringList{"Export OK!"});
    const QString Folder = Path(QStringLiteral("vystup/2025/potvrzeni"));
    QStringList Expected;
    for (int I = 1; I <= 10; ++I)
        Expected << QStringLiteral("out_20250305_%1.rtf").arg(I);
    Expected.sort();
    EXPECT_EQ(FilesUnder(Folder), Expected);
    EXPECT_EQ(Answers.Opened, QStringList{Folder + QStringLiteral("/out_20250305_10.rtf")});

    const QByteArray Seventh = ReadAll(Folder + QStringLiteral("/out_20250305_7.rtf"));
    EXPECT_TRUE(Seventh.contains("Student: Kr\\uc1\\u225 ?l Ji\\uc1\\u345 ?\\uc1\\u237 ?\\par")) << Seventh.toStdString();
    EXPECT_TRUE(Seventh.contains("Pozn\\'e1mka: \\{\\\\rtf\\}\\par")) << "the template's bytes unchanged, the value escaped";
    EXPECT_TRUE(Seventh.contains("[missing] 7. 05.03.2025\\par"));
    EXPECT_TRUE(Seventh.endsWith("}"));
    const QByteArray Sixth = ReadAll(Folder + QStringLiteral("/out_20250305_6.rtf"));
    EXPECT_TRUE(Sixth.contains("Pozn\\'e1mka: dva\\par \\uc1\\u345 ?\\uc1\\u225 ?dky\\par"));

    // What readers of RTF make of them: unrtf's plain text (which shows letters beyond ASCII as
    // "?") of the third and seventh records, LibreOffice's text of the fourth (a Cyrillic name)
    // and the seventh (braces and a backslash).
    const QString Fourth = Folder + QStringLiteral("/out_20250305_4.rtf");
    for (const auto &[File, Line] : {std::pair{QStringLiteral("3"), QStringLiteral("Student: O\"Brien Kevin\nObor: Fyzika")},
                                     std::pair{QStringLiteral("7"), QStringLiteral("mka: {\\rtf}\n[missing] 7. 05.03.2025")}}) {
        const QString Text = QString::fromLatin1(
            RunProgram(QStringLiteral("unrtf"), {QStringLiteral("--text"), Folder + QStringLiteral("/out_20250305_%1.rtf").arg(File)}));
        EXPECT_TRUE(Text.contains(Line)) << Text.toStdString();
    }
    QTemporaryDir Profile;
    const QString Out = Path(QStringLiteral("lo"));
    RunProgram(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile.path()).toString(),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                QStringLiteral("--outdir"), Out, Fourth, Folder + QStringLiteral("/out_20250305_7.rtf")},
               240000);
    const QString FourthText = QString::fromUtf8(ReadAll(Out + QStringLiteral("/out_20250305_4.txt")));
    EXPECT_TRUE(FourthText.contains(QStringLiteral("Student: Жуков Ivan"))) << FourthText.toStdString();
    EXPECT_TRUE(FourthText.contains(QStringLiteral("Poznámka: výměnný pobyt")));
    const QString SeventhText = QString::fromUtf8(ReadAll(Out + QStringLiteral("/out_20250305_7.txt")));
    EXPECT_TRUE(SeventhText.contains(QStringLiteral("Poznámka: {\\rtf}"))) << SeventhText.toStdString();
    EXPECT_TRUE(SeventhText.contains(QStringLiteral("[missing] 7. 05.03.2025")));
}

// Column values in a file name: path characters cleaned, ".." kept inside the folder, the same
// name twice overwritten by the later record.
TEST_F(ExportVariables, ColumnValuesNameFilesInsideTheFolder)
{
    TExportOwner Owner;
    const QString Source = Template("{\\rtf1 [prijmeni] [obor]}");
    Owner.Export->SetOpenRTFAfterExport(false);
    ASSERT_TRUE(RunRTF(Owner, Source, Path(QStringLiteral("out")), QStringLiteral("[obor]/[poznamka].rtf")));
    EXPECT_EQ(FilesUnder(Path(QStringLiteral("out"))),
              (QStringList{"Biologie/dva\r\nřádky.rtf", "Chemie/výměnný pobyt.rtf", "Filozofie/1,5.rtf",
                           "Fyzika/host.rtf", "Geografie/_.rtf", "Historie/{-rtf}.rtf", "Informatika/bez poznámky.rtf",
                           "Informatika/poslední.rtf", "Matematika/stipendium.rtf", "a-b c/-.rtf"})
                  .replaceInStrings(QStringLiteral("\r\n"), QString()));
    EXPECT_EQ(ReadAll(Path(QStringLiteral("out/a-b c/-.rtf"))), QByteArray("{\\rtf1 \\uc1\\u268 ?ern\\uc1\\u253 ? a/b:c}"));
    EXPECT_TRUE(Answers.Opened.isEmpty()) << "not opened when the check box is off";
}

TEST_F(ExportVariables, ANameLeavingTheFolderIsRefused)
{
    TExportOwner Owner;
    const QString Source = Template("{\\rtf1 [prijmeni]}");
    EXPECT_FALSE(RunRTF(Owner, Source, Path(QStringLiteral("out")), QStringLiteral("../[[RowNo]].rtf")));
    EXPECT_EQ(Answers.Messages, QStringList{QStringLiteral("Soubor \"%1\" by ležel mimo výstupní adresář \"%2\"!")
                                                .arg(Path(QStringLiteral("1.rtf")), Path(QStringLiteral("out")))});
    EXPECT_EQ(Memo, (QStringList{"-------------------", "Export byl přerušen!"}));
    EXPECT_EQ(FilesUnder(Dir.path()), QStringList{"sablona.rtf"});
    EXPECT_EQ(Owner.Events.last(), QStringLiteral("End"));
}

// The server template carried by the dialog, and the CSV file name evaluated before the run.
TEST_F(ExportVariables, TheServerTemplateAndTheCsvName)
{
    TExportOwner Owner(2);
    Owner.Export->SetOutputDirMask(Path(QStringLiteral("db")));
    Owner.Export->SetFileNameMask(QStringLiteral("[[RowNo]].rtf"));
    Acts.OnExport([](TDialogExport &D) {
        SelectTab(D, 2);
        D.FZpButtonEditRTFSablonaDBSablona->SetText(QStringLiteral("Potvrzení"));
        D.FZpButtonEditRTFSablonaDBSablona->SetValue(Variant(QStringLiteral("{\\rtf1 Potvrzen\\'ed: [prijmeni]}")));
        D.UpdateOkButton();
        PressOK(D);
    });
    ASSERT_TRUE(Owner.Export->Execute());
    EXPECT_EQ(ReadAll(Path(QStringLiteral("db/2.rtf"))), QByteArray("{\\rtf1 Potvrzen\\'ed: Dvo\\uc1\\u345 ?\\uc1\\u225 ?k; st.}"));

    TExportOwner Csv(1);
    Csv.Export->SetFileName(Path(QStringLiteral("vystup_[[RowNo]]_[[yyyy]].csv")));
    TModalActs Local;
    Local.OnExport([](TDialogExport &D) { PressOK(D); });
    ASSERT_TRUE(Csv.Export->Execute());
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("vystup_[[rowno]]_2025.csv"))));
}

// The variables offered: the 19 system ones with their hints, then one per column of the parts
// exported when the dialog opened, accents removed.
TEST_F(ExportVariables, TheVariableListAndTheMaskEditor)
{
    TExportOwner Owner;
    Owner.Export->PartExport()->GetExportItem(1)->SetChecked(false);
    Owner.Export->SetFileNameMask(QStringLiteral("report"));
    QStringList Names, Hints;
    QString Edited;
    int Caret = -1;
    Acts.OnExport([&](TDialogExport &D) {
        Names = D.FileNameMaskEditDlg()->VarNameList();
        Hints = D.FileNameMaskEditDlg()->VarHintList();
        SelectTab(D, 2);
        D.ZpButtonEditFileNameMaskButtonClick(D.FZpButtonEditRTFSablonaFileNameMask);
    });
    Acts.Acts.push_back([&](TCustomForm *Form) {
        if (Form->Name() != QLatin1String("DialogExportFileNameMaskEditor"))
            return;
        TDialogExportFileNameMaskEditor *Editor = Owner.Export->Dlg()->FileNameMaskEditDlg();
        TZpEdit *Edit = Editor->ZpEditFileNameMask();
        EXPECT_EQ(Edit->Text(), QStringLiteral("report"));
        Edit->SetSelStart(6);
        Editor->ZpListBoxVariables()->SetItemIndex(0);
        Editor->EventProcZpListBoxVariablesDblClick(Editor->ZpListBoxVariables());
        Edited = Edit->Text();
        Caret = Edit->SelStart();
        // A variable put over a selection, and one at the very start.
        Edit->SetText(QStringLiteral("a_XX.rtf"));
        Edit->SetSelStart(2);
        Edit->SetSelLength(2);
        Editor->ZpListBoxVariables()->SetItemIndex(1);
        Editor->EventProcZpListBoxVariablesDblClick(Editor->ZpListBoxVariables());
        EXPECT_EQ(Edit->Text(), QStringLiteral("a_ [[yyyy]].rtf"));
        Edit->SetText(QString());
        Edit->SetSelStart(0);
        Editor->ZpListBoxVariables()->SetItemIndex(19);
        Editor->EventProcZpListBoxVariablesDblClick(Editor->ZpListBoxVariables());
        EXPECT_EQ(Edit->Text(), QStringLiteral("[Prijmeni].rtf"));
        Form->SetModalResult(mrOk);
    });
    EXPECT_FALSE(Owner.Export->Execute());
    ASSERT_EQ(Names.size(), 21);
    EXPECT_EQ(Names.mid(0, 3), (QStringList{"[[RowNo]]", "[[yyyy]]", "[[yy]]"}));
    EXPECT_EQ(Names.mid(17), (QStringList{"[[zzz]]", "[[z]]", "[Prijmeni]", "[Jmeno]"}));
    EXPECT_EQ(Hints[0], QStringLiteral("Pořadové číslo záznamu"));
    EXPECT_EQ(Hints[3], QStringLiteral("Měsíc počátku exportu daného záznamu (Leden-Prosinec)"));
    EXPECT_EQ(Hints[20], QStringLiteral("Data"));
    EXPECT_EQ(Edited, QStringLiteral("report [[RowNo]].rtf"));
    EXPECT_EQ(Caret, 16) << "before \".rtf\"";
    EXPECT_EQ(Owner.Export->FileNameMask(), QStringLiteral("[Prijmeni].rtf"));
}

} // namespace

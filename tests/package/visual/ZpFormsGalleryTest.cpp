// The gallery of forms and module frames: a package form holding a module frame whose toolbar
// buttons follow its main dataset, with an active and a secondary sub-frame, and components
// recoloured by their Tags (0 to 4, and -1 keeping its own colour) from the main form's scheme,
// at 96 and 144 DPI, written to <build>/forms.png.
#include "FormTestSupport.h"
#include "PanelTestSupport.h"

#include "../dataset/MemoryDSTestUtil.h"
#include "package/dataset/MemoryDS.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpPanel.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace ZpFormsGalleryHelpers {

const char *const ButtonNames[] = {"Obnovit", "Nový", "Zavřít", "Uložit", "První", "Poslední", "Předchozí",
    "Další", "Smazat", "Tisk", "Hledat", "Export", "Import"};

TZpPanel *TagPanel(TWinControl *Parent, int X, int Y, int W, std::intptr_t Tag)
{
    auto *P = Child<TZpPanel>(Parent, X, Y, W, 40);
    P->SetTag(Tag);
    P->CaptionInfo()->SetHTMLEnabled(true);
    if (Tag == -1) {
        P->SetColor(clWhite);
        P->SetCaption(QStringLiteral("Tag −1<br><font color=\"#707070\">vlastní</font>"));
    } else
        P->SetCaption(QStringLiteral("Tag %1").arg(Tag));
    return P;
}

// The contents of a sub-frame: its title, the Tag panels and two data edits.
void FillSubFrame(TZpFrame *Sub, const QString &Title, std::initializer_list<std::intptr_t> Tags)
{
    Header(Sub, 10, 8, 380, Title, true)->SetTag(-1);
    int X = 10;
    for (std::intptr_t Tag : Tags) {
        TagPanel(Sub, X, 34, 72, Tag);
        X += 78;
    }
    auto *Name = Child<TTestEdit>(Sub, 10, 90, 360, 21);
    Name->LabelInfo()->SetWidth(90);
    Name->SetCaption(QStringLiteral("Předmět"));
    Name->SetText(QStringLiteral("Matematická analýza I"));
    Name->SetTag(1);
    auto *Code = Child<TTestEdit>(Sub, 10, 120, 360, 21);
    Code->LabelInfo()->SetWidth(90);
    Code->SetCaption(QStringLiteral("Zkratka"));
    Code->SetText(QStringLiteral("MA1"));
    Code->SetTag(3);
    Sub->SetAllValueToEnter(false); // the values shown are the entry values, not changes
}

QImage FormsSection(FormTest::TTestMainForm *Main, int DPI)
{
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    const int W = 920, H = 300;
    Form->SetBounds(0, 0, W, H);

    Header(Form.get(), 14, 6, 600, QStringLiteral("Formulář s rámcem modulu (barvy ze schématu hlavního okna)"), true)
        ->SetTag(-1);
    auto *Outer = NewFrame<TZpFrame>(Form.get(), Form.get());
    Outer->SetBounds(14, 30, W - 28, H - 44);

    auto *Title = Child<TZpPanel>(Outer, 0, 0, W - 28, 28);
    Title->CaptionInfo()->SetHTMLEnabled(true);
    Title->SetCaption(QStringLiteral("<b>Studijní plány</b> — rámec modulu, Tag 4"));
    Title->SetTag(4);

    // The toolbar as the host shows it: buttons from the main dataset (three rows, on the second).
    std::unique_ptr<TMemoryDS> Data = MakeMemDS({{"ID", ftInteger}});
    for (int i = 1; i <= 3; ++i)
        AddRow(Data.get(), {Variant(i)});
    Data->First();
    Data->MoveBy(1);
    Outer->SetMainDataDrivenButtons(StateButtonSet(0x1FFF));
    Outer->SetMainDataSet(Data.get());
    for (int i = 0; i < 13; ++i) {
        auto *B = Child<TZpPanel>(Outer, i * 68, 34, 65, 24);
        B->SetCaption(QString::fromUtf8(ButtonNames[i]));
        B->SetTag(1);
        B->SetEnabled(Outer->StateButton().Contains(TExStateButton(i)));
    }

    auto *LeftHost = Child<TZpPanel>(Outer, 0, 66, 440, H - 44 - 66);
    LeftHost->SetTag(2);
    auto *RightHost = Child<TZpPanel>(Outer, 448, 66, W - 28 - 448, H - 44 - 66);
    RightHost->SetTag(2);

    auto *Active = NewFrame<TZpFrame>(LeftHost, Outer);
    Active->SetTag(3);
    FillSubFrame(Active, QStringLiteral("Aktivní podřízený rámec (Tag 3)"), {0, 1, 2, 3, 4});
    Outer->SetActiveSubFrame(Active);
    auto *Secondary = NewFrame<TZpFrame>(RightHost, Outer);
    Secondary->SetTag(1);
    FillSubFrame(Secondary, QStringLiteral("Vedlejší podřízený rámec (Tag 1)"), {4, 3, 2, 1, -1});
    Outer->AddSecondarySubFrame(Secondary, true);

    // Each frame recolours what it owns from the scheme the main form hands out.
    Form->Recolor();
    Outer->Recolor();
    Active->Recolor();
    Secondary->Recolor();
    EXPECT_EQ(Title->Color(), Main->Scheme->ColZephroModul());
    EXPECT_EQ(Active->Color(), TColor(0xC0DCC0));

    if (DPI != 96) {
        Form->ScaleForPPI(DPI);
        Form->SetPixelsPerInch(DPI);
        Form->DPIChanged();
    }
    Form->Show();
    QImage Page = Grab(Form.get());
    Form->Hide();
    Outer->SetMainDataSet(nullptr);
    return Page;
}

TEST(ZpFormsGallery, WritesFormsPng)
{
    BaseTest::FreshCore();
    FormTest::MainFormScope Scope;
    const QImage At96 = FormsSection(Scope.Main, 96);
    const QImage At144 = FormsSection(Scope.Main, 144);
    EXPECT_TRUE(WriteGallery(At96, At144, QStringLiteral("forms.png")));
}

} // namespace ZpFormsGalleryHelpers

// The five cell editors side by side (their value when empty, their flags, the cell button they
// paint) and the grid's steps as the host double runs them over the fields of an in-memory
// dataset: a typed key that opens or not, the showing order, the limit, the catalog texts, the
// reaction to the reports with the write-back, painting, the button release and hiding.
#include "EditorHostDouble.h"
#include "EditorsTestSupport.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/editors/IE_Btn.h"
#include "package/editors/IE_DateTimeNC.h"
#include "package/editors/IE_MemoNC.h"
#include "package/editors/IE_Standart.h"
#include "package/editors/IE_StandartNC.h"
#include "package/grid/CoolCatalog.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace EditorsTest;

namespace {

// Image 359 (the cell button) as a flat green square as large as the button.
void PaintableCellButton()
{
    // The sheet holds 32 columns of 16-pixel images, so image 359 sits in column 7 (359 % 32) and
    // row 11 (359 / 32), which puts its corner at (112, 176). The 13 by 13 square leaves the
    // cell's last three columns and rows transparent.
    QImage Icons(16 * 32, 16 * 20, QImage::Format_ARGB32_Premultiplied);
    Icons.fill(Qt::transparent);
    // The painter is a temporary: it ends with this statement, so the drawing is finished before
    // the next line reads the image.
    QPainter(&Icons).fillRect(359 % 32 * 16, 359 / 32 * 16, 13, 13, QColor(0x20, 0xA0, 0x40));
    GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, true)->LoadFromImage(Icons);
}

// One dataset row, one catalog and one host serve each test. Cells keep plain pointers into DS and
// Catalog, so both have to outlive whatever the host shows.
class CellEditorsTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the host built at the end of this method needs the
        // form.
        BaseTest::TFormTest::SetUp();
        PaintableCellButton();
        // The declared sizes matter to the limit test: Town has 10, while Count is given none.
        DS = MakeMemDS({{"Name", ftString, 40}, {"Note", ftWideMemo}, {"Count", ftInteger}, {"Town", ftString, 10},
            {"Born", ftDate}, {"At", ftTime}});
        // Town holds "2", the database value of the catalog's Brno, so a catalog cell starts on
        // the second item.
        AddRow(DS.get(), {QStringLiteral("Jana"), QStringLiteral("první"), 7, QStringLiteral("2"),
            VarFromDateTime(EncodeDate(2001, 2, 3)), VarFromDateTime(EncodeTime(8, 30, 0, 0))});
        Catalog.FastAdd(QStringLiteral("Praha"), QStringLiteral("1"), -1);
        Catalog.FastAdd(QStringLiteral("Brno"), QStringLiteral("2"), -1);
        // These two entries are special: the first gives the text for a value the catalog does not
        // know, the second stands for Null and clears the field when picked.
        Catalog.FastAdd(QStringLiteral("(nedefinováno)"), QStringLiteral("(undef)"), -1);
        Catalog.FastAdd(QStringLiteral("(prázdné)"), QStringLiteral("(null)"), -1);
        Host = std::make_unique<TEditorHostDouble>(Form.get());
    }
    void TearDown() override
    {
        // The host was built on the form, so it goes before the base class tears the form down.
        Host.reset();
        BaseTest::TFormTest::TearDown();
    }
    TCellDouble Cell(const char *Field, bool WithCatalog = false)
    {
        TCellDouble C;
        C.Field = DS->FieldByName(QString::fromLatin1(Field));
        // Without a catalog the cell shows the field's own text. With one, the pointer and the
        // kind flag are set together.
        if (WithCatalog) {
            C.Catalog = &Catalog;
            C.CatalogKind = true;
        }
        return C;
    }

    std::unique_ptr<TMemoryDS> DS;
    TCatalog Catalog;
    std::unique_ptr<TEditorHostDouble> Host;
};

TEST_F(CellEditorsTest, OneTableOverTheFiveEditors)
{
    struct TCase
    {
        const char *Name;
        // A factory rather than an instance, so that each row gets a fresh editor and frees it
        // before the next row starts.
        std::function<IEditor *()> Make;
        TZpFieldType Type;
        bool Required;
        // What GetField gives when empty: "N" Null, else the empty string.
        bool EmptyIsNull;
        std::uint64_t Flags;
        bool PaintsButton;
    };
    TWinControl *Owner = Form.get();
    // The paired rows show what depends on the field and not on the class: Required turns the
    // button editor's empty value from Null into an empty string, and ftTime takes the painted
    // button from the date-time editor while its flags stay 22.
    const TCase Cases[] = {
        {"text", [&] { return new TCIEStandartNC(Owner); }, ftString, false, true, 2, false},
        {"catalog combo", [&] { return new TCIEStandart(Owner); }, ftString, false, false, 21, true},
        {"button", [&] { return new TCIEBtnEditNC(Owner); }, ftString, false, true, 23, true},
        {"button, required", [&] { return new TCIEBtnEditNC(Owner); }, ftString, true, false, 23, true},
        {"date-time", [&] { return new TCIEDateTimeNC(Owner); }, ftDateTime, false, true, 22, true},
        {"date-time, ftTime", [&] { return new TCIEDateTimeNC(Owner); }, ftTime, false, true, 22, false},
        {"memo", [&] { return new TCIEMemoNC(Owner); }, ftMemo, false, true, 2, false},
    };
    auto *TimeField = DS->FieldByName(QStringLiteral("At"));
    auto *DateField = DS->FieldByName(QStringLiteral("Born"));
    for (const TCase &C : Cases) {
        IEditor *E = C.Make();
        EXPECT_FALSE(E->EditorShowed()) << C.Name << ": created hidden";
        // The editor is shown with Null and then given an empty text, so GetField answers for an
        // emptied editor and not for one that was never filled.
        Host->Show(E, C.Type, Null(), 40, TEdSize{0, 0, 140, 21}, false, C.Required);
        E->SetEditorText(QString());
        const Variant V = E->GetField();
        EXPECT_EQ(V.IsNull(), C.EmptyIsNull) << C.Name;
        if (!V.IsNull()) {
            EXPECT_EQ(V.AsString(), QString()) << C.Name;
        }
        EXPECT_EQ(E->GetEditorFlags().ToInt(), C.Flags) << C.Name;

        TBitmap B;
        // The canvas is made white first; the counts below look for the exact green of the test
        // image, so anything else an editor paints is not counted.
        B.SetSize(100, 20);
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(TRect(0, 0, 100, 20));
        // The text rectangle ends at 85, one pixel short of the button at 86. Editors without a
        // date or time type get the Born field as well, since the field's content is not what is
        // checked.
        const bool Drew = E->DrawCell(B.Canvas(), TRect(0, 0, 100, 20), TRect(0, 0, 85, 20),
            C.Type == ftTime ? TimeField : DateField, TCGDrawState{});
        // The result does not tell whether a button was painted: the date-time editor on ftTime
        // returns true and leaves the bitmap without green.
        EXPECT_EQ(Drew, C.Flags != 2) << C.Name << ": true for those that paint in the active row";
        int Green = 0, Outside = 0;
        const QImage Img = B.ToImage();
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 100; ++X) {
                const bool Painted = Img.pixelColor(X, Y) == QColor(0x20, 0xA0, 0x40);
                // The bounds are half open: 86 to 98 across and 4 to 16 down, 169 pixels. One
                // column stays free at the cell's right edge.
                const bool InButton = X >= 86 && X < 99 && Y >= 4 && Y < 17;
                (InButton ? Green : Outside) += Painted;
            }
        EXPECT_EQ(Green, C.PaintsButton ? 13 * 13 : 0) << C.Name << ": the button at (86, 4, 99, 17)";
        EXPECT_EQ(Outside, 0) << C.Name;
        // Hidden before it is freed, so the host is not left showing an editor that no longer
        // exists.
        Host->HideAll();
        E->Free();
    }
}

TEST_F(CellEditorsTest, ATypedKeyOpensTheEditorOnlyWhenItIsAccepted)
{
    auto *Text = new TCIEStandartNC(Form.get());
    // The log stands in for the editor in front of the host: it records each call and hands it on,
    // which is why Text itself becomes visible below.
    TEditorCallLog Log(Text);
    // An integer cell refuses a letter: nothing opens.
    EXPECT_FALSE(Host->KeyOnCell(&Log, Cell("Count"), 'A'));
    // The field type has to be set before the key is judged, because the same letter is fine in a
    // text cell. A refusal ends there: no parent, no value and no showing.
    EXPECT_EQ(Log.Calls, (QStringList{QStringLiteral("SetActualFieldType"), QStringLiteral("ValidateKey")}));
    EXPECT_FALSE(Text->Visible());
    EXPECT_EQ(Host->Active, nullptr);
    // A keypad digit opens it and becomes the text; a letter of a text cell goes lower case.
    EXPECT_TRUE(Host->KeyOnCell(&Log, Cell("Count"), WORD(VK_NUMPAD0 + 5)));
    EXPECT_TRUE(Text->Visible());
    EXPECT_EQ(Text->Text(), QStringLiteral("5"));
    // The typed text is set after everything else, so it replaces the cell's 7 instead of being
    // overwritten by it or added to it.
    EXPECT_EQ(Log.Calls.last(), QStringLiteral("SetEditorText(5)"));
    Host->HideAll();
    EXPECT_TRUE(Host->KeyOnCell(Text, Cell("Name"), 'K'));
    EXPECT_EQ(Text->Text(), QStringLiteral("k"));
    Host->HideAll();
    TCellDouble Check = Cell("Name");
    // The same key on the same field was accepted just above, so the flag alone makes the
    // difference.
    Check.CheckBox = true;
    EXPECT_FALSE(Host->KeyOnCell(Text, Check, 'K')) << "a check-box column takes the space bar only";
    Text->Free();
}

TEST_F(CellEditorsTest, ShowingKeepsTheGridsOrderLimitsAndCatalogTexts)
{
    auto *Combo = new TCIEStandart(Form.get());
    TEditorCallLog Log(Combo);
    // Town holds "2", so the host has to look up the catalog and pass the text Brno, not the
    // stored value.
    Host->ShowCell(&Log, Cell("Town", true));
    // The whole list is compared, so an added, missing or moved call fails. The limit of 10 is
    // Town's size. The value is set twice, first empty and then as catalog text, and EditorShow
    // comes last, when the control already has its parent, value, font and size.
    const QStringList Order = {QStringLiteral("EditorSetParent"), QStringLiteral("SetEditorEvent"),
        QStringLiteral("EditorAssignColumn"), QStringLiteral("SetActualFieldType"), QStringLiteral("EditorSetEditLimit(10)"),
        QStringLiteral("SetField()"), QStringLiteral("SetField(Brno)"), QStringLiteral("SetCatalog"),
        QStringLiteral("EditorSetFont"), QStringLiteral("SetFieldRequired"), QStringLiteral("SetSize"),
        QStringLiteral("EditorShow")};
    EXPECT_EQ(Log.Calls, Order);
    EXPECT_EQ(Combo->Parent(), Host->Panel());
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Combo->Items()->Count(), 3) << "Praha, Brno and the null item; never the undefined one";

    // A value the catalog does not know shows the undefined item's text.
    DS->Edit();
    // The catalog has entries for "1" and "2" but none for "9".
    DS->FieldByName(QStringLiteral("Town"))->SetAsString(QStringLiteral("9"));
    DS->Post();
    Host->HideAll();
    // Cleared so that index 6 means this showing: entry 5 is the empty SetField, entry 6 the one
    // with the text.
    Log.Calls.clear();
    Host->ShowCell(&Log, Cell("Town", true));
    EXPECT_EQ(Log.Calls[6], QStringLiteral("SetField((nedefinováno))"));

    // The limit: $FFFFF for a WideMemo, the display width for a size of 0.
    auto *Memo = new TCIEMemoNC(Form.get());
    TEditorCallLog MemoLog(Memo);
    Host->HideAll();
    Host->ShowCell(&MemoLog, Cell("Note"));
    // 1048575 is 0xFFFFF in decimal, the form in which the log writes it.
    EXPECT_TRUE(MemoLog.Calls.contains(QStringLiteral("EditorSetEditLimit(1048575)")));
    EXPECT_EQ(Memo->MaxLength(), 0xFFFFF);
    auto *Text = new TCIEStandartNC(Form.get());
    Host->HideAll();
    Host->ShowCell(Text, Cell("Count"));
    EXPECT_EQ(Text->MaxLength(), DS->FieldByName(QStringLiteral("Count"))->DisplayWidth());
    // Equality alone would also hold if both sides were 0, so the limit is checked to be a real
    // one.
    EXPECT_GT(Text->MaxLength(), 0);
    Host->HideAll();
    Combo->Free();
    Memo->Free();
    Text->Free();
}

TEST_F(CellEditorsTest, TheReactionWritesTheValueBack)
{
    // With this switch on the host acts on what the editor reports; the tests above leave it alone
    // and therefore see no write-back.
    Host->React = true;
    auto *Text = new TCIEStandartNC(Form.get());
    TZpField *Name = DS->FieldByName(QStringLiteral("Name"));

    // Enter writes; Esc writes nothing; the editor is detached and hidden either way.
    Host->ShowCell(Text, Cell("Name"));
    Text->SetText(QStringLiteral("Petra"));
    PressKey(Text, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Name->AsString(), QStringLiteral("Petra"));
    EXPECT_FALSE(Text->Visible());
    // The editor lost its event with the report, so it can tell the host nothing more. Each
    // further key in this test needs a new ShowCell first.
    EXPECT_FALSE(Text->GetEditorEvent());
    Host->ShowCell(Text, Cell("Name"));
    Text->SetText(QStringLiteral("Eva"));
    PressKey(Text, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(Name->AsString(), QStringLiteral("Petra"));
    // The two lists run in parallel: etEnter goes with true, etEsc with false.
    EXPECT_EQ(Host->Events, (std::vector<TEventType>{etEnter, etEsc}));
    EXPECT_EQ(Host->Written, (std::vector<bool>{true, false}));

    // A required field emptied is left as it is.
    Name->SetRequired(true);
    Host->ShowCell(Text, Cell("Name"));
    Text->SetText(QString());
    PressKey(Text, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Name->AsString(), QStringLiteral("Petra"));
    EXPECT_FALSE(Host->Written.back());

    // A catalog cell writes the item's database value; the null item clears the field.
    auto *Combo = new TCIEStandart(Form.get());
    TZpField *Town = DS->FieldByName(QStringLiteral("Town"));
    Host->ShowCell(Combo, Cell("Town", true));
    // The list is closed first so that Up steps from the closed combo. From Brno at index 1 it
    // goes to Praha at index 0, whose database value "1" is written.
    Combo->HideDropDownPanel(false);
    PressKey(Combo->EditX(), Qt::Key_Up);
    EXPECT_EQ(Town->AsString(), QStringLiteral("1")) << "Up on the closed list picks Praha and reports";
    Host->ShowCell(Combo, Cell("Town", true));
    Combo->HideDropDownPanel(false);
    // Now Up starts at index 0 and wraps to the last of the three items, the null item.
    PressKey(Combo->EditX(), Qt::Key_Up);
    EXPECT_EQ(Combo->EditX()->Text(), QStringLiteral("(prázdné)"));
    EXPECT_TRUE(Town->IsNull()) << "the null item clears the field";
    Text->Free();
    Combo->Free();
}

TEST_F(CellEditorsTest, PaintingTheButtonReleasingOnItAndHiding)
{
    auto *Text = new TCIEStandartNC(Form.get());
    auto *Date = new TCIEDateTimeNC(Form.get());
    auto *Btn = new TCIEBtnEditNC(Form.get());
    TBitmap B;
    B.SetSize(120, 20);
    const TRect CellR(0, 0, 120, 20);
    TRect TextR;
    // An editor without a button leaves the painting to the caller, and the whole cell remains for
    // the text.
    EXPECT_FALSE(Host->PaintCell(Text, B.Canvas(), CellR, DS->FieldByName(QStringLiteral("Name")), &TextR));
    EXPECT_EQ(TextR, CellR);
    EXPECT_TRUE(Host->PaintCell(Date, B.Canvas(), CellR, DS->FieldByName(QStringLiteral("Born")), &TextR));
    EXPECT_EQ(TextR.Right, GetButtonRect(Host->Panel(), CellR, false).Left - 1);

    // A release off the button opens nothing; on it the editor opens with unroll.
    EXPECT_FALSE(Host->MouseUpOnCell(Date, Cell("Born"), CellR, 50, 10));
    // The point lies where a button would be, but the text editor has none, so the position alone
    // is not enough.
    EXPECT_FALSE(Host->MouseUpOnCell(Text, Cell("Name"), CellR, 112, 10));
    EXPECT_TRUE(Host->MouseUpOnCell(Date, Cell("Born"), CellR, 112, 10));
    // Whatever the release has queued is run before the drop-down is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Date->DroppedDown());

    // What showing raises stays in the host; the editor is the active one all the same.
    Host->HideAll({Text, Date, Btn});
    EXPECT_FALSE(Date->DroppedDown());
    // Opening by the button also clicks it, so the handler throws in the middle of the showing.
    // The host has to contain the exception and still keep the editor active and visible.
    Btn->OnButtonXClick = [](TObject *) { throw Exception(QStringLiteral("dialog failed")); };
    EXPECT_NO_THROW(Host->MouseUpOnCell(Btn, Cell("Name"), CellR, 112, 10));
    // Active is an interface pointer, so the control is converted to IEditor before the addresses
    // are compared.
    EXPECT_EQ(Host->Active, static_cast<IEditor *>(Btn));
    EXPECT_TRUE(Btn->Visible());

    // Hiding: every editor detached and hidden, the panel too.
    Host->HideAll({Text, Date, Btn});
    // The vector's type converts the three different classes to the interface they share.
    for (IEditor *E : std::vector<IEditor *>{Text, Date, Btn}) {
        EXPECT_FALSE(E->EditorShowed());
        EXPECT_FALSE(E->GetEditorEvent());
    }
    EXPECT_FALSE(Host->Panel()->Visible());
    Text->Free();
    Date->Free();
    Btn->Free();
}

} // namespace

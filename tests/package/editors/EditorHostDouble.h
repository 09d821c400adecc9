#pragma once
// The grid's side of the in-place editor interface, as an editor meets it, for the editor tests
// until the grid's own editing takes these steps over: a host panel on a form stands for the
// grid's editor host panel, a cell (TCellDouble) for the edited cell of a dataset field. It runs
// the grid's steps in the grid's order:
//   3  KeyOnCell     a key typed on a cell that is not being edited opens the editor
//   4  ShowCell      parent, handler, column, type, limit, value, catalog, font, required, place,
//                    show (Show: the same with the values given directly)
//   5, 6             every report is recorded; with React the grid's reaction follows: the
//                    editor detached and hidden, the value written unless the report was etEsc
//   7  WriteBack     the value read back into the field (through the catalog for its columns)
//   8  PaintCell     the active row's cell painted and the editor's part drawn over it
//   9  MouseUpOnCell a release on the painted cell button opens the editor with unroll
//   11 HideAll       every editor detached and hidden
// TEditorCallLog stands between the host and an editor and records the calls in their order.
#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/editors/CoolBtnEdit.h"
#include "package/editors/EditorInterface.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/Utils.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace EditorsTest {

// The edited cell: its field, the column's catalog (a catalog column's value travels as the
// items' display texts), the column object handed to the editor and the cell's place.
struct TCellDouble
{
    TZpField *Field = nullptr;
    TCatalog *Catalog = nullptr;
    // A column of kind cdtCatalog or cdtCatalogImg.
    bool CatalogKind = false;
    TObject *Column = nullptr;
    // Column position and width, in the panel's coordinates, and the row height.
    int Left = 0;
    int Width = 120;
    int RowHeight = 20;
    bool CheckBox = false;

    bool CatalogHasItems() const { return Catalog && Catalog->Count() > 0; }
};

class TEditorHostDouble
{
public:
    explicit TEditorHostDouble(TWinControl *Form) : FPanel(new TWinControl(Form))
    {
        FPanel->SetParent(Form);
        FPanel->SetBounds(20, 120, 300, 60);
        FPanel->SetVisible(false);
    }

    TWinControl *Panel() const { return FPanel; }

    // ---- step 3
    // The key's character as the grid makes it (keypad digits as digits, letters lower case
    // without Shift); the editor opens when it accepts the key, and takes the character when it
    // shows. False when the key opened nothing.
    bool KeyOnCell(IEditor *Editor, const TCellDouble &Cell, WORD Key, TShiftState Shift = {})
    {
        if (Shift.Contains(ssAlt) || Shift.Contains(ssCtrl))
            return false;
        if (Cell.CheckBox && Key != VK_SPACE)
            return false;
        QChar C;
        if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
            C = QChar(u'0' + (Key - VK_NUMPAD0));
        else if (Key >= 'A' && Key <= 'Z')
            C = Shift.Contains(ssShift) ? QChar(Key) : QChar(Key).toLower();
        else
            C = QChar(Key);
        Editor->SetActualFieldType(Cell.Field->DataType());
        if (!Editor->ValidateKey(Key))
            return false;
        ShowCell(Editor, Cell);
        if (Editor->EditorShowed())
            Editor->SetEditorText(QString(C));
        return true;
    }

    // ---- step 4
    void ShowCell(IEditor *Editor, const TCellDouble &Cell, bool Unroll = false)
    {
        Current = Cell;
        TZpField *F = Cell.Field;
        Editor->EditorSetParent(FPanel);
        Attach(Editor);
        Editor->EditorAssignColumn(Cell.Column);
        Editor->SetActualFieldType(F->DataType());
        Editor->EditorSetEditLimit(EditLimitOf(F));
        if (Cell.CatalogKind) {
            Editor->SetField(Variant(QString()));
            Editor->SetField(Variant(CatalogText(Cell)));
        } else
            Editor->SetField(F->Value());
        Editor->SetCatalog(Cell.Catalog);
        Editor->EditorSetFont();
        Editor->SetFieldRequired(F->Required());
        Editor->SetSize(TEdSize{Cell.Left, 0, Cell.Width, Cell.RowHeight});
        Place(Editor, Unroll);
    }

    // The same with the values given directly (no dataset).
    void Show(IEditor *Editor, TZpFieldType Type, const Variant &Value, int EditLimit, const TEdSize &Size,
        bool Unroll = false, bool Required = false)
    {
        Current = TCellDouble{};
        Editor->EditorSetParent(FPanel);
        Attach(Editor);
        Editor->EditorAssignColumn(nullptr);
        Editor->SetActualFieldType(Type);
        Editor->EditorSetEditLimit(EditLimit);
        Editor->SetField(Value);
        Editor->SetCatalog(nullptr);
        Editor->EditorSetFont();
        Editor->SetFieldRequired(Required);
        Editor->SetSize(Size);
        Place(Editor, Unroll);
    }

    // The limit the grid gives: $FFFFF for a WideMemo, the field's size, or its display width
    // when the size is 0.
    static int EditLimitOf(TZpField *F)
    {
        if (F->DataType() == ftWideMemo)
            return 0xFFFFF;
        return F->Size() != 0 ? F->Size() : F->DisplayWidth();
    }

    // The display text of the catalog item of the field's value; the undefined item's when none.
    static QString CatalogText(const TCellDouble &Cell)
    {
        if (!Cell.Catalog)
            return QString();
        TCatalogItem *I = Cell.Catalog->LocateItemByDBValue(Cell.Field->AsString(), Cell.Field->IsNull());
        if (!I)
            I = Cell.Catalog->UndefItem();
        return I ? I->DisplayText() : QString();
    }

    // ---- steps 5 to 7
    // The value the grid would write; false when a required field would be left as it is.
    bool ReadBack(Variant &Value)
    {
        if (!Active)
            return false;
        Value = Active->GetField();
        return !(Active->GetFieldRequired() && Value.IsNull());
    }

    // The value written into the current cell's field; false when nothing was written.
    bool WriteBack()
    {
        Variant V;
        TZpField *F = Current.Field;
        if (!F || !ReadBack(V))
            return false;
        if (!Current.CatalogHasItems()) {
            if (VarSameValue(V, F->Value()))
                return false;
            Editing(F);
            F->SetValue(V);
            return true;
        }
        TCatalogItem *Item = Current.Catalog->LocateItemByDisplayText(V.IsNull() ? QString() : V.AsString());
        if (!Item || Item == Current.Catalog->UndefItem())
            return false;
        Editing(F);
        if (Item == Current.Catalog->NullItem())
            F->Clear();
        else
            F->SetAsString(Item->DBValue());
        return true;
    }

    // ---- step 8
    // The active row's cell: its text rectangle ends a pixel before the cell button when the
    // editor paints one; the editor then draws over the painted cell. Whether it drew.
    bool PaintCell(IEditor *Editor, TCanvas *Canvas, const TRect &CellRect, TZpField *Field, TRect *TextRect = nullptr)
    {
        TRect Text = CellRect;
        const bool Button = Editor->GetEditorFlags().Contains(efActiveRowDraw);
        if (Button)
            Text.Right = GetButtonRect(FPanel, CellRect, false).Left - 1;
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect(CellRect);
        if (TextRect)
            *TextRect = Text;
        return Button && Editor->DrawCell(Canvas, CellRect, Text, Field, TCGDrawState{});
    }

    // ---- step 9
    // A release at (X, Y) of the cell at CellRect (the grid's coordinates): inside the button an
    // editor that paints one opens with unroll. Whether it opened.
    bool MouseUpOnCell(IEditor *Editor, const TCellDouble &Cell, const TRect &CellRect, int X, int Y)
    {
        auto *B = dynamic_cast<TCoolBtnEdit *>(Editor);
        if (!Editor->GetEditorFlags().Contains(efActiveRowDraw) || !B || !B->PointIsInButton(X, Y, CellRect))
            return false;
        ShowCell(Editor, Cell, true);
        return true;
    }

    // ---- step 11 (and the hiding of step 6)
    void HideAll(const std::vector<IEditor *> &Editors = {})
    {
        std::vector<IEditor *> All = Editors;
        if (Active)
            All.push_back(Active);
        for (IEditor *E : All) {
            E->SetEditorEvent(nullptr);
            E->EditorHide();
        }
        FPanel->SetVisible(false);
        Active = nullptr;
    }

    IEditor *Active = nullptr;
    TCellDouble Current;
    // With React, a report ends the edit as the grid's does (step 6).
    bool React = false;
    std::vector<IEditor *> Senders;
    std::vector<TEventType> Events;
    // What the reaction wrote: one entry per report, true when the field changed.
    std::vector<bool> Written;

private:
    void Attach(IEditor *Editor)
    {
        Editor->SetEditorEvent([this](IEditor *Sender, TEventType Event) {
            Senders.push_back(Sender);
            Events.push_back(Event);
            if (!React)
                return;
            IEditor *Was = Active;
            HideAll();
            Active = Was;
            Written.push_back(Event != etEsc && WriteBack());
            Active = nullptr;
        });
    }

    void Place(IEditor *Editor, bool Unroll)
    {
        FPanel->SetVisible(true);
        try {
            Editor->EditorShow(true, Unroll);
        } catch (...) {
            // The grid swallows what showing raises.
        }
        Active = Editor;
    }

    static void Editing(TZpField *F)
    {
        if (TZpDataSet *DS = F->DataSet(); DS && DS->State() != dsEdit && DS->State() != dsInsert)
            DS->Edit();
    }

    TWinControl *FPanel;
};

// Forwards every call to the editor behind it and records the call's name.
class TEditorCallLog : public IEditor
{
public:
    explicit TEditorCallLog(IEditor *Editor) : FEditor(Editor) {}
    ~TEditorCallLog() override = default;

    QStringList Calls;

    Variant GetField() override { Log("GetField"); return FEditor->GetField(); }
    void SetField(const Variant &Value) override
    {
        Calls << QStringLiteral("SetField(%1)").arg(Value.IsNull() ? QStringLiteral("Null") : Value.AsString());
        FEditor->SetField(Value);
    }
    TZpFieldType GetActualFieldType() override { return FEditor->GetActualFieldType(); }
    void SetActualFieldType(TZpFieldType Value) override { Log("SetActualFieldType"); FEditor->SetActualFieldType(Value); }
    bool GetFieldRequired() override { return FEditor->GetFieldRequired(); }
    void SetFieldRequired(bool Value) override { Log("SetFieldRequired"); FEditor->SetFieldRequired(Value); }
    TEditorFlags GetEditorFlags() override { return FEditor->GetEditorFlags(); }
    TZpFieldType GetFieldType(int Index) override { return FEditor->GetFieldType(Index); }
    int GetFieldTypesCount() override { return FEditor->GetFieldTypesCount(); }
    TEditorEvent GetEditorEvent() override { return FEditor->GetEditorEvent(); }
    void SetEditorEvent(const TEditorEvent &Value) override
    {
        Calls << (Value ? QStringLiteral("SetEditorEvent") : QStringLiteral("SetEditorEvent(nil)"));
        FEditor->SetEditorEvent(Value);
    }
    void SetEditorText(const QString &s) override
    {
        Calls << QStringLiteral("SetEditorText(%1)").arg(s);
        FEditor->SetEditorText(s);
    }
    bool ValidateKey(WORD Key) override { Log("ValidateKey"); return FEditor->ValidateKey(Key); }
    void EditorShow(bool Focus, bool Unroll) override
    {
        Log("EditorShow");
        FEditor->EditorShow(Focus, Unroll);
    }
    void EditorHide() override { Log("EditorHide"); FEditor->EditorHide(); }
    void Free() override { FEditor->Free(); }
    void EditorSetParent(TWinControl *AParent) override { Log("EditorSetParent"); FEditor->EditorSetParent(AParent); }
    void SetSize(const TEdSize &Size) override { Log("SetSize"); FEditor->SetSize(Size); }
    bool EditorIsEditorHWND(HWND Handle) override { return FEditor->EditorIsEditorHWND(Handle); }
    bool EditorFocused() override { return FEditor->EditorFocused(); }
    bool EditorShowed() override { return FEditor->EditorShowed(); }
    void EditorSetEditLimit(int Value) override
    {
        Calls << QStringLiteral("EditorSetEditLimit(%1)").arg(Value);
        FEditor->EditorSetEditLimit(Value);
    }
    void SetCatalog(TCatalog *Value) override { Log("SetCatalog"); FEditor->SetCatalog(Value); }
    HWND EditorGetHandle() override { return FEditor->EditorGetHandle(); }
    void EditorSetFont() override { Log("EditorSetFont"); FEditor->EditorSetFont(); }
    void EditorAssignColumn(TObject *Column) override { Log("EditorAssignColumn"); FEditor->EditorAssignColumn(Column); }
    bool DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TZpField *Field,
        TCGDrawState DrawState) override
    {
        return FEditor->DrawCell(Canvas, CellRect, TextRect, Field, DrawState);
    }

private:
    void Log(const char *Name) { Calls << QString::fromLatin1(Name); }

    IEditor *FEditor;
};

} // namespace EditorsTest

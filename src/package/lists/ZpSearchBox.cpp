/*
 * Turns text typed into a combo's edit into a ranked list of dataset records and keeps one record
 * as the selection. A typed change restarts a timer; when it fires, Search folds the text, splits
 * it into keys, scores the records and fills FSearchList, which the drop-down panel paints and
 * hit-tests. The mouse, the arrow keys and the wheel move FHotIndex or FItemIndex, and
 * SelectFromPanel copies the row at FItemIndex into the selected fields and the edit. FItemIndex
 * points into FSearchList, so whoever refills the list must set it again.
 */
#include "package/lists/ZpSearchBox.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/foundation/ZpLng.h"
#include "package/foundation/ZpUStr.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpGraphicsTextRect.h"
#include "package/visual/ZpImageList.h"
#include "package/controls/ZpSpinEdit.h"
#include "platform/Application.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace {

// One key of a search, with its kind decided once.
struct TSearchKey
{
    QString Text;
    bool Numeric = false;

    explicit TSearchKey(const QString &AText) : Text(AText)
    {
        int N = 0;
        // "12" is numeric, "12a" and "-3" are not. Numeric keys must match a whole run of digits
        // in Score.
        Numeric = !Text.isEmpty() && TryStrToInt(Text, N) && N >= 0;
    }

    int Score(const QString &Value) const
    {
        // An absent key matches everything with the weaker score, so unused second and third keys
        // neither exclude a record nor lift it to a better tier.
        if (Text.isEmpty())
            return 2;
        const qsizetype P = Value.indexOf(Text);
        if (P < 0)
            return 0;
        // A text key scores 1 at the very start and 2 further in: "nov" gives 1 for "novak jan"
        // and 2 for "jan novak".
        if (!Numeric)
            return P == 0 ? 1 : 2;
        const auto Digit = [](QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); };
        const qsizetype E = P + Text.size();
        // A digit on either side means the key is only part of a longer number: "12" is refused in
        // "dum 123" and scores 1 in "dum 12", wherever it stands.
        if ((P > 0 && Digit(Value[P - 1])) || (E < Value.size() && Digit(Value[E])))
            return 0;
        return 1;
    }
};

// The text up to the first blank; Rest keeps what follows the blank.
QString TakeWord(QString &Rest)
{
    // "jan novak" gives "jan" and leaves "novak". Only one blank is consumed, so two in a row make
    // the next word empty.
    const qsizetype P = Rest.indexOf(QLatin1Char(' '));
    QString Word = P < 0 ? Rest : Rest.left(P);
    Rest = P < 0 ? QString() : Rest.mid(P + 1);
    return Word;
}

// The fields a row is made of, looked up once per scan.
struct TRowFields
{
    TZpField *ID, *Text, *Text2, *Hint, *SearchText, *Status, *IconIndex;

    TRowFields(TZpDataSet *D, const TCustomZpSearchBox *B)
        : ID(D->FindField(B->FieldNameID())), Text(D->FindField(B->FieldNameText())),
          Text2(D->FindField(B->FieldNameText2())), Hint(D->FindField(B->FieldNameHint())),
          SearchText(D->FindField(B->FieldNameSearchText())), Status(D->FindField(B->FieldNameStatus())),
          IconIndex(D->FindField(B->FieldNameIconIndex()))
    {
    }

    // A null field reads as empty text, so a row can be made without the optional fields.
    static QString Str(TZpField *F) { return F ? F->AsString() : QString(); }
    std::unique_ptr<TSearchItem> Make(TZpDataSet *D) const
    {
        // A row is disabled when a status field exists and holds something other than "9"; without
        // that field the row is enabled. The values come from the record the dataset stands on.
        return std::make_unique<TSearchItem>(Str(ID), Str(Text), Str(Text2), Str(Hint), Str(SearchText),
            Status && Status->AsString() != QLatin1String("9"), IconIndex ? IconIndex->AsInteger() : -1, D->RecNo());
    }
};

// Walks every record once from the first, with the controls of the dataset held still.
template <typename F>
void WalkRecords(TZpDataSet *D, F Visit)
{
    // A closed dataset is not walked at all, so Visit may count on a current record.
    if (!D->Active())
        return;
    D->DisableControls();
    // The destructor enables the controls again on each way out, including an early return or an
    // exception from Visit.
    struct TEnable
    {
        TZpDataSet *D;
        ~TEnable() { D->EnableControls(); }
    } Enable{D};
    D->First();
    while (!D->Eof()) {
        // False from Visit ends the walk and leaves the dataset on that record. The position held
        // before the walk is not restored.
        if (!Visit())
            return;
        D->Next();
    }
}

} // namespace

QString SearchBoxFoldText(const QString &Text)
{
    // The accent table runs first; what it leaves is decomposed below. An "é" still present
    // becomes "e" plus a combining mark, and the mark is dropped. Other characters beyond ASCII
    // each become "?".
    const QString Folded = RemoveAccent(AnsiLowerCase(Text).trimmed(), WideAccentChars(), WideAccentFreeChars());
    QString Out;
    Out.reserve(Folded.size());
    for (QChar C : Folded.normalized(QString::NormalizationForm_D)) {
        if (C.unicode() < 0x80)
            Out += C;
        else if (C.category() != QChar::Mark_NonSpacing)
            Out += QLatin1Char('?');
    }
    return Out;
}

int SearchBoxKeyScore(const QString &Key, const QString &Value)
{
    return TSearchKey(Key).Score(Value);
}

QString SearchBoxEscape(const QString &Text)
{
    // The result goes between tags in markup, so "a<b" must become "a&lt;b" or the rest would be
    // read as a tag. Quotes pass unchanged, which rules out use inside an attribute.
    QString Out;
    Out.reserve(Text.size());
    for (QChar C : Text) {
        if (C == QLatin1Char('&'))
            Out += QStringLiteral("&amp;");
        else if (C == QLatin1Char('<'))
            Out += QStringLiteral("&lt;");
        else if (C == QLatin1Char('>'))
            Out += QStringLiteral("&gt;");
        else
            Out += C;
    }
    return Out;
}

// ---- TSearchItem

TSearchItem::TSearchItem(const QString &AID, const QString &AText, const QString &AText2, const QString &AHint,
    const QString &ASearchText, bool ADisable, int AIconIndex, int ARecNo)
    : FID(AID), FText(AText), FText2(AText2), FHint(AHint), FIconIndex(AIconIndex), FSearchText(ASearchText),
      FDisable(ADisable), FRecNo(ARecNo)
{
}

// ---- TZpSearchDropPanel

TZpSearchDropPanel::TZpSearchDropPanel(TComponent *AOwner) : TCustomZpComboPanel(AOwner)
{
    SetColor(clWhite);
    SetHTMLEnabledForHint(hhemHtml);
    SetParentShowHint(false);
    SetShowHint(true);
}

TCustomZpSearchBox *TZpSearchDropPanel::Box() const
{
    // An owner of another class gives null, which is why the panel's handlers test the result
    // before calling the box.
    return dynamic_cast<TCustomZpSearchBox *>(Owner());
}

bool TZpSearchDropPanel::InCorner(int X, int Y)
{
    // The resize grip is a square of 16 scaled pixels at the bottom right, over the right end of
    // the footer.
    const int C = GetDPIpix(16);
    return X > ClientWidth() - C && Y > ClientHeight() - C;
}

void TZpSearchDropPanel::Paint()
{
    if (TCustomZpSearchBox *B = Box())
        B->DoPaintPanel(this, Canvas());
}

void TZpSearchDropPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpComboPanel::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && InCorner(X, Y)) {
        FResizing = true;
        // The press position and the width at that moment are the base for the whole drag, so
        // rounding or skipped moves do not add up.
        FPressX = X;
        FPressWidth = Width();
    }
}

void TZpSearchDropPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpComboPanel::MouseMove(Shift, X, Y);
    if (FResizing) {
        // Pressed at X 290 with a width of 300, a move to X 340 gives 350. A width outside the
        // limits is ignored and the last accepted one stays.
        const int W = FPressWidth + (X - FPressX);
        if (W > GetDPIpix(100) && W < GetDPIpix(600)) {
            SetWidth(W);
            // The width stays while the box searches on.
            if (TCustomZpSearchBox *B = Box()) {
                B->SetDropDownWidthStyle(dssFixed);
                B->SetDropDownWidth(W);
            }
        }
        // During a resize the rows below the pointer do not become hot and their hints do not
        // change.
        return;
    }
    SetCursor(InCorner(X, Y) ? crSizeWE : crDefault);
    if (TCustomZpSearchBox *B = Box())
        B->PanelMouseMove(this, X, Y);
}

void TZpSearchDropPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpComboPanel::MouseUp(Button, Shift, X, Y);
    // The release that ends a resize must not also choose the row under the pointer.
    if (FResizing) {
        FResizing = false;
        return;
    }
    if (TCustomZpSearchBox *B = Box())
        B->PanelMouseUp(this, X, Y);
}

void TZpSearchDropPanel::DoMouseLeave()
{
    TCustomZpComboPanel::DoMouseLeave();
    if (TCustomZpSearchBox *B = Box())
        B->PanelMouseLeave();
}

// ---- TCustomZpSearchBox

TCustomZpSearchBox::TCustomZpSearchBox(TComponent *AOwner)
    : TCustomZpCombo(AOwner), FTimerSearchWait(std::make_unique<TTimer>())
{
    SetDropDownPanelClass(TPanelClass::Of<TZpSearchDropPanel>());
    // The height follows the rows found; the combo base takes it as a fixed one.
    SetDropDownHeightStyle(dssFixed);
    SetHintAuto(false);
    FTimerSearchWait->SetEnabled(false);
    FTimerSearchWait->SetInterval(FSearchPause);
    FTimerSearchWait->SetOnTimer([this](TObject *) {
        // Switched off before the search, so each pause in typing leads to one search rather than
        // a repeating one.
        FTimerSearchWait->SetEnabled(false);
        Search();
    });
    if (TTimerZpImBtn *B = Button1()) {
        B->SetImageIndex(ButtonIcon);
        // The button clears the selection, open or not.
        B->OnBeforeSetFocus = nullptr;
    }
}

TCustomZpSearchBox::~TCustomZpSearchBox()
{
    // The timer stops before anything is torn down, and the panel goes while this class's members
    // still exist, because its handlers call back into the box.
    FTimerSearchWait->SetEnabled(false);
    FreeDropDownPanel();
}

void TCustomZpSearchBox::SetSearchPause(unsigned Value)
{
    FSearchPause = Value;
    FTimerSearchWait->SetInterval(Value);
}

TSearchItem *TCustomZpSearchBox::Row(int Index) const
{
    // Any index out of range, -1 included, gives null, so callers can pass FItemIndex or a
    // hit-test result unchecked.
    return Index >= 0 && Index < RowCount() ? FSearchList[size_t(Index)].get() : nullptr;
}

int TCustomZpSearchBox::ShownCount() const
{
    // Rows beyond DropDownCount stay in the list but are not painted, hit by the mouse or reached
    // by the arrows.
    return std::min(RowCount(), DropDownCount());
}

void TCustomZpSearchBox::ClearRows()
{
    // FItemIndex is left alone here; Search and SelectFromID give it a new value after the refill.
    FSearchList.clear();
    FCount = 0;
    FHotIndex = -1;
}

int TCustomZpSearchBox::AddItem(const QString &sID, const QString &sCaption, const QString &sCaption2,
    const QString &sHint, const QString &sSearchText, bool Disable, int IconIndex)
{
    // The row takes its record number from the dataset, so without one nothing is added. Unlike
    // AddItemFormDataSet, this does not look for an id already listed.
    if (!FDataSet)
        return -1;
    FSearchList.push_back(std::make_unique<TSearchItem>(sID, sCaption, sCaption2, sHint, sSearchText, Disable,
        IconIndex, FDataSet->RecNo()));
    ++FCount;
    return RowCount() - 1;
}

int TCustomZpSearchBox::AddItemFormDataSet()
{
    if (!FDataSet)
        return -1;
    std::unique_ptr<TSearchItem> Item = TRowFields(FDataSet, this).Make(FDataSet);
    // An id already in the list is refused with -1, and the list stays as it was.
    for (const auto &R : FSearchList)
        if (R->ID() == Item->ID())
            return -1;
    FSearchList.push_back(std::move(Item));
    ++FCount;
    return RowCount() - 1;
}

bool TCustomZpSearchBox::FindOnly(const QString &FieldName, const QString &Value)
{
    // The callers make sure that FDataSet is set.
    TZpField *F = FDataSet->FindField(FieldName);
    if (!F)
        return false;
    bool Found = false;
    // Every record once, from the first: the in-memory dataset's own find does not move.
    WalkRecords(FDataSet, [&] {
        if (F->AsString() != Value)
            return true;
        // The rows are cleared only on a hit. Success therefore leaves exactly one row, at index
        // 0, while a miss leaves the earlier rows in place.
        ClearRows();
        AddItemFormDataSet();
        Found = true;
        return false;
    });
    return Found;
}

void TCustomZpSearchBox::SetSelectedItemID(const QString &ID)
{
    // Both id and text must agree to skip the work: with the same id but other text typed in the
    // edit, the selection is applied again.
    if (!FDataSet || (ID == FSelectedItemID && Text() == FSelectedItemText))
        return;
    if (ID.isEmpty() || !FindOnly(FFieldNameID, ID)) {
        SelectNone();
        return;
    }
    // Set before SelectFromID, which looks the row up by this field. SelectFromPanel then finds
    // the id unchanged and does not raise OnChangeItem.
    FSelectedItemID = ID;
    SelectFromID();
}

void TCustomZpSearchBox::SetSelectedItemText(const QString &Text)
{
    if (Text.isEmpty() || !FDataSet || !FindOnly(FFieldNameText, Text)) {
        SelectNone();
        return;
    }
    // Row 0 exists here, since FindOnly has just left the matching record as the only row.
    FSelectedItemID = Row(0)->ID();
    SelectFromID();
}

void TCustomZpSearchBox::SetTextValue(const QString &NewValue)
{
    if (Text() != NewValue)
        TCustomZpCombo::SetTextValue(NewValue);
    // Under the lock only the edit's text changes. SelectFromPanel relies on this when it writes
    // the chosen text.
    if (FChangeLock)
        return;
    FChangeLock = true;
    // Selecting by text ends in SelectFromPanel, which calls SetTextValue again; the lock stops
    // that inner call from starting another lookup. The guard releases it even if an exception
    // passes.
    struct TUnlock
    {
        bool &L;
        ~TUnlock() { L = false; }
    } Unlock{FChangeLock};
    SetSelectedItemText(NewValue);
}

int TCustomZpSearchBox::FirstShownRowWithID(const QString &ID) const
{
    // Only shown rows are searched, so the index found can be painted and reached with the arrows.
    for (int i = 0; i < ShownCount(); ++i)
        if (FSearchList[size_t(i)]->ID() == ID)
            return i;
    return -1;
}

bool TCustomZpSearchBox::RowSelectable(int Index) const
{
    const TSearchItem *R = Row(Index);
    return R && !R->Disable();
}

void TCustomZpSearchBox::SelectFromPanel()
{
    TSearchItem *R = Row(FItemIndex);
    if (!R) {
        SelectNone();
        return;
    }
    // Kept for the comparison at the end, which raises OnChangeItem only when the id differs.
    const QString Old = FSelectedItemID;
    FSelectedItemID = R->ID();
    FSelectedItemText = R->Text();
    FSelectedItemText2 = R->Text2();
    FSelectedItemIconIndex = R->IconIndex();
    HideDropDownPanel();
    {
        // The chosen row stays chosen even when an earlier record carries the same text.
        const bool Locked = FChangeLock;
        FChangeLock = true;
        SetTextValue(FSelectedItemText);
        // The earlier state is put back rather than false, because SetTextValue may already hold
        // the lock when this runs.
        FChangeLock = Locked;
    }
    SelectAll();
    if (Old != FSelectedItemID && OnChangeItem)
        OnChangeItem(this, Row(FItemIndex));
}

void TCustomZpSearchBox::SelectFromID()
{
    if (FSelectedItemID.isEmpty()) {
        SelectNone();
        return;
    }
    // The row is looked for among the shown rows first, which keeps the result list. FindOnly
    // replaces that list with the single record, hence index 0 after it.
    int i = FirstShownRowWithID(FSelectedItemID);
    // The latest rows may not hold the selected record: it is looked up again.
    if (i < 0 && FDataSet && FindOnly(FFieldNameID, FSelectedItemID))
        i = 0;
    if (i < 0) {
        SelectNone();
        return;
    }
    FItemIndex = i;
    SelectFromPanel();
}

void TCustomZpSearchBox::SelectNone()
{
    // Read before the fields are cleared, so that OnChangeItem comes only when there was a
    // selection to lose.
    const bool Had = !FSelectedItemID.isEmpty();
    FSelectedItemID.clear();
    FSelectedItemText.clear();
    FSelectedItemText2.clear();
    FSelectedItemIconIndex = -1;
    FItemIndex = -1;
    HideDropDownPanel();
    // The base method is called directly: this class's own SetTextValue would look up the empty
    // text and come back here.
    if (!Text().isEmpty())
        TCustomZpCombo::SetTextValue(QString());
    if (Had && OnChangeItem)
        OnChangeItem(this, nullptr);
}

void TCustomZpSearchBox::SetNext()
{
    // The search runs to the last shown row and passes over disabled ones. From row 1 with row 2
    // disabled it lands on 3; with no selectable row ahead, the index stays.
    const int Last = std::min(RowCount(), DropDownCount()) - 1;
    for (int i = FItemIndex + 1; i <= Last; ++i)
        if (RowSelectable(i)) {
            FItemIndex = i;
            break;
        }
    ShowDropDownPanel();
}

void TCustomZpSearchBox::SetPrior()
{
    // An index past the shown rows is pulled back first: with FItemIndex 12 and 8 rows shown, the
    // search starts at 7. With -1 the loop does not run.
    for (int i = std::min(FItemIndex, ShownCount()) - 1; i >= 0; --i)
        if (RowSelectable(i)) {
            FItemIndex = i;
            break;
        }
    ShowDropDownPanel();
}

void TCustomZpSearchBox::Search()
{
    FItemIndex = -1;
    // The typed text is folded, but the search field is compared as stored, so records match only
    // where that field already holds folded text.
    const QString Folded = SearchBoxFoldText(Text());
    QString Rest = Folded;
    // At most three words become keys. Further words count only in the comparison with the whole
    // folded text.
    FSearchKeyA = TakeWord(Rest);
    FSearchKeyB = TakeWord(Rest);
    FSearchKeyC = TakeWord(Rest);
    // The handler runs before the dataset is read, so changes it makes to the records are seen by
    // this search.
    if (OnSearch)
        OnSearch(this, FSearchKeyA, FSearchKeyB, FSearchKeyC);
    ClearRows();
    // Without a first key the list stays empty, so an empty edit offers no rows.
    if (!FSearchKeyA.isEmpty() && FDataSet) {
        const std::array<TSearchKey, 3> Keys{TSearchKey(FSearchKeyA), TSearchKey(FSearchKeyB), TSearchKey(FSearchKeyC)};
        const TRowFields Fields(FDataSet, this);
        // One walk sorts each record into the first tier it matches; the tiers then follow one
        // another, each in dataset order, a record id listed once.
        std::array<std::vector<std::unique_ptr<TSearchItem>>, 3> Tiers;
        WalkRecords(FDataSet, [&] {
            const QString Value = TRowFields::Str(Fields.SearchText);
            int Tier = -1;
            // For "jan 12", the text "jan 12" goes to tier 0 and "jan novak 12" to tier 1. For
            // "jan" alone, "novak jan" scores 2 on each key and goes to tier 2.
            if (Value == Folded)
                Tier = 0;
            else {
                bool All = true, AtStart = false;
                for (const TSearchKey &K : Keys) {
                    const int S = K.Score(Value);
                    // Every key must match, and one score of 1 is enough for tier 1. A whole
                    // number scores 1 anywhere, so "novak jan 12" also reaches tier 1 for "jan
                    // 12".
                    All = All && S > 0;
                    AtStart = AtStart || S == 1;
                    if (!All)
                        break;
                }
                if (All)
                    Tier = AtStart ? 1 : 2;
            }
            // The item must be made inside the walk, while the dataset still stands on its record.
            if (Tier >= 0)
                Tiers[size_t(Tier)].push_back(Fields.Make(FDataSet));
            return true;
        });
        QSet<QString> IDs;
        for (auto &Tier : Tiers)
            for (auto &Item : Tier)
                if (!IDs.contains(Item->ID())) {
                    IDs.insert(Item->ID());
                    FSearchList.push_back(std::move(Item));
                }
        FCount = RowCount();
    }
    if (!FSelectedItemID.isEmpty())
        FItemIndex = FirstShownRowWithID(FSelectedItemID);
    // The first row may be a disabled one, so the keyboard and leaving paths ask RowSelectable
    // before they choose it.
    if (FItemIndex < 0 && RowCount() > 0)
        FItemIndex = 0;
    ShowDropDownPanel();
}

// ---- drop-down

TZpSearchDropPanel *TCustomZpSearchBox::Panel() const
{
    return dynamic_cast<TZpSearchDropPanel *>(DropDownPanel());
}

int TCustomZpSearchBox::SearchDropDownHeight()
{
    // It starts with the footer's 16 scaled pixels, the same strip that DoPaintPanel fills at the
    // bottom.
    int H = GetDPIpix(16);
    for (int i = 0; i < ShownCount(); ++i)
        H += GetDPIpix(FSearchList[size_t(i)]->ItemHeight());
    return H;
}

void TCustomZpSearchBox::ShowDropDownPanel()
{
    // Computed before the panel is placed or opened, because the number of rows may have changed
    // since the last time.
    FDropDownHeight = SearchDropDownHeight();
    if (DroppedDown() && DropDownPanel()) {
        PlaceDropDownPanel();
        DropDownPanel()->Invalidate();
        return;
    }
    // The combo base selects all of the edit when it opens; typing goes on where it was.
    const int Start = SelStart(), Length = SelLength();
    TCustomZpCombo::ShowDropDownPanel();
    // The caret and selection are put back only if the panel did open.
    if (DroppedDown()) {
        SetSelStart(Start);
        SetSelLength(Length);
    }
}

void TCustomZpSearchBox::HideDropDownPanel()
{
    FHotIndex = -1;
    TCustomZpCombo::HideDropDownPanel();
}

int TCustomZpSearchBox::GetItemPartAt(int X, int Y)
{
    const TWinControl *P = DropDownPanel();
    // The side edges belong to no row: in a panel 200 wide, X from 4 to 196 counts.
    if (!P || X <= 3 || X > P->Width() - 4)
        return -1;
    int Bottom = 0;
    for (int i = 0; i < ShownCount(); ++i) {
        // Heights are scaled row by row and then added, as in DoPaintPanel; another rounding would
        // shift the hit areas from the painted rows. With rows 20 and 30 high, Y 19 is row 0 and Y
        // 20 is row 1.
        Bottom += GetDPIpix(FSearchList[size_t(i)]->ItemHeight());
        if (Bottom > Y)
            return i;
    }
    return -1;
}

QString TCustomZpSearchBox::RowMarkup(int Index) const
{
    const TSearchItem *R = Row(Index);
    if (!R)
        return QString();
    // Each text is escaped before the tags are put around it; escaping afterwards would turn the
    // tags themselves into visible text.
    QString Markup = SearchBoxEscape(R->Text());
    if (!R->Text2().isEmpty())
        Markup = QStringLiteral("<b>") + Markup + QStringLiteral("</b><br>") + SearchBoxEscape(R->Text2());
    if (R->Disable())
        Markup = QStringLiteral("<font color=#808080><i>") + Markup + QStringLiteral("</i></font>");
    return Markup;
}

QString TCustomZpSearchBox::FooterText() const
{
    // With 12 rows and a DropDownCount of 8 the footer tells of more; with 1 to 8 rows it stays
    // without text.
    if (RowCount() > DropDownCount())
        return sTxtSearchBoxADalsi;
    if (RowCount() == 0)
        return sTxtSearchBox0Vysledku;
    return QString();
}

void TCustomZpSearchBox::DoPaintPanel(TZpSearchDropPanel *Panel, TCanvas *Canvas)
{
    const int W = Panel->ClientWidth(), H = Panel->ClientHeight();
    if (!FPanelBuffer)
        FPanelBuffer = std::make_unique<TBitmap>();
    // The buffer is kept between paints and fitted to the panel each time, with at least one pixel
    // each way. Everything is drawn there and copied once at the end, which avoids flicker.
    FPanelBuffer->SetSize(std::max(1, W), std::max(1, H));
    TCanvas *C = FPanelBuffer->Canvas();
    GetDPIInfo()->SetFontToCoreFont(C->Font());
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect(0, 0, W, H));
    TZpImageList *IL = GetCoreZpImageList(ilt16);
    const int IconW = IL ? IL->Width() : GetDPIpix(16);
    const int Pad = GetDPIpix(4);

    // The footer: more rows than shown, or none at all.
    TRect Footer(0, H - GetDPIpix(16), W, H);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(Footer);
    const QString Said = FooterText();
    if (IL)
        IL->DrawBetter(C, Footer.Right - IL->Width(), Footer.Bottom - IL->Height(), FooterIcon, true, false, false);
    if (!Said.isEmpty()) {
        TRect T(Footer.Left + Pad, Footer.Top, Footer.Right - IconW - Pad, Footer.Bottom);
        C->Brush()->SetStyle(bsClear);
        TextRect(this, C, T, SearchBoxEscape(Said), TTextFormat{tfLeft, tfVerticalCenter, tfEndEllipsis}, true);
        C->Brush()->SetStyle(bsSolid);
    }

    int Top = 0;
    for (int i = 0; i < ShownCount(); ++i) {
        const TSearchItem *R = FSearchList[size_t(i)].get();
        const TRect Row(Pad, Top, W - Pad, Top + GetDPIpix(R->ItemHeight()));
        Top = Row.Bottom;
        // The row under the mouse takes precedence, so a row that is both hot and current gets the
        // hot colour.
        if (i == FHotIndex)
            PaintBoxAsButton(C, Row, HotColor, 0);
        else if (i == FItemIndex)
            PaintBoxAsButton(C, Row, HighlightColor, 0);
        TRect Content(Row.Left + Pad, Row.Top + Pad, Row.Right - Pad, Row.Bottom - Pad);
        if (IL) {
            if (!R->Hint().isEmpty()) {
                IL->DrawBetter(C, Content.Right - IL->Width(), Content.Top, HintIcon, true, false, false);
                // The text gives up the width of the hint icon, so the two do not overlap.
                Content.Right -= IL->Width() + Pad;
            }
            if (R->IconIndex() >= 0)
                IL->DrawBetter(C, Content.Left, Content.Top + (Content.Height() - IL->Height()) / 2, R->IconIndex(),
                    true, false, false);
        }
        // The icon's width is reserved even for rows without one, which keeps all texts in one
        // column.
        Content.Left += IconW + Pad;
        const QString Markup = RowMarkup(i);
        C->Font()->SetColor(clBlack);
        // A clear brush lets the row's highlight show behind the text; the solid style is set
        // again for the drawing that follows.
        C->Brush()->SetStyle(bsClear);
        TextRect(this, C, Content, Markup, TTextFormat{tfEndEllipsis, tfLeft, tfVerticalCenter}, true);
        C->Brush()->SetStyle(bsSolid);
    }
    Canvas->Draw(0, 0, FPanelBuffer.get());
}

void TCustomZpSearchBox::PanelMouseMove(TZpSearchDropPanel *Panel, int X, int Y)
{
    const int i = GetItemPartAt(X, Y);
    const TSearchItem *R = Row(i);
    // A disabled row does not become hot but still shows its hint, which is taken from R below.
    const int Hot = RowSelectable(i) ? i : -1;
    if (!R) {
        Panel->SetHint(QString());
    } else if (R->Hint() != Panel->Hint()) {
        const bool Had = !Panel->Hint().isEmpty();
        Panel->SetHint(R->Hint());
        // Moving from one hinted row to another cancels the old hint and asks for the new one at
        // the pointer. Coming from a place without a hint, the application is only told to hide.
        if (Had) {
            CallApplicationCancelHint();
            CallApplicationActivateHint(Panel->ClientToScreen(TPoint(X, Y)));
        } else
            CallApplicationHideHint();
    }
    if (Panel->Hint().isEmpty())
        CallApplicationCancelHint();
    // The panel is repainted only when the hot row changes, not on each mouse move.
    if (Hot != FHotIndex) {
        FHotIndex = Hot;
        Panel->Invalidate();
    }
}

void TCustomZpSearchBox::PanelMouseUp(TZpSearchDropPanel *, int X, int Y)
{
    const int i = GetItemPartAt(X, Y);
    // A click on a disabled row, the side edges or the footer leaves the panel open and the
    // selection as it was.
    if (!RowSelectable(i))
        return;
    FItemIndex = i;
    SelectFromPanel();
}

void TCustomZpSearchBox::PanelMouseLeave()
{
    if (FHotIndex == -1)
        return;
    FHotIndex = -1;
    if (DropDownPanel())
        DropDownPanel()->Invalidate();
}

// ---- edit events

void TCustomZpSearchBox::WasENChange()
{
    TCustomZpCombo::WasENChange();
    // A search runs once, a pause after the last typed change.
    FTimerSearchWait->SetEnabled(false);
    FTimerSearchWait->SetEnabled(true);
}

void TCustomZpSearchBox::DoButton1Click()
{
    // The empty id leads to SelectNone. With nothing selected but "abc" typed, the texts differ,
    // so the early return is not taken and the edit is emptied too.
    SetSelectedItemID(QString());
    if (CanFocus())
        SetFocus();
}

void TCustomZpSearchBox::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_SPACE && Shift == TShiftState{ssCtrl}) {
        Key = 0;
        return;
    }
    const bool ArrowKey = Key == VK_DOWN || Key == VK_UP;
    if (RowCount() == 0) {
        // Alt with an arrow opens nothing here: the button clears the selection.
        if (ArrowKey && Shift.Contains(ssAlt))
            Key = 0;
        else
            TCustomZpCombo::KeyDown(Key, Shift);
        return;
    }
    // These keys go to the combo base without reaching the ShowDropDownPanel call at the end, so
    // pressing Shift or Escape does not open the list.
    if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Shift.Contains(ssCtrl) || Key == VK_RETURN ||
        Key == VK_ESCAPE) {
        TCustomZpCombo::KeyDown(Key, Shift);
        return;
    }
    if (ArrowKey) {
        // With the panel closed an arrow only opens it, through the last line; the current row
        // moves from the next press on.
        if (DroppedDown()) {
            if (Key == VK_DOWN)
                SetNext();
            else
                SetPrior();
        }
        // The arrow is used up here, so the edit does not move its caret as well.
        Key = 0;
    } else
        TCustomZpCombo::KeyDown(Key, Shift);
    ShowDropDownPanel();
}

void TCustomZpSearchBox::KeyPress(QChar &Key)
{
    if (Key == QChar(u'\r')) {
        Key = QChar();
        // Enter takes the current row if it can be chosen; otherwise it clears both the selection
        // and the typed text.
        if (RowSelectable(FItemIndex))
            SelectFromPanel();
        else
            SelectNone();
        return;
    }
    if (Key == QChar(0x1B)) {
        Key = QChar();
        // Escape drops what was typed and returns to the last selection, or to an empty edit if
        // there was none.
        SelectFromID();
        return;
    }
    TCustomZpCombo::KeyPress(Key);
}

void TCustomZpSearchBox::LeaveSelect()
{
    // Losing the focus while the panel is opening or closing does not count as leaving the box,
    // nor does a call made while the box still has the focus.
    if (ShowingDropDownPanel() || HidingDropDownPanel() || Focused())
        return;
    if (RowSelectable(FItemIndex))
        SelectFromPanel();
}

void TCustomZpSearchBox::WMKillFocus(TMessage &Message)
{
    TCustomZpCombo::WMKillFocus(Message);
    LeaveSelect();
}

void TCustomZpSearchBox::CMExit(TMessage &Message)
{
    TCustomZpCombo::CMExit(Message);
    // The current row is taken first. SelectFromID then brings the edit in line with the
    // selection, so stray typed text does not remain after the exit.
    LeaveSelect();
    SelectFromID();
}

void TCustomZpSearchBox::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_MOUSEWHEEL:
        if (DroppedDown()) {
            // The high word holds a signed wheel step and must be narrowed to 16 bits: 0xFF88 is
            // then -120, a turn towards the user, and moves down.
            if (std::int16_t(HIWORD(Message.WParam)) <= 0)
                SetNext();
            else
                SetPrior();
            // A non-zero result marks the wheel message as handled, and the return keeps it from
            // the base while the list is open.
            Message.Result = 1;
            return;
        }
        break;
    case CM_CANCELMODE: {
        auto *Sender = reinterpret_cast<TControl *>(Message.LParam);
        // A cancel caused by another control, such as a click elsewhere, restores the selected
        // record; one from the box or its own panel must not, or a click on a row would be lost.
        if (Sender != this && Sender != DropDownPanel())
            SelectFromID();
        break;
    }
    default: break;
    }
    TCustomZpCombo::Dispatch(Message);
}

/*
 * Maps database field types to data kinds and implements the grid's columns and the collection
 * that owns them. A column binds itself by name to a field of the grid's data set, gets a filter
 * made for its kinds, and turns field values into cell text. Its setters pass notices and repaints
 * on through the collection, which can hold them during a batch and raise each sort once at the
 * end. Columns name their parents by unique id, and the collection sets the width of a parent from
 * its children. Plain updates silence these notices instead of holding them.
 */
#include "package/grid/CoolColumn.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/GridFilterFactory.h"
#include "package/grid/GridTypes.h"
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <QHash>

#include <algorithm>

namespace {

// The kinds whose cell text GetAsDisplayText looks up in the column's catalog.
bool ColIsCatalogKind(TColumnDataType T)
{
    return T == cdtCatalog || T == cdtCatalogImg || T == cdtCheckBoxImg;
}

// The kinds whose cells show no formatted value.
bool DropsDisplayFormat(TColumnDataType T)
{
    return ColIsCatalogKind(T) || T == cdtImgIndex;
}

bool ColGridLoading(const TComponent *C)
{
    return C && C->ComponentState().Contains(csLoading);
}

// A display format fits a conversion when it holds exactly one conversion, of the letters that
// take such a value, with neither its own argument index nor a width or precision taken from the
// arguments: a format of the user's cannot ask for more than the one value.
bool DisplayFormatFits(const QString &Fmt, TConvType Conv)
{
    QString Letters;
    switch (Conv) {
    case cctFloat: Letters = QStringLiteral("fegnm"); break;
    case cctInteger: Letters = QStringLiteral("dux"); break;
    case cctString: Letters = QStringLiteral("s"); break;
    case cctDisplayFormat: return false;
    }
    // For cctFloat "%.2f kg" passes with one conversion, while "%f/%f" fails with two. A format
    // without any conversion fails as well, as it would show the same text for every value.
    int Conversions = 0;
    const int n = int(Fmt.size());
    for (int i = 0; i < n; ++i) {
        if (Fmt[i] != QLatin1Char('%'))
            continue;
        ++i;
        // Two percent signs stand for one printed sign and take no value, so both are passed over.
        if (i < n && Fmt[i] == QLatin1Char('%'))
            continue;
        auto Digits = [&] {
            const int From = i;
            while (i < n && Fmt[i].isDigit())
                ++i;
            return i > From;
        };
        // "%0:" names the one argument; another index asks for one that is not there.
        const int Start = i;
        // Digits may be an index or a width. In "%5d" no colon follows, so the scan goes back to
        // Start and reads the 5 again as the width.
        if (Digits() && i < n && Fmt[i] == QLatin1Char(':')) {
            if (Fmt.mid(Start, i - Start).toInt() != 0)
                return false;
            ++i;
        } else
            i = Start;
        if (i < n && Fmt[i] == QLatin1Char('-'))
            ++i;
        Digits();
        if (i < n && Fmt[i] == QLatin1Char('.')) {
            ++i;
            Digits();
        }
        // A lone % at the end is refused here, and so is the * in "%*d". Letters match in either
        // case, so "%F" passes like "%f".
        if (i >= n || !Letters.contains(Fmt[i].toLower()))
            return false;
        ++Conversions;
    }
    return Conversions == 1;
}

} // namespace

// =============================================================================================

TFieldDataKind FieldTypeToFieldKind(TZpFieldType ft, TFieldDataKind OldValue)
{
    // OldValue is the kind the column has so far. Where the field type can also carry a narrower
    // kind, that one is kept: a column of kind fdk_date bound to an ftDateTime field stays
    // fdk_date, while one of kind fdk_string becomes fdk_datetime.
    switch (ft) {
    case ftString:
    case ftMemo:
    case ftFixedChar:
    case ftWideString:
    case ftWideMemo: return fdk_string;
    case ftSmallint:
    case ftInteger: return OldValue == fdk_posinteger ? fdk_posinteger : fdk_integer;
    case ftWord:
    case ftTimeStamp: return fdk_posinteger;
    case ftFloat: return OldValue == fdk_posinteger || OldValue == fdk_integer ? OldValue : fdk_float;
    case ftCurrency: return fdk_currency;
    case ftDate: return fdk_date;
    case ftTime: return fdk_time;
    case ftDateTime: return OldValue == fdk_date || OldValue == fdk_time ? OldValue : fdk_datetime;
    default: return fdk_unknown;
    }
}

// =============================================================================================
// TCoolColumn

TCoolColumn::TCoolColumn(TCollection *Collection) : TCoolColumnBase(nullptr)
{
    // The base class is given no collection, and the column joins only at the end: by then its
    // filter, title and catalog exist for whatever Notify sets off.
    FFilter.reset(NewColumnFilter(cfcNone, this, [this](TObject *, bool FAO) { FilterNotice(FAO); }));
    FFilter->SetOptions(FFilter->Options() | TFilterOptions{cfo_ShowIgnoreCZ});
    FTitle = std::make_unique<TCoolTitle>(this);
    FCatalog = std::make_unique<TCatalog>();
    SetWidth(100);
    // Joining gives the column the next free id (TCoolColumns::Notify).
    if (Collection)
        SetCollection(Collection);
}

TCoolColumn::~TCoolColumn()
{
    // The field goes first, while the grid can still be reached through the collection to end its
    // free notification.
    SetField(nullptr);
    if (auto *L = dynamic_cast<TCoolDataLink *>(FDataLink))
        L->ColumnGone(this);
    FCatalog.reset();
    FTitle.reset();
    FFilter.reset();
    // Leave the collection while this is still a column.
    SetCollection(nullptr);
}

TCoolColumns *TCoolColumn::ColumnsOf() const
{
    return dynamic_cast<TCoolColumns *>(Collection());
}

TCustomCoolDBGrid *TCoolColumn::Grid() const
{
    // The same collection pointer is the same object while no columns collection has come or gone
    // (an address reused by another kind of collection would change the answer).
    if (Collection() != FGridCollection || FGridGeneration != TCoolColumnsBase::Generation()) {
        FGridColumns = dynamic_cast<TCoolColumnsBase *>(Collection());
        FGridCollection = Collection();
        FGridGeneration = TCoolColumnsBase::Generation();
    }
    // Only the result of the cast is cached. The grid is asked for on each call, because
    // ~TCoolColumns clears it while columns still belong to the collection.
    return FGridColumns ? FGridColumns->Grid() : nullptr;
}

bool TCoolColumn::CollectionUpdating() const
{
    return Collection() && Collection()->UpdateCount() > 0;
}

TCoolColumns *TCoolColumn::ColumnsNotUpdating() const
{
    // Null stands both for no collection and for one inside an update, so callers need a single
    // test.
    TCoolColumns *C = ColumnsOf();
    return C && C->UpdateCount() == 0 ? C : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Notices

void TCoolColumn::FilterNotice(bool FieldAssignedOnly)
{
    // Holding is tried first: within a batch the update count is above 0, so the test below would
    // drop the notice instead of keeping it for the batch's end.
    if (TCoolColumns *Held = ColumnsOf(); Held && Held->HoldFilterNotice(FieldAssignedOnly))
        return;
    TCoolColumns *C = ColumnsNotUpdating();
    if (C && C->FOnFiltersChanged)
        C->FOnFiltersChanged(C->Grid(), FieldAssignedOnly);
}

void TCoolColumn::SettingsNotice()
{
    // The setters call this before they store the new value, so a handler raised at once still
    // reads the old one. A held notice is raised after the change.
    if (TCoolColumns *Held = ColumnsOf(); Held && Held->HoldSettingsNotice())
        return;
    TCoolColumns *C = ColumnsNotUpdating();
    if (C && C->OnSettingsChanged)
        C->OnSettingsChanged(C->Grid());
}

void TCoolColumn::OrderNotice()
{
    // Unlike the two notices above, this one is neither held by a batch nor dropped inside an
    // update.
    TCoolColumns *C = ColumnsOf();
    if (C && C->OnOrderChanged)
        C->OnOrderChanged(this);
}

void TCoolColumn::RecreateFilter()
{
    const TColumnFilterClass Class = FilterClassFor(FColumnDataType, FFieldDataKind);
    std::unique_ptr<TColumnFilter> New(
        NewColumnFilter(Class, this, [this](TObject *, bool FAO) { FilterNotice(FAO); }));
    // The settings are copied while both filters exist; the move below frees the old one.
    if (FFilter)
        New->Assign(FFilter.get());
    // The new filter is in place before the old one is freed: an open filter combo, told of the
    // old one's end, finds the new one.
    FFilter = std::move(New);
}

void TCoolColumn::Invalidate(TObject *)
{
    TCustomCoolDBGrid *G = Grid();
    // During a paint nothing is done, and since this test precedes the hold, nothing is noted for
    // later either.
    if (!G || G->Painting())
        return;
    if (TCoolColumns *Held = ColumnsOf(); Held && Held->HoldInvalidate())
        return;
    G->RecalculateFVisibleRect();
    if (!ColGridLoading(G))
        G->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Field binding

TZpField *TCoolColumn::GetField()
{
    // Binding is checked on each call: a field that is being destroyed or has lost its data set is
    // let go here, before anything below uses it.
    if (FField && (!FField->DataSet() || FField->ComponentState().Contains(csDestroying)))
        SetField(nullptr);
    if (FFieldName.isEmpty())
        SetField(nullptr);
    TZpDataSet *DS = nullptr;
    if (TCustomCoolDBGrid *G = Grid())
        if (TZpDataSource *Src = G->GetDataSource())
            DS = Src->DataSet();
    bool CanBind = false;
    if (DS) {
        if (FField && FField->DataSet() != DS)
            SetField(nullptr);
        // An inactive data set prevents a new binding but does not undo an existing one; only
        // another data set, or none, does that.
        CanBind = DS->Active();
    } else
        SetField(nullptr);
    // When the name finds no field, the column stays unbound and the next call searches again.
    if (!FField && CanBind && !FFieldName.isEmpty())
        SetField(DS->FindField(FFieldName));
    return FField;
}

void TCoolColumn::UnbindField()
{
    TZpField *Old = FField;
    // Cleared before the loop below, which would otherwise find this very column still showing the
    // old field.
    FField = nullptr;
    TCustomCoolDBGrid *G = Grid();
    if (!Old || !G)
        return;
    // The grid keeps hearing of the field while another of its columns shows it.
    if (TCoolColumns *C = ColumnsOf())
        for (int i = 0; i < C->Count(); ++i)
            if (C->GetColumn(i)->FField == Old)
                return;
    Old->RemoveFreeNotification(G);
}

void TCoolColumn::SetField(TZpField *NewValue)
{
    // A field already being destroyed counts as none, so the column never binds to it.
    if (NewValue && NewValue->ComponentState().Contains(csDestroying))
        NewValue = nullptr;
    if (NewValue == FField)
        return;
    UnbindField();
    FField = NewValue;
    if (!NewValue)
        return;
    TCustomCoolDBGrid *G = Grid();
    if (G)
        NewValue->FreeNotification(G);
    // The field's full name replaces the stored name only without a grid or when the grid creates
    // its columns from the data set; otherwise the name that was set stays.
    if (!G || G->CreateColFromDataset())
        FFieldName = NewValue->FullName();
    // The old kind is kept for the comparison below, which tells whether SetFieldDataKind has
    // already rebuilt the filter or returned early.
    const TFieldDataKind Old = FFieldDataKind;
    SetFieldDataKind(0, FieldTypeToFieldKind(NewValue->DataType(), Old));
    // A new kind has made the filter anew (and told of it) already.
    if (FFieldDataKind == Old) {
        RecreateFilter();
        FilterNotice(true);
    }
    Invalidate(this);
}

void TCoolColumn::SetFieldName(const QString &Value)
{
    TZpField *F = nullptr;
    TCustomCoolDBGrid *G = Grid();
    TZpDataSet *DS = G && G->GetDataSource() ? G->GetDataSource()->DataSet() : nullptr;
    // While the grid loads, the field is not looked up; GetField binds it later by the stored
    // name.
    if (DS && !ColGridLoading(G) && !Value.isEmpty())
        F = DS->FindField(Value);
    // Stored before SetField, which may replace it with the field's full name. A name that finds
    // no field is kept, and the column is unbound.
    FFieldName = Value;
    SetField(F);
    Changed(false);
}

// ---------------------------------------------------------------------------------------------
// Kinds

void TCoolColumn::SetDataType(TColumnDataType NewValue)
{
    if (NewValue == FColumnDataType)
        return;
    FColumnDataType = NewValue;
    // The new type is already stored at this point, and SetFDTDF consults it.
    if (DropsDisplayFormat(NewValue))
        SetFDTDF(QString());
    RecreateFilter();
    FilterNotice(true);
    if (!CollectionUpdating())
        Invalidate(this);
}

void TCoolColumn::SetFieldDataKind(int, TFieldDataKind NewValue)
{
    if (NewValue == FFieldDataKind)
        return;
    SettingsNotice();
    FFieldDataKind = NewValue;
    RecreateFilter();
    FilterNotice(true);
}

TColumnDataType TCoolColumn::GetColumnDataTypeForThisRow()
{
    // Only cdtImageWithType depends on the row. The type field of the current record decides:
    // "IMAGE/PNG" is lowered and gives cdtPNGImage, while a null or unknown type leaves the
    // general kind.
    if (FColumnDataType != cdtImageWithType || !FTypeField || FTypeField->IsNull())
        return FColumnDataType;
    const QString T = FTypeField->AsString().toLower();
    if (T == QLatin1String("image/jpeg"))
        return cdtJpegImage;
    if (T == QLatin1String("image/bmp"))
        return cdtBMPImage;
    if (T == QLatin1String("image/png"))
        return cdtPNGImage;
    if (T == QLatin1String("image/emf"))
        return cdtEMFImage;
    return cdtImageWithType;
}

bool TCoolColumn::GetFilterIsSet() const
{
    return FFilter->GetFilterType() != cft_none;
}

void TCoolColumn::SetFilterIsSet(bool Value)
{
    // Only clearing is possible through this setter: true carries neither a type nor a text for a
    // filter, so it is refused.
    if (Value)
        throw EGridException(QStringLiteral("Internal error 201109261544 !"));
    FFilter->SetFilterType(cft_none);
    FFilter->SetFilterText(QString());
}

bool TCoolColumn::isFilterVisible() const
{
    return !IsPictureColorOrRecNoKind(FColumnDataType) && !FFilter->Options().Contains(cfo_Invisible);
}

// ---------------------------------------------------------------------------------------------
// Sorting and footers

bool TCoolColumn::GetSortOrderChanged() const
{
    // The order counts as changed while it differs from the snapshot, so a sort type switched and
    // then switched back is unchanged. SetSortOrderChanged(false) takes a new snapshot.
    return FSortType != FSortTypeSnapshot || FSortPriority != FSortPrioritySnapshot;
}

void TCoolColumn::SetSortOrderChanged(bool Value)
{
    if (Value)
        throw EGridException(QStringLiteral("Iternal error 201109261257 !"));
    FSortTypeSnapshot = FSortType;
    FSortPrioritySnapshot = FSortPriority;
}

void TCoolColumn::SetSortType(TSortType Value)
{
    if (Value == FSortType)
        return;
    SettingsNotice();
    FSortType = Value;
    OrderNotice();
}

void TCoolColumn::SetSortPriority(int Value)
{
    if (Value == FSortPriority)
        return;
    SettingsNotice();
    FSortPriority = Value;
    OrderNotice();
}

void TCoolColumn::SetFooterSummaryType(TSummaryType Value)
{
    if (Value == FFooterSummaryType)
        return;
    FFooterSummaryType = Value;
    TCustomCoolDBGrid *G = Grid();
    if (G && !CollectionUpdating())
        G->FooterTypeChanged(Index());
}

void TCoolColumn::SetGroupFooterSummaryType(TSummaryType Value)
{
    if (Value == FGroupFooterSummaryType)
        return;
    SettingsNotice();
    FGroupFooterSummaryType = Value;
    TCustomCoolDBGrid *G = Grid();
    if (G && !CollectionUpdating())
        G->GroupFooterTypeChanged(Index());
}

void TCoolColumn::ClearFooters(bool refresh)
{
    // The fields are written directly, past the setters, so no settings notice is raised; with
    // refresh false the grid is not told either.
    FFooterSummaryType = cstNone;
    FGroupFooterSummaryType = cstNone;
    TCustomCoolDBGrid *G = Grid();
    if (refresh && G && !CollectionUpdating()) {
        G->GroupFooterTypeChanged(Index());
        G->FooterTypeChanged(Index());
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void TCoolColumn::SetWidth(int NewValue)
{
    // A negative limit means none. The minimum is applied last and wins over a smaller maximum:
    // with a maximum of 50 and a minimum of 80, a width of 100 becomes 80.
    if (FMaxWidth >= 0 && NewValue > FMaxWidth)
        NewValue = FMaxWidth;
    if (FMinWidth >= 0 && NewValue < FMinWidth)
        NewValue = FMinWidth;
    // Compared after the limits, so a request that they bring back to the present width causes no
    // notice.
    if (NewValue == FWidth)
        return;
    SettingsNotice();
    FWidth = NewValue;
    // UpdateParentWidths sets widths through this method too, but within an update, where this
    // test yields null. That keeps the two from calling each other without end.
    if (TCoolColumns *C = ColumnsNotUpdating()) {
        C->UpdateParentWidths();
        Invalidate(this);
    }
}

void TCoolColumn::ShownChanged()
{
    // Inside an update nothing is done here, since EndUpdate zooms the grid and sets the parent
    // widths itself.
    TCoolColumns *C = ColumnsNotUpdating();
    if (!C)
        return;
    if (TCustomCoolDBGrid *G = C->Grid()) {
        if (G->Options().Contains(cgoAutoZoom))
            G->Zoom(true);
        G->UpdateScrollBarsGeometry(false, true);
    }
    C->UpdateParentWidths();
    Invalidate(this);
}

void TCoolColumn::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    SettingsNotice();
    FVisible = Value;
    ShownChanged();
}

// This setter and the two below lay the grid out anew like SetVisible but raise no settings
// notice.
void TCoolColumn::SetImportantTitle(bool Value)
{
    if (Value == FImportantTitle)
        return;
    FImportantTitle = Value;
    ShownChanged();
}

void TCoolColumn::SetImportantData(bool Value)
{
    if (Value == FImportantData)
        return;
    FImportantData = Value;
    ShownChanged();
}

void TCoolColumn::SetImportantTitleRow(bool Value)
{
    if (Value == FImportantTitleRow)
        return;
    FImportantTitleRow = Value;
    ShownChanged();
}

void TCoolColumn::SetTitleVisible(bool Value)
{
    if (Value == FTitleVisible)
        return;
    SettingsNotice();
    FTitleVisible = Value;
    if (ColumnsNotUpdating())
        Invalidate(this);
}

void TCoolColumn::SetBand(bool Value)
{
    if (Value == FBand)
        return;
    SettingsNotice();
    FBand = Value;
}

void TCoolColumn::SetAlign(TAlignFlags Value)
{
    if (Value == FAlign)
        return;
    FAlign = Value;
    if (!CollectionUpdating())
        Invalidate(this);
}

void TCoolColumn::SetFReadOnly(bool Value)
{
    // From here to SetOnGetBrushColor the setters do not compare with the old value, so each call
    // asks for a repaint.
    FReadOnly = Value;
    Invalidate(this);
}

void TCoolColumn::SetFValChe(const QString &Value)
{
    FValChe = Value;
    Invalidate(this);
}

void TCoolColumn::SetFValUnChe(const QString &Value)
{
    FValUnChe = Value;
    Invalidate(this);
}

void TCoolColumn::SetFMergePriority(int Value)
{
    FMergePriority = Value;
    Invalidate(this);
}

void TCoolColumn::SetFRowMerge(bool Value)
{
    FRowMerge = Value;
    Invalidate(this);
}

void TCoolColumn::SetOnGetBrushColor(TCoolColor2DrawEvent Value)
{
    FOnGetCellColor = std::move(Value);
    Invalidate(this);
}

void TCoolColumn::DoGetBrushColor(TColor &Color, TColor &HLine, TColor &VLine, TColor &FixLine,
    TCGDrawState DrawState)
{
    if (FOnGetCellColor)
        FOnGetCellColor(this, Color, HLine, VLine, FixLine, DrawState);
}

void TCoolColumn::SetParentColumnUID(int16_t NewValue)
{
    // -1 stands for no parent, which is what a column naming itself gets.
    if (NewValue == FUniqueID)
        NewValue = -1;
    // A parent among the column's own descendants would close a cycle.
    if (NewValue != -1)
        if (TCoolColumns *C = ColumnsOf())
            for (int i = 0; i < C->Count(); ++i) {
                TCoolColumn *P = C->GetColumn(i);
                // If column 2 has parent 1, giving column 1 the parent 2 finds column 1 among the
                // ancestors of column 2, and the request is turned into no parent.
                if (P->FUniqueID == NewValue && C->IsAncestorOf(this, P)) {
                    NewValue = -1;
                    break;
                }
            }
    if (NewValue == FParentColumnUID)
        return;
    FParentColumnUID = NewValue;
    if (TCoolColumns *C = ColumnsOf())
        C->ParentsChanged();
    // A column that gains a child is hidden itself. Its width then follows from its children
    // through UpdateParentWidths.
    if (TCoolColumns *C = ColumnsOf())
        for (int i = 0; i < C->Count(); ++i)
            if (TCoolColumn *P = C->GetColumn(i); P->FUniqueID == NewValue)
                P->SetVisible(false);
    if (TCoolColumns *C = ColumnsNotUpdating()) {
        C->UpdateParentWidths();
        Invalidate(this);
    }
}

TCoolColumn *TCoolColumn::GetParentColumn() const
{
    TCoolColumns *C = ColumnsOf();
    if (!C)
        return nullptr;
    for (int i = 0; i < C->Count(); ++i)
        if (C->GetColumn(i)->FUniqueID == FParentColumnUID)
            return C->GetColumn(i);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Title, catalog, display format

void TCoolColumn::SetTitle(TCoolTitle *Value)
{
    // Value is copied into the title the column owns and is not taken over, so it stays with the
    // caller. SetFCatalog works the same way.
    if (!Value || Value == FTitle.get())
        return;
    FTitle->Assign(Value);
    Invalidate(this);
}

void TCoolColumn::SetFCatalog(TCatalog *Value)
{
    if (!Value || Value == FCatalog.get())
        return;
    FCatalog->Assign(Value);
}

void TCoolColumn::SetFDTDF(const QString &Value)
{
    FDisplayFormat = DropsDisplayFormat(FColumnDataType) ? QString() : Value;
    if (TCustomCoolDBGrid *G = Grid())
        G->RefreshDisplayFormat();
}

void TCoolColumn::SetFDFCT(TConvType Value)
{
    FDisplayFormatConvert = Value;
    if (TCustomCoolDBGrid *G = Grid())
        G->RefreshDisplayFormat();
}

QString TCoolColumn::GetAsDisplayText()
{
    if (ColIsCatalogKind(FColumnDataType))
        if (TZpField *F = GetField()) {
            const QString Value = F->AsString();
            // A value the catalog does not know gives the text of the "(undef)" item, if there is
            // one. An empty result, as from an item with only a picture, shows the stored value
            // instead.
            const QString Text = FCatalog->TranslateToDisplayText(Value, QString());
            return Text.isEmpty() ? Value : Text;
        }
    QString Text;
    GetFieldAsString(Text);
    return Text;
}

bool TCoolColumn::GetFieldAsString(QString &Text)
{
    return GetFieldAsString(GetField(), Text);
}

bool TCoolColumn::GetFieldAsStringInPlace(TZpField *F, QString &Text)
{
    // The shortcut covers just the case where GetFieldAsString would return AsString unchanged, so
    // a new special case there has to be excluded here as well.
    if (F && !FDataLink && FDisplayFormat.isEmpty() && !(F->DataType() == ftDateTime && FIgnoreTime)) {
        // Emptying and appending lets the caller's buffer be reused from cell to cell.
        Text.truncate(0);
        F->AppendAsString(Text);
        return true;
    }
    return GetFieldAsString(F, Text);
}

bool TCoolColumn::GetFieldAsString(TZpField *F, QString &Text)
{
    // The sources are tried in a fixed order: the data link's label, the plain value, the field's
    // own display text, and last the column's format. False comes back only for a missing field or
    // a failed format, and Text then holds a marker to show.
    if (!F) {
        Text = QStringLiteral("(NIL)");
        return false;
    }
    if (FDataLink) {
        Text = FDataLink->GetDisplayLabel();
        return true;
    }
    if (FDisplayFormat.isEmpty()) {
        // A null field goes to AsString, so no date is made from a missing value.
        if (F->DataType() == ftDateTime && FIgnoreTime && !F->IsNull())
            Text = DateToStr(F->AsDateTime());
        else
            Text = F->AsString();
        return true;
    }
    if (FDisplayFormatConvert == cctDisplayFormat) {
        Text = F->DisplayText();
        return true;
    }
    const QString Value = F->AsString();
    // An empty value stays an empty cell and is not run through a number format.
    if (Value.isEmpty()) {
        Text.clear();
        return true;
    }
    try {
        // The format is checked before use because Format is given exactly one argument. The
        // exception joins those of the conversions, so any of them shows the same marker in the
        // cell.
        if (!DisplayFormatFits(FDisplayFormat, FDisplayFormatConvert))
            throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FDisplayFormat));
        switch (FDisplayFormatConvert) {
        case cctFloat: Text = Format(FDisplayFormat, {F->AsFloat()}); break;
        case cctInteger: Text = Format(FDisplayFormat, {F->AsInteger()}); break;
        // Only cctString arrives here, since cctDisplayFormat has returned above.
        default: Text = Format(FDisplayFormat, {Value}); break;
        }
        return true;
    } catch (const Exception &) {
        Text = QStringLiteral("(FMT ERROR)");
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Collection item

QString TCoolColumn::GetDisplayName() const
{
    if (!FTitle->Caption().isEmpty())
        return FTitle->Caption();
    if (!FFieldName.isEmpty())
        return FFieldName;
    return TCoolColumnBase::GetDisplayName();
}

void TCoolColumn::AssignTo(TPersistent *Dest)
{
    // Copying goes through the setters, so the notices and repaints of Dest apply unless its
    // collection holds them or is updating.
    auto *D = dynamic_cast<TCoolColumn *>(Dest);
    if (!D) {
        TCoolColumnBase::AssignTo(Dest);
        return;
    }
    // The id is copied before the parent id, which SetParentColumnUID compares with it.
    D->SetUniqueID(FUniqueID);
    D->SetColorLine1(FColorLine1);
    D->SetColorLine2(FColorLine2);
    D->SetHighLightColor(FHighLightColor);
    D->SetAlign(FAlign);
    D->SetVisible(FVisible);
    D->SetTitle(FTitle.get());
    D->SetFReadOnly(FReadOnly);
    D->SetFieldName(FFieldName);
    D->SetHintFieldName(FHintFieldName);
    D->SetTypeFieldName(FTypeFieldName);
    D->SetWidth(FWidth);
    D->SetFMergePriority(FMergePriority);
    D->SetHint(FHint);
    D->SetDefaultDrawing(FDefaultDrawing);
    D->SetFCatalog(FCatalog.get());
    D->SetParentColumnUID(FParentColumnUID);
    D->SetExpandable(FExpandable);
    D->SetFMaxWidth(FMaxWidth);
    D->SetFMinWidth(FMinWidth);
    D->SetEnableSort(FEnableSort);
    D->SetCheckValid(FCheckValid);
    D->SetCanAutoZoom(FCanAutoZoom);
    D->SetFValChe(FValChe);
    D->SetFValUnChe(FValUnChe);
    D->SetCheck_ErrorValueType(FCheckErrorValueType);
    D->SetBand(FBand);
    D->SetIgnoreTime(FIgnoreTime);
    D->SetWhereFunction(FWhereFunction);
    D->SetFDTDF(FDisplayFormat);
    D->SetFDFCT(FDisplayFormatConvert);
    D->SetFooterSummaryType(FFooterSummaryType);
    D->SetGroupFooterSummaryType(FGroupFooterSummaryType);
    D->SetFRowMerge(FRowMerge);
    // The filter settings go over before the kinds. If a kind differs, RecreateFilter makes a new
    // filter and hands them on with Assign.
    D->FFilter->Assign(FFilter.get());
    D->SetDataType(FColumnDataType);
    D->SetFieldDataKind(0, FFieldDataKind);
    D->SetSortType(FSortType);
    D->SetSortPriority(FSortPriority);
    D->SetImportantTitle(FImportantTitle);
    D->SetImportantData(FImportantData);
    D->SetImportantTitleRow(FImportantTitleRow);
}

QString TCoolColumn::Make_GetFieldName(bool Order)
{
    if (!Order && !FWhereFunction.isEmpty())
        return FWhereFunction;
    return FFieldName;
}

void TCoolColumn::SetIndex(int Value)
{
    // Moving one column shifts others too, so a cached index could point at the wrong one.
    TCollectionItem::SetIndex(Value);
    if (TCoolColumns *C = ColumnsOf())
        C->ClearCache();
}

// =============================================================================================
// TCoolColumns

TCoolColumns::TCoolColumns(TCustomCoolDBGrid *CGrid, TEventFilterChanged OnFiltersChanged,
    TNotifyEvent OnSettingsChanged)
    : TCoolColumnsBase(CGrid, [](TCollection *C) -> TCollectionItem * { return new TCoolColumn(C); }),
      OnSettingsChanged(std::move(OnSettingsChanged)), FOnFiltersChanged(std::move(OnFiltersChanged))
{
}

TCoolColumns::~TCoolColumns()
{
    // Columns leave while this is still their collection (no notices: the grid is forgotten).
    FParentGrid = nullptr;
    FOnFiltersChanged = nullptr;
    OnSettingsChanged = nullptr;
    OnOrderChanged = nullptr;
    Clear();
}

void TCoolColumns::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    TCoolColumnsBase::Notify(Item, Action);
    ClearCache();
    // A leaving column may still be in the list at this moment; IsParentUID passes over it by this
    // pointer, so its parent id no longer counts.
    FLeaving = Action == cnAdded ? nullptr : Item;
    ParentsChanged();
    // Only a column without an id gets one, so an id set before joining is kept.
    if (Action == cnAdded)
        if (auto *C = dynamic_cast<TCoolColumn *>(Item); C && C->FUniqueID == -1)
            C->FUniqueID = int16_t(GetNextUniqueID());
}

TCoolColumn *TCoolColumns::Add()
{
    ClearCache();
    auto *C = static_cast<TCoolColumn *>(TCollection::Add());
    // In a batch the cell state follows once, at the batch's end, for the columns as they end up:
    // a rebuild would otherwise resize every row of it once for each column added.
    if (TCustomCoolDBGrid *G = Grid(); G && FBatch == 0)
        if (!G->ComponentState().Contains(csLoading) && !G->ComponentState().Contains(csDestroying))
            G->UpdateVisCellState();
    C->FXHeight = 16;
    return C;
}

TCoolColumn *TCoolColumns::FastAdd(const QString &FieldName, const QString &TitleCaption, int ParentUID,
    bool Visible)
{
    auto *C = static_cast<TCoolColumn *>(TCollection::Add());
    C->SetFieldName(FieldName);
    C->Title()->SetFCaption(TitleCaption);
    // Ids have 16 bits, so ParentUID must fit. Naming a parent also hides that column, even one
    // that was added with Visible true.
    C->SetParentColumnUID(int16_t(ParentUID));
    C->SetVisible(Visible);
    C->FXHeight = 16;
    return C;
}

TCoolColumn *TCoolColumns::GetColumn(int Index) const
{
    return static_cast<TCoolColumn *>(TCollection::Items(Index));
}

void TCoolColumns::SetColumn(int Index, TCoolColumn *Value)
{
    GetColumn(Index)->Assign(Value);
}

int TCoolColumns::GetNextUniqueID() const
{
    // The highest id plus one: 1, 2 and 5 give 6, so gaps are not filled. An empty collection
    // starts at 1, and columns still at -1 do not matter.
    int Max = 0;
    for (int i = 0; i < Count(); ++i)
        Max = std::max(Max, int(GetColumn(i)->FUniqueID));
    return Max + 1;
}

int TCoolColumns::GetColumnUniqueIDByIndex(int idx) const
{
    return idx >= 0 && idx < Count() ? GetColumn(idx)->FUniqueID : -1;
}

int TCoolColumns::GetColumnIndexByUniqueID(int UniqueID)
{
    // One answer is remembered, a miss included. Code that adds, removes or moves columns must
    // therefore call ClearCache, or an outdated index is returned.
    if (UniqueID == FCacheUID)
        return FCacheIdx;
    int Found = -1;
    for (int i = 0; i < Count(); ++i)
        if (GetColumn(i)->FUniqueID == UniqueID) {
            Found = i;
            break;
        }
    FCacheUID = UniqueID;
    FCacheIdx = Found;
    return Found;
}

TCoolColumn *TCoolColumns::GetColumnByUniqueID(int UniqueID)
{
    const int i = GetColumnIndexByUniqueID(UniqueID);
    return i >= 0 ? GetColumn(i) : nullptr;
}

TZpField *TCoolColumns::GetFieldByUniqueID(int UniqueID)
{
    TCoolColumn *C = GetColumnByUniqueID(UniqueID);
    return C ? C->GetField() : nullptr;
}

void TCoolColumns::ClearCache()
{
    FCacheUID = -1;
    FCacheIdx = -1;
}

TCoolColumn *TCoolColumns::GetColumnByFieldName(const QString &field) const
{
    // Case is ignored and the first match wins; an empty name finds the first column without a
    // field name.
    const QString Sought = LowerCase(field);
    for (int i = 0; i < Count(); ++i)
        if (LowerCase(GetColumn(i)->FFieldName) == Sought)
            return GetColumn(i);
    return nullptr;
}

void TCoolColumns::RebuildColumns()
{
    // The old columns go first, so without a data set the collection ends up empty.
    Clear();
    TCustomCoolDBGrid *G = Grid();
    TZpDataSet *DS = G && G->GetDataSource() ? G->GetDataSource()->DataSet() : nullptr;
    if (DS)
        for (int i = 0; i < DS->FieldCount(); ++i) {
            TZpField *F = DS->Fields()->Fields(i);
            if (!F->Visible())
                continue;
            TCoolColumn *C = Add();
            C->Title()->SetFCaption(F->FullName());
            // Written directly, without the lookup and notices of SetFieldName; GetField binds the
            // column by this name when it is asked.
            C->FFieldName = F->FullName();
            C->SetHint(F->FullName());
            C->SetFReadOnly(F->ReadOnly());
        }
    if (G)
        G->UpdateColumnsProps();
}

void TCoolColumns::ForgetField(const TComponent *Field)
{
    if (!Field)
        return;
    // The pointers are only compared and cleared. SetField would call RemoveFreeNotification on
    // the field, which is to be left alone here.
    auto Forget = [Field](TZpField *&F) {
        if (F && static_cast<const TComponent *>(F) == Field)
            F = nullptr;
    };
    for (int i = 0; i < Count(); ++i) {
        TCoolColumn *C = GetColumn(i);
        Forget(C->FField);
        Forget(C->FHintField);
        Forget(C->FTypeField);
    }
}

bool TCoolColumns::GetFiltersChanged() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetColumn(i)->Filter()->GetChanged())
            return true;
    return false;
}

void TCoolColumns::SetFiltersChanged(bool Value)
{
    for (int i = 0; i < Count(); ++i)
        GetColumn(i)->Filter()->SetChanged(Value);
}

bool TCoolColumns::GetSortOrderChanged() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetColumn(i)->GetSortOrderChanged())
            return true;
    return false;
}

void TCoolColumns::SetSortOrderChanged(bool Value)
{
    for (int i = 0; i < Count(); ++i)
        GetColumn(i)->SetSortOrderChanged(Value);
}

bool TCoolColumns::GetIsAnyFilterSet() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetColumn(i)->GetFilterIsSet())
            return true;
    return false;
}

void TCoolColumns::UpdateLastVisible()
{
    for (int i = 0; i < Count(); ++i)
        GetColumn(i)->FLastVisible = GetColumn(i)->FVisible;
}

bool TCoolColumns::IsAncestorOf(const TCoolColumn *Ancestor, const TCoolColumn *Column) const
{
    // At most Count steps: ids read from a form may form a cycle, the walk stops anyway.
    const TCoolColumn *C = Column;
    for (int Steps = 0; C && Steps < Count(); ++Steps) {
        const int16_t P = C->FParentColumnUID;
        // With 3 below 2 and 2 below 1, the walk from 3 meets 2, then 1, and finds 1 to be an
        // ancestor. An id that belongs to no column ends it with false.
        if (P == -1)
            return false;
        if (P == Ancestor->FUniqueID)
            return true;
        const TCoolColumn *Next = nullptr;
        for (int i = 0; i < Count() && !Next; ++i)
            if (GetColumn(i)->FUniqueID == P)
                Next = GetColumn(i);
        C = Next;
    }
    return false;
}

std::vector<char> TCoolColumns::AncestorFlags() const
{
    // Walks up from each column and flags whatever it passes, so a flagged column has at least one
    // child. Columns 1, 2 and 3 with parents -1, 1 and 2 give the flags 1, 1, 0. The hash replaces
    // a scan of all columns at each step.
    const int N = Count();
    std::vector<char> Flags(size_t(N), 0);
    QHash<int, int> ByID;
    for (int i = N - 1; i >= 0; --i)
        ByID.insert(GetColumn(i)->FUniqueID, i); // the first column of an id wins
    for (int i = 0; i < N; ++i) {
        // At most N steps: ids read from a form may form a cycle, the walk stops anyway.
        int Cur = i;
        for (int Steps = 0; Steps < N; ++Steps) {
            const int16_t P = GetColumn(Cur)->FParentColumnUID;
            if (P == -1)
                break;
            const auto It = ByID.constFind(P);
            // An unknown parent ends the walk, and so does a cycle that returns to where it began.
            if (It == ByID.cend() || It.value() == i)
                break;
            Flags[size_t(It.value())] = 1;
            Cur = It.value();
        }
    }
    return Flags;
}

bool TCoolColumns::IsAParent(int parentIdx) const
{
    if (parentIdx < 0 || parentIdx >= Count())
        return false;
    // Works out the flags of all columns for one answer, so loops should fetch AncestorFlags once
    // instead.
    return AncestorFlags()[size_t(parentIdx)] != 0;
}

void TCoolColumns::Upd(int i, const std::vector<char> &Parents, int Depth)
{
    // Bounds the recursion when parent ids form a cycle.
    if (Depth > Count())
        return;
    TCoolColumn *P = GetColumn(i);
    int Width = 0;
    for (int j = 0; j < Count(); ++j) {
        TCoolColumn *C = GetColumn(j);
        // Direct children count when they are visible or are parents themselves, because a parent
        // is hidden when it gains a child. Visible children of 60 and 40 and a hidden childless
        // one of 30 give 100, which SetWidth then holds within the column's limits.
        if (j != i && C->FParentColumnUID == P->FUniqueID && (C->FVisible || Parents[size_t(j)]))
            Width += C->FWidth;
    }
    P->SetWidth(Width);
    for (int j = 0; j < Count(); ++j)
        if (j != i && GetColumn(j)->FParentColumnUID == P->FUniqueID && Parents[size_t(j)])
            Upd(j, Parents, Depth + 1);
}

void TCoolColumns::UpdateParentWidths()
{
    // The update count must be above 0 while Upd runs, so that its SetWidth calls do not each
    // start another round. An update already open serves for that.
    const bool Wrap = UpdateCount() == 0;
    if (Wrap)
        BeginUpdate();
    TryFinally(
        [&] {
            const std::vector<char> Parents = AncestorFlags();
            for (int i = 0; i < Count(); ++i)
                if (Parents[size_t(i)])
                    Upd(i, Parents, 0);
        },
        [&] {
            // EndUpdate calls this method once more before it lowers the count. That inner call
            // finds an update open, does not wrap, and so ends the recursion.
            if (Wrap)
                EndUpdate();
        });
}

bool TCoolColumns::IsParentUID(int UID) const
{
    // The sorted list of parent ids is built on demand and searched by halves. It holds the -1 of
    // columns without a parent too, so asking for -1 answers true as soon as one exists.
    if (!FParentUIDsValid) {
        FParentUIDs.clear();
        for (int i = 0; i < Count(); ++i)
            if (const TCoolColumn *C = GetColumn(i); C != FLeaving)
                FParentUIDs.push_back(C->FParentColumnUID);
        std::sort(FParentUIDs.begin(), FParentUIDs.end());
        FParentUIDs.erase(std::unique(FParentUIDs.begin(), FParentUIDs.end()), FParentUIDs.end());
        FParentUIDsValid = true;
    }
    return std::binary_search(FParentUIDs.begin(), FParentUIDs.end(), UID);
}

void TCoolColumns::BeginBatch()
{
    // Comes first, so that FBatchLevel below includes the batch's own update. Nested batches only
    // count up and keep what the outermost one has noted.
    BeginUpdate();
    if (FBatch++ == 0) {
        FBatchLevel = UpdateCount();
        FHeldSettings = FHeldFilters = false;
        // A repaint held around the batch stays held.
        if (FRepaintHolds == 0)
            FHeldInvalidate = false;
        // Starts true because HoldFilterNotice combines the notices with "and".
        FHeldFieldAssignedOnly = true;
    }
}

void TCoolColumns::EndBatch()
{
    // An EndBatch without its BeginBatch is ignored, so neither count can fall too low through it.
    if (FBatch == 0)
        return;
    // Lowered before EndUpdate, which asks InBatch() whether it may set the scroll bars.
    const bool Last = --FBatch == 0;
    EndUpdate();
    if (!Last)
        return;
    // In the order a single change raises them: the settings, then the filters, then the repaint.
    if (FHeldSettings && OnSettingsChanged && UpdateCount() == 0)
        OnSettingsChanged(Grid());
    if (FHeldFilters && FOnFiltersChanged && UpdateCount() == 0)
        FOnFiltersChanged(Grid(), FHeldFieldAssignedOnly);
    // If an outer update is still open, the handlers were skipped above and the notices end here,
    // just as a single change inside an update raises none.
    FHeldSettings = FHeldFilters = false;
    if (FRepaintHolds == 0)
        PassHeldInvalidate();
}

bool TCoolColumns::EndRepaints()
{
    // True only when this call ends the last hold and a repaint is passed on. Inside a batch the
    // repaint stays noted, and EndBatch passes it on.
    return FRepaintHolds > 0 && --FRepaintHolds == 0 && FBatch == 0 && PassHeldInvalidate();
}

bool TCoolColumns::PassHeldInvalidate()
{
    const bool Held = FHeldInvalidate;
    // Cleared on every path, so a repaint is passed on at most once, and one that falls into a
    // paint is dropped.
    FHeldInvalidate = false;
    TCustomCoolDBGrid *G = Grid();
    if (!Held || !G || G->Painting())
        return false;
    G->RecalculateFVisibleRect();
    if (!ColGridLoading(G))
        G->Invalidate();
    return true;
}

bool TCoolColumns::HoldSettingsNotice()
{
    // True tells the caller that the notice is noted and must not be raised now.
    if (!Holding())
        return false;
    FHeldSettings = true;
    return true;
}

bool TCoolColumns::HoldFilterNotice(bool FieldAssignedOnly)
{
    if (!Holding())
        return false;
    FHeldFilters = true;
    // One notice with false is enough to make the combined one false, so the handler is not told
    // of a mere field assignment when more has changed.
    FHeldFieldAssignedOnly = FHeldFieldAssignedOnly && FieldAssignedOnly;
    return true;
}

bool TCoolColumns::HoldInvalidate()
{
    // Repaints have a hold of their own beside the batch, which leaves the other notices alone.
    if (!Holding() && FRepaintHolds == 0)
        return false;
    FHeldInvalidate = true;
    return true;
}

void TCoolColumns::EndUpdate()
{
    if (TCustomCoolDBGrid *G = Grid()) {
        G->UpdateVisCellState();
        if (G->Options().Contains(cgoAutoZoom))
            G->Zoom(true);
        // An update inside a batch leaves the scroll bar to the batch's end, which sets it for the
        // columns as they end up: a rebuild would otherwise take the bar away with the old
        // columns (and the rows it covers with it) only to give it back with the new ones.
        if (!InBatch())
            G->UpdateScrollBarsGeometry(false, true);
    }
    // Done before the base class lowers the count, so the widths set here start no rounds of their
    // own.
    UpdateParentWidths();
    TCoolColumnsBase::EndUpdate();
}

void TCoolColumns::Update(TCollectionItem *Item)
{
    TCoolColumnsBase::Update(Item);
    TCustomCoolDBGrid *G = Grid();
    if (!G)
        return;
    // The bands are brought up to date even when the repaint below is held or skipped.
    G->UpdateBandData();
    // While repaints are held, the grid is laid out once when they end.
    if (G->Painting() || (FRepaintHolds > 0 && HoldInvalidate()))
        return;
    G->RecalculateFVisibleRect();
    if (!G->ComponentState().Contains(csLoading))
        G->Invalidate();
}

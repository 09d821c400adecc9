/*
 * Keeps the index definitions of a dataset and finds the one that serves a given field list. A
 * definition stores its field list or its expression in one string, and ixExpression in the
 * options tells which of the two it is, so Fields and Expression never both return text. The
 * setters here compare before they write and report a change through Changed(false). The
 * collection creates its items through a replaceable function pointer, and a search by fields runs
 * Update before it looks at the items.
 */
#include "package/dataset/ZpDatasetIndexDefs.h"

#include "package/dataset/ZpDataset.h"
#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// TZpIndexDef

static TZpIndexDef *CreateIndexDef(TCollection *Owner)
{
    return new TZpIndexDef(Owner);
}

static TZpIndexDefs *CreateIndexDefs(TZpDataSet *DataSet)
{
    return new TZpIndexDefs(DataSet);
}

// Both creators are variables, so another function put here changes what later calls create;
// GetIndexDefClass reads the first one each time it is asked.
TZpIndexDefClass DefaultIndexDefClass = CreateIndexDef;
TZpIndexDefsClass DefaultIndexDefsClass = CreateIndexDefs;

TZpIndexDef::TZpIndexDef(TZpIndexDefs *Owner, const QString &Name, const QString &Fields,
                         TZpIndexOptions Options)
    : TZpNamedItem(nullptr)
{
    StoreName(Name);
    if (Owner)
        SetCollection(Owner);
    // Written straight to the members, past SetFields and SetOptions, so no Changed call comes
    // from here. With ixExpression in Options the text counts as an expression, whatever the
    // parameter is called.
    FFieldExpression = Fields;
    FOptions = Options;
}

QString TZpIndexDef::Fields() const
{
    return FOptions.Contains(ixExpression) ? QString() : FFieldExpression;
}

QString TZpIndexDef::Expression() const
{
    return FOptions.Contains(ixExpression) ? FFieldExpression : QString();
}

void TZpIndexDef::SetOptions(TZpIndexOptions Value)
{
    if (Value != FOptions) {
        FOptions = Value;
        Changed(false);
    }
}

void TZpIndexDef::SetSource(const QString &Value)
{
    if (Value != FSource) {
        FSource = Value;
        Changed(false);
    }
}

void TZpIndexDef::SetExpression(const QString &Value)
{
    // The second test catches equal text in the other mode: with "A" stored as a field list,
    // SetExpression("A") must still switch the definition to an expression. Empty text over empty
    // text changes nothing, so a field-list definition keeps its mode.
    if (Value != FFieldExpression || (!Value.isEmpty() && !FOptions.Contains(ixExpression))) {
        FOptions.Include(ixExpression);
        FFieldExpression = Value;
        Changed(false);
    }
}

void TZpIndexDef::SetFields(const QString &Value)
{
    // Equal text is not enough to skip the work: while ixExpression is set, the stored string is
    // an expression and has to be turned into a field list.
    if (Value != FFieldExpression || FOptions.Contains(ixExpression)) {
        FOptions.Exclude(ixExpression);
        FFieldExpression = Value;
        Changed(false);
    }
}

void TZpIndexDef::SetDescFields(const QString &Value)
{
    if (Value != FDescFields) {
        // A non-empty list implies the option. An empty one leaves the option alone, since an
        // index can be descending without naming fields.
        if (!Value.isEmpty())
            FOptions.Include(ixDescending);
        FDescFields = Value;
        Changed(false);
    }
}

void TZpIndexDef::SetCaseInsFields(const QString &Value)
{
    if (Value != FCaseInsFields) {
        if (!Value.isEmpty())
            FOptions.Include(ixCaseInsensitive);
        FCaseInsFields = Value;
        Changed(false);
    }
}

void TZpIndexDef::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TZpIndexDef *>(Source);
    if (!src) {
        TZpNamedItem::Assign(Source);
        return;
    }
    // The collection may be null for a loose definition. Where there is one, BeginUpdate holds
    // back its notifications while the setters run, and both the normal and the failing path must
    // reach EndUpdate to keep the count balanced.
    TCollection *coll = Collection();
    if (coll)
        coll->BeginUpdate();
    try {
        // Options go first because the later setters adjust them: SetExpression and SetFields
        // switch ixExpression, and the two field-list setters may add their own option.
        SetOptions(src->Options());
        SetName(src->Name());
        SetSource(src->Source());
        // Only the form the source uses: an empty field list would otherwise wipe a copied
        // expression (and the other way round).
        if (src->Options().Contains(ixExpression))
            SetExpression(src->Expression());
        SetDescFields(src->DescFields());
        SetCaseInsFields(src->CaseInsFields());
        if (!src->Options().Contains(ixExpression))
            SetFields(src->Fields());
        FGroupingLevel = src->GroupingLevel();
        SetDescFields(src->DescFields());
        SetCaseInsFields(src->CaseInsFields());
    } catch (...) {
        if (coll)
            coll->EndUpdate();
        throw;
    }
    if (coll)
        coll->EndUpdate();
}

QString TZpIndexDef::GetDisplayName() const
{
    if (Name().isEmpty() && FOptions.Contains(ixPrimary))
        return QStringLiteral("<Primary>");
    return Name();
}

// ---------------------------------------------------------------------------------------------
// TZpIndexDefs

TZpIndexDefs::TZpIndexDefs(TZpDataSet *DataSet)
    : TZpDefCollection(DataSet, DataSet, [this](TCollection *) -> TCollectionItem * {
          // The class is asked for when an item is created, not while this constructor runs, so an
          // override of GetIndexDefClass in a derived list takes effect.
          return GetIndexDefClass()(nullptr);
      })
{
}

TZpIndexDef *TZpIndexDefs::AddIndexDef()
{
    return static_cast<TZpIndexDef *>(TCollection::Add());
}

TZpIndexDef *TZpIndexDefs::Add(const QString &Name, const QString &Fields, TZpIndexOptions Options)
{
    // Checked before the item is created, so a duplicate name leaves the list as it was.
    if (IndexOf(Name) >= 0)
        DatabaseErrorFmt(QStringLiteral("Duplicate index name '%s'"), {Name}, DataSet());
    TZpIndexDef *def = AddIndexDef();
    try {
        def->SetName(Name);
        def->SetFields(Fields);
        def->SetOptions(Options);
    } catch (...) {
        delete def;
        throw;
    }
    return def;
}

TZpIndexDef *TZpIndexDefs::Find(const QString &Name) const
{
    auto *def = static_cast<TZpIndexDef *>(TZpDefCollection::Find(Name));
    if (!def)
        DatabaseErrorFmt(QStringLiteral("Index '%s' not found"), {Name}, DataSet());
    return def;
}

TZpIndexDef *TZpIndexDefs::FindIndexForFields(const QString &Fields)
{
    TZpIndexDef *def = GetIndexForFields(Fields, false);
    if (!def)
        DatabaseErrorFmt(QStringLiteral("No index for fields '%s'"), {Fields}, DataSet());
    return def;
}

TZpIndexDef *TZpIndexDefs::GetIndexForFields(const QString &Fields, bool CaseInsensitive)
{
    Update();
    const int len = int(Fields.length());
    // Two passes over the whole list let an exact match win over a longer index that comes
    // earlier. With "A;B" before "A", a search for "A" returns the second.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < Count(); ++i) {
            TZpIndexDef *def = Items(i);
            const TZpIndexOptions opts = def->Options();
            if (opts.Contains(ixDescending) || opts.Contains(ixExpression))
                continue;
            // The filter works one way: a case-insensitive search needs the option, while a
            // case-sensitive search also accepts indexes that have it.
            if (CaseInsensitive && !opts.Contains(ixCaseInsensitive))
                continue;
            const QString fields = def->Fields();
            if (pass == 0) {
                // The comparison ignores case but not field order, so "A;B" does not match "B;A".
                if (AnsiSameText(fields, Fields))
                    return def;
            } else if (fields.length() >= len && AnsiSameText(fields.left(len), Fields) &&
                       (fields.length() == len || fields.at(len) == QLatin1Char(';'))) {
                return def;
            }
        }
    }
    return nullptr;
}

TZpIndexDef *TZpIndexDefs::Items(int Index) const
{
    return static_cast<TZpIndexDef *>(TCollection::Items(Index));
}

void TZpIndexDefs::SetItems(int Index, TZpIndexDef *Value)
{
    Items(Index)->Assign(Value);
}

void TZpIndexDefs::Update()
{
    if (DataSet())
        SetUpdated(true);
}

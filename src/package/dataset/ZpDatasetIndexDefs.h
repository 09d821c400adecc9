#pragma once
// Index definitions: the named field lists (or expressions) with options that a dataset offers.
#include "package/dataset/ZpDatasetDefs.h"

#include <QString>
#include <cstdint>

enum TZpIndexOption : uint8_t {
    ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained
};
using TZpIndexOptions = TSet<TZpIndexOption>;

class TZpIndexDefs;

class TZpIndexDef : public TZpNamedItem
{
    ZP_CLASSNAME(TZpIndexDef)
public:
    explicit TZpIndexDef(TCollection *Collection = nullptr) : TZpNamedItem(Collection) {}
    // Names the definition before it joins Owner, so no duplicate-name check runs.
    TZpIndexDef(TZpIndexDefs *Owner, const QString &Name, const QString &Fields, TZpIndexOptions Options);

    QString Fields() const;
    void SetFields(const QString &Value);
    QString Expression() const;
    void SetExpression(const QString &Value);
    const QString &FieldExpression() const { return FFieldExpression; }
    const QString &DescFields() const { return FDescFields; }
    void SetDescFields(const QString &Value);
    const QString &CaseInsFields() const { return FCaseInsFields; }
    void SetCaseInsFields(const QString &Value);
    TZpIndexOptions Options() const { return FOptions; }
    void SetOptions(TZpIndexOptions Value);
    const QString &Source() const { return FSource; }
    void SetSource(const QString &Value);
    int GroupingLevel() const { return FGroupingLevel; }
    void SetGroupingLevel(int Value) { FGroupingLevel = Value; }

    void Assign(TPersistent *Source) override;

protected:
    QString GetDisplayName() const override; // "<Primary>" for an unnamed primary index

private:
    QString FSource;
    QString FFieldExpression;
    QString FDescFields;
    QString FCaseInsFields;
    TZpIndexOptions FOptions;
    int FGroupingLevel = 0;
};

using TZpIndexDefClass = TZpIndexDef *(*)(TCollection *Owner);
using TZpIndexDefsClass = TZpIndexDefs *(*)(TZpDataSet *DataSet);
extern TZpIndexDefClass DefaultIndexDefClass;
extern TZpIndexDefsClass DefaultIndexDefsClass;

class TZpIndexDefs : public TZpDefCollection
{
    ZP_CLASSNAME(TZpIndexDefs)
public:
    explicit TZpIndexDefs(TZpDataSet *DataSet);

    virtual TZpIndexDefClass GetIndexDefClass() const { return DefaultIndexDefClass; }

    TZpIndexDef *AddIndexDef();
    // "Duplicate index name '%s'" when the name is taken.
    TZpIndexDef *Add(const QString &Name, const QString &Fields, TZpIndexOptions Options);
    // "Index '%s' not found".
    TZpIndexDef *Find(const QString &Name) const;
    // "No index for fields '%s'".
    TZpIndexDef *FindIndexForFields(const QString &Fields);
    // An ascending, field-list index on exactly Fields, else one whose fields begin with them;
    // nullptr when none.
    TZpIndexDef *GetIndexForFields(const QString &Fields, bool CaseInsensitive);
    TZpIndexDef *Items(int Index) const;
    void SetItems(int Index, TZpIndexDef *Value);
    void Update();
    using TZpDefCollection::Update;
};

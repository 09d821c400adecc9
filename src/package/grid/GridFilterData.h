#pragma once
// A column filter as data: its conditions, and the named list of conditions with their
// conjunction. The column filter, the custom-filter dialog and the settings store exchange
// filters in this form.
#include "package/grid/GridFilterTypes.h"
#include "platform/Component.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// What a condition compares with: a typed text, a catalog item (by index) or the check state.
enum TConditionTextType : uint8_t { cttText = 0, cttCatalog = 1, cttCheckBox = 2 };

// One condition. Exactly one of the three values counts, the one ConditionTextType names; the
// other two hold the empty text, -1 and false.
class TColumnFilterCondition : public TPersistent
{
    ZP_CLASSNAME(TColumnFilterCondition)
public:
    // cft_none, an empty text, {coIgnoreCZChars}.
    TColumnFilterCondition() = default;
    ~TColumnFilterCondition() override;

    TFilterType ConditionType() const { return FType; }
    // cft_none also forgets the value (the options stay).
    void SetType(TFilterType Value);
    TConditionTextType ConditionTextType() const { return FConditionTextType; }

    // Reading a value of another kind than ConditionTextType names is a misuse (EGridException).
    const QString &GetText() const;
    int32_t GetIndex() const;
    bool GetCheckBoxState() const;
    // Each makes its own kind of value the one that counts.
    void SetText(const QString &Value);
    void SetIndex(int32_t Value);
    void SetCheckBoxState(bool Value);

    TColumnFilterConditionOptions Options() const { return FOptions; }
    void SetOptions(TColumnFilterConditionOptions Value) { FOptions = Value; }

protected:
    void AssignTo(TPersistent *Dest) override;

private:
    TFilterType FType = cft_none;
    TConditionTextType FConditionTextType = cttText;
    QString FText;
    int32_t FIndex = -1;
    bool FCheckBoxState = false;
    TColumnFilterConditionOptions FOptions{coIgnoreCZChars};
};

// One filter: no condition is no filter, one a simple filter of that condition's type, two or
// more a custom filter whose conditions are joined by Conjuction (its cft_none conditions count
// for nothing). The name counts only for custom filters.
class TColumnFilterData : public TPersistent
{
    ZP_CLASSNAME(TColumnFilterData)
public:
    TColumnFilterData() = default;
    ~TColumnFilterData() override;

    const QString &FilterName() const { return FName; }
    void SetFilterName(const QString &Value) { FName = Value; }
    TFilterConditionConjuction Conjuction() const { return FConjuction; }
    void SetConjuction(TFilterConditionConjuction Value) { FConjuction = Value; }

    int GetConditionsCount() const { return int(FConditions.size()); }
    int ConditionsCount() const { return GetConditionsCount(); }
    // Drops conditions from the end or appends new ones.
    void SetConditionsCount(int N);
    // The list's range error outside 0..count-1.
    TColumnFilterCondition *GetCondition(int i) const;
    TColumnFilterCondition *Conditions(int i) const { return GetCondition(i); }

    TColumnFilterCondition *AddCondition();
    void DeleteAllConditions();
    // Condition i becomes a new one.
    void ClearCondition(int i);
    void DeleteCondition(int i);
    // One condition of that type (condition 0 keeps its value unless the type is cft_none).
    void SetSimpleCondition(TFilterType Type);
    // Without its cft_none conditions, but at least two (the form the custom-filter dialog edits).
    void ReduceConditions();
    // Fewer than two conditions become two empty ones; more stay as they are.
    void PrepareCustomFilter();

protected:
    // A deep copy into another filter.
    void AssignTo(TPersistent *Dest) override;

private:
    QString FName;
    TFilterConditionConjuction FConjuction = ccOr;
    std::vector<std::unique_ptr<TColumnFilterCondition>> FConditions;
};

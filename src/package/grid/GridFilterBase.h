#pragma once
// The filter of one grid column, as far as its column uses it: the filter's type and text, its
// options, whether it differs from the filter applied last, copying another column's filter, and
// the change event through which the column hears of every change. The filter kinds (text,
// number, date, check box, catalog, NULL) derive from it and come with the filter model; until
// then GridFilterFactory.h gives a column a filter of this base that keeps its kind's name.
#include "package/grid/GridFilterTypes.h"
#include "platform/Component.h"

#include <QString>

class TCoolColumnBase;

// The filter kinds a column chooses among (FilterClassFor in GridFilterFactory.h).
enum TColumnFilterClass {
    cfcNone,       // no filtering
    cfcString,
    cfcNumber,
    cfcDateTime,
    cfcCheckBox,
    cfcCatalogStr, // catalog whose display texts are texts
    cfcCatalogNum, // catalog whose display texts are numbers
    cfcNULL,       // only whether the value is empty
};

class TColumnFilter : public TPersistent
{
    ZP_CLASSNAME(TColumnFilter)
public:
    TColumnFilter(TCoolColumnBase *ParentColumn, TEventFilterChanged OnChanged);
    ~TColumnFilter() override;

    TCoolColumnBase *Column() const { return FParentColumn; }
    // The kind of this filter object.
    virtual TColumnFilterClass FilterClass() const = 0;

    // cft_none drops the text; any other type keeps it.
    TFilterType GetFilterType() const { return FType; }
    void SetFilterType(TFilterType Value);
    // A text typed into a filter that is off switches it to the kind's default type.
    const QString &GetFilterText() const { return FText; }
    void SetFilterText(const QString &Value);
    virtual TFilterType GetDefaultFilterType() const { return cft_equal; }

    // A new filter: {cfo_EnterDate, cfo_ShowIgnoreCZ, cfo_ShowCaseSensitive}.
    TFilterOptions Options() const { return FOptions; }
    void SetOptions(TFilterOptions Value);

    // Whether the filter differs from the one applied last; SetChanged(false) records it as
    // applied, SetChanged(true) is a misuse (EGridException "Internal error 201109261200 !").
    bool GetChanged() const;
    void SetChanged(bool Value);

protected:
    // To another column filter: the filter itself (type and text) and what was applied last;
    // the options stay the target's.
    void AssignTo(TPersistent *Dest) override;
    // The change event, after every effective change.
    void DoChanged();

private:
    TCoolColumnBase *FParentColumn;
    TEventFilterChanged FOnChanged;
    TFilterOptions FOptions{cfo_EnterDate, cfo_ShowIgnoreCZ, cfo_ShowCaseSensitive};
    TFilterType FType = cft_none;
    QString FText;
    bool FApplied = false; // something was applied
    TFilterType FAppliedType = cft_none;
    QString FAppliedText;
};

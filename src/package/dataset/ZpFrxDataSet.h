/*
 * Adapts records to the calls a report makes on its data. TZpFrxCustomDataSet overrides the public
 * report calls and declares protected Internal hooks for moving, reading and describing fields;
 * TZpFrxDataSet and TZpFrxGridDataSet override those hooks for their own source. The public moves
 * return nothing while the hooks report success, so the report learns about the end of the data
 * through Eof. Sources, master and grid are held by plain pointer, which is why each class
 * overrides Notification.
 */
#pragma once
// Report data sources: records and values of a TZpDataSet, or of the rows a user selected in
// a data grid, served to the report layer, with virtual fields, master/detail filtering and
// value events.
#include "package/dataset/ZpDataset.h"
#include "platform/StringList.h"
#include "platform/Variants.h"
#include "report/ReportDataSet.h"

#include <QString>
#include <functional>
#include <memory>

class TStream;
class TZpField;

// What a report source needs of a data grid. The grid implements it; its members follow the
// grid's own (data source, the selection list BookMarks, Columns).
class IZpReportGrid
{
public:
    virtual ~IZpReportGrid() = default;
    // The grid as a component, for free notification.
    virtual TComponent *GridComponent() = 0;
    virtual TZpDataSource *GetDataSource() = 0;
    virtual bool BookMarks_GotoFirst() = 0;
    virtual bool BookMarks_GotoNext() = 0;
    virtual bool BookMarks_GotoPrior() = 0;
    virtual bool BookMarks_Eof() = 0;
    virtual int BookMarks_GetCount() = 0;
    virtual void BookMarks_SetCurrentRowSelected(bool Value) = 0;
    virtual void Grid_Disable() = 0;
    virtual void Grid_Enable(bool packeted) = 0;
    // The field of the column shown for FieldName (Columns.GetColumnByFieldName, then its
    // field), none without such a column or field.
    virtual TZpField *GetColumnFieldByFieldName(const QString &FieldName) = 0;
};

using TZpFrxOnGetValue = std::function<void(TObject *Sender, const QString &FieldName, Variant &Value)>;
using TZpFrxOnGetFieldType = std::function<void(TObject *Sender, const QString &FieldName, TfrxFieldType &FieldType)>;
using TZpFrxOnIsBlob = std::function<void(TObject *Sender, const QString &FieldName, bool &IsBlob)>;
using TZpFrxOnGetDisplayText = std::function<void(TObject *Sender, const QString &FieldName, QString &Text)>;
using TZpFrxOnGetDisplayWidth = std::function<void(TObject *Sender, const QString &FieldName, int32_t &Width)>;
using TZpFrxOnGetImage = std::function<void(TObject *Sender, const QString &FieldName, TStream *ImageData)>;
using TZpFrxOnGetFieldVisible = std::function<void(TObject *Sender, const QString &FieldName, bool &Visible)>;

// No hook is pure virtual, so a derived class may leave one to this base. Neither derived class
// overrides InternalGetDisplayText, and the grid source also leaves InternalAssignBlobTo here; a
// change to these base versions therefore reaches the derived sources too.
class TZpFrxCustomDataSet : public TfrxDataSet
{
    ZP_CLASSNAME(TZpFrxCustomDataSet)
public:
    explicit TZpFrxCustomDataSet(TComponent *AOwner = nullptr);
    ~TZpFrxCustomDataSet() override;

    // Hands out the live list this object owns, so edits through the pointer take effect without
    // SetVirtualFields, and the caller must not free it.
    TStrings *VirtualFields() const { return FVirtualFields.get(); }
    void SetVirtualFields(const TStrings *Value); // copies; none clears
    TfrxDataSet *MasterDataSet() const { return FMasterDataSet; }
    void SetMasterDataSet(TfrxDataSet *Value);
    const QString &MasterKey() const { return FMasterKey; }
    // Only stores the name: the current record is not moved to match the new key.
    void SetMasterKey(const QString &Value) { FMasterKey = Value; }
    // AutoOpen and AutoClose are stored flags, and setting them opens or closes nothing by itself.
    // This class declares no Open or Close; of the two derived classes, only TZpFrxDataSet
    // overrides them.
    bool AutoOpen() const { return FAutoOpen; }
    void SetAutoOpen(bool Value) { FAutoOpen = Value; }
    bool AutoClose() const { return FAutoClose; }
    void SetAutoClose(bool Value) { FAutoClose = Value; }

    QString GetDisplayText(const QString &FieldName) override;
    int GetDisplayWidth(const QString &FieldName) override;
    TfrxFieldType GetFieldType(const QString &FieldName) override;
    Variant GetValue(const QString &FieldName) override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;
    bool IsBlobField(const QString &FieldName) override;
    void AssignBlobTo(const QString &FieldName, TObject *Obj) override;
    void GetFieldList(TStrings *List) override;

    // A freed component is announced here with opRemove. A plain pointer to it has to be cleared
    // then, or the next report call would use a destroyed object.
    void Notification(TComponent *AComponent, TOperation Operation) override;

    // Each event may be unset, and calling an empty std::function throws std::bad_function_call,
    // so test it first. Results travel through a reference, hence the value passed in stands
    // unless the handler changes it; OnGetImage differs in that its handler gets a stream to fill.
    TZpFrxOnGetValue OnGetValue;
    TZpFrxOnGetFieldType OnGetFieldType;
    TZpFrxOnIsBlob OnIsBlob;
    TZpFrxOnGetDisplayText OnGetDisplayText;
    TZpFrxOnGetDisplayWidth OnGetDisplayWidth;
    TZpFrxOnGetImage OnGetImage;
    TZpFrxOnGetFieldVisible OnGetFieldVisible;

protected:
    // A move answers false when it could not move (no data, or the end reached).
    virtual bool InternalNext();
    virtual bool InternalFirst();
    virtual bool InternalPrior();
    virtual Variant InternalGetValue(const QString &Name);
    virtual TfrxFieldType InternalGetFieldType(const QString &Name);
    virtual QString InternalGetDisplayText(const QString &Name);
    virtual int InternalGetDisplayWidth(const QString &Name);
    virtual bool InternalIsFieldBlob(const QString &Name);
    virtual bool InternalAssignBlobTo(const QString &Name, TObject *Obj);

    // The names of a dataset's fields that OnGetFieldVisible lets through, appended to List.
    void AddVisibleFields(TZpDataSet *DataSet, TStrings *List);

private:
    bool MasterDetailActive();
    bool KeysDiffer();
    void SkipToMasterKey();

    std::unique_ptr<TStringList> FVirtualFields;
    // Not owned, unlike the virtual field list above: the master must be released by its own
    // owner.
    TfrxDataSet *FMasterDataSet = nullptr;
    QString FMasterKey;
    bool FAutoOpen = false;
    bool FAutoClose = false;
};

class TZpFrxDataSet : public TZpFrxCustomDataSet
{
    ZP_CLASSNAME(TZpFrxDataSet)
public:
    explicit TZpFrxDataSet(TComponent *AOwner = nullptr);
    ~TZpFrxDataSet() override;

    TZpDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TZpDataSet *Value);
    TZpDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TZpDataSource *Value);

    void Open() override;
    void Close() override;
    void Initialize() override;
    void Finalize() override;
    bool Eof() override;
    void GetFieldList(TStrings *List) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

protected:
    bool InternalFirst() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    Variant InternalGetValue(const QString &Name) override;
    TfrxFieldType InternalGetFieldType(const QString &Name) override;
    int InternalGetDisplayWidth(const QString &Name) override;
    bool InternalIsFieldBlob(const QString &Name) override;
    bool InternalAssignBlobTo(const QString &Name, TObject *Obj) override;

private:
    // Not virtual and private to this class, as is the function of the same name in
    // TZpFrxGridDataSet. The base cannot call either one and reaches the source only through the
    // virtual hooks.
    TZpDataSet *Served() const;
    void AutoOpenNow();

    // Neither pointer is owned, and either may be null, so a caller of Served() must allow for
    // having no dataset.
    TZpDataSet *FDataSet = nullptr;
    TZpDataSource *FDataSource = nullptr;
};

// Keeps no dataset pointer of its own, so Served() has to find the dataset anew through the grid
// on each call.
class TZpFrxGridDataSet : public TZpFrxCustomDataSet
{
    ZP_CLASSNAME(TZpFrxGridDataSet)
public:
    explicit TZpFrxGridDataSet(TComponent *AOwner = nullptr);
    ~TZpFrxGridDataSet() override;

    IZpReportGrid *Grid() const { return FGrid; }
    void SetGrid(IZpReportGrid *Value);

    void Initialize() override;
    void Finalize() override;
    bool Eof() override;
    void GetFieldList(TStrings *List) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

protected:
    bool InternalFirst() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    Variant InternalGetValue(const QString &Name) override;
    TfrxFieldType InternalGetFieldType(const QString &Name) override;
    int InternalGetDisplayWidth(const QString &Name) override;
    bool InternalIsFieldBlob(const QString &Name) override;

private:
    TZpDataSet *Served() const;

    IZpReportGrid *FGrid = nullptr;
    // The same grid as FGrid, seen as a component. IZpReportGrid does not derive from TComponent,
    // so the component passed to Notification can be compared with this pointer but not directly
    // with FGrid. The two must be set and cleared together.
    TComponent *FGridComponent = nullptr;
};

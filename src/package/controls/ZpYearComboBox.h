#pragma once
// The year combo box: the years around a central year, newest first, as calendar years (2024)
// or academic years (2024/25), optionally after an item that stands for all years. It reports
// the chosen year as an integer, rewrites what the user types into the display form and fires
// OnRokChanged when the shown year changes.
#include "package/controls/ZpComboBox.h"

enum TYearComboStyle { ycsAcademicYear, ycsYear };

struct TSaveYCBRec
{
    bool ItemAllSelected = false;
    int Rok = 0;
    QString CentralY;
};

class TCustomZpYearComboBox : public TCustomZpComboBox
{
    ZP_CLASSNAME(TCustomZpYearComboBox)
public:
    explicit TCustomZpYearComboBox(TComponent *AOwner);

    // Rebuilds the list around the year given as text (empty or not a number: this year).
    void Prepare(const QString &AktYear);
    QString CompileRok(int Year) const;
    QString CompileRok(const QString &Text) const { return CompileRok(StringToRok(Text)); }
    // Text read as a decimal year; not one: this year (the academic year before August).
    int StringToRok(const QString &Text) const;

    bool ShowItemAll() const { return FShowAll; }
    void SetShowItemAll(bool Value);
    const QString &ItemAllText() const { return FIAllTxt; }
    void SetItemAllText(const QString &Value);
    TYearComboStyle YearStyle() const { return FStyle; }
    void SetYearStyle(TYearComboStyle Value);
    int RokuZpet() const { return FRokuZpet; }
    void SetRokuZpet(int Value);
    int RokuVpred() const { return FRokuVpred; }
    void SetRokuVpred(int Value);
    bool SelectOnly() const { return OnlyDropDownList(); }
    void SetSelectOnly(bool Value);
    bool ItemAllSelected();
    void SetItemAllSelected(bool Value);
    int SelectedYear();
    void SetSelectedYear(int Year);
    int CentralYear();
    void SetCentralYear(int Year) { Prepare(QString::number(Year)); }
    QString GetSelectedYearAsDisplayed() { return CompileRok(SelectedYear()); }
    QString GetNextYearAsDisplayed() { return CompileRok(SelectedYear() + 1); }
    QString GetPrevYearAsDisplayed() { return CompileRok(SelectedYear() - 1); }

    void Clear() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;

    TNotifyEvent OnRokChanged;

protected:
    void Loaded() override;
    void DoExit() override;
    void Select() override;

private:
    int CentralIndex() const;
    int YearOfText(const QString &Text);
    void ProcOnYChanged();
    // Keeps the selection over a change of the list's settings.
    template <class F>
    void Rebuild(F Store);

    QString FLastTxt;
    QString FIAllTxt;
    bool FShowAll = false;
    TYearComboStyle FStyle = ycsAcademicYear;
    int FRokuZpet = 10;
    int FRokuVpred = 2;
    bool FCRokBusy = false;
};

class TZpYearComboBox : public TCustomZpYearComboBox
{
    ZP_CLASSNAME(TZpYearComboBox)
public:
    explicit TZpYearComboBox(TComponent *AOwner) : TCustomZpYearComboBox(AOwner) {}
};

// The demo form: one person's name, birth date, field of study, year, status and note, saved on
// the server with "Demo_Osoba" (the list module then shows the person) and printed on the person
// card. The first save inserts the person, every further save updates that row, until "New"
// starts another person (after asking when the person on the form is not saved).
#include "modules/ModuleSupport.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpDateTimePicker.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/controls/ZpRadioGroup.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "report/ReportDataSet.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "package/visual/ZpMsgDlg.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/StringList.h"

#include <QStringList>

#include <functional>

namespace {

// The main window binds the carriers of a new query to its main wire when told of them.
constexpr UINT cWmDmCreate = 0x802E;

// The person on the form as reports read it: one record ("Osoba") whose fields are the form's.
class TDemoFormPersonData : public TfrxDataSet
{
public:
    using TfrxDataSet::TfrxDataSet;
    std::function<Variant(const QString &FieldName)> Value;
    bool Eof() override { return CheckEOF(RecNo() >= 1); }
    void GetFieldList(TStrings *List) override
    {
        List->Clear();
        for (const char *F : {"prijmeni", "jmeno", "narozen", "obor", "rocnik", "poznamka"})
            List->Add(QString::fromLatin1(F));
    }
    Variant GetValue(const QString &FieldName) override { return Value ? Value(FieldName) : Null(); }
    QString GetDisplayText(const QString &FieldName) override { return VarToStr(GetValue(FieldName)); }
};

class TDemoFormFrame : public TZpFrame
{
public:
    ~TDemoFormFrame() override
    {
        LeaveWire(Exec);
        LeaveWire(Obory);
    }

    explicit TDemoFormFrame(TComponent *AOwner)
        : TZpFrame(AOwner), Exec(new TRudeIOExecServerMethod(this)), Obory(new TRudeIOServerMethodDataSet(this))
    {
        SetName(QStringLiteral("exDemoForm"));
        SetStateButton(TSetOfExStateButton{esbSave, esbNew, esbPrint});
        // The fields scroll when the module's page is lower than they need (a small window at a
        // high DPI), so that every one of them can be reached.
        Fields = new TZpScrollBox(this);
        Fields->SetName(QStringLiteral("ScrollFields"));
        Fields->SetParent(this);
        Fields->SetAlign(alClient);
        Fields->SetBevelInner(bvNone);
        Fields->SetBevelOuter(bvNone);
        Fields->SetBevelKind(bkNone);
        // A caption beside its field, on the field's text line: an edit, the picker, the combo and
        // the memo show their text at the top of the box, inside its frame; the year's buttons
        // stand under the group's caption strip, each with its text centred on it.
        // Named, so that the module's translation table reaches each caption.
        auto Caption = [this](const QString &Name, const QString &Text, TWinControl *Box) {
            auto *L = new TZpLabel(this);
            L->SetName(Name);
            L->SetParent(Fields);
            L->SetCaption(Text);
            auto TopIn = [this](TWinControl *C) { return Fields->ScreenToClient(C->ClientToScreen(TPoint(0, 0))).Y; };
            auto *Group = dynamic_cast<TZpRadioGroup *>(Box);
            if (Group && Group->ButtonCount() > 0) {
                TWinControl *First = Group->Buttons(0);
                L->SetBounds(GetDPIpix(16), TopIn(First), GetDPIpix(120), First->Height());
                return;
            }
            L->CaptionInfo()->SetAlignmentVert(taTopJustify);
            L->SetBounds(GetDPIpix(16), TopIn(Box), GetDPIpix(120), GetDPIpix(20));
        };
        // Each field's box in one column right of the captions: a field's own label strip is not
        // used (the caption stands beside it), so it takes no room from the box.
        auto Place = [this](TControl *C, int Top, int Height = 26) {
            C->SetParent(Fields);
            if (auto *Labeled = dynamic_cast<TZpLabeledEditControl *>(C))
                Labeled->SetLabelVisible(false);
            C->SetBounds(GetDPIpix(140), GetDPIpix(Top), GetDPIpix(280), GetDPIpix(Height));
        };
        Prijmeni = new TZpEdit(this);
        Prijmeni->SetName(QStringLiteral("EditPrijmeni"));
        Place(Prijmeni, 16);
        Caption(QStringLiteral("LabelPrijmeni"), QStringLiteral("Příjmení"), Prijmeni);
        Jmeno = new TZpEdit(this);
        Jmeno->SetName(QStringLiteral("EditJmeno"));
        Place(Jmeno, 50);
        Caption(QStringLiteral("LabelJmeno"), QStringLiteral("Jméno"), Jmeno);
        Narozen = new TZpDateTimePicker(this);
        Narozen->SetName(QStringLiteral("DateNarozen"));
        Narozen->SetDateTimeMode(dtmDate);
        Place(Narozen, 84);
        Caption(QStringLiteral("LabelNarozen"), QStringLiteral("Narozen"), Narozen);
        Obor = new TZpComboBox(this);
        Obor->SetName(QStringLiteral("ComboObor"));
        Place(Obor, 118);
        Caption(QStringLiteral("LabelObor"), QStringLiteral("Obor"), Obor);
        Rocnik = new TZpRadioGroup(this);
        Rocnik->SetAutoSize(false);
        for (int i = 1; i <= 5; ++i)
            Rocnik->Items()->Add(QString::number(i));
        Rocnik->SetColumns(5);
        Place(Rocnik, 152, 40);
        Rocnik->SetItemIndex(0);
        Caption(QStringLiteral("LabelRocnik"), QStringLiteral("Ročník"), Rocnik);
        Aktivni = new TZpCheckBox(this);
        Aktivni->SetName(QStringLiteral("CheckAktivni"));
        Aktivni->SetCaption(QStringLiteral("Aktivní studium"));
        Place(Aktivni, 202);
        Aktivni->SetChecked(0, true);
        Poznamka = new TZpMemo(this);
        Poznamka->SetName(QStringLiteral("MemoPoznamka"));
        Place(Poznamka, 236, 80);
        Caption(QStringLiteral("LabelPoznamka"), QStringLiteral("Poznámka"), Poznamka);
        OnDBSave = [this](TObject *) { Save(); };
        OnAfterCreate = [this](TObject *) { LoadFields(); };
        // The person card of the group "osoba" prints what the form shows, saved or not.
        auto *Osoba = new TDemoFormPersonData(this);
        Osoba->SetName(QStringLiteral("frxOsoba"));
        Osoba->SetUserName(QStringLiteral("Osoba"));
        Osoba->Value = [this](const QString &Field) -> Variant {
            if (Field == u"prijmeni")
                return Prijmeni->Text().trimmed();
            if (Field == u"jmeno")
                return Jmeno->Text().trimmed();
            if (Field == u"narozen")
                return Narozen->EditTextIsValid() ? Narozen->DispText() : QString();
            if (Field == u"obor")
                return Obor->Text();
            if (Field == u"rocnik")
                return Rocnik->ItemIndex() + 1;
            if (Field == u"poznamka")
                return Poznamka->Lines()->Text().trimmed();
            return Null();
        };
        OnDBPrint = [this](TObject *) { FceCMD(cs_cmdAppPrintFile, QStringLiteral("osoba zakazat_podpis:true")); };
        OnDBNew = [this](TObject *) {
            if (MayDrop(Tr(QStringLiteral("Osoba na formuláři není uložena. Chcete ji uložit, než začnete novou?"))))
                Clear();
        };
        // A person typed in and not saved is not dropped without a word when the form closes.
        OnCanClose = [this](TObject *, bool &CanClose) {
            CanClose = MayDrop(Tr(QStringLiteral("Osoba na formuláři není uložena. Chcete ji před zavřením uložit?")));
        };
        Kept();
    }

    // The fields of study the people on the server have, as the list shows them.
    void LoadFields()
    {
        if (HWND Main = Application->MainFormHandle())
            ::SendMessage(Main, cWmDmCreate, WPARAM(static_cast<TObject *>(Obory)), 0);
        Obory->Close();
        NamedQueryParams(Obory->Params(), QStringLiteral("Demo_Obory"), 64);
        if (!Obory->RudeClientWire())
            return;
        try {
            Obory->Open();
        } catch (const Exception &) {
            // No list from the server: the field takes what the user types.
            return;
        }
        Obor->Items()->Clear();
        if (TZpField *F = Obory->Active() ? Obory->FindField(QStringLiteral("obor")) : nullptr)
            for (Obory->First(); !Obory->Eof(); Obory->Next())
                Obor->Items()->Add(F->AsString());
        Obory->Close();
    }

    // What the form shows, to tell whether it changed since the last save or "New".
    QString Shown()
    {
        return QStringList{Prijmeni->Text(), Jmeno->Text(), Narozen->DispText(), Obor->Text(),
                           QString::number(Rocnik->ItemIndex()), Aktivni->Checked() ? QStringLiteral("1") : QStringLiteral("0"),
                           Poznamka->Lines()->Text()}
            .join(QChar(1));
    }

    // What the form shows is what the database holds (saved, or a new person not begun): the
    // fields no longer show themselves as changed, and leaving asks nothing.
    void Kept()
    {
        Unchanged = Shown();
        Fields->SetAllValueToEnter(true);
    }

    // Unsaved changes before the person leaves the form (closing, "New"): save them, drop them, or
    // stay on the form. True when the form may go on.
    // The box's title: the person saved, or a new one.
    QString Title() { return Tr(SavedId > 0 ? QStringLiteral("Osoba") : QStringLiteral("Nová osoba")); }

    bool MayDrop(const QString &Question)
    {
        if (Shown() == Unchanged)
            return true;
        TZpMsgDlg Box;
        Box.SetMsgText(Question);
        Box.SetMsgCaption(Title());
        Box.SetMsgType(mtConfirmation);
        Box.SetMsgButtons(TMsgDlgButtons{mbYes, mbNo, mbCancel});
        Box.SetMsgDefBut(mbYes);
        Box.SetMsgEscBut(mbCancel);
        switch (Box.Execute()) {
        case mrYes: return Save();
        case mrNo: return true;
        default: return false;
        }
    }

    void Say(const QString &Text, TMsgDlgType Type)
    {
        TZpMsgDlg Box;
        Box.SetMsgText(Text);
        Box.SetMsgCaption(Title());
        Box.SetMsgType(Type);
        Box.SetMsgButtons(TMsgDlgButtons{mbOK});
        // Enter and Esc close it: the box's own default and cancel button is "Ano", not shown here.
        Box.SetMsgDefBut(mbOK);
        Box.SetMsgEscBut(mbOK);
        Box.Execute();
    }

    // Another person: every field back to how the form starts.
    void Clear()
    {
        SavedId = 0;
        Prijmeni->SetText(QString());
        Jmeno->SetText(QString());
        Narozen->SetValue(Null());
        Obor->SetTextValue(QString());
        Rocnik->SetItemIndex(0);
        Aktivni->SetChecked(0, true);
        Poznamka->Lines()->Clear();
        Kept();
    }

    // A person without a surname or a first name is not sent: the server would refuse the row.
    // True when the person is saved.
    bool Save()
    {
        const QString Surname = Prijmeni->Text().trimmed();
        if (Surname.isEmpty()) {
            Say(Tr(QStringLiteral("Vyplňte příjmení, bez něj osobu nelze uložit.")), mtWarning);
            Prijmeni->SetFocus();
            return false;
        }
        if (Jmeno->Text().trimmed().isEmpty()) {
            Say(Tr(QStringLiteral("Vyplňte jméno, bez něj osobu nelze uložit.")), mtWarning);
            Jmeno->SetFocus();
            return false;
        }
        // A date the picker cannot read is not sent as an empty one: the user typed a date and
        // would lose it without a word. The picker keeps the typed text; it is selected to be
        // corrected.
        if (!Narozen->EditTextIsValid()) {
            const QString Typed = Narozen->EditText();
            Say(Tr(QStringLiteral("Datum narození „%s“ není platné datum. Opravte je, nebo pole vymažte."), QStringList{Typed.trimmed()}),
                mtWarning);
            Narozen->SetFocus();
            Narozen->SelectAll();
            return false;
        }
        if (HWND Main = Application->MainFormHandle())
            ::SendMessage(Main, cWmDmCreate, WPARAM(static_cast<TObject *>(Exec)), 0);
        TZpParams *P = Exec->Params();
        P->Clear();
        P->CreateParam(ftWideString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("Demo_Osoba"));
        const bool Update = SavedId > 0;
        P->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(Update ? 32 : 16);
        P->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsInteger(0);
        P->CreateParam(ftWideString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetAsString(QString());
        P->CreateParam(ftInteger, QStringLiteral("QUERY_LASTID"), ptInputOutput)->SetAsInteger(-1);
        P->CreateParam(ftInteger, QStringLiteral("QUERY_AFFECTED_ROWS"), ptInputOutput)->SetAsInteger(-1);
        if (Update)
            P->CreateParam(ftInteger, QStringLiteral("ID"), ptInput)->SetAsInteger(int(SavedId));
        P->CreateParam(ftWideString, QStringLiteral("PRIJMENI"), ptInput)->SetAsString(Surname);
        P->CreateParam(ftWideString, QStringLiteral("JMENO"), ptInput)->SetAsString(Jmeno->Text().trimmed());
        // The date alone, or NULL when the field is empty (not day zero of the calendar).
        TZpParam *Born = P->CreateParam(ftDateTime, QStringLiteral("NAROZEN"), ptInput);
        if (VarIsNull(Narozen->ValueAsDateTime()) || VarIsEmpty(Narozen->ValueAsDateTime()))
            Born->Clear();
        else
            Born->SetAsDateTime(Narozen->GetDate());
        P->CreateParam(ftWideString, QStringLiteral("OBOR"), ptInput)->SetAsString(Obor->Text());
        P->CreateParam(ftInteger, QStringLiteral("ROCNIK"), ptInput)->SetAsInteger(Rocnik->ItemIndex() + 1);
        P->CreateParam(ftInteger, QStringLiteral("AKTIVNI"), ptInput)->SetAsInteger(Aktivni->Checked() ? 1 : 0);
        // The note's lines as the user wrote them, without a break after the last one.
        QString Note = Poznamka->Lines()->Text();
        if (Note.endsWith(QLatin1String("\r\n")))
            Note.chop(2);
        P->CreateParam(ftWideString, QStringLiteral("POZNAMKA"), ptInput)->SetAsString(Note);
        Exec->Execute();
        const int Result = P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
        if (Result != 0) {
            Say(Tr(QStringLiteral("Osobu se nepodařilo uložit: ")) + P->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString(),
                mtError);
            return false;
        }
        if (Update && P->ParamByName(QStringLiteral("QUERY_AFFECTED_ROWS"))->AsInteger() == 0) {
            // Someone deleted the row meanwhile: the next save inserts the person anew.
            SavedId = 0;
            Say(QStringLiteral("Osobu se nepodařilo uložit: v databázi už není, mezitím ji někdo smazal. "
                               "Dalším uložením ji vložíte znovu."),
                mtError);
            return false;
        }
        if (!Update)
            SavedId = P->ParamByName(QStringLiteral("QUERY_LASTID"))->AsInteger();
        FceCMD(cs_cmdAppDebugAddToLog, QStringLiteral("exDemoForm: osoba %1 uložena").arg(Surname));
        Kept();
        Say(Tr(QStringLiteral("Osoba %s je uložena."), QStringList{Surname}), mtInformation);
        return true;
    }

    TRudeIOExecServerMethod *Exec;
    TRudeIOServerMethodDataSet *Obory;
    // The row of the person on the form, once saved (0: not saved yet).
    qint64 SavedId = 0;
    // What the form showed after the last save or "New".
    QString Unchanged;
    TZpEdit *Prijmeni = nullptr, *Jmeno = nullptr;
    TZpDateTimePicker *Narozen = nullptr;
    TZpComboBox *Obor = nullptr;
    TZpRadioGroup *Rocnik = nullptr;
    TZpCheckBox *Aktivni = nullptr;
    TZpMemo *Poznamka = nullptr;
    TZpScrollBox *Fields = nullptr;
};

} // namespace

ZP_MODULE_ENTRY_POINTS(TDemoFormFrame, 0)

/*
 * Holds the translation sentences of one library and language, loads them from the server and
 * applies them to control trees and message texts. NactiPrekladyZDB fills the owned list; lookups
 * go through an index that is rebuilt on demand after KeysChanged, and a generation counter tells
 * cached lookups to look again. PrelozWinControl walks components and windowed children and
 * applies the sentences found under form and component name, while PrelozKonstantu finds texts by
 * name or by source. In scan mode both hand new or changed texts to VetaDoDB. The language and
 * library name must be set before loading, since the query uses both.
 */
#include "program/language/Lng.h"

#include "program/startup/ZephroHost.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/StringList.h"
#include "platform/TypInfo.h"

#include <QPointer>

#include <typeinfo>

namespace {

const QString cCestina = QStringLiteral("cs");
const QString cLngZephroLib = QStringLiteral("Zephro");
const QString cLngFormMainZephro = QStringLiteral("FormMainZephro");
// The separator of "name¦text" lines.
const QChar cLngSeparator = QChar(0x00A6);

// Call this only inside a catch handler: the bare throw raises the current exception again so that
// its type can be sorted out, and without one it would end the program. For a type outside both
// hierarchies Message is left as the caller passed it.
void LngDescribeCurrentException(QString &ClassName, QString &Message)
{
    try {
        throw;
    } catch (const Exception &E) {
        ClassName = TClass(typeid(E)).ClassName();
        Message = E.Message;
    } catch (const std::exception &E) {
        ClassName = TClass(typeid(E)).ClassName();
        Message = QString::fromLocal8Bit(E.what());
    } catch (...) {
        ClassName = QStringLiteral("Exception");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TLngVeta

void TLngVeta::Clear()
{
    FVlastnosti.clear();
    VetaOriginalID.clear();
    Konstanta = false;
    FormFrame.clear();
    Komponenta.clear();
    Trida.clear();
    NazevProperty.clear();
    TxtOriginal.clear();
    TxtPrelozeno.clear();
    Ignorovat = false;
}

void TLngVeta::NovaVlastnost(const QString &APropName, const QString &APropValue)
{
    FVlastnosti.push_back({APropName, APropValue});
}

QString TLngVeta::Vlastnosti() const
{
    QString Result;
    for (const TVlastnost &V : FVlastnosti)
        Result += V.Nazev + u'=' + V.Hodnota + u';';
    return Result;
}

void TLngVeta::SetVlastnosti(const QString &Value)
{
    FVlastnosti.clear();
    qsizetype Start = 0;
    // With "Width=80;Hint;x" the parts are "Width=80" and "Hint": the first gives the pair Width
    // and 80, the second has Eq -1, so mid(0) takes it whole as the value. No semicolon follows
    // "x", so the loop ends before it. An empty part still adds an empty pair.
    for (qsizetype End = Value.indexOf(u';'); End >= 0; End = Value.indexOf(u';', Start)) {
        const QString Part = Value.mid(Start, End - Start).trimmed();
        Start = End + 1;
        // Without "=" the name is empty and the whole part is the value.
        const qsizetype Eq = Part.indexOf(u'=');
        FVlastnosti.push_back({Eq < 0 ? QString() : Part.left(Eq), Part.mid(Eq + 1).trimmed()});
    }
}

// ---------------------------------------------------------------------------------------------
// TLng: the list and its index

TLng::TLng() : Fdm(new TdmZpFrame(nullptr)) {}

TLng::~TLng()
{
    DMCloseFreeAndNil(Fdm);
    Clear();
}

int TLng::IndexOf(const TLngVeta *Veta) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Veta)
            return int(i);
    return -1;
}

TLngVeta *TLng::Add(std::unique_ptr<TLngVeta> Veta)
{
    TLngVeta *V = Veta.get();
    FItems.push_back(std::move(Veta));
    // Appended last, it comes last in every bucket: the index stays in list order.
    if (FIndexValid)
        IndexAdd(V);
    // The generation moves on even when the index was extended in place, because an insertion can
    // move hash entries and a TFormLookup holds a pointer to one.
    ++FIndexGeneration;
    return V;
}

void TLng::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    FItems.erase(FItems.begin() + Index);
    // The index still points at the erased sentence, so it must not be used again before a
    // rebuild.
    KeysChanged();
}

void TLng::Clear()
{
    FItems.clear();
    FIndex = TIndex();
    // An empty index is exact for an empty list, so the next lookup needs no rebuild.
    FIndexValid = true;
    ++FIndexGeneration;
}

// Constants keep only the first sentence for a key, hence the contains checks before each
// insertion; component sentences are all kept, as one component can have several. Sentences must
// be passed in list order for "first" to mean first in the list.
void TLng::IndexAdd(TLngVeta *Veta)
{
    if (Veta->Konstanta) {
        if (!FIndex.Named.contains(Veta->Komponenta))
            FIndex.Named.insert(Veta->Komponenta, Veta);
        if (!FIndex.Texts.contains(Veta->TxtOriginal))
            FIndex.Texts.insert(Veta->TxtOriginal, Veta);
    } else {
        FIndex.Components[Veta->FormFrame][Veta->Komponenta].push_back(Veta);
    }
}

// The returned reference and the pointers inside it hold only until the list or its keys change.
// Changes merely mark the index stale, so a run of them costs one rebuild at the next lookup.
const TLng::TIndex &TLng::Index()
{
    if (!FIndexValid) {
        FIndex = TIndex();
        for (const auto &V : FItems)
            IndexAdd(V.get());
        FIndexValid = true;
        ++FIndexGeneration;
    }
    return FIndex;
}

TLng::TSentences TLng::ComponentSentences(const QString &FormFrame, const QString &Komponenta)
{
    TSentences Result;
    const TIndex &I = Index();
    const auto Form = I.Components.constFind(FormFrame);
    if (Form == I.Components.cend())
        return Result;
    const auto Comp = Form->constFind(Komponenta);
    if (Comp != Form->cend())
        Result.append(Comp->data(), qsizetype(Comp->size()));
    return Result;
}

// Saves looking the form up again for each component of a walk. A form without sentences is
// remembered as well, as a null Sentences with Looked set.
TLng::TSentences TLng::ComponentSentences(TFormLookup &Form, const QString &Komponenta)
{
    if (!Form.Looked || Form.Generation != FIndexGeneration || !FIndexValid) {
        // Index() must run before the generation is read, because a rebuild raises it; the older
        // number would make the next call look again for nothing.
        const TIndex &I = Index();
        const auto Found = I.Components.constFind(Form.FormFrame);
        Form.Sentences = Found == I.Components.cend() ? nullptr : &Found.value();
        Form.Generation = FIndexGeneration;
        Form.Looked = true;
    }
    TSentences Result;
    if (!Form.Sentences)
        return Result;
    const auto Comp = Form.Sentences->constFind(Komponenta);
    if (Comp != Form.Sentences->cend())
        Result.append(Comp->data(), qsizetype(Comp->size()));
    return Result;
}

// AComponent must not be null, as typeid needs an object to find the dynamic class. The returned
// reference points into the hash, so do not keep it across a call that may add another class.
TLng::TClassFacts &TLng::FactsOf(const TComponent *AComponent)
{
    static const QStringList cExcluded{QStringLiteral("TZpBevel"), QStringLiteral("TBevel"),
                                       QStringLiteral("TActionList"), QStringLiteral("TAction"),
                                       QStringLiteral("TChart")};
    // Stored property pointers are dropped as soon as the set of published properties has a new
    // generation; a class is then examined afresh at its next use.
    if (const std::uint64_t G = PublishedPropsGeneration(); G != FClassFactsGeneration) {
        FClassFacts.clear();
        FClassFactsGeneration = G;
    }
    const std::type_info *Type = &typeid(*AComponent);
    auto It = FClassFacts.find(Type);
    if (It == FClassFacts.end()) {
        It = FClassFacts.insert(Type, TClassFacts());
        It->Excluded = cExcluded.contains(AComponent->ClassType().ClassName());
        It->WinControl = dynamic_cast<const TWinControl *>(AComponent) != nullptr;
        It->TranslateType = GetPropInfo(AComponent, QStringLiteral("TranslateType"));
    }
    return *It;
}

PPropInfo TLng::PropOf(const TComponent *AComponent, const QString &Name)
{
    TClassFacts &Facts = FactsOf(AComponent);
    for (const auto &[Known, Info] : Facts.Props)
        if (Known == Name)
            return Info;
    // A property that the class lacks is stored as nullptr too, so the failed search is not
    // repeated.
    return Facts.Props.emplace_back(Name, GetPropInfo(AComponent, Name)).second;
}

TLngVeta *TLng::FirstNamed(const QString &Nazev)
{
    return Index().Named.value(Nazev, nullptr);
}

TLngVeta *TLng::FirstText(const QString &Text)
{
    return Index().Texts.value(Text, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Language and loading

void TLng::SetJazyk(const QString &AJazyk)
{
    // "en-US" and "en-GB" both become "en", so switching between them keeps the table. A real
    // change leaves it empty until NactiPrekladyZDB is called.
    const QString Code = AJazyk.left(2);
    if (Code == FJazyk)
        return;
    FJazyk = Code;
    FCestina = Code == cCestina;
    Clear();
}

void TLng::NactiPrekladyZDB()
{
    if (!FastQueryOpen(Fdm, QStringLiteral("Zephro_Preklady_Modul_1"), qaView,
                       {Variant("MODUL_LIBNAME"), Variant(FLibName), Variant("KOD_JAZYKA"), Variant(FJazyk)}, QString(),
                       cFetchAll, true) ||
        !DMCheck(Fdm))
        return;
    // Cleared only after the query and its check have succeeded, so that a failure leaves the old
    // sentences in use.
    Clear();
    TRudeIOServerMethodDataSet *Rows = Fdm->smResultSet;
    // The count is held at zero or above before the cast, since a negative one would turn into a
    // huge unsigned size.
    FItems.reserve(std::size_t(std::max(0, Rows->RecordCount())));
    for (Rows->First(); !Rows->Eof(); Rows->Next()) {
        auto V = std::make_unique<TLngVeta>();
        V->VetaOriginalID = GetStrField(Fdm, QStringLiteral("jazyk_original_id"), QString());
        V->FormFrame = GetStrField(Fdm, QStringLiteral("formframe"), QString());
        V->Komponenta = GetStrField(Fdm, QStringLiteral("komponenta"), QString());
        V->Trida = GetStrField(Fdm, QStringLiteral("trida_komponenty"), QString());
        // The flag follows from the empty class and has to be set before Add, which chooses
        // between the constant and component indexes by it.
        V->Konstanta = V->Trida.isEmpty();
        V->NazevProperty = GetStrField(Fdm, QStringLiteral("parametr"), QString());
        V->TxtOriginal = GetStrField(Fdm, QStringLiteral("original"), QString());
        V->TxtPrelozeno = GetStrField(Fdm, QStringLiteral("preklad"), QString());
        V->Ignorovat = GetIntField(Fdm, QStringLiteral("ignorovat"), -1) == 1;
        V->SetVlastnosti(GetStrField(Fdm, QStringLiteral("vlastnost"), QString()));
        Add(std::move(V));
    }
    // The sentences are the table's now; the rows need not stay in memory twice.
    Rows->Close();
}

// ---------------------------------------------------------------------------------------------
// Walking a control tree

QString TLng::TrimFormFrameName(const QString &AName)
{
    if (!AName.contains(u'_'))
        return AName;
    qsizetype i = AName.size() - 1;
    while (i >= 0 && AName[i] >= u'0' && AName[i] <= u'9')
        --i;
    // For "FormA_12" the scan passes the digits at 7 and 6 and stops at the underscore at 5, so
    // left(5) gives "FormA". In "Form_" it stops at once on the last character, and the second
    // condition keeps the name whole.
    if (i >= 0 && i < AName.size() - 1 && AName[i] == u'_')
        return AName.left(i);
    return AName;
}

TTranslateType LngTranslateTypeOf(TComponent *AComponent)
{
    PPropInfo P = GetPropInfo(AComponent, QStringLiteral("TranslateType"));
    return P ? TTranslateType(GetOrdProp(AComponent, P)) : trAll;
}

bool TLng::ChciPrekladatTutoKomponentu(TComponent *AComponent)
{
    if (!AComponent)
        return false;
    const TClassFacts &Facts = FactsOf(AComponent);
    if (Facts.Excluded)
        return false;
    // A component without TranslateType passes this test; one whose property has no getter, or
    // whose getter throws, is left untranslated instead of ending the walk.
    try {
        // Facts hold the properties of the component's own class: their accessors apply directly.
        if (PPropInfo P = Facts.TranslateType; P && (!P->GetOrd || P->GetOrd(AComponent) == trNone))
            return false;
    } catch (...) {
        return false;
    }
    return !AComponent->Name().isEmpty();
}

void TLng::ThrowWalkError()
{
    QString ClassName, Message;
    LngDescribeCurrentException(ClassName, Message);
    throw ELng(QStringLiteral("Chyba prekladu -> %1 - %2").arg(ClassName, Message));
}

void TLng::ThrowItemError(const QString &Komponenta)
{
    QString ClassName, Message;
    LngDescribeCurrentException(ClassName, Message);
    throw ELng(QStringLiteral("Chyba prekladu -> %1 - %2, %3").arg(Komponenta, ClassName, Message));
}

// Works out which form name and module apply to this control, applies the sentences to its
// components, then calls itself for the windowed children with those values. A nested frame or
// form thereby switches the form name for everything below it.
void TLng::PrelozWinControl(TWinControl *WinControl, const QString &ModulLibName, const QString &FormFrame,
                            TTranslateModul TranslateModule)
{
    // A control that goes while the walk runs (a handler of the hand-over may free it) is let be.
    QPointer<TWinControl> Control(WinControl);
    if (!Control || Control->ComponentState().Contains(csDestroying))
        return;
    QString CurrentFormFrame = FormFrame;
    TTranslateModul Module = TranslateModule;
    // The Zp types are tested before the plain ones because they also supply their own module;
    // plain frames and forms change only the form name and keep the caller's module. Any other
    // control keeps both.
    if (auto *ZpFrame = dynamic_cast<TZpFrame *>(WinControl)) {
        // A module frame inside the main window has a table of its own.
        if (FormFrame == cLngFormMainZephro)
            return;
        CurrentFormFrame = TrimFormFrameName(ZpFrame->Name());
        Module = ZpFrame->TranslateModul();
    } else if (dynamic_cast<TCustomFrame *>(WinControl)) {
        if (FormFrame == cLngFormMainZephro)
            return;
        CurrentFormFrame = TrimFormFrameName(WinControl->Name());
    } else if (auto *ZpForm = dynamic_cast<TZpForm *>(WinControl)) {
        CurrentFormFrame = TrimFormFrameName(ZpForm->Name());
        Module = ZpForm->TranslateModul();
    } else if (dynamic_cast<TCustomForm *>(WinControl)) {
        CurrentFormFrame = TrimFormFrameName(WinControl->Name());
    }
    // An empty library name marks the outermost call. The recursion passes LibName on, so with
    // FLibName set the nested calls do not count as outermost.
    const bool TopLevel = ModulLibName.isEmpty();
    const QString LibName = TopLevel ? FLibName : ModulLibName;

    try {
        // The program's table serves the trmZephro and trmGlobal modules, a module library's table
        // only trmAuto.
        const bool Serves = FLibName == cLngZephroLib ? (Module == trmZephro || Module == trmGlobal) : Module == trmAuto;
        if (Serves) {
            TFormLookup Form;
            Form.FormFrame = CurrentFormFrame;
            // Only the outermost control is applied itself here; a nested call handles just the
            // components of its control.
            if (TopLevel && Control->ComponentCount() > 0)
                PrelozKomponentu(Control, Form);
            // Control and its count are read again on each round, because applying a sentence may
            // free the control or shorten its component list.
            for (int i = 0; Control && i < Control->ComponentCount(); ++i)
                PrelozKomponentu(Control->Components(i), Form);
        } else if (const HWND Main = ZephroMainForm()) {
            // Without a main window the control is passed over, but its children are still walked
            // below.
            ZpSendObjectMessage(Main, WM_ZP_TRANSLATE_OBJECT, Control.data());
        }
        if (Control) {
            // The children are collected before any is translated, since translating one may
            // change the child list. A child freed meanwhile reads as null and is skipped.
            std::vector<QPointer<TWinControl>> Children;
            Children.reserve(std::size_t(Control->ControlCount()));
            // The cached WinControl fact comes from a dynamic_cast on the same class, which is
            // what makes the static_cast valid.
            for (int i = 0; i < Control->ControlCount(); ++i)
                if (TControl *Child = Control->Controls(i); FactsOf(Child).WinControl)
                    Children.emplace_back(static_cast<TWinControl *>(Child));
            for (const QPointer<TWinControl> &Child : Children)
                if (Child)
                    PrelozWinControl(Child, LibName, CurrentFormFrame, Module);
        }
        // Recorded only once the whole tree is done: PrelozKomponentu needs the language of the
        // previous walk to know whether the texts it meets are still Czech. A walk that fails
        // leaves the old value.
        if (TopLevel)
            SetPosledniPouzityJazyk(FJazyk);
    } catch (...) {
        ThrowWalkError();
    }
}

void TLng::PrelozKomponentu(TComponent *AComponent, TFormLookup &Form)
{
    if (!ChciPrekladatTutoKomponentu(AComponent))
        return;
    // The copy keeps the walk to the sentences there were before it wrote any.
    const TSentences Sentences = ComponentSentences(Form, AComponent->Name());
    // Texts count as Czech sources only if the last completed walk was in Czech; after another
    // language the controls show translations, which must not be registered as originals.
    const bool Scan = Registruje() && FPosledniCestina;
    for (TLngVeta *Veta : Sentences) {
        const QString NewSource = NastavText(AComponent, Veta);
        if (!Scan)
            continue;
        const QString NewProps = KontrolaVlastnosti(AComponent, Veta);
        if (NewSource.isEmpty() && NewProps.isEmpty())
            continue;
        // TxtOriginal is an index key for constants only, so changing it on a component's sentence
        // needs no KeysChanged.
        if (!NewSource.isEmpty())
            Veta->TxtOriginal = NewSource;
        if (!NewProps.isEmpty())
            Veta->SetVlastnosti(NewProps);
        VetaDoDB(Veta);
    }
    if (!Scan)
        return;
    // A template with the form, name and class, from which the sentences for new texts are made. A
    // component without sentences is registered in full, a known one is only checked for new
    // items.
    TLngVeta Temp;
    Temp.FormFrame = Form.FormFrame;
    Temp.Komponenta = AComponent->Name();
    Temp.Trida = AComponent->ClassType().ClassName();
    if (Sentences.isEmpty())
        PridejKomponentu(AComponent, &Temp);
    else
        ZkontrolujKomponentu(AComponent, &Temp);
}

// ---------------------------------------------------------------------------------------------
// Constants

QString TLng::PrelozKonstantu(const QString &Nazev, const QString &PuvodniText)
{
    // In Czech the text passed in is already the result, so the table is consulted only when
    // scanning.
    if (FCestina && !FNoveDoDB)
        return PuvodniText;
    if (Nazev.isEmpty())
        return PrelozKonstantu(PuvodniText);
    QString Result = PuvodniText;
    TLngVeta *Found = FirstNamed(Nazev);
    // An empty PuvodniText means that the caller knows only the name, so it does not count as a
    // change.
    const bool Changed = Found && !PuvodniText.isEmpty() && PuvodniText != Found->TxtOriginal;
    // With the source "Ulozit" stored as "Save", passing "Ulozit" or an empty text gives "Save".
    // Passing "Ulozit vse" returns that text itself, because the stored translation belongs to the
    // old source. In Czech, or without a translation, the stored source is returned.
    if (Found && !Changed)
        Result = !FCestina && !Found->TxtPrelozeno.isEmpty() ? Found->TxtPrelozeno : Found->TxtOriginal;
    if (Registruje() && (!Found || Changed)) {
        TLngVeta Temp;
        Temp.Konstanta = true;
        Temp.Komponenta = Nazev;
        Temp.TxtOriginal = PuvodniText;
        if (Changed) {
            Found->TxtOriginal = PuvodniText;
            // The source text of a constant is a key of the Texts index, so the index has to be
            // rebuilt.
            KeysChanged();
            // The id marks the sentence as known to the server, so VetaDoDB updates it instead of
            // inserting a second one.
            Temp.VetaOriginalID = Found->VetaOriginalID;
        }
        VetaDoDB(&Temp);
    }
    return Result;
}

QString TLng::PrelozKonstantu(const QString &PuvodniText)
{
    if ((FCestina && !FNoveDoDB) || PuvodniText.trimmed().isEmpty())
        return PuvodniText;
    // The search covers named constants too, and the first in list order with this source decides.
    if (TLngVeta *Found = FirstText(PuvodniText))
        return Found->TxtPrelozeno.isEmpty() ? PuvodniText : Found->TxtPrelozeno;
    if (Registruje()) {
        TLngVeta Temp;
        Temp.Konstanta = true;
        Temp.TxtOriginal = PuvodniText;
        VetaDoDB(&Temp);
    }
    return PuvodniText;
}

void TLng::PrelozeneKonstanty(TStringList *Text)
{
    if (!Text)
        return;
    Text->SetNameValueSeparator(cLngSeparator);
    Text->Clear();
    // A constant without a translation still gets its line, with nothing after the separator.
    for (const auto &V : FItems)
        if (V->Konstanta && !V->Komponenta.isEmpty())
            Text->Add(V->Komponenta + cLngSeparator + V->TxtPrelozeno);
}

void TLng::HromadneVlozeniKonstant(TStringList *Text)
{
    if (!Text)
        return;
    Text->SetNameValueSeparator(cLngSeparator);
    for (int i = 0; i < Text->Count(); ++i) {
        const QString Line = Text->Strings(i);
        const qsizetype Sep = Line.indexOf(cLngSeparator);
        // The result is dropped, as the call matters only for registering in scan mode. "cAno¦Ano"
        // passes "cAno" and "Ano"; a line without a separator passes a name and an empty text.
        // Only the first separator splits, so later ones stay in the text.
        PrelozKonstantu(Sep < 0 ? Line : Line.left(Sep), Sep < 0 ? QString() : Line.mid(Sep + 1));
    }
}

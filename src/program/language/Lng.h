#pragma once
// The translation engine. Every form, frame and message is designed in Czech; a TLng holds the
// translation sentences of one library (the program "Zephro" or one module library) in one
// language, loads them from the server, applies them to a form or frame and everything on it, and
// translates message texts ("constants"). In scan mode (NoveDoDB) it also registers on the server
// the Czech texts that the server does not know yet and reports changed ones (LngScan.cpp).
//
// Sentences are kept in list order; the lookups go through an index per key that answers the
// first sentence in list order, as a walk of the list would.
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/TypInfo.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class TCoolColumn;
class TCoolColumns;
class TStringList;
class TWinControl;
class TdmZpFrame;

// One name/value pair of a sentence's property string.
struct TVlastnost
{
    QString Nazev;
    QString Hodnota;
};

// One translation sentence.
class TLngVeta : public TObject
{
    ZP_CLASSNAME(TLngVeta)
public:
    TLngVeta() = default;
    ~TLngVeta() override { Clear(); }

    // Every text empty, both flags false, no pairs.
    void Clear();
    // Appends a pair at the end (an existing pair of that name stays).
    void NovaVlastnost(const QString &APropName, const QString &APropValue);
    // The pairs as "name=value;" each, in order.
    QString Vlastnosti() const;
    // Takes the pairs from a property string: each part up to a ";" (trimmed) is one pair, split
    // at its first "=" (no "=": an empty name and the part as the value); the value is trimmed;
    // text after the last ";" is dropped.
    void SetVlastnosti(const QString &Value);
    const std::vector<TVlastnost> &Pairs() const { return FVlastnosti; }

    // The server's id of the Czech source text ("jazyk_original_id"); empty when the server does not
    // know the sentence, "-1" while its insertion runs.
    QString VetaOriginalID;
    // A message text, not a component's property.
    bool Konstanta = false;
    // The form or frame that owns the component, without its numeric suffix.
    QString FormFrame;
    // The component's name; for a constant its name (may be empty).
    QString Komponenta;
    // The component's class; empty for a constant.
    QString Trida;
    // The property path: a published property's name or an item path (Items..., Columns..., Tabs...).
    QString NazevProperty;
    QString TxtOriginal;
    // The translation into the table's language; may be empty.
    QString TxtPrelozeno;
    // The server's ignore flag, kept with the sentence.
    bool Ignorovat = false;

private:
    std::vector<TVlastnost> FVlastnosti;
};

// The engine's failures: "Chyba prekladu -> <class> - <message>" from a walk, "Chyba prekladu ->
// <component> - <class>, <message>" from an item sentence or the scan.
ZP_DECLARE_EXCEPTION(ELng, Exception);

class TLng : public TObject
{
    ZP_CLASSNAME(TLng)
public:
    // An empty table in Czech, scan mode off, with its own query data module.
    TLng();
    // The data module is closed and freed, then the sentences.
    ~TLng() override;

    // ---- the list of sentences (owned)
    int Count() const { return int(FItems.size()); }
    TLngVeta *Items(int Index) const { return FItems.at(std::size_t(Index)).get(); }
    int IndexOf(const TLngVeta *Veta) const;
    TLngVeta *Add(std::unique_ptr<TLngVeta> Veta);
    void Delete(int Index);
    void Clear();
    // Who changes a listed sentence's keys in place (FormFrame, Komponenta, Konstanta, a
    // constant's TxtOriginal) tells the table, which then indexes anew.
    void KeysChanged()
    {
        FIndexValid = false;
        ++FIndexGeneration;
    }

    // ---- state
    const QString &PosledniPouzityJazyk() const { return FPosledniPouzityJazyk; }
    void SetPosledniPouzityJazyk(const QString &Value)
    {
        FPosledniPouzityJazyk = Value;
        FPosledniCestina = Value == QLatin1String("cs");
    }
    bool NoveDoDB() const { return FNoveDoDB; }
    void SetNoveDoDB(bool Value) { FNoveDoDB = Value; }
    const QString &Jazyk() const { return FJazyk; }
    // The first two characters of the code (all of a shorter one); another language empties the
    // table, the same one keeps it.
    void SetJazyk(const QString &AJazyk);
    const QString &LibName() const { return FLibName; }
    void SetLibName(const QString &Value) { FLibName = Value; }
    TdmZpFrame *dm() const { return Fdm; }

    // ---- translating
    // The sentences of LibName in Jazyk from the server ("Zephro_Preklady_Modul_1"); they replace
    // the table only when the query and its result set are good, else the table stays.
    void NactiPrekladyZDB();
    // Translates the control, its components and its windowed child controls. Callers pass an
    // empty ModulLibName and FormFrame and trmAuto; the walk passes its own down. A control this
    // table does not serve goes to the main window (WM_APP+35), its children are walked still.
    // Any failure comes out as ELng, wrapped once per level of the walk.
    void PrelozWinControl(TWinControl *WinControl, const QString &ModulLibName, const QString &FormFrame,
                          TTranslateModul TranslateModule);
    // The translation of a named constant (an empty name: of the text); in scan mode a new or
    // changed one is registered.
    QString PrelozKonstantu(const QString &Nazev, const QString &PuvodniText);
    // The translation of a text by its Czech source; in scan mode a new one is registered.
    QString PrelozKonstantu(const QString &PuvodniText);
    // The list becomes one line "name¦translation" per named constant (nothing for nullptr).
    void PrelozeneKonstanty(TStringList *Text);
    // Each "name¦Czech text" line through the named PrelozKonstantu (nothing for nullptr).
    void HromadneVlozeniKonstant(TStringList *Text);

    // Not an excluded class, TranslateType not trNone (readable), and a name.
    bool ChciPrekladatTutoKomponentu(TComponent *AComponent);
    // A trailing "_" and digits cut off: FormA_12 → FormA; Form_X, Form_ and Form12 stay.
    static QString TrimFormFrameName(const QString &AName);
    // Applies one sentence to the component; the target's text when it is a new Czech source
    // (empty when not, or when no target was found).
    QString NastavText(TComponent *AComponent, TLngVeta *AVeta);

    // ---- scan mode (LngScan.cpp)
    // Inserts a new sentence (the table gains a copy, which keeps the server's id) or updates a
    // known one and marks it changed; nothing outside scan mode or for an empty text.
    void VetaDoDB(TLngVeta *AVeta);
    // Appends the pairs of one layout property (Width, Height, ImageIndex, LabelInfo, CaptionInfo,
    // Caption2Info, HTMLEnabled, WordWrap) of the component.
    void PridejVlastnostVety(TComponent *AComponent, TLngVeta *AVeta, const QString &AVlastnost);
    // Registers a component that has no sentence; AVeta carries its form, name and class.
    void PridejKomponentu(TComponent *AComponent, TLngVeta *AVeta);
    void PridejProperty(TComponent *AComponent, TLngVeta *AVeta, const QString &AProperty);
    // Registers the items (Items, Columns, Tabs) of a known component that are new.
    void ZkontrolujKomponentu(TComponent *AComponent, TLngVeta *AVeta);
    void ZkontrolujProperty(TComponent *AComponent, TLngVeta *AVeta, const QString &AProperty);
    bool PropertyUzExistuje(TLngVeta *aVeta);
    // The component's property string when it differs from the sentence's (in Czech only).
    QString KontrolaVlastnosti(TComponent *AComponent, TLngVeta *AVeta);

private:
    using TSentences = QVarLengthArray<TLngVeta *, 8>;
    using TFormSentences = QHash<QString, std::vector<TLngVeta *>>;
    struct TIndex
    {
        // Component sentences by form and component, in list order.
        QHash<QString, TFormSentences> Components;
        // The first constant of each name, and of each source text.
        QHash<QString, TLngVeta *> Named;
        QHash<QString, TLngVeta *> Texts;
    };
    // The sentences of one form as a walk looks them up component by component; taken again
    // whenever the index has changed meanwhile.
    struct TFormLookup
    {
        QString FormFrame;
        const TFormSentences *Sentences = nullptr;
        std::uint64_t Generation = 0;
        bool Looked = false;
    };
    // What the walk asks of a class, kept per class while the published properties stay as they
    // were: whether its name excludes it, and its properties by name (nullptr: none).
    struct TClassFacts
    {
        bool Excluded = false;
        bool WinControl = false;
        PPropInfo TranslateType = nullptr;
        // The few names a class is asked for: a short list beats hashing each name.
        std::vector<std::pair<QString, PPropInfo>> Props;
    };
    const TIndex &Index();
    void IndexAdd(TLngVeta *Veta);
    TSentences ComponentSentences(const QString &FormFrame, const QString &Komponenta);
    TSentences ComponentSentences(TFormLookup &Form, const QString &Komponenta);
    TLngVeta *FirstNamed(const QString &Nazev);
    TLngVeta *FirstText(const QString &Text);
    TClassFacts &FactsOf(const TComponent *AComponent);
    PPropInfo PropOf(const TComponent *AComponent, const QString &Name);

    void PrelozKomponentu(TComponent *AComponent, TFormLookup &Form);
    // The new Czech source and the value to show for a target whose text is Current.
    QString NewSource(const QString &Current, const TLngVeta *AVeta) const;
    QString ValueToShow(const TLngVeta *AVeta, const QString &NewSrc) const;
    QString SetTarget(const QString &Current, const TLngVeta *AVeta, const std::function<void(const QString &)> &Set);
    QString NastavColumns(TComponent *AComponent, TLngVeta *AVeta);
    QString NastavTabs(TComponent *AComponent, TLngVeta *AVeta);
    QString NastavItems(TComponent *AComponent, TLngVeta *AVeta);
    QString NastavProperty(TComponent *AComponent, TLngVeta *AVeta);

    // The item sentences of Items, Columns or Tabs (or of a plain string property), each made
    // from AVeta and handed to Emit.
    void MakeSentences(TComponent *AComponent, TLngVeta *AVeta, const QString &AProperty,
                       const std::function<void(TLngVeta &)> &Emit);
    void AddLayoutPairs(TComponent *AComponent, TLngVeta *AVeta);
    // Inside a handler: the exception being handled, as the walk's ELng or an item's.
    [[noreturn]] static void ThrowWalkError();
    [[noreturn]] static void ThrowItemError(const QString &Komponenta);

    std::vector<std::unique_ptr<TLngVeta>> FItems;
    TIndex FIndex;
    bool FIndexValid = true;
    std::uint64_t FIndexGeneration = 0;
    QHash<const std::type_info *, TClassFacts> FClassFacts;
    std::uint64_t FClassFactsGeneration = 0;

    QString FPosledniPouzityJazyk;
    TdmZpFrame *Fdm = nullptr;
    bool FNoveDoDB = false;
    QString FJazyk = QStringLiteral("cs");
    QString FLibName;
    // Jazyk and PosledniPouzityJazyk are Czech (asked for every sentence).
    bool FCestina = true;
    bool FPosledniCestina = false;
    // A write to the server is under way: the query client's own texts about it (a refusal's
    // message box) are translated but neither compared nor written, or a refused write would beget
    // another; a change met meanwhile stays unnoticed until a later call finds it.
    bool FZapisuje = false;
    // New and changed texts are registered now.
    bool Registruje() const { return FNoveDoDB && !FZapisuje; }
};

// The translation mode of a component: its published TranslateType, trAll without one.
TTranslateType LngTranslateTypeOf(TComponent *AComponent);
// The column of a path "Columns[id](uid)...": the first whose UniqueID is uid or, with uid -1,
// whose collection ID is id; nullptr when none.
TCoolColumn *LngColumnOfPath(TCoolColumns *Columns, const QString &Path);

// The scan side of the translation engine: Czech texts that the server does not know are
// inserted ("Zephro_Preklady_Veta", action Create), changed ones are updated and marked changed
// (action Modify, then "Zephro_Preklady_VetaZmena"). A component sentence carries the layout
// around its text as its property string, for the translator and to notice layout changes.
#include "program/language/Lng.h"

#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/grid/CoolColumn.h"
#include "package/grid/CoolTitle.h"
#include "package/lists/ZpTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "platform/Controls.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/TypInfo.h"
#include "platform/Variants.h"

#include <QScopedValueRollback>

namespace {

const QString cLngVetaQuery = QStringLiteral("Zephro_Preklady_Veta");
const QString cLngVetaZmenaQuery = QStringLiteral("Zephro_Preklady_VetaZmena");

// The user of the writing queries: the server takes its own session's user whatever is sent.
Variant LngXXXUID()
{
    return Variant(static_cast<signed char>(0));
}

// These words end up in the property string that KontrolaVlastnosti compares as text, so another
// spelling would make stored layouts look changed.
QString LngBoolText(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

// "F" and a size in pixels of the screen at 96 DPI.
QString LngDPIText(int Pixels)
{
    return u'F' + FloatToStr(PixDPIWrite(Pixels));
}

// AddLayoutPairs adds the pairs in this order. The property strings are compared as whole texts,
// so a changed list or order can make unchanged layouts differ from the stored ones.
const QStringList &LngLayoutProperties()
{
    static const QStringList List{QStringLiteral("Width"),        QStringLiteral("Height"),
                                  QStringLiteral("ImageIndex"),   QStringLiteral("LabelInfo"),
                                  QStringLiteral("CaptionInfo"),  QStringLiteral("Caption2Info"),
                                  QStringLiteral("HTMLEnabled"),  QStringLiteral("WordWrap")};
    return List;
}

// MakeSentences and KontrolaVlastnosti both add these pairs after the layout pairs; the two have
// to agree for an unchanged column to compare as equal.
void LngAddColumnPairs(TLngVeta &Veta, TCoolColumn *Column)
{
    Veta.NovaVlastnost(QStringLiteral("FieldName"), Column->FieldName());
    Veta.NovaVlastnost(QStringLiteral("FieldWidth"), LngDPIText(Column->Width()));
}

// P must not be nullptr: its kind is read without a test. A property that is not of a class kind
// gives nullptr.
TObject *LngObjectPropOf(TComponent *AComponent, PPropInfo P)
{
    return P->Kind == tkClass ? GetObjectProp(AComponent, P) : nullptr;
}

// Walks the menu depth first and emits caption and hint of an item before its children. An item
// Name with an unnamed third child gives "Items[Name].Caption", "Items[Name].Hint", then
// "Items[Name][2].Caption" and so on. NastavItems reads the same form back, so the two must change
// together. An unnamed item is tied to its position and loses its sentence when items are inserted
// before it.
void LngMenuSentences(TMenuItem *Item, const QString &Prefix, const std::function<void(const QString &, const QString &)> &Emit)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem *Sub = Item->Items(i);
        const QString Path = Prefix + u'[' + (Sub->Name().isEmpty() ? QString::number(i) : Sub->Name()) + u']';
        Emit(QStringLiteral("Items") + Path + QStringLiteral(".Caption"), Sub->Caption());
        Emit(QStringLiteral("Items") + Path + QStringLiteral(".Hint"), Sub->Hint());
        LngMenuSentences(Sub, Path, Emit);
    }
}

} // namespace

// Writes one sentence to the server. Without a VetaOriginalID it is created and a copy of it joins
// the table; with one, its text and property string are updated there. AVeta stays the caller's
// and is not changed.
void TLng::VetaDoDB(TLngVeta *AVeta)
{
    // A sentence needs a text, and a component name unless it is a constant. FZapisuje turns away
    // a call that arrives while another write is waiting for its query; that sentence is dropped,
    // not queued.
    if (!FNoveDoDB || !AVeta || (AVeta->Komponenta.isEmpty() && !AVeta->Konstanta) || AVeta->TxtOriginal.isEmpty() ||
        FZapisuje)
        return;
    // The flag returns to its old value on each way out, also when a query throws; otherwise one
    // failure would stop all later writes.
    const QScopedValueRollback<bool> Zapisuje(FZapisuje, true);
    if (AVeta->VetaOriginalID.isEmpty()) {
        // MakeSentences passes a sentence that lives only during the call, so the table gets its
        // own copy. It is added before the query, with "-1" in place of the id the server has not
        // given yet, and so is already in the table while the query waits.
        auto Copy = std::make_unique<TLngVeta>();
        Copy->VetaOriginalID = QStringLiteral("-1");
        Copy->Konstanta = AVeta->Konstanta;
        Copy->FormFrame = AVeta->FormFrame;
        Copy->Komponenta = AVeta->Komponenta;
        Copy->Trida = AVeta->Trida;
        Copy->NazevProperty = AVeta->NazevProperty;
        Copy->TxtOriginal = AVeta->TxtOriginal;
        Copy->SetVlastnosti(AVeta->Vlastnosti());
        // The table owns the copy from here on; Added is only a pointer to it and may be used
        // again only after IndexOf has found it.
        TLngVeta *Added = Add(std::move(Copy));
        int LastID = 0;
        const int Rows = FastQueryExecWithLastID(
            cLngVetaQuery, qaCreate, LastID,
            {Variant("MODUL_LIBNAME"), Variant(FLibName), Variant("FORMFRAME"), Variant(AVeta->FormFrame),
             Variant("KOMPONENTA"), Variant(AVeta->Komponenta), Variant("TRIDA_KOMPONENTY"), Variant(AVeta->Trida),
             Variant("PARAMETR"), Variant(AVeta->NazevProperty), Variant("HODNOTA"), Variant(AVeta->TxtOriginal),
             Variant("VLASTNOST"), Variant(AVeta->Vlastnosti()), Variant("XXXUID"), LngXXXUID()},
            QString(), true, true);
        // The table may have changed while the query waited: the copy is found again.
        const int At = IndexOf(Added);
        // One row created means success, and the server's number replaces "-1". Any other count
        // takes the copy out again, so no sentence with a provisional id stays behind.
        if (Rows == 1 && At >= 0)
            Added->VetaOriginalID = QString::number(LastID);
        else if (At >= 0)
            Delete(At);
        return;
    }
    const int Rows = FastQueryExec(cLngVetaQuery, qaModify,
                                   {Variant("JAZYK_ORIGINAL_ID"), Variant(AVeta->VetaOriginalID), Variant("HODNOTA"),
                                    Variant(AVeta->TxtOriginal), Variant("VLASTNOST"), Variant(AVeta->Vlastnosti()),
                                    Variant("XXXUID"), LngXXXUID()},
                                   QString(), true, true);
    // The change mark follows only when the update hit exactly one row; a failed or empty update
    // marks nothing.
    if (Rows == 1)
        FastQueryExec(cLngVetaZmenaQuery, qaModify,
                      {Variant("JAZYK_ORIGINAL_ID"), Variant(AVeta->VetaOriginalID), Variant("XXXUID"), LngXXXUID()},
                      QString(), true, true);
}

// Adds the pairs of one layout property to AVeta. A property the component does not publish adds
// nothing, which lets AddLayoutPairs try the same list on any component.
void TLng::PridejVlastnostVety(TComponent *AComponent, TLngVeta *AVeta, const QString &AVlastnost)
{
    try {
        PPropInfo P = GetPropInfo(AComponent, AVlastnost);
        if (!P)
            return;
        if (AVlastnost == QLatin1String("Width") || AVlastnost == QLatin1String("Height")) {
            // Only a control gets a size pair, even if another component publishes a property of
            // that name.
            if (dynamic_cast<TControl *>(AComponent))
                AVeta->NovaVlastnost(AVlastnost, LngDPIText(int(GetOrdProp(AComponent, P))));
        } else if (AVlastnost == QLatin1String("ImageIndex")) {
            const std::int64_t Index = GetOrdProp(AComponent, P);
            // -1 stands for no image, and such a component gets no ImageIndex pair at all.
            if (Index != -1)
                AVeta->NovaVlastnost(AVlastnost, QString::number(Index));
        } else if (AVlastnost == QLatin1String("LabelInfo")) {
            if (auto *L = dynamic_cast<TZpLabeledEditControlLabel *>(LngObjectPropOf(AComponent, P))) {
                // The enum's number is the index into this list, so the order must follow the
                // enum's. A number outside the list gives an empty text, not an error.
                static const QStringList cPositions{QStringLiteral("lpTop"), QStringLiteral("lpLeft"),
                                                   QStringLiteral("lpRight"), QStringLiteral("lpDown")};
                const QString Pre = AVlastnost + u'.';
                AVeta->NovaVlastnost(Pre + QStringLiteral("LabelVisible"), LngBoolText(L->LabelVisible()));
                AVeta->NovaVlastnost(Pre + QStringLiteral("LabelPosition"), cPositions.value(int(L->LabelPosition())));
                AVeta->NovaVlastnost(Pre + QStringLiteral("LabelWidth"), LngDPIText(L->LabelWidth()));
                AVeta->NovaVlastnost(Pre + QStringLiteral("LabelHeight"), LngDPIText(L->LabelHeight()));
                AVeta->NovaVlastnost(Pre + QStringLiteral("HTMLEnabled"), LngBoolText(L->HTMLEnabled()));
            }
        } else if (AVlastnost == QLatin1String("CaptionInfo") || AVlastnost == QLatin1String("Caption2Info")) {
            if (auto *C = dynamic_cast<TZpCaptionedComponentCaption *>(LngObjectPropOf(AComponent, P))) {
                // The translators' names: afFlock for the block alignment, taCenterJustify for the
                // vertical centre.
                static const QStringList cHorz{QStringLiteral("afLeft"), QStringLiteral("afRight"),
                                               QStringLiteral("afCenter"), QStringLiteral("afFlock")};
                static const QStringList cVert{QStringLiteral("taTopJustify"), QStringLiteral("taBottomJustify"),
                                               QStringLiteral("taCenterJustify")};
                const QString Pre = AVlastnost + u'.';
                // As with the label positions, the enum's number picks the name, so both lists
                // depend on the order of their enums.
                AVeta->NovaVlastnost(Pre + QStringLiteral("AlignmentHorz"), cHorz.value(int(C->AlignmentHorz())));
                AVeta->NovaVlastnost(Pre + QStringLiteral("AlignmentVert"), cVert.value(int(C->AlignmentVert())));
                AVeta->NovaVlastnost(Pre + QStringLiteral("HTMLEnabled"), LngBoolText(C->HTMLEnabled()));
            }
        } else if (AVlastnost == QLatin1String("HTMLEnabled") || AVlastnost == QLatin1String("WordWrap")) {
            AVeta->NovaVlastnost(AVlastnost, LngBoolText(GetOrdProp(AComponent, P) != 0));
        }
    } catch (...) {
        ThrowItemError(AVeta->Komponenta);
    }
}

void TLng::AddLayoutPairs(TComponent *AComponent, TLngVeta *AVeta)
{
    for (const QString &Property : LngLayoutProperties())
        PridejVlastnostVety(AComponent, AVeta, Property);
}

// Sends the texts of one component. AVeta serves as the pattern: its form, component, class and
// layout pairs go into each sentence made from it. trNone sends nothing, trAll also takes
// descriptions, help texts and the collections, and any other type takes just the four basic
// texts.
void TLng::PridejKomponentu(TComponent *AComponent, TLngVeta *AVeta)
{
    TTranslateType Type = trAll;
    try {
        Type = LngTranslateTypeOf(AComponent);
    } catch (...) {
        ThrowItemError(AVeta->Komponenta);
    }
    if (Type == trNone)
        return;
    // The pairs must be on AVeta before the first PridejProperty, because MakeSentences copies
    // AVeta's property string into its sentences.
    AddLayoutPairs(AComponent, AVeta);
    static const QStringList cBasic{QStringLiteral("Caption"), QStringLiteral("Caption2"),
                                    QStringLiteral("CaptionText"), QStringLiteral("Hint")};
    static const QStringList cAll = cBasic + QStringList{QStringLiteral("Description"), QStringLiteral("HelpText"),
                                                         QStringLiteral("Items"), QStringLiteral("Columns"),
                                                         QStringLiteral("Tabs")};
    for (const QString &Property : Type == trAll ? cAll : cBasic)
        PridejProperty(AComponent, AVeta, Property);
}

// Turns one property into sentences and hands each to Emit: one for a string property, one or more
// per element for Items, Columns and Tabs. The paths built here are the ones the Nastav methods
// parse, so both sides must keep the same form. The sentence is a local object, and Emit must copy
// what it wants to keep.
void TLng::MakeSentences(TComponent *AComponent, TLngVeta *AVeta, const QString &AProperty,
                         const std::function<void(TLngVeta &)> &Emit)
{
    PPropInfo P = GetPropInfo(AComponent, AProperty);
    if (!P)
        return;
    // Taken once and set afresh on each sentence, so the FieldName and FieldWidth of one column do
    // not carry over to the next.
    const QString BaseProps = AVeta->Vlastnosti();
    auto Make = [&](const QString &Path, const QString &Text, TCoolColumn *Column) {
        TLngVeta Veta;
        Veta.FormFrame = AVeta->FormFrame;
        Veta.Komponenta = AVeta->Komponenta;
        Veta.Trida = AVeta->Trida;
        Veta.SetVlastnosti(BaseProps);
        if (Column)
            LngAddColumnPairs(Veta, Column);
        Veta.NazevProperty = Path;
        Veta.TxtOriginal = Text;
        Emit(Veta);
    };
    if (IsStringKind(P->Kind)) {
        // For a plain text the path is just the property name, which NastavProperty looks up as it
        // stands.
        Make(AProperty, GetStrProp(AComponent, P), nullptr);
        return;
    }
    TObject *Object = LngObjectPropOf(AComponent, P);
    if (!Object)
        return;
    if (AProperty == QLatin1String("Items")) {
        if (auto *Strings = dynamic_cast<TStrings *>(Object)) {
            for (int i = 0; i < Strings->Count(); ++i)
                Make(QStringLiteral("Items.Strings[%1]").arg(i), Strings->Strings(i), nullptr);
        } else if (auto *Menu = dynamic_cast<TMenuItem *>(Object)) {
            LngMenuSentences(Menu, QString(), [&](const QString &Path, const QString &Text) { Make(Path, Text, nullptr); });
        } else if (auto *Nodes = dynamic_cast<TZpTreeNodes *>(Object)) {
            int i = 0;
            // The counter runs over the whole tree in GetNext order, so adding or removing a node
            // shifts the paths of the nodes after it.
            for (TZpTreeNode *Node = Nodes->GetFirstNode(); Node; Node = Node->GetNext(), ++i)
                Make(QStringLiteral("Items[%1].Text").arg(i), Node->Text(), nullptr);
        }
    } else if (AProperty == QLatin1String("Columns")) {
        if (auto *Columns = dynamic_cast<TCoolColumns *>(Object))
            for (int i = 0; i < Columns->Count(); ++i) {
                TCoolColumn *C = Columns->GetColumn(i);
                // A column with ID 3 and UniqueID 17 gives "Columns[3](17)". LngColumnOfPath goes
                // by the 17, so the sentence still finds its column when the ID changes.
                const QString Id = QStringLiteral("Columns[%1](%2)").arg(C->ID()).arg(C->UniqueID());
                Make(Id + QStringLiteral(".Title.Caption"), C->Title()->Caption(), C);
                Make(Id + QStringLiteral(".Hint"), C->Hint(), C);
            }
    } else if (AProperty == QLatin1String("Tabs")) {
        if (auto *Tabs = dynamic_cast<TZpCTabs *>(Object))
            for (int i = 0; i < Tabs->Count(); ++i) {
                TZpCTab *Tab = Tabs->Items(i);
                // If the tab's id has no text, the parentheses stay empty, as in
                // "Tabs[2]().Caption", and NastavTabs then goes by the ID in the brackets.
                Make(QStringLiteral("Tabs[%1](%2).Caption").arg(Tab->ID()).arg(VarToStr(Tab->TabID())), Tab->Caption(),
                     nullptr);
            }
    }
}

// Each sentence goes to VetaDoDB without a look at the table; ZkontrolujProperty is the variant
// that skips known ones. Empty texts are emitted too and are dropped in VetaDoDB.
void TLng::PridejProperty(TComponent *AComponent, TLngVeta *AVeta, const QString &AProperty)
{
    try {
        MakeSentences(AComponent, AVeta, AProperty, [this](TLngVeta &Veta) { VetaDoDB(&Veta); });
    } catch (...) {
        ThrowItemError(AVeta->Komponenta);
    }
}

// Looks for elements that have no sentence yet, such as a column or tab added later. Only trAll
// components are searched, and only their three collections; plain texts such as Caption are left
// out. As in PridejKomponentu, the layout pairs have to come first.
void TLng::ZkontrolujKomponentu(TComponent *AComponent, TLngVeta *AVeta)
{
    TTranslateType Type = trAll;
    try {
        Type = LngTranslateTypeOf(AComponent);
    } catch (...) {
        ThrowItemError(AVeta->Komponenta);
    }
    if (Type != trAll)
        return;
    AddLayoutPairs(AComponent, AVeta);
    for (const QString &Property : {QStringLiteral("Items"), QStringLiteral("Columns"), QStringLiteral("Tabs")})
        ZkontrolujProperty(AComponent, AVeta, Property);
}

void TLng::ZkontrolujProperty(TComponent *AComponent, TLngVeta *AVeta, const QString &AProperty)
{
    try {
        MakeSentences(AComponent, AVeta, AProperty, [this](TLngVeta &Veta) {
            // Only the path is compared. An element whose text has changed but whose path is known
            // is not sent again from here.
            if (!PropertyUzExistuje(&Veta))
                VetaDoDB(&Veta);
        });
    } catch (...) {
        ThrowItemError(AVeta->Komponenta);
    }
}

// True when the table holds a sentence with the same form, component and exact path; text and
// layout play no part.
bool TLng::PropertyUzExistuje(TLngVeta *aVeta)
{
    for (const TLngVeta *V : ComponentSentences(aVeta->FormFrame, aVeta->Komponenta))
        if (V->NazevProperty == aVeta->NazevProperty)
            return true;
    return false;
}

// Builds the component's present property string and returns it when it differs from the stored
// one and FPosledniCestina is set. An empty result means nothing to update, so a layout that no
// longer yields any pairs is not reported either.
QString TLng::KontrolaVlastnosti(TComponent *AComponent, TLngVeta *AVeta)
{
    TLngVeta Temp;
    // The name is needed for errors only: PridejVlastnostVety reports a failure under the
    // Komponenta of the sentence it is given.
    Temp.Komponenta = AVeta->Komponenta;
    TTranslateType Type = trAll;
    try {
        Type = LngTranslateTypeOf(AComponent);
    } catch (...) {
        ThrowItemError(AVeta->Komponenta);
    }
    if (Type != trNone)
        AddLayoutPairs(AComponent, &Temp);
    // Column sentences were stored with their column's pairs behind the layout pairs, so the same
    // pairs are added here in the same order. If the column is gone, they are missing and the
    // strings can differ.
    if (AVeta->NazevProperty.contains(QStringLiteral("Columns"))) {
        PPropInfo P = GetPropInfo(AComponent, QStringLiteral("Columns"));
        auto *Columns = P ? dynamic_cast<TCoolColumns *>(LngObjectPropOf(AComponent, P)) : nullptr;
        if (TCoolColumn *Column = LngColumnOfPath(Columns, AVeta->NazevProperty))
            LngAddColumnPairs(Temp, Column);
    }
    const QString Props = Temp.Vlastnosti();
    return FPosledniCestina && Props != AVeta->Vlastnosti() ? Props : QString();
}

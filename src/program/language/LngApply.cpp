// Applying one sentence to its target: a published text property, a grid column's title or hint,
// a tab's caption, a string of a list, a menu item's caption or hint, a tree node's text.
#include "program/language/Lng.h"

#include "package/grid/CoolColumn.h"
#include "package/grid/CoolTitle.h"
#include "package/lists/ZpTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/TypInfo.h"
#include "platform/Variants.h"

namespace {

// A number of a path: a decimal integer, -1 for anything else.
int LngPathNumber(const QString &Text)
{
    // A signed text such as "-5" parses as well, so a caller that uses the result as an index has
    // to test for values below zero itself.
    bool Ok = false;
    const int N = Text.trimmed().toInt(&Ok, 10);
    return Ok ? N : -1;
}

// The text from From up to the next Close (the rest of the path when there is none); From moves
// past Close.
QString LngTakeUpTo(const QString &Path, qsizetype &From, QChar Close)
{
    // For "Columns[3](17).Hint" with From at 8 and Close "]", the part is "3" and From becomes 10,
    // the place of "(". Without a Close, From becomes the path's size, which makes the callers' At
    // < Path.size() tests fail.
    const qsizetype End = Path.indexOf(Close, From);
    const QString Part = Path.mid(From, End < 0 ? -1 : End - From);
    From = End < 0 ? Path.size() : End + 1;
    return Part;
}

// What follows the next "." after From, trimmed; empty without one.
QString LngRemainderAfterDot(const QString &Path, qsizetype From)
{
    // The callers pass a position behind the closing brackets, so a dot inside a tab's id is not
    // taken for the separator.
    const qsizetype Dot = Path.indexOf(u'.', From);
    return Dot < 0 ? QString() : Path.mid(Dot + 1).trimmed();
}

// The object of a published object property; nullptr when there is none of that name.
TObject *LngObjectProp(TComponent *AComponent, const QString &Name)
{
    PPropInfo P = GetPropInfo(AComponent, Name);
    return P && P->Kind == tkClass ? GetObjectProp(AComponent, P) : nullptr;
}

} // namespace

// Finds the column a path names: "Columns[3](17).Hint" gives Id 3 and Uid 17, and only UniqueID 17
// matches. Id decides only when the parentheses are absent or hold no number. If a given unique id
// is not found, the result is nullptr, even when some column has the ID 3.
TCoolColumn *LngColumnOfPath(TCoolColumns *Columns, const QString &Path)
{
    const qsizetype Open = Path.indexOf(QStringLiteral("Columns["));
    if (!Columns || Open < 0)
        return nullptr;
    // 8 is the length of "Columns[", so At stands on the first character of the number.
    qsizetype At = Open + 8;
    const int Id = LngPathNumber(LngTakeUpTo(Path, At, u']'));
    int Uid = -1;
    if (At < Path.size() && Path[At] == u'(') {
        ++At;
        Uid = LngPathNumber(LngTakeUpTo(Path, At, u')'));
    }
    for (int i = 0; i < Columns->Count(); ++i) {
        TCoolColumn *C = Columns->GetColumn(i);
        if (C->UniqueID() == Uid || (Uid == -1 && C->ID() == Id))
            return C;
    }
    return nullptr;
}

// Gives the text now on the target when it differs from the stored original and FPosledniCestina
// is set, otherwise an empty string, which the callers read as "no new source". A target whose
// text was emptied therefore reports no change either.
QString TLng::NewSource(const QString &Current, const TLngVeta *AVeta) const
{
    return FPosledniCestina && Current != AVeta->TxtOriginal ? Current : QString();
}

// The translation wins only when FCestina is off and it is not empty. A sentence without a
// translation falls back to the new source text, then to the stored original, so the target is not
// blanked for want of a translation.
QString TLng::ValueToShow(const TLngVeta *AVeta, const QString &NewSrc) const
{
    if (!FCestina && !AVeta->TxtPrelozeno.isEmpty())
        return AVeta->TxtPrelozeno;
    return NewSrc.isEmpty() ? AVeta->TxtOriginal : NewSrc;
}

// Common last step of the Nastav methods. With original "Uložit", current "Uložit vše" and both
// FPosledniCestina and FCestina set, the new source is "Uložit vše", Set is not called and that
// text is returned. The sentence itself is not changed here; taking over the result is left to the
// caller.
QString TLng::SetTarget(const QString &Current, const TLngVeta *AVeta, const std::function<void(const QString &)> &Set)
{
    // The new source is worked out from the text read before Set runs; afterwards the target may
    // hold the translation.
    const QString NewSrc = NewSource(Current, AVeta);
    const QString Value = ValueToShow(AVeta, NewSrc);
    // An unchanged text is not set again: the setters repaint.
    if (Value != Current)
        Set(Value);
    return NewSrc;
}

// Chooses the handler by the words in the path, and the first match wins, so the order of the
// tests matters. A path with none of the three words is taken whole as a property name. The result
// is the new source text, or empty when there is none or the target was not found.
QString TLng::NastavText(TComponent *AComponent, TLngVeta *AVeta)
{
    const QString &Path = AVeta->NazevProperty;
    if (Path.contains(QStringLiteral("Columns")))
        return NastavColumns(AComponent, AVeta);
    if (Path.contains(QStringLiteral("Tabs")))
        return NastavTabs(AComponent, AVeta);
    if (Path.contains(QStringLiteral("Items")))
        return NastavItems(AComponent, AVeta);
    return NastavProperty(AComponent, AVeta);
}

QString TLng::NastavProperty(TComponent *AComponent, TLngVeta *AVeta)
{
    // The property of the component's own class: its accessors apply directly. A read-only text
    // cannot take a translation: there is no target.
    PPropInfo P = PropOf(AComponent, AVeta->NazevProperty);
    if (!P || !IsStringKind(P->Kind) || !P->GetStr || !P->SetStr)
        return QString();
    return SetTarget(P->GetStr(AComponent), AVeta, [&](const QString &V) { P->SetStr(AComponent, V); });
}

// Splits "Columns[3](17).Title.Caption" into the column, found by LngColumnOfPath, and the rest
// "Title.Caption". The brackets are walked again here only to learn where the rest begins.
QString TLng::NastavColumns(TComponent *AComponent, TLngVeta *AVeta)
{
    try {
        auto *Columns = dynamic_cast<TCoolColumns *>(LngObjectProp(AComponent, QStringLiteral("Columns")));
        if (!Columns)
            return QString();
        const QString &Path = AVeta->NazevProperty;
        const qsizetype Open = Path.indexOf(QStringLiteral("Columns["));
        // Without "Columns[" the position is the end of the path, so the steps below read nothing
        // and Column stays nullptr.
        qsizetype At = Open < 0 ? Path.size() : Open + 8;
        LngTakeUpTo(Path, At, u']');
        if (At < Path.size() && Path[At] == u'(') {
            ++At;
            LngTakeUpTo(Path, At, u')');
        }
        const QString Rest = LngRemainderAfterDot(Path, At);
        TCoolColumn *Column = Open < 0 ? nullptr : LngColumnOfPath(Columns, Path);
        if (!Column)
            return QString();
        if (Rest == QLatin1String("Title.Caption"))
            return SetTarget(Column->Title()->Caption(), AVeta,
                             [&](const QString &V) { Column->Title()->SetFCaption(V); });
        if (Rest == QLatin1String("Hint"))
            return SetTarget(Column->Hint(), AVeta, [&](const QString &V) { Column->SetHint(V); });
        return QString();
    } catch (...) {
        // No value is returned after this call, so the method relies on ThrowItemError leaving by
        // an exception; the same holds for NastavTabs and NastavItems.
        ThrowItemError(AVeta->Komponenta);
    }
}

// Takes paths such as "Tabs[2](abc).Caption"; any other ending leaves the tabs alone.
QString TLng::NastavTabs(TComponent *AComponent, TLngVeta *AVeta)
{
    try {
        auto *Tabs = dynamic_cast<TZpCTabs *>(LngObjectProp(AComponent, QStringLiteral("Tabs")));
        const QString &Path = AVeta->NazevProperty;
        const qsizetype Open = Path.indexOf(QStringLiteral("Tabs["));
        if (!Tabs || Open < 0)
            return QString();
        qsizetype At = Open + 5;
        const int Id = LngPathNumber(LngTakeUpTo(Path, At, u']'));
        QString TabId;
        if (At < Path.size() && Path[At] == u'(') {
            ++At;
            TabId = LngTakeUpTo(Path, At, u')');
        }
        if (LngRemainderAfterDot(Path, At) != QLatin1String("Caption"))
            return QString();
        for (int i = 0; i < Tabs->Count(); ++i) {
            TZpCTab *Tab = Tabs->Items(i);
            // The tab's id is compared as text; a null id equals no text.
            const bool IdMatches = !Tab->TabID().IsNull() && VarToStr(Tab->TabID()) == TabId;
            // The number in the brackets counts only when the id text is missing or empty, as in
            // "Tabs[2]().Caption". A given id that no tab has does not fall back to the number.
            if (IdMatches || (TabId.isEmpty() && Tab->ID() == Id))
                return SetTarget(Tab->Caption(), AVeta, [&](const QString &V) { Tab->SetCaption(V); });
        }
        return QString();
    } catch (...) {
        ThrowItemError(AVeta->Komponenta);
    }
}

// The class of the Items object decides how the path is read: "Items.Strings[4]" for a list,
// "Items[4].Text" for a tree, and "Items[Name][2].Caption" or ".Hint" for a menu.
QString TLng::NastavItems(TComponent *AComponent, TLngVeta *AVeta)
{
    try {
        TObject *Items = LngObjectProp(AComponent, QStringLiteral("Items"));
        const QString &Path = AVeta->NazevProperty;
        if (auto *Strings = dynamic_cast<TStrings *>(Items)) {
            const qsizetype Open = Path.indexOf(QStringLiteral("Strings["));
            if (Open < 0)
                return QString();
            qsizetype At = Open + 8;
            const int I = LngPathNumber(LngTakeUpTo(Path, At, u']'));
            // The list may have become shorter since the path was recorded, and an unreadable
            // number is -1; both end here without a change.
            if (I < 0 || I >= Strings->Count())
                return QString();
            return SetTarget(Strings->Strings(I), AVeta, [&](const QString &V) { Strings->SetStrings(I, V); });
        }
        if (auto *Nodes = dynamic_cast<TZpTreeNodes *>(Items)) {
            const qsizetype Open = Path.indexOf(QStringLiteral("Items["));
            if (Open < 0)
                return QString();
            qsizetype At = Open + 6;
            const int I = LngPathNumber(LngTakeUpTo(Path, At, u']'));
            if (LngRemainderAfterDot(Path, At) != QLatin1String("Text") || I < 0 || I >= Nodes->Count())
                return QString();
            // The index is the node's place in the walk from GetFirstNode through GetNext, as
            // MakeSentences counts it, not a place among siblings.
            TZpTreeNode *Node = Nodes->GetNodeFromIndex(I);
            return SetTarget(Node->Text(), AVeta, [&](const QString &V) { Node->SetText(V); });
        }
        auto *Menu = dynamic_cast<TMenuItem *>(Items);
        if (!Menu || Menu->Count() == 0)
            return QString();
        const qsizetype Start = Path.indexOf(QStringLiteral("Items")) + 5;
        const qsizetype Dot = Path.indexOf(u'.', Start);
        if (Dot < 0)
            return QString();
        const QString Rest = Path.mid(Dot + 1).trimmed();
        const bool IsCaption = Rest == QLatin1String("Caption");
        if (!IsCaption && Rest != QLatin1String("Hint"))
            return QString();
        // For "Items[Name][2].Caption", Start is 5 and the chain is "[Name][2]"; the first dot
        // ends it, so a key cannot contain one.
        const QString Chain = Path.mid(Start, Dot - Start);
        qsizetype At = 0;
        TMenuItem *Item = Menu;
        // Each bracket goes one menu level down: first to the child called Name, then to that
        // child's item at position 2.
        while (At < Chain.size()) {
            const qsizetype Open = Chain.indexOf(u'[', At);
            if (Open < 0)
                break;
            At = Open + 1;
            const QString Key = LngTakeUpTo(Chain, At, u']');
            bool IsNumber = false;
            const int Position = Key.trimmed().toInt(&IsNumber, 10);
            TMenuItem *Next = nullptr;
            // A key that reads as an integer is a position, anything else the exact name of a
            // child; the first child of that name is taken.
            if (IsNumber) {
                if (Position >= 0 && Position < Item->Count())
                    Next = Item->Items(Position);
            } else {
                for (int i = 0; i < Item->Count() && !Next; ++i)
                    if (Item->Items(i)->Name() == Key)
                        Next = Item->Items(i);
            }
            // A missing level ends the search, so the text is not put on a parent item instead.
            if (!Next)
                return QString();
            Item = Next;
        }
        // A path without brackets has not left the root, whose own caption is not a target.
        if (Item == Menu)
            return QString();
        const QString NewSrc =
            IsCaption ? SetTarget(Item->Caption(), AVeta, [&](const QString &V) { Item->SetCaption(V); })
                      : SetTarget(Item->Hint(), AVeta, [&](const QString &V) { Item->SetHint(V); });
        // A menu item's changed Czech text becomes the sentence's source at once.
        if (!NewSrc.isEmpty())
            AVeta->TxtOriginal = NewSrc;
        return NewSrc;
    } catch (...) {
        ThrowItemError(AVeta->Komponenta);
    }
}

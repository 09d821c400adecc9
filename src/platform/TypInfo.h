#pragma once
// Published properties: the run-time type information through which code reads and writes a
// property of an object by its name (the translation engine and its scan). Each class registers
// the properties it publishes; a class has those of its ancestors too (along TClass::ClassParent),
// and one it registers itself wins over an ancestor's of the same name. Names are compared
// without letter case. Kinds: strings, characters, integers, enumerations (Boolean among them,
// with the names False and True) and objects.
//
// Registration, usually once at load time from the unit that knows the class:
//   PublishedProps<TZpLabel>()
//       .Str("Caption", &TZpLabel::GetCaptionVal, &TZpLabel::SetCaptionVal)
//       .Bool("WordWrap", &TZpLabel::WordWrap, &TZpLabel::SetWordWrap);
// A getter or setter is a member function or a callable taking the object (T &); a property
// without a setter is read-only.
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

enum TTypeKind { tkUnknown, tkInteger, tkChar, tkEnumeration, tkClass, tkWChar, tkUString };

// A missing property, a read-only one written, or an access that does not fit its kind.
ZP_DECLARE_EXCEPTION(EPropertyError, Exception);

struct TPropInfo
{
    QString Name;
    TTypeKind Kind = tkUnknown;
    // "string", "Char", "WideChar", "Integer", "Boolean", the enumeration's or the object's type.
    QString TypeName;
    // An enumeration's value names by ordinal.
    QStringList EnumNames;
    // Whether the object is of the class that published the property.
    std::function<bool(const TObject *)> Accepts;
    // Set by kind: strings and characters (as text), integers and enumerations (ordinals), objects.
    // They take an object of a class for which the lookup answered this property, unchecked (the
    // accessor functions below check).
    std::function<QString(TObject *)> GetStr;
    std::function<void(TObject *, const QString &)> SetStr;
    std::function<std::int64_t(TObject *)> GetOrd;
    std::function<void(TObject *, std::int64_t)> SetOrd;
    std::function<TObject *(TObject *)> GetObj;
};
using PPropInfo = const TPropInfo *;

// Publishes Info.Name on Class, replacing what Class itself published under that name. The
// property's information stays at its address for the life of the process.
void RegisterPublishedProp(TClass Class, TPropInfo Info);
// Counts the registrations: who keeps what the lookups answered renews it when this changes.
std::uint64_t PublishedPropsGeneration();

// The property of the class (or of an ancestor); nullptr when it publishes none of that name.
PPropInfo GetPropInfo(TClass Class, const QString &PropName);
PPropInfo GetPropInfo(const TObject *Instance, const QString &PropName);
bool IsPublishedProp(TClass Class, const QString &PropName);
bool IsPublishedProp(const TObject *Instance, const QString &PropName);
// The kind; EPropertyError when there is no such property.
TTypeKind PropType(const TObject *Instance, const QString &PropName);
bool PropIsType(const TObject *Instance, const QString &PropName, TTypeKind Kind);
// Strings and characters (a character reads as a text of one character; writing takes the first
// character of the text, an empty text gives #0).
bool IsStringKind(TTypeKind Kind);

// The accessors raise EPropertyError for a missing property, a kind they do not serve, a write to
// a read-only property and a property of another class; the property's own getter or setter may
// raise anything.
QString GetStrProp(TObject *Instance, const QString &PropName);
QString GetStrProp(TObject *Instance, PPropInfo PropInfo);
void SetStrProp(TObject *Instance, const QString &PropName, const QString &Value);
void SetStrProp(TObject *Instance, PPropInfo PropInfo, const QString &Value);
// Integers, enumerations and Booleans (0 False, 1 True).
std::int64_t GetOrdProp(TObject *Instance, const QString &PropName);
std::int64_t GetOrdProp(TObject *Instance, PPropInfo PropInfo);
void SetOrdProp(TObject *Instance, const QString &PropName, std::int64_t Value);
void SetOrdProp(TObject *Instance, PPropInfo PropInfo, std::int64_t Value);
// An enumeration's value by name ("trBasic", "True"); the ordinal as text when it has no name.
QString GetEnumProp(TObject *Instance, const QString &PropName);
TObject *GetObjectProp(TObject *Instance, const QString &PropName);
TObject *GetObjectProp(TObject *Instance, PPropInfo PropInfo);

// ---------------------------------------------------------------------------------------------

template <class T>
class TPublishedProps
{
public:
    template <class G, class S = std::nullptr_t>
    TPublishedProps &Str(const QString &Name, G Get, S Set = nullptr)
    {
        TPropInfo I = Info(Name, tkUString, QStringLiteral("string"));
        I.GetStr = [Get](TObject *O) { return QString(std::invoke(Get, Self(O))); };
        if constexpr (!std::is_null_pointer_v<S>)
            I.SetStr = [Set](TObject *O, const QString &V) { std::invoke(Set, Self(O), V); };
        return Put(std::move(I));
    }
    template <class G, class S = std::nullptr_t>
    TPublishedProps &WChar(const QString &Name, G Get, S Set = nullptr)
    {
        TPropInfo I = Info(Name, tkWChar, QStringLiteral("WideChar"));
        I.GetStr = [Get](TObject *O) { return QString(QChar(std::invoke(Get, Self(O)))); };
        if constexpr (!std::is_null_pointer_v<S>)
            I.SetStr = [Set](TObject *O, const QString &V) {
                std::invoke(Set, Self(O), V.isEmpty() ? QChar() : V.front());
            };
        return Put(std::move(I));
    }
    template <class G, class S = std::nullptr_t>
    TPublishedProps &Int(const QString &Name, G Get, S Set = nullptr)
    {
        TPropInfo I = Info(Name, tkInteger, QStringLiteral("Integer"));
        I.GetOrd = [Get](TObject *O) { return std::int64_t(std::invoke(Get, Self(O))); };
        if constexpr (!std::is_null_pointer_v<S>)
            I.SetOrd = [Set](TObject *O, std::int64_t V) { std::invoke(Set, Self(O), int(V)); };
        return Put(std::move(I));
    }
    // E is the enumeration; Names its value names by ordinal.
    template <class E, class G, class S = std::nullptr_t>
    TPublishedProps &Enum(const QString &Name, const QString &TypeName, const QStringList &Names, G Get,
                          S Set = nullptr)
    {
        TPropInfo I = Info(Name, tkEnumeration, TypeName);
        I.EnumNames = Names;
        I.GetOrd = [Get](TObject *O) { return std::int64_t(std::invoke(Get, Self(O))); };
        if constexpr (!std::is_null_pointer_v<S>)
            I.SetOrd = [Set](TObject *O, std::int64_t V) { std::invoke(Set, Self(O), E(V)); };
        return Put(std::move(I));
    }
    template <class G, class S = std::nullptr_t>
    TPublishedProps &Bool(const QString &Name, G Get, S Set = nullptr)
    {
        TPropInfo I = Info(Name, tkEnumeration, QStringLiteral("Boolean"));
        I.EnumNames = QStringList{QStringLiteral("False"), QStringLiteral("True")};
        I.GetOrd = [Get](TObject *O) { return std::int64_t(bool(std::invoke(Get, Self(O)))); };
        if constexpr (!std::is_null_pointer_v<S>)
            I.SetOrd = [Set](TObject *O, std::int64_t V) { std::invoke(Set, Self(O), V != 0); };
        return Put(std::move(I));
    }
    // TypeName: the object's declared class.
    template <class G>
    TPublishedProps &Obj(const QString &Name, const QString &TypeName, G Get)
    {
        TPropInfo I = Info(Name, tkClass, TypeName);
        I.GetObj = [Get](TObject *O) -> TObject * { return std::invoke(Get, Self(O)); };
        return Put(std::move(I));
    }

private:
    static TPropInfo Info(const QString &Name, TTypeKind Kind, const QString &TypeName)
    {
        TPropInfo I;
        I.Name = Name;
        I.Kind = Kind;
        I.TypeName = TypeName;
        return I;
    }
    // The accessors are handed objects of the class only (Accepts is checked first).
    static T &Self(TObject *O) { return *static_cast<T *>(O); }
    TPublishedProps &Put(TPropInfo I)
    {
        I.Accepts = [](const TObject *O) { return dynamic_cast<const T *>(O) != nullptr; };
        RegisterPublishedProp(TClass::Of<T>(), std::move(I));
        return *this;
    }
};

template <class T>
TPublishedProps<T> PublishedProps()
{
    return TPublishedProps<T>();
}

#pragma once
// Shared by the translation tests: sentences and constants made in one line, stand-ins for
// classes that the system excludes by name or that fail, and a form with a frame to walk.
#include "program/language/Lng.h"

#include "package/grid/CoolDBGridDouble.h"

#include "package/controls/ZpLabel.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"
#include "platform/StringList.h"
#include "platform/TypInfo.h"

#include <QString>

#include <memory>

namespace lngtest {

inline std::unique_ptr<TLngVeta> Veta(const QString &FormFrame, const QString &Komponenta, const QString &Path,
                                      const QString &Original, const QString &Translated = QString(),
                                      const QString &Trida = QStringLiteral("TZpLabel"))
{
    auto V = std::make_unique<TLngVeta>();
    V->VetaOriginalID = QStringLiteral("1");
    V->FormFrame = FormFrame;
    V->Komponenta = Komponenta;
    V->Trida = Trida;
    V->NazevProperty = Path;
    V->TxtOriginal = Original;
    V->TxtPrelozeno = Translated;
    return V;
}

inline std::unique_ptr<TLngVeta> Konst(const QString &Name, const QString &Original, const QString &Translated)
{
    auto V = std::make_unique<TLngVeta>();
    V->VetaOriginalID = QStringLiteral("2");
    V->Konstanta = true;
    V->Komponenta = Name;
    V->TxtOriginal = Original;
    V->TxtPrelozeno = Translated;
    return V;
}

// A component with a published Caption; the classes below carry names the engine looks at.
class TCaptioned : public TComponent
{
public:
    using TComponent::TComponent;
    QString Caption;
    // The next write fails with this text.
    QString FailWith;
};
class TBevel : public TCaptioned
{
    using TCaptioned::TCaptioned;
};
class TAction : public TCaptioned
{
    using TCaptioned::TCaptioned;
};
class TActionList : public TCaptioned
{
    using TCaptioned::TCaptioned;
};
class TChart : public TCaptioned
{
    using TCaptioned::TCaptioned;
};
// Its TranslateType cannot be read.
class TBrokenType : public TCaptioned
{
    using TCaptioned::TCaptioned;
};

// A string list whose replacement of a string fails.
class TFailingStrings : public TStringList
{
public:
    void Put(int, const QString &) override { throw EStringListError(QStringLiteral("nelze změnit")); }
};
class TWithFailingItems : public TCaptioned
{
public:
    using TCaptioned::TCaptioned;
    TFailingStrings Items;
};

inline const bool cStandInsPublished = [] {
    PublishedProps<TCaptioned>().Str(
        QStringLiteral("Caption"), [](TCaptioned &C) { return C.Caption; },
        [](TCaptioned &C, const QString &V) {
            if (!C.FailWith.isEmpty())
                throw EConvertError(C.FailWith);
            C.Caption = V;
        });
    PublishedProps<TBrokenType>().Enum<TTranslateType>(
        QStringLiteral("TranslateType"), QStringLiteral("TTranslateType"), {}, [](TBrokenType &) -> TTranslateType {
            throw EConvertError(QStringLiteral("nečitelné"));
        });
    PublishedProps<TWithFailingItems>().Obj(QStringLiteral("Items"), QStringLiteral("TStrings"),
                                            [](TWithFailingItems &C) { return &C.Items; });
    return true;
}();

// The grid stand-in has the columns that every grid publishes.
inline const bool cGridColumnsPublished =
    IsPublishedProp(TClass::Of<GridTest::TCoolDBGridDouble>(), QStringLiteral("Columns"));

// A package form (module trmAuto unless set) that a test frees; built in code, not shown.
inline std::unique_ptr<TZpForm> NewForm(const QString &Name, TTranslateModul Modul = trmAuto)
{
    auto F = std::make_unique<TZpForm>(nullptr);
    F->SetName(Name);
    F->SetTranslateModul(Modul);
    return F;
}

// The table of the library in English (empty until sentences are added).
inline void InEnglish(TLng &Table, const QString &LibName)
{
    Table.SetLibName(LibName);
    Table.SetJazyk(QStringLiteral("en"));
}

// A label owned by and placed in Parent.
inline TZpLabel *NewLabel(TWinControl *Parent, const QString &Name, const QString &Text)
{
    auto *L = new TZpLabel(Parent);
    L->SetName(Name);
    L->SetParent(Parent);
    L->SetText(Text);
    return L;
}

// A frame owned by Owner and placed in Parent.
inline TZpFrame *NewFrame(TComponent *Owner, TWinControl *Parent, const QString &Name, TTranslateModul Modul = trmAuto)
{
    auto *F = new TZpFrame(Owner);
    F->SetName(Name);
    F->SetTranslateModul(Modul);
    F->SetParent(Parent);
    return F;
}

} // namespace lngtest

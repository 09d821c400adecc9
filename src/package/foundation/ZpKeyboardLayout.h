#pragma once
// Which keyboard layout is active, the installed ones, switching between them, and a notice to
// interested components when the layout changes. One shared worker holds the names of the active
// layout and listens to the application's messages; any number of light components read and set
// them and fire their own change event. The names are those of the layout's language, so two
// layouts of one language have the same names.
#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/KeyboardLayouts.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class TStrings;
class TZpKeyboardLayout;

// The private message that also makes the worker read the layout again.
constexpr UINT WM_ZP_KEYBOARDLAYOUT_REFRESH = 0xB056;

// The five names of one layout: LayoutName, LocalizedName, EnglishName, AbbreviatedName,
// NativeName.
using TZpKeyboardLayoutNames = std::array<QString, 5>;
// The names of every installed layout in the installed order; refilled when a worker is made and
// at every layout message.
extern std::vector<TZpKeyboardLayoutNames> ArrNames;

class TZpKeyboardLayoutWorker : public TObject
{
    ZP_CLASSNAME(TZpKeyboardLayoutWorker)
public:
    // Reads the active layout, fills ArrNames and becomes the application's message handler.
    TZpKeyboardLayoutWorker();
    // Puts the earlier message handler back.
    ~TZpKeyboardLayoutWorker() override;

    void RegisterCallOnChange(TZpKeyboardLayout *Obj);
    void UnregisterCallOnChange(TZpKeyboardLayout *Obj);
    // List := the names of the kind (the LOCALE_* value) of every installed layout that has one;
    // empty for any other kind.
    void LocalesList(TStrings *List, int LocaleType) const;

    // The active layout, asked each time.
    HKL Handle() const;
    QString LayoutName() const { return FLayoutName; }
    QString LocalizedName() const { return FLocalizedName; }
    QString EnglishName() const { return FEnglishName; }
    QString AbbreviatedName() const { return FAbbreviatedName; }
    QString NativeName() const { return FNativeName; }
    // A new text switches to the first installed layout that has it as its name of that kind and
    // notifies; the names then are those of the layout active, whatever the text was.
    void SetLayoutName(const QString &Value) { SetName(FLayoutName, Value, LOCALE_ILANGUAGE); }
    void SetLocalizedName(const QString &Value) { SetName(FLocalizedName, Value, LOCALE_SLANGUAGE); }
    void SetEnglishName(const QString &Value) { SetName(FEnglishName, Value, LOCALE_SENGLANGUAGE); }
    void SetAbbreviatedName(const QString &Value) { SetName(FAbbreviatedName, Value, LOCALE_SABBREVLANGNAME); }
    void SetNativeName(const QString &Value) { SetName(FNativeName, Value, LOCALE_SNATIVELANGNAME); }
    int CallObjCount() const { return int(FCallOnChangeArr.size()); }

    // The handler installed as the application's message handler.
    void AppMessage(TMsg &Msg, bool &Handled);

private:
    void ReadActiveNames();
    void SetName(QString &Field, const QString &Value, LCTYPE Kind);
    void SetKeyboardLayout(const QString &Value, LCTYPE Kind);
    void DoCallChange();

    QString FLayoutName;
    QString FLocalizedName;
    QString FEnglishName;
    QString FAbbreviatedName;
    QString FNativeName;
    std::vector<TZpKeyboardLayout *> FCallOnChangeArr;
    TMessageEvent FOnOldAppMessage;
    bool FUpdating = false;
    // Lets a handler that runs while the worker is freed see that it went.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The shared worker; nullptr while no component exists.
extern TZpKeyboardLayoutWorker *ZpKeyboardLayoutWorker;

class TZpKeyboardLayout : public TComponent
{
    ZP_CLASSNAME(TZpKeyboardLayout)
public:
    // Makes the shared worker when there is none and registers with it.
    explicit TZpKeyboardLayout(TComponent *AOwner);
    // Unregisters; the last component frees the worker.
    ~TZpKeyboardLayout() override;

    // The worker's values, empty without a worker.
    HKL Handle() const;
    QString LayoutName() const;
    QString LocalizedName() const;
    QString EnglishName() const;
    QString AbbreviatedName() const;
    QString NativeName() const;
    void SetLayoutName(const QString &Value);
    void SetLocalizedName(const QString &Value);
    void SetEnglishName(const QString &Value);
    void SetAbbreviatedName(const QString &Value);
    void SetNativeName(const QString &Value);

    void LocalesList(TStrings *List, int LocaleType) const;

    // The layout changed or a name was set.
    TNotifyEvent OnChange;

private:
    friend class TZpKeyboardLayoutWorker;
    // Fires OnChange unless the component is loading, reading its state or designed.
    void CallChange();
};

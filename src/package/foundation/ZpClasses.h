#pragma once
// Settings strings: one line that holds a control's named values (integers, strings and lists of
// strings) between sessions. The line carries the handler's format version and the control's
// data version; a line whose versions differ from what the reading control expects is ignored.
//
//   "HandlerVersion=1.0" "DataVersion=CB1" "DDPH=*150.000000000" "Cnt=12" "Cols='it''s' 'a b'"
//
// Values pass through the ANSI code page; control bytes, "%" and "=" are written as "%XX".
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TStrings;
class TStringList;

ZP_DECLARE_EXCEPTION(EBadSettings, Exception);

// The longest item a settings string may hold (its name, "=" and value, quotes taken off). Real
// saved settings (a grid's columns, a form's state) hold a few kilobytes an item; a longer item
// can only be damage or an attack, and the string is then refused like one with a wrong header.
inline constexpr qsizetype cMaxSettingsItemChars = 1024 * 1024;

// Takes the item that starts at Pos off Text and moves Pos past the blank that ends it: a blank
// outside a quoted run ends the item; inside a run a doubled Quote stands for one.
QString SplitItem(const QString &Text, qsizetype &Pos, QChar Quote);

class TSettingsStringHandler : public TObject
{
    ZP_CLASSNAME(TSettingsStringHandler)
public:
    explicit TSettingsStringHandler(const QByteArray &DataVersion);
    ~TSettingsStringHandler() override;

    QString GetSettingsStr();
    // Replaces every variable by those of Value; a string with another header leaves none.
    void SetSettingsStr(const QString &Value);
    QString SettingsStr() { return GetSettingsStr(); }

    void SetVar(const QString &VarName, const QString &Value);
    void SetVar(const QString &VarName, int Value);
    QString GetVarDef(const QString &VarName, const QString &DefaultValue);
    QString GetVarDef(const QString &VarName, const char *DefaultValue)
    {
        return GetVarDef(VarName, QString::fromUtf8(DefaultValue));
    }
    int GetVarDef(const QString &VarName, int DefaultValue);

    void SetStringListVar(const QString &VarName, const TStrings *Values);
    void GetStringListVar(const QString &VarName, TStrings *Values);
    // Builds a list variable one item at a time; it is written at the next other operation.
    void AddStringListVar(const QString &VarName);
    void AddValueToStringListVar(const QString &VarName, const QString &Value);

private:
    void DonePom();
    void iSetVar(const QString &VarName, const QString &DataStr);
    bool iGetVar(const QString &VarName, QString &DataStr) const;

    QByteArray FDataVersion;
    QString FPomListVarName;
    std::unique_ptr<TStringList> FVarStr;
    std::unique_ptr<TStringList> FPomList;
    bool FInDonePom = false;
};

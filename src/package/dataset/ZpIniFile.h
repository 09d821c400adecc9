#pragma once
// An in-memory INI store whose section and value names may be dotted paths
// ("[set.My view]", "C.12.Width=120"). Lookups ignore letter case; every name keeps the
// case in which it was first seen. Nodes are never removed: deleting only marks them as not
// existing, so a rewritten node comes back in its former place.
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TStream;

ZP_DECLARE_EXCEPTION(EZpIniFile, Exception);

enum class TZpIniFileValueType { Nothing, Str, Int, Bool };

class TZpIniFileValue : public TObject
{
    ZP_CLASSNAME(TZpIniFileValue)
public:
    explicit TZpIniFileValue(const QString &AName = QString());

    bool ValueExists() const { return FValueType != TZpIniFileValueType::Nothing; }
    const QString &ValueName() const { return FValueName; }
    const QString &ValueNameLC() const { return FValueNameLC; }
    TZpIniFileValueType ValueType() const { return FValueType; }

    // Reading in another form converts the held value and keeps the new form.
    QString ValueAsString();
    int32_t ValueAsInteger(); // a text that is no integer raises EConvertError, text kept
    bool ValueAsBoolean();
    void SetValueAsString(const QString &Value);
    void SetValueAsInteger(int32_t Value);
    void SetValueAsBoolean(bool Value);
    void Clear(); // stops existing; children stay

    // Resolves Name (split at its first ".") among the children; CanAdd creates what is
    // missing and marks the final node existing (a new value becomes an empty text).
    TZpIniFileValue *AddOrGetValue(bool CanAdd, const QString &Name);

    int ChildCount() const { return int(FValues.size()); }
    TZpIniFileValue *Child(int Index) const { return FValues[size_t(Index)].get(); }

    static bool TextAsBoolean(const QString &Text);

private:
    QString FValueName;
    QString FValueNameLC;
    TZpIniFileValueType FValueType = TZpIniFileValueType::Nothing;
    QString FValueString;
    int32_t FValueInteger = 0;
    bool FValueBoolean = false;
    std::vector<std::unique_ptr<TZpIniFileValue>> FValues;
    QHash<QString, TZpIniFileValue *> FValueNames;
};

class TZpIniFileSection : public TObject
{
    ZP_CLASSNAME(TZpIniFileSection)
public:
    explicit TZpIniFileSection(const QString &AName = QString());

    bool SectionExists() const { return FSectionExists; }
    void SetSectionExists(bool Value) { FSectionExists = Value; }
    const QString &SectionName() const { return FSectionName; }
    const QString &SectionNameLC() const { return FSectionNameLC; }
    int TopLevelSectionsCount() const { return int(FSubSections.size()); }
    QString TopLevelSectionName(int Index) const;
    TZpIniFileSection *SubSection(int Index) const { return FSubSections[size_t(Index)].get(); }

    TZpIniFileValue *NoValue() const { return FNoValue.get(); }
    void ClearValues(); // the value tree is replaced by an empty one

    TZpIniFileSection *AddOrGetSubSection(bool CanAdd, const QString &Name);
    TZpIniFileValue *AddOrGetValue(bool CanAdd, const QString &Name);

private:
    QString FSectionName;
    QString FSectionNameLC;
    bool FSectionExists = false;
    std::unique_ptr<TZpIniFileValue> FNoValue;
    std::vector<std::unique_ptr<TZpIniFileSection>> FSubSections;
    QHash<QString, TZpIniFileSection *> FSubSectionNames;
};

class TZpIniFile : public TObject
{
    ZP_CLASSNAME(TZpIniFile)
public:
    TZpIniFile();
    ~TZpIniFile() override;

    void LoadFromString(const QString &DataString);
    void LoadFromStream(TStream *Stream, TStringsEncoding Encoding = TStringsEncoding::seUTF8);
    void LoadFromFile(const QString &FileName, TStringsEncoding Encoding = TStringsEncoding::seUTF8);
    // A resource compiled into the program (Qt resource system, ":/" + ResourceName), as UTF-8.
    void LoadFromResource(const QString &ResourceName);
    void LoadFromStrings(const TStrings *List);

    void SaveToStrings(TStrings *List) const;
    void SaveToString(QString &DataString) const;
    QString SaveToString() const;

    bool ValueExists(const QString &SectionName, const QString &ValueName) const;
    QString ReadStrValue(const QString &SectionName, const QString &ValueName, const QString &DefaultValue);
    int32_t ReadIntValue(const QString &SectionName, const QString &ValueName, int32_t DefaultValue);
    bool ReadIntValueNoDef(const QString &SectionName, const QString &ValueName, int32_t &Value);
    bool ReadBoolValue(const QString &SectionName, const QString &ValueName, bool DefaultValue);
    void WriteStrValue(const QString &SectionName, const QString &ValueName, const QString &Value);
    void WriteIntValue(const QString &SectionName, const QString &ValueName, int32_t Value);
    void WriteBoolValue(const QString &SectionName, const QString &ValueName, bool Value);
    void DeleteSection(const QString &SectionName);
    void DeleteValue(const QString &SectionName, const QString &ValueName);
    void CreateListOfSubSections(const QString &TopLevelSectionName, TStrings *List) const;
    void CreateListOfValues(const QString &SectionName, const QString &ValueNamePrefix, TStrings *List) const;

    // The node of a (dotted) section name for callers that walk its values themselves; CanAdd
    // creates what is missing and marks the section existing. nullptr when missing; a node found
    // without CanAdd may be one that no longer exists (SectionExists).
    TZpIniFileSection *GetSection(const QString &SectionName, bool CanAdd) const
    {
        return FNoSection->AddOrGetSubSection(CanAdd, SectionName);
    }

    int TopLevelSectionsCount() const { return FNoSection->TopLevelSectionsCount(); }
    QString TopLevelSectionName(int Index) const { return FNoSection->TopLevelSectionName(Index); }

    // Line classifiers for callers that scan settings text themselves.
    static bool IsSectionLine(const QString &Line);
    static bool IsTopLevelSectionLine(const QString &Line);
    static bool IsSubSectionLineOf(const QString &Line, const QString &SectionName);
    static bool IsSectionLineOf(const QString &Line, const QString &SectionName);

private:
    // The value when its section and the value both exist, else none.
    TZpIniFileValue *FindExisting(const QString &SectionName, const QString &ValueName) const;
    TZpIniFileValue *AddValue(const QString &SectionName, const QString &ValueName);
    // One line of the text read into the store; the section the next lines belong to.
    TZpIniFileSection *LoadLine(TZpIniFileSection *Current, QStringView Raw);

    std::unique_ptr<TZpIniFileSection> FNoSection;
};

#include "package/dataset/ZpIniFile.h"

#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <algorithm>

namespace {

[[noreturn]] void InternalTypeError()
{
    throw EZpIniFile(QStringLiteral("Internal error 201305240943!"));
}

void SplitPath(const QString &Name, QString &Head, QString &Rest, bool &HasRest)
{
    const qsizetype dot = Name.indexOf(u'.');
    HasRest = dot >= 0;
    Head = HasRest ? Name.left(dot) : Name;
    Rest = HasRest ? Name.mid(dot + 1) : QString();
}

void SortedInto(QStringList Names, TStrings *List)
{
    std::stable_sort(Names.begin(), Names.end(),
                     [](const QString &a, const QString &b) { return AnsiCompareText(a, b) < 0; });
    List->AddStrings(Names);
}

} // namespace

// ---- TZpIniFileValue ----

TZpIniFileValue::TZpIniFileValue(const QString &AName) : FValueName(AName), FValueNameLC(AnsiLowerCase(AName)) {}

bool TZpIniFileValue::TextAsBoolean(const QString &Text)
{
    return Text == u"1" || Text == u"A" || Text == u"T" || Text == u"Y";
}

QString TZpIniFileValue::ValueAsString()
{
    switch (FValueType) {
    case TZpIniFileValueType::Nothing:
        return QString();
    case TZpIniFileValueType::Str:
        return FValueString;
    case TZpIniFileValueType::Int:
        SetValueAsString(QString::number(FValueInteger));
        return FValueString;
    case TZpIniFileValueType::Bool:
        SetValueAsString(FValueBoolean ? QStringLiteral("Y") : QStringLiteral("N"));
        return FValueString;
    }
    InternalTypeError();
}

int32_t TZpIniFileValue::ValueAsInteger()
{
    switch (FValueType) {
    case TZpIniFileValueType::Nothing:
        return 0;
    case TZpIniFileValueType::Str:
        SetValueAsInteger(StrToInt(FValueString)); // raises before anything changes
        return FValueInteger;
    case TZpIniFileValueType::Int:
        return FValueInteger;
    case TZpIniFileValueType::Bool:
        SetValueAsInteger(FValueBoolean ? 1 : 0);
        return FValueInteger;
    }
    InternalTypeError();
}

bool TZpIniFileValue::ValueAsBoolean()
{
    switch (FValueType) {
    case TZpIniFileValueType::Nothing:
        return false;
    case TZpIniFileValueType::Str:
        SetValueAsBoolean(TextAsBoolean(FValueString));
        return FValueBoolean;
    case TZpIniFileValueType::Int:
        SetValueAsBoolean(FValueInteger != 0);
        return FValueBoolean;
    case TZpIniFileValueType::Bool:
        return FValueBoolean;
    }
    InternalTypeError();
}

void TZpIniFileValue::SetValueAsString(const QString &Value)
{
    FValueType = TZpIniFileValueType::Str;
    FValueString = Value;
    FValueInteger = 0;
    FValueBoolean = false;
}

void TZpIniFileValue::SetValueAsInteger(int32_t Value)
{
    FValueType = TZpIniFileValueType::Int;
    FValueString.clear();
    FValueInteger = Value;
    FValueBoolean = false;
}

void TZpIniFileValue::SetValueAsBoolean(bool Value)
{
    FValueType = TZpIniFileValueType::Bool;
    FValueString.clear();
    FValueInteger = 0;
    FValueBoolean = Value;
}

void TZpIniFileValue::Clear()
{
    FValueType = TZpIniFileValueType::Nothing;
    FValueString.clear();
    FValueInteger = 0;
    FValueBoolean = false;
}

TZpIniFileValue *TZpIniFileValue::AddOrGetValue(bool CanAdd, const QString &Name)
{
    QString head, rest;
    bool hasRest = false;
    SplitPath(Name, head, rest, hasRest);
    TZpIniFileValue *child = FValueNames.value(AnsiLowerCase(head), nullptr);
    if (!child) {
        if (!CanAdd)
            return nullptr;
        FValues.push_back(std::make_unique<TZpIniFileValue>(head));
        child = FValues.back().get();
        FValueNames.insert(child->FValueNameLC, child);
    }
    if (hasRest)
        return child->AddOrGetValue(CanAdd, rest);
    if (CanAdd && !child->ValueExists())
        child->SetValueAsString(QString());
    return child;
}

// ---- TZpIniFileSection ----

TZpIniFileSection::TZpIniFileSection(const QString &AName)
    : FSectionName(AName), FSectionNameLC(AnsiLowerCase(AName)), FNoValue(std::make_unique<TZpIniFileValue>())
{
}

QString TZpIniFileSection::TopLevelSectionName(int Index) const
{
    if (Index < 0 || Index >= TopLevelSectionsCount())
        throw EZpIniFile(QStringLiteral("TopLevelSectionName - list index out of bounds (%1)!").arg(Index));
    return FSubSections[size_t(Index)]->FSectionName;
}

void TZpIniFileSection::ClearValues()
{
    FNoValue = std::make_unique<TZpIniFileValue>();
}

TZpIniFileSection *TZpIniFileSection::AddOrGetSubSection(bool CanAdd, const QString &Name)
{
    QString head, rest;
    bool hasRest = false;
    SplitPath(Name, head, rest, hasRest);
    TZpIniFileSection *child = FSubSectionNames.value(AnsiLowerCase(head), nullptr);
    if (!child) {
        if (!CanAdd)
            return nullptr;
        FSubSections.push_back(std::make_unique<TZpIniFileSection>(head));
        child = FSubSections.back().get();
        FSubSectionNames.insert(child->FSectionNameLC, child);
    }
    if (hasRest)
        return child->AddOrGetSubSection(CanAdd, rest);
    if (CanAdd)
        child->FSectionExists = true;
    return child;
}

TZpIniFileValue *TZpIniFileSection::AddOrGetValue(bool CanAdd, const QString &Name)
{
    return FNoValue->AddOrGetValue(CanAdd, Name);
}

// ---- TZpIniFile ----

TZpIniFile::TZpIniFile() : FNoSection(std::make_unique<TZpIniFileSection>()) {}

TZpIniFile::~TZpIniFile() = default;

void TZpIniFile::LoadFromString(const QString &DataString)
{
    TStringList list;
    list.SetText(DataString);
    LoadFromStrings(&list);
}

void TZpIniFile::LoadFromStream(TStream *Stream, TStringsEncoding Encoding)
{
    TStringList list;
    list.LoadFromStream(Stream, Encoding);
    LoadFromStrings(&list);
}

void TZpIniFile::LoadFromFile(const QString &FileName, TStringsEncoding Encoding)
{
    TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(&stream, Encoding);
}

void TZpIniFile::LoadFromResource(const QString &ResourceName)
{
    QFile file(QStringLiteral(":/") + ResourceName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Resource %1 not found").arg(ResourceName));
    TStringList list;
    list.LoadFromBytes(file.readAll(), TStringsEncoding::seUTF8);
    LoadFromStrings(&list);
}

void TZpIniFile::LoadFromStrings(const TStrings *List)
{
    TZpIniFileSection *current = FNoSection.get();
    for (int i = 0; i < List->Count(); ++i) {
        const QString raw = List->Strings(i);
        const QString line = Trim(raw);
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 2)
                throw EZpIniFile(QStringLiteral("Corrupted INI file!"));
            current = FNoSection->AddOrGetSubSection(true, line.mid(1, line.size() - 2));
            continue;
        }
        const qsizetype eq = raw.indexOf(u'=');
        const QString name = eq >= 0 ? raw.left(eq) : QString();
        const QString value = eq >= 0 ? raw.mid(eq + 1) : QString();
        current->AddOrGetValue(true, name)->SetValueAsString(value);
    }
}

namespace {

// Prefix: the full path of Node, none for a section's value root (empty names are valid).
void SaveValues(TZpIniFileValue *Node, const QString *Prefix, TStrings *List)
{
    for (int i = 0; i < Node->ChildCount(); ++i) {
        TZpIniFileValue *child = Node->Child(i);
        const QString path = Prefix ? *Prefix + u'.' + child->ValueName() : child->ValueName();
        if (child->ValueExists())
            List->Add(path + u'=' + child->ValueAsString());
        SaveValues(child, &path, List);
    }
}

void SaveSection(TZpIniFileSection *Section, const QString &Path, TStrings *List)
{
    if (Section->SectionExists()) {
        List->Add(u'[' + Path + u']');
        SaveValues(Section->NoValue(), nullptr, List);
        List->Add(QString());
    }
    for (int i = 0; i < Section->TopLevelSectionsCount(); ++i) {
        TZpIniFileSection *child = Section->SubSection(i);
        SaveSection(child, Path + u'.' + child->SectionName(), List);
    }
}

void CollectExistingSections(const TZpIniFileSection *Section, QStringList &Names)
{
    for (int i = 0; i < Section->TopLevelSectionsCount(); ++i) {
        const TZpIniFileSection *child = Section->SubSection(i);
        if (child->SectionExists())
            Names.append(child->SectionName());
        CollectExistingSections(child, Names);
    }
}

} // namespace

void TZpIniFile::SaveToStrings(TStrings *List) const
{
    List->BeginUpdate();
    List->Clear();
    // The nameless root is never written; its children start the paths.
    for (int i = 0; i < FNoSection->TopLevelSectionsCount(); ++i) {
        TZpIniFileSection *top = FNoSection->SubSection(i);
        SaveSection(top, top->SectionName(), List);
    }
    List->EndUpdate();
}

void TZpIniFile::SaveToString(QString &DataString) const
{
    TStringList list;
    SaveToStrings(&list);
    DataString.clear();
    for (int i = 0; i < list.Count(); ++i)
        DataString += list.Strings(i) + QStringLiteral("\r\n");
}

QString TZpIniFile::SaveToString() const
{
    QString s;
    SaveToString(s);
    return s;
}

TZpIniFileValue *TZpIniFile::FindExisting(const QString &SectionName, const QString &ValueName) const
{
    TZpIniFileSection *section = FNoSection->AddOrGetSubSection(false, SectionName);
    if (!section || !section->SectionExists())
        return nullptr;
    TZpIniFileValue *value = section->AddOrGetValue(false, ValueName);
    return value && value->ValueExists() ? value : nullptr;
}

TZpIniFileValue *TZpIniFile::AddValue(const QString &SectionName, const QString &ValueName)
{
    return FNoSection->AddOrGetSubSection(true, SectionName)->AddOrGetValue(true, ValueName);
}

bool TZpIniFile::ValueExists(const QString &SectionName, const QString &ValueName) const
{
    return FindExisting(SectionName, ValueName) != nullptr;
}

QString TZpIniFile::ReadStrValue(const QString &SectionName, const QString &ValueName, const QString &DefaultValue)
{
    TZpIniFileValue *value = FindExisting(SectionName, ValueName);
    return value ? value->ValueAsString() : DefaultValue;
}

int32_t TZpIniFile::ReadIntValue(const QString &SectionName, const QString &ValueName, int32_t DefaultValue)
{
    TZpIniFileValue *value = FindExisting(SectionName, ValueName);
    if (!value)
        return DefaultValue;
    if (value->ValueType() == TZpIniFileValueType::Str && value->ValueAsString().isEmpty())
        return DefaultValue;
    return value->ValueAsInteger();
}

bool TZpIniFile::ReadIntValueNoDef(const QString &SectionName, const QString &ValueName, int32_t &Value)
{
    Value = 0;
    TZpIniFileValue *value = FindExisting(SectionName, ValueName);
    if (!value || (value->ValueType() == TZpIniFileValueType::Str && value->ValueAsString().isEmpty()))
        return false;
    Value = value->ValueAsInteger();
    return true;
}

bool TZpIniFile::ReadBoolValue(const QString &SectionName, const QString &ValueName, bool DefaultValue)
{
    TZpIniFileValue *value = FindExisting(SectionName, ValueName);
    if (!value)
        return DefaultValue;
    if (value->ValueType() == TZpIniFileValueType::Str && value->ValueAsString().isEmpty())
        return DefaultValue;
    return value->ValueAsBoolean();
}

void TZpIniFile::WriteStrValue(const QString &SectionName, const QString &ValueName, const QString &Value)
{
    TZpIniFileValue *value = AddValue(SectionName, ValueName);
    if (Value.contains(QStringLiteral("\r\n")))
        throw EZpIniFile(QStringLiteral("Value cannot contain end of line!"));
    value->SetValueAsString(Value);
}

void TZpIniFile::WriteIntValue(const QString &SectionName, const QString &ValueName, int32_t Value)
{
    AddValue(SectionName, ValueName)->SetValueAsInteger(Value);
}

void TZpIniFile::WriteBoolValue(const QString &SectionName, const QString &ValueName, bool Value)
{
    AddValue(SectionName, ValueName)->SetValueAsBoolean(Value);
}

void TZpIniFile::DeleteSection(const QString &SectionName)
{
    if (TZpIniFileSection *section = FNoSection->AddOrGetSubSection(false, SectionName)) {
        section->SetSectionExists(false);
        section->ClearValues();
    }
}

void TZpIniFile::DeleteValue(const QString &SectionName, const QString &ValueName)
{
    if (TZpIniFileSection *section = FNoSection->AddOrGetSubSection(false, SectionName))
        if (TZpIniFileValue *value = section->AddOrGetValue(false, ValueName))
            value->Clear();
}

void TZpIniFile::CreateListOfSubSections(const QString &TopLevelSectionName, TStrings *List) const
{
    List->Clear();
    if (TZpIniFileSection *section = FNoSection->AddOrGetSubSection(false, TopLevelSectionName)) {
        QStringList names;
        CollectExistingSections(section, names);
        SortedInto(names, List);
    }
}

void TZpIniFile::CreateListOfValues(const QString &SectionName, const QString &ValueNamePrefix, TStrings *List) const
{
    List->Clear();
    TZpIniFileSection *section = FNoSection->AddOrGetSubSection(false, SectionName);
    if (!section || !section->SectionExists())
        return;
    TZpIniFileValue *node =
        ValueNamePrefix.isEmpty() ? section->NoValue() : section->AddOrGetValue(false, ValueNamePrefix);
    if (!node)
        return;
    QStringList names;
    for (int i = 0; i < node->ChildCount(); ++i)
        names.append(node->Child(i)->ValueName());
    SortedInto(names, List);
}

bool TZpIniFile::IsSectionLine(const QString &Line)
{
    return Line.startsWith(u'[');
}

bool TZpIniFile::IsTopLevelSectionLine(const QString &Line)
{
    return Line.startsWith(u'[') && !Line.contains(u'.');
}

bool TZpIniFile::IsSubSectionLineOf(const QString &Line, const QString &SectionName)
{
    const QString head = u'[' + SectionName + u'.';
    return AnsiCompareText(Line.left(head.size()), head) == 0;
}

bool TZpIniFile::IsSectionLineOf(const QString &Line, const QString &SectionName)
{
    return AnsiCompareText(Line, u'[' + SectionName + u']') == 0;
}

/*
 * Parses INI text into a tree of sections, each with its own tree of values, serves reads, writes,
 * deletions and listings from it, and turns it back into text. AddOrGetSubSection and
 * AddOrGetValue walk the trees along a dotted name and, when asked, create the nodes on the way.
 * Each load passes its lines to LoadLine, which takes the current section and returns the one for
 * the next line; loading adds to what the store already holds. A node may be a mere link in a
 * path, so FindExisting and the save routines test the existence marks.
 */
#include "package/dataset/ZpIniFile.h"

#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <algorithm>

namespace {

// Ends the conversion functions whose switch returns for each enumerator, so it is reached only if
// the type field holds a value outside the enum. Being noreturn, it lets those functions end
// without a return value.
[[noreturn]] void InternalTypeError()
{
    throw EZpIniFile(QStringLiteral("Internal error 201305240943!"));
}

// Names are compared without case. A node of few children is searched in order and gets its
// name index only when it grows beyond them, and a short ASCII name is lowered on the stack: a
// settings text of a large grid makes some hundred thousand lookups and nodes.
constexpr size_t cFewChildren = 16;
constexpr qsizetype cShortName = 64;

// Lowers an ASCII name of at most cShortName characters into Buffer; false for any other name.
bool LowerShortAscii(QStringView Name, QChar *Buffer)
{
    // Keeps the writes below inside Buffer, which the callers declare with cShortName elements.
    if (Name.size() > cShortName)
        return false;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t u = Name[i].unicode();
        // Buffer may be partly filled by now, so a caller must ignore it after false and lower the
        // whole name with AnsiLowerCase.
        if (u >= 0x80)
            return false;
        Buffer[i] = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    return true;
}

// Finds the child whose lowered name equals the lowered Head, or returns nullptr. Key is a view
// into Buffer or Lowered, so both must live until the search is over. The size test has to match
// the one in IndexNewChild: up to 16 children the index is still empty and only the list can
// answer.
template <class TNode, class TNameLC>
TNode *FindChild(const std::vector<std::unique_ptr<TNode>> &List, const QHash<QString, TNode *> &Names,
    QStringView Head, TNameLC NameLC)
{
    QChar Buffer[cShortName];
    QString Lowered;
    QStringView Key;
    if (LowerShortAscii(Head, Buffer)) {
        Key = QStringView(Buffer, Head.size());
    } else {
        Lowered = AnsiLowerCase(Head.toString());
        Key = Lowered;
    }
    if (List.size() <= cFewChildren) {
        for (const auto &Child : List)
            if (QStringView(NameLC(*Child)) == Key)
                return Child.get();
        return nullptr;
    }
    // Lowered is null only when the short form was used. The raw string then wraps Buffer without
    // copying it, which is sound here because the lookup does not keep the key.
    return Names.value(Lowered.isNull() ? QString::fromRawData(Buffer, Head.size()) : Lowered, nullptr);
}

// Enters the newest child of List into the name index once the node has more than a few.
template <class TNode, class TNameLC>
void IndexNewChild(const std::vector<std::unique_ptr<TNode>> &List, QHash<QString, TNode *> &Names, TNameLC NameLC)
{
    if (List.size() <= cFewChildren)
        return;
    // The 17th child finds the index empty, so all 17 are entered at once; from the 18th on, only
    // the newest is added. This must run after each insertion, or FindChild would miss the new
    // child and a second node of the same name would be created.
    if (Names.isEmpty()) {
        for (const auto &Child : List)
            Names.insert(NameLC(*Child), Child.get());
    } else {
        Names.insert(NameLC(*List.back()), List.back().get());
    }
}

// Makes the stored lookup key. It must fold names exactly as FindChild folds the name searched
// for, or nodes could no longer be found.
QString LowerName(const QString &Name)
{
    QChar Buffer[cShortName];
    return LowerShortAscii(Name, Buffer) ? QString(Buffer, Name.size()) : AnsiLowerCase(Name);
}

bool IsBlankChar(QChar c)
{
    // Counts tabs and all other control characters up to the space as blank.
    return c.unicode() <= u' ';
}

// Returns a view into Line without copying, so the text behind it must outlive the result. A line
// of blanks gives an empty view.
QStringView Trimmed(QStringView Line)
{
    qsizetype i = 0, n = Line.size();
    while (i < n && IsBlankChar(Line[i]))
        ++i;
    while (n > i && IsBlankChar(Line[n - 1]))
        --n;
    return Line.mid(i, n - i);
}

// Takes the names by value because it sorts its own copy. The sort is stable, so names that
// compare equal keep their order in the store.
void SortedInto(QStringList Names, TStrings *List)
{
    std::stable_sort(Names.begin(), Names.end(),
                     [](const QString &a, const QString &b) { return AnsiCompareText(a, b) < 0; });
    List->AddStrings(Names);
}

} // namespace

// ---- TZpIniFileValue ----

TZpIniFileValue::TZpIniFileValue(const QString &AName) : FValueName(AName), FValueNameLC(LowerName(AName)) {}

// Just these four texts are true, in upper case only: "y", "true" and "5" all give false.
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
        // Setting the text also resets the number, so the value is now held as text only. Saving
        // goes through here too, and leaves the values it writes in text form.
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
        // The number is dropped once converted: 5 read as a boolean gives true, and read as an
        // integer after that gives 1.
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

// Walks one name part per round. For "C.12.Width" it visits C, then 12, then Width, and only Width
// is marked as existing; C and 12 may stay mere links. An empty part is a valid name, so "a."
// leads to a nameless child of a. With CanAdd false, the node returned may be one without a value.
TZpIniFileValue *TZpIniFileValue::AddOrGetValue(bool CanAdd, const QString &Name)
{
    TZpIniFileValue *node = this;
    QStringView rest(Name);
    for (;;) {
        const qsizetype dot = rest.indexOf(u'.');
        const QStringView head = dot >= 0 ? rest.left(dot) : rest;
        const auto nameLC = [](const TZpIniFileValue &V) -> const QString & { return V.FValueNameLC; };
        TZpIniFileValue *child = FindChild(node->FValues, node->FValueNames, head, nameLC);
        if (!child) {
            if (!CanAdd)
                return nullptr;
            // Nodes sit behind unique_ptr, so growth of the vector does not move them, and
            // pointers in the index or held by callers stay valid.
            node->FValues.push_back(std::make_unique<TZpIniFileValue>(head.toString()));
            child = node->FValues.back().get();
            IndexNewChild(node->FValues, node->FValueNames, nameLC);
        }
        if (dot < 0) {
            // An existing value is left alone, so adding a name again does not erase its content.
            if (CanAdd && !child->ValueExists())
                child->SetValueAsString(QString());
            return child;
        }
        node = child;
        rest = rest.mid(dot + 1);
    }
}

// ---- TZpIniFileSection ----

TZpIniFileSection::TZpIniFileSection(const QString &AName)
    : FSectionName(AName), FSectionNameLC(LowerName(AName)), FNoValue(std::make_unique<TZpIniFileValue>())
{
}

// The index counts sections that are only links or were deleted as well, because they stay in the
// list.
QString TZpIniFileSection::TopLevelSectionName(int Index) const
{
    if (Index < 0 || Index >= TopLevelSectionsCount())
        throw EZpIniFile(QStringLiteral("TopLevelSectionName - list index out of bounds (%1)!").arg(Index));
    return FSubSections[size_t(Index)]->FSectionName;
}

// Destroys the whole old value tree, so value pointers obtained from this section before are no
// longer valid.
void TZpIniFileSection::ClearValues()
{
    FNoValue = std::make_unique<TZpIniFileValue>();
}

// Works like TZpIniFileValue::AddOrGetValue, but on sections. Adding "set.My view" to an empty
// store creates set as a link and marks only My view as existing.
TZpIniFileSection *TZpIniFileSection::AddOrGetSubSection(bool CanAdd, const QString &Name)
{
    TZpIniFileSection *node = this;
    QStringView rest(Name);
    for (;;) {
        const qsizetype dot = rest.indexOf(u'.');
        const QStringView head = dot >= 0 ? rest.left(dot) : rest;
        const auto nameLC = [](const TZpIniFileSection &S) -> const QString & { return S.FSectionNameLC; };
        TZpIniFileSection *child = FindChild(node->FSubSections, node->FSubSectionNames, head, nameLC);
        if (!child) {
            if (!CanAdd)
                return nullptr;
            node->FSubSections.push_back(std::make_unique<TZpIniFileSection>(head.toString()));
            child = node->FSubSections.back().get();
            IndexNewChild(node->FSubSections, node->FSubSectionNames, nameLC);
        }
        if (dot < 0) {
            if (CanAdd)
                child->FSectionExists = true;
            return child;
        }
        node = child;
        rest = rest.mid(dot + 1);
    }
}

TZpIniFileValue *TZpIniFileSection::AddOrGetValue(bool CanAdd, const QString &Name)
{
    return FNoValue->AddOrGetValue(CanAdd, Name);
}

// ---- TZpIniFile ----

TZpIniFile::TZpIniFile() : FNoSection(std::make_unique<TZpIniFileSection>()) {}

TZpIniFile::~TZpIniFile() = default;

// Lines that come before the first header go to the root section. If a corrupted header raises an
// exception, the lines read before it remain in the store.
void TZpIniFile::LoadFromString(const QString &DataString)
{
    // The lines as a string list splits them (CR LF, LF or CR), read in place.
    const QStringView Text(DataString);
    const qsizetype Len = Text.size();
    TZpIniFileSection *current = FNoSection.get();
    qsizetype P = 0;
    while (P < Len) {
        const qsizetype Start = P;
        while (P < Len && Text[P] != u'\r' && Text[P] != u'\n')
            ++P;
        current = LoadLine(current, Text.mid(Start, P - Start));
        // A CR directly followed by LF is consumed as one line end. Empty lines need no care here,
        // since LoadLine ignores them.
        if (P < Len && Text[P] == u'\r')
            ++P;
        if (P < Len && Text[P] == u'\n')
            ++P;
    }
}

TZpIniFileSection *TZpIniFile::LoadLine(TZpIniFileSection *Current, QStringView Raw)
{
    const QStringView line = Trimmed(Raw);
    if (line.isEmpty())
        return Current;
    // Headers are recognised on the trimmed line and before any "=" is looked for, so "  [set]  "
    // opens a section and "[a=b" raises. The name between the brackets is not trimmed again.
    if (line.startsWith(u'[')) {
        if (!line.endsWith(u']') || line.size() < 2)
            throw EZpIniFile(QStringLiteral("Corrupted INI file!"));
        return FNoSection->AddOrGetSubSection(true, line.mid(1, line.size() - 2).toString());
    }
    // Splits the untrimmed line at its first "=", so "a=b=c" gives the name "a" and the value
    // "b=c", and blanks around either part are kept. A line without "=" sets the nameless value to
    // an empty text.
    const qsizetype eq = Raw.indexOf(u'=');
    const QString name = eq >= 0 ? Raw.left(eq).toString() : QString();
    const QString value = eq >= 0 ? Raw.mid(eq + 1).toString() : QString();
    // A repeated name overwrites the earlier value but keeps its place and the spelling first
    // seen.
    Current->AddOrGetValue(true, name)->SetValueAsString(value);
    return Current;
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
    // The prefix ":/" makes Qt look in the resources compiled into the program, not on disk.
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
        // LoadLine works on a view, so the string has to be held in a variable for the length of
        // the call.
        const QString raw = List->Strings(i);
        current = LoadLine(current, raw);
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

// The same lines as SaveValues and SaveSection, appended to one text: a large grid's settings
// text is written on every save.
void AppendValues(TZpIniFileValue *Node, bool Root, QString &Path, QString &Out)
{
    for (int i = 0; i < Node->ChildCount(); ++i) {
        TZpIniFileValue *child = Node->Child(i);
        // One Path buffer serves the whole recursion. For "C.12.Width" it grows from "C" to "C.12"
        // to "C.12.Width", and each level cuts it back to its own mark, here 4, then 1, then 0, so
        // that the next sibling starts from the parent's path.
        const qsizetype mark = Path.size();
        // The root is told apart by a flag, not by an empty Path, because a nameless value has an
        // empty path too and its child x must be written as ".x".
        if (!Root)
            Path += u'.';
        Path += child->ValueName();
        if (child->ValueExists()) {
            Out += Path;
            Out += u'=';
            Out += child->ValueAsString();
            Out += QLatin1String("\r\n");
        }
        AppendValues(child, false, Path, Out);
        Path.truncate(mark);
    }
}

// Has to stay in step with SaveSection, so that both ways of saving give the same lines in the
// same order.
void AppendSection(TZpIniFileSection *Section, const QString &Path, QString &Out)
{
    if (Section->SectionExists()) {
        Out += u'[';
        Out += Path;
        Out += QLatin1String("]\r\n");
        QString valuePath;
        AppendValues(Section->NoValue(), true, valuePath, Out);
        Out += QLatin1String("\r\n");
    }
    for (int i = 0; i < Section->TopLevelSectionsCount(); ++i) {
        TZpIniFileSection *child = Section->SubSection(i);
        AppendSection(child, Path + u'.' + child->SectionName(), Out);
    }
}

// Goes through all depths but collects only the last part of each name: "[set.A.B]" contributes
// "B". The starting section itself is not included.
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

// Although const, saving converts the numbers and booleans it writes to text inside the store,
// because ValueAsString keeps the form it returns.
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
    DataString.clear();
    for (int i = 0; i < FNoSection->TopLevelSectionsCount(); ++i) {
        TZpIniFileSection *top = FNoSection->SubSection(i);
        AppendSection(top, top->SectionName(), DataString);
    }
}

QString TZpIniFile::SaveToString() const
{
    QString s;
    SaveToString(s);
    return s;
}

// Looks up without creating anything, so reading an unknown name adds no nodes. The section is
// tested first because one that is only a link, such as set in "set.My view", counts as missing.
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
    // The type is tested first because ValueAsString would turn a stored number into text. An
    // empty text counts as unset and gives the default, while a text such as "abc" raises in
    // ValueAsInteger.
    if (value->ValueType() == TZpIniFileValueType::Str && value->ValueAsString().isEmpty())
        return DefaultValue;
    return value->ValueAsInteger();
}

bool TZpIniFile::ReadIntValueNoDef(const QString &SectionName, const QString &ValueName, int32_t &Value)
{
    // Set before the lookup, so the caller gets 0 whenever the answer is false.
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

// Affects this one section only: deleting "set" leaves "set.My view" in place. The node stays, so
// a section written again under this name keeps its position.
void TZpIniFile::DeleteSection(const QString &SectionName)
{
    if (TZpIniFileSection *section = FNoSection->AddOrGetSubSection(false, SectionName)) {
        section->SetSectionExists(false);
        section->ClearValues();
    }
}

// Clears only the named value. Values below it, such as C.12.Width when C.12 is deleted, remain.
void TZpIniFile::DeleteValue(const QString &SectionName, const QString &ValueName)
{
    if (TZpIniFileSection *section = FNoSection->AddOrGetSubSection(false, SectionName))
        if (TZpIniFileValue *value = section->AddOrGetValue(false, ValueName))
            value->Clear();
}

void TZpIniFile::CreateListOfSubSections(const QString &TopLevelSectionName, TStrings *List) const
{
    List->Clear();
    // The starting section need not exist itself, since it may be only the link to its
    // subsections. If no node is found, the list stays empty.
    if (TZpIniFileSection *section = FNoSection->AddOrGetSubSection(false, TopLevelSectionName)) {
        QStringList names;
        CollectExistingSections(section, names);
        SortedInto(names, List);
    }
}

// Lists only the names directly below the prefix, or the top names for an empty prefix. With
// "C.12.Width=120" the prefix "C" gives "12".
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
    // Existence is not tested: 12 may be a mere link to Width and is still listed, and so is a
    // cleared value.
    for (int i = 0; i < node->ChildCount(); ++i)
        names.append(node->Child(i)->ValueName());
    SortedInto(names, List);
}

bool TZpIniFile::IsSectionLine(const QString &Line)
{
    // The line is taken as it stands, so a header with leading blanks is not recognised here,
    // although LoadLine would accept it.
    return Line.startsWith(u'[');
}

bool TZpIniFile::IsTopLevelSectionLine(const QString &Line)
{
    return Line.startsWith(u'[') && !Line.contains(u'.');
}

bool TZpIniFile::IsSubSectionLineOf(const QString &Line, const QString &SectionName)
{
    // Ending the head in a dot keeps similar names apart: for "set" it is "[set.", which matches
    // "[set.My view]" but neither "[set]" nor "[settings.A]". A line shorter than the head cannot
    // match.
    const QString head = u'[' + SectionName + u'.';
    return AnsiCompareText(Line.left(head.size()), head) == 0;
}

bool TZpIniFile::IsSectionLineOf(const QString &Line, const QString &SectionName)
{
    // Compares the whole line without case, so trailing blanks after the bracket prevent a match.
    return AnsiCompareText(Line, u'[' + SectionName + u']') == 0;
}

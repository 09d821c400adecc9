/*
 * Reads and edits INI text as a list of sections, each holding its raw lines. SetStrings builds
 * the sections, the read and write methods locate a section with Find and a line with IndexOfKey,
 * and GetStrings turns everything back into text. Section names stay unique without regard to
 * case, since both places that add a section call Find first. A pointer from Find is good only
 * until a section is added or removed.
 */
#include "platform/IniFiles.h"

#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

QString NameOf(const QString &Line)
{
    const qsizetype Eq = Line.indexOf(u'=');
    return Eq < 0 ? Line : Line.left(Eq);
}

} // namespace

const TMemIniFile::TSection *TMemIniFile::Find(const QString &Section) const
{
    for (const TSection &S : FSections)
        if (SameText(S.Name, Section))
            return &S;
    return nullptr;
}

TMemIniFile::TSection *TMemIniFile::Find(const QString &Section)
{
    // as_const selects the const overload; without it this method would call itself.
    return const_cast<TSection *>(std::as_const(*this).Find(Section));
}

qsizetype TMemIniFile::IndexOfKey(const QStringList &Lines, const QString &Ident)
{
    for (qsizetype I = 0; I < Lines.size(); ++I)
        if (Lines[I].contains(u'=') && SameText(NameOf(Lines[I]), Ident))
            return I;
    return -1;
}

QString TMemIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    const TSection *S = Find(Section);
    if (!S)
        return Default;
    const qsizetype I = IndexOfKey(S->Lines, Ident);
    // The value begins after the first "=", so "a=b=c" gives "b=c" for "a". A key with nothing
    // after it yields an empty string, not Default.
    return I < 0 ? Default : S->Lines[I].mid(S->Lines[I].indexOf(u'=') + 1);
}

int TMemIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    int Value = 0;
    return TryStrToInt(ReadString(Section, Ident, QString()), Value) ? Value : Default;
}

void TMemIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    TSection *S = Find(Section);
    if (!S) {
        FSections.push_back({Section, {}});
        S = &FSections.back();
    }
    const QString Line = Ident + u'=' + Value;
    const qsizetype I = IndexOfKey(S->Lines, Ident);
    // An existing key keeps its place, though the whole line is rewritten with the spelling of
    // Ident given here; a new key goes to the end of the section.
    if (I < 0)
        S->Lines << Line;
    else
        S->Lines[I] = Line;
}

void TMemIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TMemIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    if (TSection *S = Find(Section))
        if (const qsizetype I = IndexOfKey(S->Lines, Ident); I >= 0)
            S->Lines.removeAt(I);
}

void TMemIniFile::EraseSection(const QString &Section)
{
    for (auto It = FSections.begin(); It != FSections.end(); ++It)
        if (SameText(It->Name, Section)) {
            // Erasing invalidates the iterator, so the loop must end here. One removal is enough
            // because names are unique.
            FSections.erase(It);
            return;
        }
}

bool TMemIniFile::SectionExists(const QString &Section) const
{
    return Find(Section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    const TSection *S = Find(Section);
    return S && IndexOfKey(S->Lines, Ident) >= 0;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList R;
    for (const TSection &S : FSections)
        R << S.Name;
    return R;
}

QStringList TMemIniFile::ReadSection(const QString &Section) const
{
    QStringList R;
    if (const TSection *S = Find(Section))
        for (const QString &Line : S->Lines)
            if (Line.contains(u'='))
                R << NameOf(Line);
    return R;
}

QStringList TMemIniFile::GetStrings() const
{
    QStringList R;
    for (const TSection &S : FSections) {
        R << u'[' + S.Name + u']';
        R << S.Lines;
        // The empty line follows the last section too; SetStrings drops it on reading.
        R << QString();
    }
    return R;
}

void TMemIniFile::GetStrings(TStrings *List) const
{
    List->Clear();
    List->AddStrings(GetStrings());
}

void TMemIniFile::SetStrings(const QStringList &Lines)
{
    FSections.clear();
    TSection *Current = nullptr;
    for (const QString &Raw : Lines) {
        const QString Line = Raw.trimmed();
        if (Line.isEmpty() || Line.startsWith(u';'))
            continue;
        if (Line.startsWith(u'[') && Line.endsWith(u']')) {
            const QString Name = Line.mid(1, Line.size() - 2).trimmed();
            // A repeated section continues the earlier one. From "[A]", "x=1", "[a]", "x=2" comes
            // one section with both lines, and reading "x" finds the first, 1.
            Current = Find(Name);
            if (!Current) {
                FSections.push_back({Name, {}});
                // push_back may move the sections in memory, so Current is taken anew from the
                // vector.
                Current = &FSections.back();
            }
        } else if (Current) {
            Current->Lines << Line;
        }
    }
}

void TMemIniFile::SetStrings(const TStrings *List)
{
    SetStrings(List->ToStringList());
}

/*
 * Keeps settings as INI text in memory and exchanges them with a database record addressed by
 * computer, library, module and parameter. Loading fills FIniFile and remembers the same text in
 * FBaseline; reads and writes then touch memory only, in the section named by FModul, until
 * IniSave. Saving compares the record's hash with that of FBaseline to notice a foreign change,
 * merges if needed, and moves FBaseline forward once record and memory agree.
 */
#include "program/startup/SettingsStore.h"

#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <QCryptographicHash>

#include <cmath>

TIni::TIni() : FIniFile(std::make_unique<TMemIniFile>()) {}

TIni::~TIni() = default;

// Empty or non-numeric text reads as -1, and the setter stores -1 as empty text, so "no library"
// survives a round trip.
std::int32_t TIni::GetID_Library() const
{
    int Value = 0;
    return TryStrToInt(FID_Library, Value) ? Value : -1;
}

void TIni::SetID_Library(std::int32_t Value)
{
    FID_Library = Value == -1 ? QString() : QString::number(Value);
}

namespace {

// The five pairs that address the record.
TVarArray RecordAddress(const TIni &Ini)
{
    // Loading and the hash query share this address. IniSave repeats the same pairs in its own
    // list, so a change here must be made there too, or it would write a different record from the
    // one it compared.
    return {Variant("XXXUID"),     Variant(0),           Variant("POCITAC"), Variant(Ini.FPocitac),
            Variant("ID_LIBRARY"), Variant(Ini.FID_Library), Variant("MODUL"), Variant(Ini.FModul),
            Variant("PARAMETR"),   Variant(Ini.FParametr)};
}

// A query data module freed with the scope.
class TQueryModule
{
public:
    TQueryModule() : dm(new TdmZpFrame(nullptr)) {}
    ~TQueryModule()
    {
        // An exception leaving a destructor would end the program, so a failure while closing is
        // swallowed.
        try {
            DMCloseFreeAndNil(dm);
        } catch (...) {
        }
    }
    TQueryModule(const TQueryModule &) = delete;
    TQueryModule &operator=(const TQueryModule &) = delete;
    TdmZpFrame *dm;
};

} // namespace

std::optional<QStringList> TIni::FetchStored() const
{
    TQueryModule Q;
    if (!FastQueryOpen(Q.dm, QStringLiteral("Zephro_User_ININEW"), qaView, RecordAddress(*this), QString(), cFetchAll,
                       true))
        return std::nullopt;
    // Tested before the text is fetched, because a null field would otherwise pass for an empty
    // set of settings.
    if (GetVarField(Q.dm, QStringLiteral("hodnota")).IsNull())
        return std::nullopt;
    TStringList Lines;
    Lines.SetText(GetStrField(Q.dm, QStringLiteral("hodnota"), QString()));
    QStringList R;
    for (int I = 0; I < Lines.Count(); ++I)
        R << Lines[I];
    return R;
}

bool TIni::IniLoad()
{
    TBusy Busy;
    const std::optional<QStringList> Lines = FetchStored();
    if (!Lines)
        return false;
    FIniFile->SetStrings(*Lines);
    // The baseline is taken from FIniFile rather than from the raw lines, so it has the same form
    // as the text IniSave hashes.
    FBaseline = StoredText();
    // A section header after the first line makes the result false, although the settings are
    // already loaded and the baseline is set.
    for (qsizetype I = 1; I < Lines->size(); ++I)
        if (Lines->at(I).startsWith(u'['))
            return false;
    return true;
}

// A three-way merge on top of the stored lines. With baseline A=1, own A=2 and stored A=3, B=4,
// the result is A=2, B=4; had A stayed 1 here, the stored 3 would win.
void TIni::MergeOwnChanges(const QStringList &Stored)
{
    TMemIniFile Base;
    TStringList BaseLines;
    BaseLines.SetText(FBaseline);
    Base.SetStrings(&BaseLines);
    TMemIniFile Merged;
    Merged.SetStrings(Stored);
    for (const QString &Section : FIniFile->ReadSections())
        for (const QString &Key : FIniFile->ReadSection(Section)) {
            const QString Value = FIniFile->ReadString(Section, Key, QString());
            // The existence test catches a new key with an empty value, which would otherwise
            // equal the default read from the baseline.
            if (!Base.ValueExists(Section, Key) || Base.ReadString(Section, Key, QString()) != Value)
                Merged.WriteString(Section, Key, Value);
        }
    // A key that the baseline has and memory lacks was deleted here, so it is deleted from the
    // result even if the other session changed it.
    for (const QString &Section : Base.ReadSections())
        for (const QString &Key : Base.ReadSection(Section))
            if (!FIniFile->ValueExists(Section, Key))
                Merged.DeleteKey(Section, Key);
    FIniFile->SetStrings(Merged.GetStrings());
}

QString TIni::StoredText() const
{
    QString Text;
    for (const QString &Line : FIniFile->GetStrings())
        Text += Line + QStringLiteral("\r\n");
    return Text;
}

QString TIni::StoredHash(const QString &Text)
{
    return QString::fromLatin1(QCryptographicHash::hash(ToAnsi(Text), QCryptographicHash::Md5).toBase64());
}

bool TIni::IniSave()
{
    TBusy Busy;
    const QString Stored = GetQueryValueS(QStringLiteral("Zephro_User_ININEW2"), qaViewDetail, RecordAddress(*this),
                                          QStringLiteral("-999"), true);
    // -999 is the fallback passed to the query: without an answer it is unknown whether to create
    // or modify, so nothing is written. An answer of -1 selects creating.
    if (Stored == QLatin1String("-999"))
        return false;
    TQueryAction Action = qaCreate;
    if (Stored != QLatin1String("-1")) {
        Action = qaModify;
        // Another session (the same user elsewhere) stored the record since this store read it:
        // writing the whole image would undo that session's settings.
        if (Stored != StoredHash(FBaseline)) {
            const std::optional<QStringList> Now = FetchStored();
            if (!Now)
                return false;
            MergeOwnChanges(*Now);
        }
    }
    // Taken only now, since the merge may have replaced the contents of FIniFile.
    const QString Text = StoredText();
    const QString Hash = StoredHash(Text);
    // The record already holds exactly this text, so no write is needed; the baseline still moves,
    // as a merge may have changed the text.
    if (Action == qaModify && Stored == Hash) {
        FBaseline = Text;
        return true;
    }
    const TVarArray Params = {Variant("XXXUID"),  Variant(0),           Variant("POCITAC"),  Variant(FPocitac),
                              Variant("ID_LIBRARY"), Variant(FID_Library), Variant("MODUL"), Variant(FModul),
                              Variant("HASH"),    Variant(Hash),        Variant("PARAMETR"), Variant(FParametr),
                              Variant("-HODNOTA"), Variant(Text)};
    const bool Written = FastQueryExec(QStringLiteral("Zephro_User_ININEW2"), Action, Params, QString(), true, true) == 1;
    // After a failed write the old baseline stays, so the next save still sees these changes as
    // its own.
    if (Written)
        FBaseline = Text;
    return Written;
}

QString TIni::Read(const QString &Key, const QString &Default) const
{
    return FIniFile->ReadString(FModul, Key, Default);
}

std::int32_t TIni::Read(const QString &Key, std::int32_t Default) const
{
    int Value = 0;
    return TryStrToInt(Read(Key, QString::number(Default)), Value) ? Value : Default;
}

// Any non-zero number is true; text that is not an integer, such as "true", gives Default.
bool TIni::Read(const QString &Key, bool Default) const
{
    int Value = 0;
    return TryStrToInt(Read(Key, QString()), Value) ? Value != 0 : Default;
}

// Scales from 96 dots per inch to the screen, the default included: 100 becomes 150 at 144, and 3
// becomes 4.5, rounded to 4.
std::int32_t TIni::ReadPixDPI(const QString &Key, std::int32_t Default) const
{
    double Value = 0;
    if (!TryStrToFloat(Read(Key, QString()), Value))
        Value = Default;
    // The default rounding mode rounds halves to the even neighbour.
    return std::int32_t(std::nearbyint(Value * Screen->PixelsPerInch() / 96.0));
}

void TIni::Write(const QString &Key, const QString &Params)
{
    FIniFile->WriteString(FModul, Key, Params);
}

void TIni::Write(const QString &Key, std::int32_t Params)
{
    Write(Key, QString::number(Params));
}

void TIni::Write(const QString &Key, bool Params)
{
    Write(Key, Params ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIni::WritePixDPI(const QString &Key, std::int32_t Params)
{
    Write(Key, FloatToStr(PixDPIWrite(Params)));
}

void TIni::DeleteKey(const QString &Key)
{
    FIniFile->DeleteKey(FModul, Key);
}

bool TIni::LoadUserINI(TRecUserINI &Rec)
{
    TBusy Busy;
    TQueryModule Q;
    // A connection that is down: nothing is read and nothing is shown.
    if (!CheckDMZephro(Q.dm))
        return false;
    if (!FastQueryOpen(Q.dm, QStringLiteral("Zephro_User_INI"), qaViewDetail, {Variant("XXXUID"), Variant("0")},
                       QString(), cFetchAll, true))
        return false;
    // A null field still counts as success, and Rec.IniFile keeps what the caller put there.
    if (GetVarField(Q.dm, QStringLiteral("iniblob")).IsNull())
        return true;
    LoadUserIniBlob(GetBinField(Q.dm, QStringLiteral("iniblob"), QByteArray()), Rec.IniFile);
    return true;
}

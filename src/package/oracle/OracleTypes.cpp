// Line breaks, character sets and the column buffers of a select list.
#include "package/oracle/OracleTypes.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleSeams.h"
#include "package/oracle/SessionPreferences.h"
#include "platform/CodePage.h"

#include <cstring>

namespace {

// Without a session or its preferences, conversion counts as switched on.
bool ConvertsLineBreaks(IOracleSession *Session)
{
    TSessionPreferences *Prefs = Session ? Session->Preferences() : nullptr;
    return !Prefs || Prefs->ConvertCRLF();
}

} // namespace

// The types whose column slots hold a pointer to a client-side object, descriptor or statement
// handle instead of the data itself. The destructor of TFieldData releases the slots by these same
// codes.
bool IsComplexBufferType(int BufferType)
{
    switch (BufferType) {
    case 108:
    case 110:
    case 112:
    case 113:
    case 116:
    case 187:
    case 188:
    case 232: return true;
    default: return false;
    }
}

QString RemoveCRW(const QString &S, IOracleSession *Session)
{
    if (!ConvertsLineBreaks(Session))
        return S;
    QString Result = S;
    // Every carriage return goes, not just those before a line feed: "a\r\nb" becomes "a\nb", but
    // "a\rb" becomes "ab".
    Result.remove(QLatin1Char('\r'));
    return Result;
}

QString RemoveCR(const QString &S, IOracleSession *Session)
{
    return RemoveCRW(S, Session);
}

QByteArray RemoveCR(const QByteArray &S, IOracleSession *Session)
{
    if (!ConvertsLineBreaks(Session))
        return S;
    QByteArray Result = S;
    Result.replace("\r", "");
    return Result;
}

// Brings all three kinds of line break to CR LF: "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n". Text
// already in that form comes out unchanged, so a second pass does no harm.
QString AdjustLineBreaksW(const QString &S)
{
    QString Result;
    // Room for growth of an eighth, enough for one added character per eight; a text with more
    // breaks just reallocates.
    Result.reserve(S.size() + S.size() / 8);
    for (qsizetype I = 0; I < S.size(); ++I) {
        const QChar C = S[I];
        if (C == QLatin1Char('\r')) {
            Result += QStringLiteral("\r\n");
            // The line feed of a pair is skipped, or it would be written as a second break.
            if (I + 1 < S.size() && S[I + 1] == QLatin1Char('\n'))
                ++I;
        } else if (C == QLatin1Char('\n')) {
            Result += QStringLiteral("\r\n");
        } else {
            Result += C;
        }
    }
    return Result;
}

QString AddCRW(const QString &S, IOracleSession *Session)
{
    // Text without breaks is returned as it is, before the session's preferences are even asked.
    if (!S.contains(QLatin1Char('\n')) && !S.contains(QLatin1Char('\r')))
        return S;
    return ConvertsLineBreaks(Session) ? AdjustLineBreaksW(S) : S;
}

QString AddCR(const QString &S, IOracleSession *Session)
{
    return AddCRW(S, Session);
}

// The byte form of AdjustLineBreaksW, with the same rules. It works on single bytes, so it suits
// encodings where the bytes 13 and 10 occur only as line breaks, not UTF-16.
QByteArray AddCR(const QByteArray &S, IOracleSession *Session)
{
    if (!ConvertsLineBreaks(Session) || (!S.contains('\n') && !S.contains('\r')))
        return S;
    QByteArray Result;
    Result.reserve(S.size() + S.size() / 8);
    for (qsizetype I = 0; I < S.size(); ++I) {
        const char C = S[I];
        if (C == '\r') {
            Result += "\r\n";
            if (I + 1 < S.size() && S[I + 1] == '\n')
                ++I;
        } else if (C == '\n') {
            Result += "\r\n";
        } else {
            Result += C;
        }
    }
    return Result;
}

void SwapWideString(QString &S, int CharSetID)
{
    // Only this character set is swapped; text in OCI_UTF16ID passes unchanged, though
    // IsUTF16CharSet accepts both.
    if (CharSetID != OCI_AL16UTF16ID)
        return;
    for (QChar &C : S)
        C = QChar(char16_t((C.unicode() >> 8) | (C.unicode() << 8)));
}

void SwapWideString(QByteArray &Bytes, int CharSetID)
{
    if (CharSetID != OCI_AL16UTF16ID)
        return;
    // Stops before an odd last byte, which has no partner and stays in place.
    for (qsizetype I = 0; I + 1 < Bytes.size(); I += 2)
        std::swap(Bytes[I], Bytes[I + 1]);
}

bool IsUTF8CharSet(int CharSetID)
{
    return CharSetID == 870 || CharSetID == OCI_UTF8ID || CharSetID == OCI_AL32UTF8ID;
}

bool IsUTF16CharSet(int CharSetID)
{
    return CharSetID == OCI_UTF16ID || CharSetID == OCI_AL16UTF16ID;
}

bool IsCharType(int BufferType)
{
    switch (BufferType) {
    case 1:
    case 5:
    case 9:
    case 10:
    case 96:
    case 97:
    case 112: return true;
    default: return false;
    }
}

QByteArray OraUpperCase(const QByteArray &S)
{
    // Goes through Unicode so that letters outside ASCII are raised too. The result may differ in
    // length from the input.
    return ToAnsi(FromAnsi(S).toUpper());
}

bool VarIsWideString(const Variant &V)
{
    return V.VarType() == varOleStr || V.VarType() == varUString;
}

bool VarIsString(const Variant &V)
{
    return V.VarType() == varString || VarIsWideString(V);
}

// ---------------------------------------------------------------------------------------------

TFieldData::TFieldData(TCollection *Collection) : TCollectionItem(Collection)
{
}

// Frees what the row slots point to, then the type descriptors, then any object instances.
// BufferType must still be the one the slots were filled under, as it alone decides which release
// call is used.
TFieldData::~TFieldData()
{
    // Releases are not checked and never raise: the client may be gone already.
    try {
        Obj.reset();
        // Zero means that the slots hold no descriptors. Statement handles are then freed in the
        // loop below, while object instances of types 108 and 110 are left to FreeObjects.
        ub4 DescriptorType = 0;
        switch (BufferType) {
        case 112:
        case 113: DescriptorType = OCI_DTYPE_LOB; break;
        case 187: DescriptorType = OCI_DTYPE_TIMESTAMP; break;
        case 188: DescriptorType = OCI_DTYPE_TIMESTAMP_TZ; break;
        case 232: DescriptorType = OCI_DTYPE_TIMESTAMP_LTZ; break;
        default: break;
        }
        for (int Row = 0; Row < cache; ++Row) {
            void *P = SlotPointer(Row);
            if (!P)
                continue;
            if (DescriptorType)
                OracleCI::OCIDescriptorFree(P, DescriptorType);
            else if (BufferType == 116)
                OracleCI::OCIHandleFree(P, OCI_HTYPE_STMT);
        }
        if (TDO)
            OracleCI::OCIObjectUnpin(static_cast<OCIEnv *>(Senvhp), static_cast<OCIError *>(Serrhp), TDO);
        if (RefTDO)
            OracleCI::OCIObjectFree(static_cast<OCIEnv *>(Senvhp), static_cast<OCIError *>(Serrhp), RefTDO, 0);
        FreeObjects();
    } catch (...) {
    }
}

void TFieldData::SetColumnName(const QString &Value)
{
    FColumnName = Value;
    // The upper-case copy is kept in step here, so the name should be changed only through this
    // setter.
    ColumnNameUpper = Value.toUpper();
}

// Takes over both type pointers: the destructor unpins the first and frees the second. The
// environment and error handles are only borrowed and must stay valid until then.
void TFieldData::SetTDO(void *ATDO, void *ARefTDO, void *SessionEnvhp, void *SessionErrhp)
{
    TDO = ATDO;
    RefTDO = ARefTDO;
    Senvhp = SessionEnvhp;
    Serrhp = SessionErrhp;
}

// Gives null for a row outside the cache, for slots too small to hold a pointer and for a buffer
// not yet large enough. With 8-byte slots, row 3 occupies bytes 24 to 31, so the buffer needs at
// least 32.
void *TFieldData::SlotPointer(int Row) const
{
    if (Row < 0 || Row >= cache || BufferSize < int(sizeof(void *)) ||
        buf.size() < qsizetype(Row + 1) * BufferSize)
        return nullptr;
    void *P = nullptr;
    // Copied bytewise because a slot need not be aligned for a pointer.
    std::memcpy(&P, buf.constData() + qsizetype(Row) * BufferSize, sizeof P);
    return P;
}

void TFieldData::FreeObjects()
{
    auto *Env = static_cast<OCIEnv *>(Senvhp);
    auto *Err = static_cast<OCIError *>(Serrhp);
    if (BufferType == 108 || BufferType == 110) {
        const bool IsXml = TypeName == QStringLiteral("SYS.XMLTYPE");
        for (int Row = 0; Row < cache; ++Row) {
            void *P = SlotPointer(Row);
            if (!P || (IsXml && NoFreeXMLTYPEInstances))
                continue;
            // The first XMLTYPE instance that fails to free sets the flag, and the check above
            // then skips the rest. A failure with other object types is ignored and the loop goes
            // on.
            if (OracleCI::OCIObjectFree(Env, Err, P, 0) != OCI_SUCCESS && IsXml)
                NoFreeXMLTYPEInstances = true;
        }
        // The freed pointers are zeroed so that a later call, such as the destructor's, finds
        // empty slots and frees nothing twice.
        if (BufferSize >= int(sizeof(void *)))
            for (int Row = 0; Row < cache && buf.size() >= qsizetype(Row + 1) * BufferSize; ++Row)
                std::memset(buf.data() + qsizetype(Row) * BufferSize, 0, sizeof(void *));
        // The null structures belong to the instances just freed, so these pointers must go as
        // well.
        std::fill(NullStructs.begin(), NullStructs.end(), nullptr);
    } else if (BufferType == 112 || BufferType == 113) {
        for (int Row = 0; Row < cache; ++Row) {
            auto *Locator = static_cast<OCILobLocator *>(SlotPointer(Row));
            if (!Locator)
                continue;
            // Starts at 0, so a query that fails without setting it leaves the LOB alone. Only
            // temporary LOBs are freed here; the locators stay in their slots.
            boolean Temporary = 0;
            OracleCI::OCILobIsTemporary(Env, Err, Locator, &Temporary);
            if (Temporary)
                OracleCI::OCILobFreeTemporary(static_cast<OCISvcCtx *>(Ssvchp), Err, Locator);
        }
    }
}

#pragma once
// The settings store on the server: TIni is the in-memory INI image of one settings record,
// addressed by user (the session's), computer, module library, module and parameter. IniLoad
// fetches the stored text, IniSave writes it back when its hash differs from the stored one.
// Typed reads and writes work on the section named by Modul; pixel values are kept at 96 DPI.
// LoadUserINI reads the user's older, compressed settings blob.
#include "platform/Component.h"
#include "platform/IniFiles.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The user's settings blob goes into the caller's image.
struct TRecUserINI
{
    TMemIniFile *IniFile = nullptr;
};

// The largest uncompressed settings blob that LoadUserINI accepts.
inline constexpr std::int64_t cMaxUserIniSize = 64 * 1024 * 1024;

// The text of a settings blob (ten characters of size, then a zlib stream of that many bytes,
// read with a byte-order mark or in the ANSI code page) replaces Image. An empty blob or a size
// field that is not a number, 0 or negative leaves Image unchanged. Raises EZDecompressionError
// when the stream yields fewer bytes than the size, or the size exceeds cMaxUserIniSize.
void LoadUserIniBlob(const QByteArray &Blob, TMemIniFile *Image);

class TIni : public TObject
{
    ZP_CLASSNAME(TIni)
public:
    TIni();
    ~TIni() override;

    // Free label of the store.
    QString Name;
    std::unique_ptr<TMemIniFile> FIniFile;
    QString FParametr;
    QString FPocitac;
    QString FID_Library;
    QString FModul;
    bool FJeVDB = false;

    const QString &Parametr() const { return FParametr; }
    void SetParametr(const QString &Value) { FParametr = Value; }
    const QString &Pocitac() const { return FPocitac; }
    void SetPocitac(const QString &Value) { FPocitac = Value; }
    const QString &Modul() const { return FModul; }
    void SetModul(const QString &Value) { FModul = Value; }
    // -1 when empty or not a number; setting -1 empties it.
    std::int32_t GetID_Library() const;
    void SetID_Library(std::int32_t Value);

    // The stored text replaces the image; False when there is none or the query failed (image
    // unchanged), and when the text holds more than one section (image loaded all the same).
    bool IniLoad();
    // Stores the image when it changed; True when it was unchanged or exactly one row was written.
    // When another session stored the record since this store last loaded or saved it, the
    // stored text is read again and only this store's own changes are laid over it, so that
    // neither session's settings are lost.
    bool IniSave();

    QString Read(const QString &Key, const QString &Default) const;
    QString Read(const QString &Key, const char *Default) const { return Read(Key, QString::fromUtf8(Default)); }
    std::int32_t Read(const QString &Key, std::int32_t Default) const;
    bool Read(const QString &Key, bool Default) const;
    // The stored 96-DPI value at the screen's DPI, rounded half to even.
    std::int32_t ReadPixDPI(const QString &Key, std::int32_t Default) const;
    void Write(const QString &Key, const QString &Params);
    void Write(const QString &Key, const char *Params) { Write(Key, QString::fromUtf8(Params)); }
    void Write(const QString &Key, std::int32_t Params);
    void Write(const QString &Key, bool Params);
    // The screen's pixels stored at 96 DPI, in the user's number format.
    void WritePixDPI(const QString &Key, std::int32_t Params);
    void DeleteKey(const QString &Key);

    // The image as stored: each section's name in brackets, its lines and an empty line, every
    // line ended by CR LF.
    QString StoredText() const;
    // Base64 of the MD5 digest of the text in the ANSI code page.
    static QString StoredHash(const QString &Text);

    // The user's settings blob into Rec's image. False when the connection is down or the query
    // failed; True otherwise, also when the blob is empty or its size field unusable. Raises
    // EZDecompressionError when the stream yields fewer bytes than its size field says, or the
    // size field exceeds cMaxUserIniSize (nothing is inflated then).
    bool LoadUserINI(TRecUserINI &Rec);

private:
    // The stored text as this store last read or wrote it: what its own changes are measured
    // against.
    QString FBaseline;
    // The stored text, or nothing when the query failed or the record holds none.
    std::optional<QStringList> FetchStored() const;
    // The image := the lines, this store's changes since FBaseline laid over them.
    void MergeOwnChanges(const QStringList &Stored);
};

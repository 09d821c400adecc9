#pragma once
// Version information of a program or library file: the fixed part (version numbers, flags,
// target system, file type, date) and the string table in a chosen translation.
//
// The data keeps the binary layout of a VS_VERSIONINFO block (fixed block, string tables,
// translations). Our programs and libraries carry it in the ELF section ".zpversion", which the
// build writes from the project version (cmake/ZpVersionInfo.cmake); the version resource of a
// PE file is read as well.
#include "platform/Component.h"
#include "platform/Sets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TStringList;

// The ELF section that holds the version block.
inline constexpr const char *cZpVersionSectionName = ".zpversion";

// The raw version block of a file: the ".zpversion" section of an ELF file or the RT_VERSION
// resource of a PE file. Empty when the file has none, cannot be read or is malformed.
QByteArray ReadVersionResource(const QString &FileName);
// The value at SubBlock ("\", "\VarFileInfo\Translation", "\StringFileInfo\040904E4\Comments")
// of a version block, as raw bytes; keys match regardless of letter case. False when missing.
bool VersionQueryValue(const QByteArray &Block, const QString &SubBlock, QByteArray &Value);
// The same for a text value: the UTF-16 text up to its first NUL.
bool VersionQueryString(const QByteArray &Block, const QString &SubBlock, QString &Value);

enum TPreDef {
    pdCompanyName,
    pdFileDescription,
    pdFileVersion,
    pdInternalName,
    pdLegalCopyright,
    pdLegalTrademarks,
    pdOriginalFilename,
    pdProductName,
    pdProductVersion,
    pdComments,
    pdBuildFlags
};
inline constexpr int cPreDefCount = pdBuildFlags + 1;
extern const char *const cPreDefNames[cPreDefCount];

enum TFixedFileInfoFlag { ffDebug, ffInfoInferred, ffPatched, ffPreRelease, ffPrivateBuild, ffSpecialBuild };
using TFixedFileInfoFlags = TSet<TFixedFileInfoFlag>;

enum TVersionOperatingSystemFlag {
    vosUnknown,
    vosDOS,
    vosOS2_16,
    vosOS2_32,
    vosNT,
    vosWindows16,
    vosPresentationManager16,
    vosPresentationManager32,
    vosWindows32
};
using TVersionOperatingSystemFlags = TSet<TVersionOperatingSystemFlag>;

enum TVersionFileType { vftUnknown, vftApplication, vftDLL, vftDriver, vftFont, vftVXD, vftStaticLib };

using TVersionFilename = QString;

// The display names of the flags, in the order of the enumeration.
QString FixedFileInfoFlagName(TFixedFileInfoFlag Flag);
// The flags of the file-flag bits of a fixed block.
TFixedFileInfoFlags FixedFileInfoFlagsFromBits(std::uint32_t Bits);

class TZpVersionInfo;

class TFixedFileVersionInfo : public TObject
{
    ZP_CLASSNAME(TFixedFileVersionInfo)
public:
    explicit TFixedFileVersionInfo(TZpVersionInfo *AParent) : FParent(AParent) {}

    TZpVersionInfo *Parent() const { return FParent; }
    // The fixed block inside the owner's buffer; null when there is none.
    const std::uint8_t *Data() const { return FData; }

    std::uint32_t Signature() const { return Field(0); }
    std::uint32_t StructureVersion() const { return Field(1); }
    std::uint32_t FileVersionMS() const { return Field(2); }
    std::uint32_t FileVersionLS() const { return Field(3); }
    std::uint32_t ProductVersionMS() const { return Field(4); }
    std::uint32_t ProductVersionLS() const { return Field(5); }
    TFixedFileInfoFlags ValidFlags() const { return FixedFileInfoFlagsFromBits(Field(6)); }
    TFixedFileInfoFlags Flags() const { return FixedFileInfoFlagsFromBits(Field(7)); }
    TVersionOperatingSystemFlags FileOperatingSystem() const;
    TVersionFileType FileType() const;
    std::uint32_t FileSubType() const { return Field(10); }
    // The file date as a date-time value (no time-zone conversion); 0 without data.
    double CreationDate() const;

private:
    friend class TZpVersionInfo;
    std::uint32_t Field(int Index) const;

    TZpVersionInfo *FParent;
    const std::uint8_t *FData = nullptr;
};

class TVersionNumberInformation : public TObject
{
    ZP_CLASSNAME(TVersionNumberInformation)
public:
    TVersionNumberInformation(std::uint32_t MSVer, std::uint32_t LSVer)
        : FMostSignificant(MSVer), FLeastSignificant(LSVer)
    {
    }

    bool Valid() const { return FValid; }
    int Major() const { return FValid ? int(FMostSignificant >> 16) : 0; }
    int Minor() const { return FValid ? int(FMostSignificant & 0xFFFF) : 0; }
    int Release() const { return FValid ? int(FLeastSignificant >> 16) : 0; }
    int Build() const { return FValid ? int(FLeastSignificant & 0xFFFF) : 0; }
    // The version text of the string table when there is one, else the four numbers.
    QString AsString() const;
    // "%d.%d.%d.%d"; empty when not valid.
    QString MajorMinorReleaseBuildString() const;

private:
    friend class TZpVersionInfo;
    void Assign(bool Valid, std::uint32_t MSVer, std::uint32_t LSVer, const QString &Text);

    bool FValid = false;
    std::uint32_t FMostSignificant;
    std::uint32_t FLeastSignificant;
    QString FVersionNumberString;
};

class TZpVersionInfo : public TComponent
{
    ZP_CLASSNAME(TZpVersionInfo)
public:
    explicit TZpVersionInfo(TComponent *AOwner = nullptr);
    ~TZpVersionInfo() override;

    const TVersionFilename &Filename() const { return FFilename; }
    void SetFilename(const TVersionFilename &Value);
    bool ForceEXE() const { return FForceEXE; }
    void SetForceEXE(bool Value);

    QString CompanyName() const { return GetVersionInfoString(pdCompanyName); }
    QString FileDescription() const { return GetVersionInfoString(pdFileDescription); }
    QString InternalName() const { return GetVersionInfoString(pdInternalName); }
    QString LegalCopyright() const { return GetVersionInfoString(pdLegalCopyright); }
    QString LegalTrademarks() const { return GetVersionInfoString(pdLegalTrademarks); }
    QString OriginalFilename() const { return GetVersionInfoString(pdOriginalFilename); }
    QString ProductName() const { return GetVersionInfoString(pdProductName); }
    QString Comments() const { return GetVersionInfoString(pdComments); }
    // The predefined string of index 0 to 10 in the current translation; empty for others.
    QString GetVersionInfoString(int Index) const;
    // Any named string of the current translation.
    QString UserResource(const QString &Index) const { return GetResourceStr(Index); }

    int TranslationIDIndex() const { return FTranslationIDIndex; }
    // Takes 0 .. number of translations - 1 and ignores anything else.
    void SetTranslationIDIndex(int Value);
    // "%.4X%.4X" of language and code page, one a translation.
    TStringList *TranslationIDs() const { return FTranslationIDs.get(); }
    TFixedFileVersionInfo *FixedInfo() const { return FFixedInfo.get(); }
    TVersionNumberInformation *FileVersion() const { return FFileVersion.get(); }
    TVersionNumberInformation *ProductVersion() const { return FProductVersion.get(); }

    // The file whose version information is read: Filename when set; else the program file
    // when this code lives in the program or ForceEXE is on; else the library holding it.
    virtual QString GetResourceFilename() const;
    // The display names of FixedInfo's Flags in enumeration order, joined by ", ".
    virtual QString BuildFlags() const;
    virtual void ReadVersionInfoData();

protected:
    void Loaded() override;
    QString GetResourceStr(const QString &Index) const;

private:
    QString CurrentTranslationID() const;

    QByteArray FVersionInfo;
    std::uint32_t FVersionInfoSize = 0;
    TVersionFilename FFilename;
    std::unique_ptr<TStringList> FTranslationIDs;
    int FTranslationIDIndex = 0;
    std::unique_ptr<TFixedFileVersionInfo> FFixedInfo;
    bool FForceEXE = false;
    std::unique_ptr<TVersionNumberInformation> FFileVersion;
    std::unique_ptr<TVersionNumberInformation> FProductVersion;
};

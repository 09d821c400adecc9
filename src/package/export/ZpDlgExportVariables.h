#pragma once
// The placeholders of the export's RTF templates and file-name masks: "[column]" takes the current
// record's field of that column, "[[name]]" a system value (the record number, the date and time
// the record started). One engine (TDialogExport::ReplaceVariables) reads the source character by
// character from a data interface and writes the text and the values back through it; the RTF
// interface reads a template and writes RTF, the file-name interface builds a name that cannot
// leave its folder.
#include "platform/Component.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

class TDataInterface : public TObject
{
    ZP_CLASSNAME(TDataInterface)
public:
    // The next source character; 1, or 0 at the end of the source.
    virtual int ReadChar(QChar &NewChar) = 0;
    // Appends to the result: text of the source (CharsFromInput) or a value in place of a
    // placeholder.
    virtual void WriteStr(const QString &StrToWrite, bool CharsFromInput) = 0;
};

// Reads an RTF template byte by byte (each byte a character of that code) and writes RTF: source
// bytes unchanged, values as RTF text.
class TRTFFileDataInterface : public TDataInterface
{
    ZP_CLASSNAME(TRTFFileDataInterface)
public:
    // Reads the whole template from its start; the output is emptied and written from its start.
    TRTFFileDataInterface(QIODevice *TemplateStream, QIODevice *OutputStream);

    int ReadChar(QChar &NewChar) override;
    void WriteStr(const QString &StrToWrite, bool CharsFromInput) override;

    // Plain text as RTF: CR LF and CR give "\par ", "\", "{" and "}" are escaped, every character
    // above 127 is "\uc1\u" with its signed 16-bit code, a blank and "?".
    static QByteArray EncodePlainTextForRTF(const QString &PlainTextStr);

private:
    QByteArray FTemplate;
    qsizetype FPos = 0;
    QIODevice *FOutputStream;
};

// Reads a mask and builds a file name. Values lose what cannot stand in a name: control
// characters, "\" and "/" become "-", "?" and "*" "_", ":" a blank, and a value "." or ".." "_".
class TFileNameStringDataInterface : public TDataInterface
{
    ZP_CLASSNAME(TFileNameStringDataInterface)
public:
    explicit TFileNameStringDataInterface(const QString &TemplateStr) : FTemplateStr(TemplateStr) {}

    int ReadChar(QChar &NewChar) override;
    void WriteStr(const QString &StrToWrite, bool CharsFromInput) override;
    const QString &DestStr() const { return FDestStr; }

    static QString CleanFileNameValue(const QString &Value);

private:
    QString FTemplateStr;
    QString FDestStr;
    int FTempIdx = 1;
};

// The system placeholders and their hints, in the order the variable list shows them.
struct TExportSystemVariable
{
    const char *Name; // as written, "[[RowNo]]"
    const char *Hint;
};
extern const TExportSystemVariable cExportSystemVariables[19];

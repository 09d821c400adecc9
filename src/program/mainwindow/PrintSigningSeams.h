#pragma once
// What the main window asks of the printing and signing subsystem (src/program/printing): the PDF
// signing of the certificate frame (TZpFrameCert.cmdSignPDF) and the print processor
// (TPrintProcessor) that prints a file for a module. That subsystem builds on the main window, so
// it installs its implementations into the window when it comes; until then there are none and
// the commands that need them tell the module so.
#include <QString>

#include <memory>

class TObject;
class TStream;
class TRecLMB;
class TFormMainZephro;

// TZpFrameCert.cmdSignPDF: signs the PDF of InStream into OutStream and describes the signature.
class IZpPdfSigner
{
public:
    virtual ~IZpPdfSigner() = default;
    virtual void cmdSignPDF(const QString &Params, TStream *InStream, TStream *OutStream, QString &SignInfo) = 0;
};

// What a print processor is made with.
struct TPrintProcessorArgs
{
    TFormMainZephro *Main = nullptr;
    TRecLMB *DestMod = nullptr;      // the sending module's record (may be none)
    TRecLMB *Rec = nullptr;          // the module the job belongs to (may be none)
    QString LibName;                 // its library name without the extension
    TObject *ProgressDialog = nullptr; // the window's print progress dialog (none yet)
    QString Params;
    TObject *ObjParam = nullptr;
};

// One print job: Print runs it; FAppError then holds an application error text, if any.
class IPrintProcessor
{
public:
    virtual ~IPrintProcessor() = default;
    virtual void Print() = 0;
    virtual QString FAppError() const = 0;
};

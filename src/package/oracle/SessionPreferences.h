#pragma once
// How a session converts line breaks and UTF-8 or UTF-16 text between the database and the
// application (its Preferences).
#include "platform/Component.h"

class IOracleSession;

enum TConvertUTFOption { cuNone, cuUTF8ToUTF16, cuUTF16ToUTF8 };

class TSessionPreferences : public TPersistent
{
    ZP_CLASSNAME(TSessionPreferences)
public:
    explicit TSessionPreferences(IOracleSession *ASession);

    // On: text sent to the database loses its CR characters, text read from it gets CR LF.
    bool ConvertCRLF() const { return FConvertCRLF; }
    void SetConvertCRLF(bool Value) { FConvertCRLF = Value; }
    // Always cuUTF8ToUTF16: the client speaks UTF-8, the application UTF-16. The stored value
    // can change only while the session is not connected.
    TConvertUTFOption ConvertUTF() const { return cuUTF8ToUTF16; }
    void SetConvertUTF(TConvertUTFOption Value);
    IOracleSession *Session() const { return FSession; }

protected:
    void AssignTo(TPersistent *Dest) override;

private:
    bool FConvertCRLF = true;
    TConvertUTFOption FConvertUTF = cuUTF8ToUTF16;
    IOracleSession *FSession;
};

/*
 * Holds a session's text conversion settings, refuses a new UTF setting during a connection, and
 * copies both settings to another preferences object.
 */
#include "package/oracle/SessionPreferences.h"

#include "package/oracle/OracleSeams.h"

TSessionPreferences::TSessionPreferences(IOracleSession *ASession) : FSession(ASession)
{
}

void TSessionPreferences::SetConvertUTF(TConvertUTFOption Value)
{
    // Tested before the connection, so setting the stored value again is accepted while connected.
    if (Value == FConvertUTF)
        return;
    if (FSession && FSession->Connected())
        throw Exception(QStringLiteral("Cannot change ConvertUTF property when session is connected"));
    FConvertUTF = Value;
}

void TSessionPreferences::AssignTo(TPersistent *Dest)
{
    if (auto *Other = dynamic_cast<TSessionPreferences *>(Dest)) {
        Other->SetConvertCRLF(ConvertCRLF());
        Other->SetConvertUTF(ConvertUTF());
        return;
    }
    TPersistent::AssignTo(Dest);
}

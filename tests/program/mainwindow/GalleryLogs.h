#pragma once
// The three logs of the run for a gallery shot of the main window, made and freed with the shot.
#include "program/startup/ZephroMain.h"

#include "platform/StringList.h"

struct TGalleryLogs
{
    TGalleryLogs()
    {
        ListDebugLog = new TStringList();
        ListTamsoLog = new TStringList();
        ListErrorLog = new TStringList();
    }
    ~TGalleryLogs()
    {
        delete ListDebugLog;
        delete ListTamsoLog;
        delete ListErrorLog;
        ListDebugLog = ListTamsoLog = ListErrorLog = nullptr;
    }
    TGalleryLogs(const TGalleryLogs &) = delete;
    TGalleryLogs &operator=(const TGalleryLogs &) = delete;
};

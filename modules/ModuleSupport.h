#pragma once
// What every module library of this tree shares: its version is the one its build wrote into the
// library file (".zpversion"), so "GetVer" and the server's "module add" always agree.
#include "package/foundation/ZpVersionInfo.h"

#include <QFile>
#include <QString>

#include <dlfcn.h>

// The version of the library that holds Anchor (a function of that library).
inline QString ZpModuleVersion(const void *Anchor)
{
    Dl_info Info{};
    if (!dladdr(Anchor, &Info) || !Info.dli_fname)
        return QString();
    TZpVersionInfo V;
    V.SetFilename(QFile::decodeName(Info.dli_fname));
    return V.FileVersion() ? V.FileVersion()->MajorMinorReleaseBuildString() : QString();
}

#define ZP_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

#pragma once
// What every module library of this tree shares: its version is the one its build wrote into the
// library file (".zpversion"), so "GetVer" and the server's "module add" always agree.
#include "modules/ModuleExport.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/foundation/ZpVersionInfo.h"
#include "package/messaging/RudeIONativeClientWire.h"

#include <QFile>
#include <QString>

#include <cstdint>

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

// Takes a query of the module off the wire it was bound to: the wire keeps every query that sent a
// request on it (for the debug window and to move them to a new wire on a reconnect), and whoever
// frees a query removes it first. Call it for each bound query before the frame goes.
template <class TQuery> void LeaveWire(TQuery *Query)
{
    if (Query)
        if (TRudeIONativeClientWire *Wire = Query->RudeClientWire())
            Wire->RemoveDataSet(Query);
}

// A fresh parameter list for the named server query Name run with Action: its name, action,
// result and error (the query's own parameters follow).
inline void NamedQueryParams(TZpParams *P, const QString &Name, int Action)
{
    P->Clear();
    P->CreateParam(ftWideString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(Name);
    P->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(Action);
    P->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsInteger(0);
    P->CreateParam(ftWideString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetAsString(QString());
}

// The entry points of a module library whose frame is FrameClass, of kind Type (0 a tab, 1 a
// sub-frame, 2 a dialog).
#define ZP_MODULE_ENTRY_POINTS(FrameClass, Type)                                                  \
    ZP_MODULE_EXPORT void GetVer(QString *Ver) { *Ver = ZpModuleVersion(reinterpret_cast<const void *>(&GetVer)); } \
    ZP_MODULE_EXPORT std::uint8_t GetType() { return Type; }                                       \
    ZP_MODULE_EXPORT void CreateFrame(TWinControl *Parent, TZpFrame **Frame)                       \
    {                                                                                              \
        auto *F = NewFrame<FrameClass>(nullptr);                                                   \
        F->SetParent(Parent);                                                                      \
        *Frame = F;                                                                                \
    }

#pragma once
// Server methods on a client's parameter list as the wire carries it, for the targets of the
// server's file store and named queries: the first input byte picks the connection's data
// protocol (bit 0), the rest is the list. The method takes the client's inputs as its
// parameters, runs the handler and puts the outputs back into the list, as a server method of
// the database plug-in does.
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOServerMethods.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace fuzzsupport {

// The list, or null when the wire refuses it before any method runs.
inline std::unique_ptr<TRudeParamList> ClientParams(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
        return nullptr;
    try {
        return TRudeParamList::CreateFromTokenizedString(
            QByteArray(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1)), (Data[0] & 1) ? dpMode1 : dpMode0);
    } catch (const Exception &) {
        return nullptr;
    }
}

// Runs Handler as a command method (Sender null) or a result-set method (Sender the method) over
// List. A value that does not convert to its parameter's type is the method's error answer.
inline void RunServerMethod(TRudeParamList &List, bool ResultSet,
                            const std::function<void(TRudeIOServerMethodResultSet *Sender, TZpParams *Params)> &Handler)
{
    try {
        if (ResultSet) {
            TRudeIOServerMethodResultSet method;
            method.OnAction = [&](TObject *Sender, TUserRecord *, TZpDataSet *, TZpParams *Params, TZlibCompressLevel) {
                Handler(static_cast<TRudeIOServerMethodResultSet *>(Sender), Params);
            };
            method.DoAction(&List);
        } else {
            TRudeIOServerMethodExec method;
            method.OnAction = [&](TObject *, TUserRecord *, TZpParams *Params, TZlibCompressLevel) { Handler(nullptr, Params); };
            method.DoAction(&List);
        }
    } catch (const Exception &) {
    }
}

} // namespace fuzzsupport

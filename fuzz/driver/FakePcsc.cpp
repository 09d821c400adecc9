// A smart-card library for the card readers' target, loaded by path in place of the system's: it
// behaves as a conforming library does, with the readers, the card's answer and the results of
// the calls that the target sets through FakePcscSet.
#include "platform/WinSCard.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace scard;

namespace {

// The one state behind all the calls. Until FakePcscSet is called the list is empty, so listing
// answers that there are no readers, while the other calls succeed.
struct TFake
{
    std::string List;   // names, each ended by NUL, and the final NUL
    std::string Answer; // what the card answers to a command
    LONG ConnectRc = Success, TransmitRc = Success, StatusRc = Success;
    DWORD State = Specific;
};
TFake Fake;

} // namespace

extern "C" {

// Exported under its plain C name, like the calls below, so that it can be looked up by name in
// the loaded library. Each call replaces the whole state.
__attribute__((visibility("default"))) void FakePcscSet(const char *List, unsigned long ListLen, const char *Answer,
                                                        unsigned long AnswerLen, long ConnectRc, long TransmitRc,
                                                        long StatusRc, unsigned long State)
{
    // The length is passed because the list has NULs inside it; a plain C string assignment would
    // stop after the first name. The bytes are copied, so the caller may free its own.
    Fake.List.assign(List, ListLen);
    Fake.Answer.assign(Answer, AnswerLen);
    Fake.ConnectRc = ConnectRc;
    Fake.TransmitRc = TransmitRc;
    Fake.StatusRc = StatusRc;
    Fake.State = State;
}

__attribute__((visibility("default"))) LONG SCardEstablishContext(DWORD, const void *, const void *, SCARDCONTEXT *Context)
{
    *Context = 1;
    return Success;
}

__attribute__((visibility("default"))) LONG SCardReleaseContext(SCARDCONTEXT)
{
    return Success;
}

// Serves the three ways of asking: a block allocated here, a buffer of the caller's, or a null
// buffer to learn the length only.
__attribute__((visibility("default"))) LONG SCardListReaders(SCARDCONTEXT, const char *, char *Readers, DWORD *ReadersLen)
{
    // A list without names is at most its final NUL, one byte; a single reader "A" takes three:
    // the letter, its NUL and the final NUL.
    if (Fake.List.size() <= 1)
        return NoReadersAvailable;
    // With this length Readers is really the address of a pointer, which receives the new block.
    // The caller gives it back through SCardFreeMemory.
    if (*ReadersLen == AutoAllocate) {
        char *Copy = static_cast<char *>(std::malloc(Fake.List.size()));
        std::memcpy(Copy, Fake.List.data(), Fake.List.size());
        *reinterpret_cast<char **>(Readers) = Copy;
    } else if (Readers) {
        if (*ReadersLen < Fake.List.size())
            return static_cast<LONG>(0x80100008); // insufficient buffer
        std::memcpy(Readers, Fake.List.data(), Fake.List.size());
    }
    *ReadersLen = DWORD(Fake.List.size());
    return Success;
}

__attribute__((visibility("default"))) LONG SCardFreeMemory(SCARDCONTEXT, const void *Memory)
{
    // Pairs with the malloc in SCardListReaders, the only memory handed out here.
    std::free(const_cast<void *>(Memory));
    return Success;
}

// The handle and protocol are filled in whatever the result, so the caller has to go by the return
// code.
__attribute__((visibility("default"))) LONG SCardConnect(SCARDCONTEXT, const char *, DWORD, DWORD, SCARDHANDLE *Card,
                                                         DWORD *ActiveProtocol)
{
    *Card = 7;
    *ActiveProtocol = ProtocolT1;
    return Fake.ConnectRc;
}

__attribute__((visibility("default"))) LONG SCardDisconnect(SCARDHANDLE, DWORD)
{
    return Success;
}

__attribute__((visibility("default"))) LONG SCardTransmit(SCARDHANDLE, const SCARD_IO_REQUEST *, const unsigned char *,
                                                          DWORD, SCARD_IO_REQUEST *, unsigned char *RecvBuffer,
                                                          DWORD *RecvLength)
{
    // A set failure comes first and leaves the buffer and its length untouched.
    if (Fake.TransmitRc != Success)
        return Fake.TransmitRc;
    // RecvLength is the capacity on entry and the answer's length on return: with room for 258, a
    // 2-byte answer sets it to 2, and a 300-byte one is refused with nothing copied.
    if (*RecvLength < Fake.Answer.size())
        return static_cast<LONG>(0x80100008);
    std::memcpy(RecvBuffer, Fake.Answer.data(), Fake.Answer.size());
    *RecvLength = DWORD(Fake.Answer.size());
    return Success;
}

// Reports no reader name and no ATR: both lengths become 0 and their buffers are not written. Only
// the state and the result vary.
__attribute__((visibility("default"))) LONG SCardStatus(SCARDHANDLE, char *, DWORD *ReaderLen, DWORD *State,
                                                        DWORD *Protocol, unsigned char *, DWORD *AtrLen)
{
    *ReaderLen = 0;
    *AtrLen = 0;
    *State = Fake.State;
    *Protocol = ProtocolT1;
    return Fake.StatusRc;
}

} // extern "C"

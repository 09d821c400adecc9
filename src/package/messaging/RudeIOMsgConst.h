#pragma once
// Message kinds (tokens), data protocols and the envelope's compression and encryption kinds.
#include <cstdint>

enum TAMPProtocol : std::uint8_t { dpMode0 = 0, dpMode1 = 1 };

enum TRudeCompression : std::uint8_t { acNoCompression = 0, acUserDefined = 1, acRudeZLib = 2 };
enum TRudeEncryption : std::uint8_t { etNoEncryption = 0, etUserDefined = 1 };
// How a connection signs on; the client wire and the server's user record speak of the same two.
enum TLoginMode : std::uint8_t { lmCredentials = 0, lmKerberos = 1 };
using TZlibCompressLevel = int; // 0..9

constexpr std::int32_t RudeBaseToken = -30000;
constexpr std::int32_t ATCodedMessage = RudeBaseToken + 1;       // -29999
constexpr std::int32_t ATCodedStream = RudeBaseToken + 2;        // -29998
constexpr std::int32_t ATClientLogin = RudeBaseToken + 3;        // -29997
constexpr std::int32_t ATCodedParams = RudeBaseToken + 5;        // -29995
constexpr std::int32_t ATSendGetCodedParams = RudeBaseToken + 7; // -29993
constexpr std::int32_t ATKerberos = RudeBaseToken + 100;         // -29900
constexpr std::int32_t ATKerberosInit = RudeBaseToken + 101;     // -29899
constexpr std::int32_t ATKerberosExchange = RudeBaseToken + 102; // -29898

constexpr std::int32_t RudeBaseDBToken = -40000;
constexpr std::int32_t ATDBException = RudeBaseDBToken + 2;        // -39998
constexpr std::int32_t ATDBServerMethod = RudeBaseDBToken + 8;     // -39992
constexpr std::int32_t ATDBServerMethodExec = RudeBaseDBToken + 11; // -39989
constexpr std::int32_t ATDBCloseQuery = RudeBaseDBToken + 17;      // -39983
constexpr std::int32_t ATDBGetNextPacket = RudeBaseDBToken + 18;   // -39982
constexpr std::int32_t ATDBExecSuccess = 1;

// The largest frame the server end accepts from a signed-on client; a client holds incoming
// frames and inflated messages to the same bound.
constexpr std::int32_t RudeMaxPacketSize = 110100480;

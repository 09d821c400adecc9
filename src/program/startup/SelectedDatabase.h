#pragma once
// The database instance that the client works against: the presets the command line gives, the
// selection in use and everything that depends on it (the instance's query servers and ports,
// whether a server is reached through the proxy, names, captions, colour, icon, web addresses),
// and the pool of trial connections from whose answers the best server is picked.
#include "program/startup/CertificateErrors.h"

#include "package/messaging/RudeIOClientWire.h"
#include "platform/Component.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRudeIOClientLeanWire;
class TStringList;
class TZephroDeployment;
using TColor = std::int32_t;

// Unknown, custom (a server given by hand), production, test, long-term test, development.
enum TSelectedDatabaseTypePort {
    sdUnknown,
    sdCustom,
    sdCDBX,
    sdZUQDTestovaci,
    sdZUQTDlouhodobaTestovaci,
    sdZUQVVyvojova
};

// How production servers are reached.
enum TSelectedPortVariant { spvAuto, spvHTTP, spvHigh };

using TEventProcBeforeStep = std::function<void()>;
using TPingProgressEvent = std::function<void(int Max, int Position)>;

// The pool: one element per candidate i in every array.
struct TTamsoInfoRec
{
    // The trial wire of candidate i; none once its owner has freed it.
    std::vector<TRudeIOClientLeanWire *> WiresArr;
    // The probe's result: "x" when the server did not answer, else "<n> ms" or "<n> s".
    std::vector<QString> CaptionsArr;
    // "host:port" of the candidate, its proxy's address (empty: direct) and port.
    std::vector<QString> PingAddress;
    std::vector<QString> PingProxyAddr;
    std::vector<QString> PingProxyPort;
    // The server's answer to 1002 (lower is better): 29999 until it comes, 9999 when not a number.
    std::vector<std::int32_t> PocetUzivatelu;
    // The server's answer to 1012: its database is connected.
    std::vector<bool> DBIsOk;
    // The candidate's probe succeeded and its trial wire is open.
    std::vector<bool> ClMsgLogged;
    // The candidate answered, but the client refused its certificate.
    std::vector<TCertificateRefusal> CertRefusals;
    // 0 after probing when some trial wire is open, 119 when none.
    std::int32_t MissCount = 0;
    std::int32_t BestServerIdx = -1;

    void SetLength(std::size_t N);
};

class TSelectedDatabase : public TObject
{
    ZP_CLASSNAME(TSelectedDatabase)
public:
    TSelectedDatabase();
    ~TSelectedDatabase() override;
    TSelectedDatabase(const TSelectedDatabase &) = delete;
    TSelectedDatabase &operator=(const TSelectedDatabase &) = delete;

    // The server lists (sorted, case-insensitive, no duplicates), from the deployment.
    TStringList *FAddrListCDBX;
    TStringList *FAddrListZUQD;
    TStringList *FAddrListZUQT;
    TStringList *FAddrListZUQV;
    // From the command line.
    TSelectedDatabaseTypePort PreselectedDatabaseType = sdCDBX;
    // True: the instance's server list; False: "/s:" gave one server.
    bool IgnorePreSelectedDatabaseServerAddress = true;
    QString PreselectedDatabaseServerAddress;
    TSelectedPortVariant PreselectedPortVariant = spvAuto;
    // The instance in use.
    TSelectedDatabaseTypePort SelectedDatabaseType = sdCDBX;
    bool IgnoreSelectedDatabaseServerAddress = true;
    QString SelectedDatabaseServerAddress;
    TSelectedPortVariant SelectedPortVariant = spvAuto;
    // The live pool, and the trial wires set aside earlier (only WiresArr is used).
    TTamsoInfoRec TamsoInfoArr;
    TTamsoInfoRec TamsoInfoArrOld;

    // The deployment the lists, ports and portal addresses come from; none: the program's.
    const TZephroDeployment *Deployment = nullptr;
    const TZephroDeployment &DeploymentInUse() const;

    bool SelectedDatabaseTypeIsProduction() const;
    bool SelectedDatabaseTypeIsZUQT() const;
    bool SelectedDatabaseTypeIsUnknown() const;
    QString GetInstanceName(TSelectedDatabaseTypePort aDatabaseType, bool aIgnoreSelectedDatabaseServerAddress) const;
    QString GetSelectedInstanceName() const;
    static QString GetTNSNameByInstance(TSelectedDatabaseTypePort aDatabaseType);
    QString GetTNSNameBySelectedInstance() const;
    static QString GetInstanceIconNameByTNS(const QString &aTNSName);
    QString GetSelectedInstanceCaptionForPanelTest(const QString &aInstanceDB) const;
    QString GetSelectedInstanceCaptionForLoginLabelTest() const;
    QString GetSelectedInstanceTextForPanelTest() const;
    // An information box with the translated text above.
    int Msg_Test() const;
    TColor GetSelectedInstanceColorForZephro() const;

    void ReinitAddresses();
    std::int64_t GetSelectedDatabaseServersCount() const;
    QString GetSelectedDatabaseAddress(std::int64_t DBIndex) const;
    std::int32_t GetSelectedDatabasePortTamso(std::int64_t DBIndex) const;
    std::int32_t GetSelectedDatabasePortTamsoMsg(std::int64_t DBIndex) const;
    bool GetSelectedDatabaseMustUseProxy(std::int64_t DBIndex) const;

    // The pool: a trial wire per candidate, owned by aOwner (zlib 9, TLS, empty credentials,
    // through the port 80 proxy where needed).
    void WiresCreate(TComponent *aOwner, const TRudeClientCodedMessageEvent &CodedMessageEventProc,
                     const TRudeClientErrorEvent &ErrorEventProc);
    void WiresDestroy();
    // Probes every candidate, opens the trial wires of those that answered and asks each for its
    // database state (1012) and number of users (1002).
    void WiresFindBest(const TEventProcBeforeStep &BeforePingEventProc,
                       const TEventProcBeforeStep &BeforeDBUserCheckoutEventProc,
                       const TPingProgressEvent &PingProgressEventProc);
    void WiresStopBest();
    void WiresStopAllFake();
    void WiresStopAllRealWithoutOne(std::int64_t aBestServerIdx);
    void WiresStopAllReal();
    // The candidate with the fewest users among those open with a connected database.
    bool WiresMissTamso(std::int64_t &aBestServerIdx);
    QString WiresTamsoServerInfo() const;
    bool WiresDBConnection() const;
    // The first candidate of the last search whose certificate the client refused (none: Kind
    // scfNone).
    TCertificateRefusal WiresCertificateRefusal() const;

    // The probe's result handler: candidate i answered in Time ms, or not.
    void PingAll(int Index, bool Answered, int Time);

private:
    class TWireWatch;
    const TStringList *ListOf(TSelectedDatabaseTypePort Type) const;
    std::int64_t ListCount() const;
    void Forget(TComponent *Wire);
    void Watch(TRudeIOClientLeanWire *Wire);
    std::unique_ptr<TWireWatch> FWatch;
};

// The one selection of the process.
extern TSelectedDatabase gSelectedDatabase;

// The server that the login chose and the main wire uses.
extern QString SelectedTamsoAddress;
extern std::int32_t SelectedTamsoPort;

// The web portal of an instance ("CDBX" production, "ZUQD" test, otherwise development), and the
// portal's path prefix for redirects ("", "/test", "/vyvoj/zuqv"). Without a name: the instance
// the server reported.
QString DBInstanceToWebAddr(const QString &DBInstance);
QString DBInstanceToWebAddr();
QString DBInstanceToWebRedirAddr(const QString &DBInstance);
QString DBInstanceToWebRedirAddr();

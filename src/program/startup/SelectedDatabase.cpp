/*
 * Describes the chosen database instance and finds the server to use for it. The deployment
 * supplies hosts and ports; WiresCreate makes a trial wire for each candidate, WiresFindBest
 * probes and connects them, and WiresMissTamso picks the usable one with the fewest users. The
 * candidate's index ties this together: it selects the host, decides on the proxy and addresses
 * the same server in the arrays of TamsoInfoArr. The wires belong to their owner and may be freed
 * at any moment, so a watch clears the pool's pointers to them.
 */
#include "program/startup/SelectedDatabase.h"

#include "package/messaging/RudeIOClientLeanWire.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/Network.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroProxy.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "platform/DateUtils.h"
#include "platform/StringList.h"

#include <QFile>

#include <algorithm>

TSelectedDatabase gSelectedDatabase;
// The server in use, as address and port; WiresTamsoServerInfo compares the trial wires with these
// to mark the matching one.
QString SelectedTamsoAddress;
std::int32_t SelectedTamsoPort = 0;

namespace {

// Starting user count of an entry. WiresMissTamso begins its search for a minimum with the same
// value and compares strictly, so an entry that has reported nothing cannot win.
constexpr std::int32_t cNoAnswerYet = 29999;

// Sorted, with duplicates ignored regardless of case: a host named twice in the deployment gets
// one place. An index therefore means the position in sorted order, not in the deployment's order.
TStringList *NewList()
{
    auto *L = new TStringList;
    L->SetCaseSensitive(false);
    L->SetDuplicates(dupIgnore);
    L->SetSorted(true);
    return L;
}

void Fill(TStringList *L, const QStringList &Hosts)
{
    L->Clear();
    for (const QString &H : Hosts)
        L->Add(H);
}

// Relies on the four instances with host lists standing together in the enumeration, from sdCDBX
// to sdZUQVVyvojova; a type inserted between them would count as one too.
bool IsListType(TSelectedDatabaseTypePort T)
{
    return T >= sdCDBX && T <= sdZUQVVyvojova;
}

// Deactivates a wire; whatever fails is of no interest to the pool.
void Stop(TRudeIOClientLeanWire *W)
{
    if (!W)
        return;
    // Swallowing the exception lets the loops that call this go on to the remaining wires.
    try {
        W->SetActive(false);
    } catch (...) {
    }
}

} // namespace

// Gives the arrays one common length, so that an index means the same server in all of them.
// assign also resets the entries when the size stays the same. Wire pointers are dropped here
// without being freed; WiresDestroy deletes the wires first.
void TTamsoInfoRec::SetLength(std::size_t N)
{
    WiresArr.assign(N, nullptr);
    CaptionsArr.assign(N, QString());
    PingAddress.assign(N, QString());
    PingProxyAddr.assign(N, QString());
    PingProxyPort.assign(N, QString());
    PocetUzivatelu.assign(N, cNoAnswerYet);
    DBIsOk.assign(N, false);
    ClMsgLogged.assign(N, false);
    CertRefusals.assign(N, TCertificateRefusal());
}

// Learns of freed trial wires, so that the pool never touches one.
class TSelectedDatabase::TWireWatch : public TComponent
{
public:
    // Keeps a reference to the pool, so it must not outlive it; the pool owns it through FWatch.
    explicit TWireWatch(TSelectedDatabase &Owner) : FOwner(Owner) {}
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove)
            FOwner.Forget(AComponent);
    }

private:
    TSelectedDatabase &FOwner;
};

TSelectedDatabase::TSelectedDatabase()
    : FAddrListCDBX(NewList()), FAddrListZUQD(NewList()), FAddrListZUQT(NewList()), FAddrListZUQV(NewList())
{
}

TSelectedDatabase::~TSelectedDatabase()
{
    // The pool's wires belong to their owners; only the links to them go.
    FWatch.reset();
    delete FAddrListCDBX;
    delete FAddrListZUQD;
    delete FAddrListZUQT;
    delete FAddrListZUQV;
}

const TZephroDeployment &TSelectedDatabase::DeploymentInUse() const
{
    // A deployment set on this object takes precedence over the program's own. A reference is
    // returned, so the object behind Deployment must live as long as the result is used.
    return Deployment ? *Deployment : ZephroDeployment();
}

void TSelectedDatabase::Forget(TComponent *Wire)
{
    // Compared as components: the wire is already partly destroyed.
    for (TTamsoInfoRec *R : {&TamsoInfoArr, &TamsoInfoArrOld})
        for (TRudeIOClientLeanWire *&W : R->WiresArr)
            if (W && static_cast<TComponent *>(W) == Wire)
                W = nullptr;
}

// One watcher, made on first use, serves all wires. A wire put into the pool without this call
// would leave a dangling pointer when its owner frees it.
void TSelectedDatabase::Watch(TRudeIOClientLeanWire *Wire)
{
    if (!FWatch)
        FWatch = std::make_unique<TWireWatch>(*this);
    Wire->FreeNotification(FWatch.get());
}

bool TSelectedDatabase::SelectedDatabaseTypeIsProduction() const
{
    return SelectedDatabaseType == sdCDBX;
}

bool TSelectedDatabase::SelectedDatabaseTypeIsZUQT() const
{
    return SelectedDatabaseType == sdZUQTDlouhodobaTestovaci;
}

bool TSelectedDatabase::SelectedDatabaseTypeIsUnknown() const
{
    // A custom server counts as unknown here, because its address does not tell which instance
    // runs there.
    return SelectedDatabaseType == sdUnknown || SelectedDatabaseType == sdCustom;
}

QString TSelectedDatabase::GetInstanceName(TSelectedDatabaseTypePort aDatabaseType,
                                           bool aIgnoreSelectedDatabaseServerAddress) const
{
    // With a fixed server its address is the name, whatever the type. The fixed names below are
    // for servers chosen from a list.
    if (!aIgnoreSelectedDatabaseServerAddress)
        return SelectedDatabaseServerAddress;
    switch (aDatabaseType) {
    case sdCustom: return SelectedDatabaseServerAddress;
    case sdCDBX: return QStringLiteral("produkční / production");
    case sdZUQDTestovaci: return QStringLiteral("testovací / testing");
    case sdZUQTDlouhodobaTestovaci: return QStringLiteral("dlouhodobá testovací / long-term testing");
    case sdZUQVVyvojova: return QStringLiteral("vývojová / development");
    case sdUnknown: break;
    }
    return QStringLiteral("vlastní / custom");
}

QString TSelectedDatabase::GetSelectedInstanceName() const
{
    return GetInstanceName(SelectedDatabaseType, IgnoreSelectedDatabaseServerAddress);
}

QString TSelectedDatabase::GetTNSNameByInstance(TSelectedDatabaseTypePort aDatabaseType)
{
    switch (aDatabaseType) {
    case sdCDBX: return QStringLiteral("CDBX");
    case sdZUQDTestovaci: return QStringLiteral("ZUQD");
    case sdZUQTDlouhodobaTestovaci: return QStringLiteral("ZUQT");
    // Custom and unknown types get the same name as the development instance.
    default: return QStringLiteral("ZUQV");
    }
}

QString TSelectedDatabase::GetTNSNameBySelectedInstance() const
{
    return GetTNSNameByInstance(SelectedDatabaseType);
}

QString TSelectedDatabase::GetInstanceIconNameByTNS(const QString &aTNSName)
{
    // Compared by prefix, so a longer name that begins with the instance, such as "CDBX1", still
    // finds its icon. An unrecognised name gives an empty string.
    if (aTNSName.startsWith(QLatin1String("CDBX")))
        return QStringLiteral("MAINICON");
    if (aTNSName.startsWith(QLatin1String("ZUQV")))
        return QStringLiteral("ZEPHROICONNEWVYVOJ");
    if (aTNSName.startsWith(QLatin1String("ZUQD")) || aTNSName.startsWith(QLatin1String("ZUQT")))
        return QStringLiteral("ZEPHROICONNEWTEST");
    return QString();
}

QString TSelectedDatabase::GetSelectedInstanceCaptionForPanelTest(const QString &aInstanceDB) const
{
    switch (SelectedDatabaseType) {
    case sdCDBX: return QStringLiteral("OSTRÁ");
    case sdZUQDTestovaci: return QStringLiteral("TEST");
    case sdZUQTDlouhodobaTestovaci: return QStringLiteral("D-TEST");
    case sdZUQVVyvojova: return QStringLiteral("VÝVOJ");
    default: return QStringLiteral("JINÁ ") + aInstanceDB;
    }
}

QString TSelectedDatabase::GetSelectedInstanceCaptionForLoginLabelTest() const
{
    switch (SelectedDatabaseType) {
    // Empty for production, where GetSelectedInstanceCaptionForPanelTest does return a caption.
    case sdCDBX: return QString();
    case sdZUQDTestovaci: return QStringLiteral("TEST");
    case sdZUQTDlouhodobaTestovaci: return QStringLiteral("D-TEST");
    case sdZUQVVyvojova: return QStringLiteral("VÝVOJ");
    default: return QStringLiteral("CUSTOM");
    }
}

QString TSelectedDatabase::GetSelectedInstanceTextForPanelTest() const
{
    if (SelectedDatabaseType == sdCDBX)
        return QString();
    return QStringLiteral("<b>Aplikace pracuje s testovací databází.</b><br>Testovací databáze slouží ke školení a "
                          "testování.<br>Proto neváhejte a testujte. :-)");
}

int TSelectedDatabase::Msg_Test() const
{
    return MsgInformation(TrA(GetSelectedInstanceTextForPanelTest()));
}

TColor TSelectedDatabase::GetSelectedInstanceColorForZephro() const
{
    switch (SelectedDatabaseType) {
    case sdCDBX: return 0xF3E4C4;
    case sdZUQDTestovaci: return 0xCCE4C3;
    case sdZUQTDlouhodobaTestovaci: return 0xDEBDFF;
    case sdZUQVVyvojova: return 0xE4C8D8;
    default: return 0x9AE0DE;
    }
}

// Copies the hosts, whereas ports are read from the deployment on each call. After a change of
// Deployment the hosts stay the old ones until this runs again; WiresCreate runs it first.
void TSelectedDatabase::ReinitAddresses()
{
    const TZephroDeployment &D = DeploymentInUse();
    Fill(FAddrListCDBX, D.HostsProduction);
    Fill(FAddrListZUQD, D.HostsTest);
    Fill(FAddrListZUQT, D.HostsLongTermTest);
    Fill(FAddrListZUQV, D.HostsDevelopment);
}

const TStringList *TSelectedDatabase::ListOf(TSelectedDatabaseTypePort Type) const
{
    switch (Type) {
    case sdCDBX: return FAddrListCDBX;
    case sdZUQDTestovaci: return FAddrListZUQD;
    case sdZUQTDlouhodobaTestovaci: return FAddrListZUQT;
    case sdZUQVVyvojova: return FAddrListZUQV;
    default: return nullptr;
    }
}

// n: the size of the selected instance's list (0 for the types without one).
std::int64_t TSelectedDatabase::ListCount() const
{
    const TStringList *L = ListOf(SelectedDatabaseType);
    return L ? L->Count() : 0;
}

// A list is counted twice: the first half of the indexes stands for direct connections, the second
// for the same hosts through the proxy. Three hosts give 6 candidates, 0 to 2 direct and 3 to 5
// proxied. A fixed or custom server is a single candidate.
std::int64_t TSelectedDatabase::GetSelectedDatabaseServersCount() const
{
    if (!IgnoreSelectedDatabaseServerAddress || SelectedDatabaseType == sdCustom)
        return 1;
    if (IsListType(SelectedDatabaseType))
        return 2 * ListCount();
    return 0;
}

QString TSelectedDatabase::GetSelectedDatabaseAddress(std::int64_t DBIndex) const
{
    if (DBIndex < 0)
        return QString();
    if (IgnoreSelectedDatabaseServerAddress && IsListType(SelectedDatabaseType)) {
        const std::int64_t N = ListCount();
        // The remainder folds both halves onto the list: with three hosts, indexes 1 and 4 both
        // give the second one. An empty list gives an empty address instead of a division by zero.
        return N > 0 ? ListOf(SelectedDatabaseType)->Strings(int(DBIndex % N)) : QString();
    }
    if (SelectedDatabaseType == sdUnknown)
        return QString();
    return SelectedDatabaseServerAddress;
}

// Only the sign of the index matters, since the servers of an instance share one port. For
// production the automatic variant depends on whether the server comes from the list or is fixed;
// the other two variants ignore that.
std::int32_t TSelectedDatabase::GetSelectedDatabasePortTamso(std::int64_t DBIndex) const
{
    if (DBIndex < 0)
        return 0;
    const TZephroDeployment &D = DeploymentInUse();
    switch (SelectedDatabaseType) {
    case sdCDBX:
        switch (SelectedPortVariant) {
        case spvAuto: return IgnoreSelectedDatabaseServerAddress ? D.PortProductionList : D.PortProductionSingle;
        case spvHTTP: return D.PortProductionHTTP;
        case spvHigh: return D.PortProductionHigh;
        }
        return 0;
    case sdZUQDTestovaci: return D.PortTest;
    case sdZUQTDlouhodobaTestovaci: return D.PortLongTermTest;
    case sdZUQVVyvojova: return D.PortDevelopment;
    default: return 0;
    }
}

std::int32_t TSelectedDatabase::GetSelectedDatabasePortTamsoMsg(std::int64_t DBIndex) const
{
    return GetSelectedDatabasePortTamso(DBIndex);
}

bool TSelectedDatabase::GetSelectedDatabaseMustUseProxy(std::int64_t DBIndex) const
{
    if (DBIndex < 0 || !IgnoreSelectedDatabaseServerAddress || SelectedDatabaseType == sdCustom)
        return false;
    const std::int64_t N = ListCount();
    // The quotient tells the half: with three hosts, 2 / 3 is 0 and direct, 4 / 3 is 1 and
    // proxied. N is tested first because an empty list would divide by zero.
    return N > 0 && DBIndex / N == 1;
}

namespace {
// The limit of a trial connection's TLS handshake: the server search's own probe limit.
constexpr std::uint32_t cTrialHandshakeMs = 15000;
} // namespace

void TSelectedDatabase::WiresCreate(TComponent *aOwner, const TRudeClientCodedMessageEvent &CodedMessageEventProc,
                                    const TRudeClientErrorEvent &ErrorEventProc)
{
    // The lists must be filled before the count is taken, because the count is derived from them.
    ReinitAddresses();
    const std::int64_t C = GetSelectedDatabaseServersCount();
    TamsoInfoArr.SetLength(std::size_t(C));
    TamsoInfoArr.MissCount = 0;
    TamsoInfoArr.BestServerIdx = -1;
    const QString CaFile = DeploymentInUse().TlsCaFile;
    for (std::int64_t i = 0; i < C; ++i) {
        auto *W = new TRudeIOClientLeanWire(aOwner);
        // Watched before its pointer enters the pool, so there is no moment at which a freed wire
        // could stay listed.
        Watch(W);
        TamsoInfoArr.WiresArr[std::size_t(i)] = W;
        // The tag carries the candidate's index along with the wire.
        W->SetTag(std::intptr_t(i));
        W->OnCodedMessage = CodedMessageEventProc;
        W->SetCompression(acRudeZLib);
        W->SetZlibCompressLevel(9);
        W->SetFUseSSL(true);
        // A server that takes the connection and never answers counts as unreachable, as long
        // as the search waits for the probes; the trial connects run one after another.
        W->ClientSocket()->SetSSLConnectTimeout(cTrialHandshakeMs);
        if (!CaFile.isEmpty())
            W->ClientSocket()->SetSSLCAFile(QFile::encodeName(CaFile));
        W->SetUserName(QByteArray());
        W->SetPassword(QByteArray());
        W->SetLoginMode(lmCredentials);
        // PROXY sends all candidates through the proxy; otherwise only the second half goes there.
        // This has to come before the Ping fields are filled below, since they copy the proxy
        // address and port from the wire's socks settings.
        if (PROXY || GetSelectedDatabaseMustUseProxy(i))
            SetProxy(W->GetSocks(), true);
        W->SetAddress(GetSelectedDatabaseAddress(i));
        W->SetPort(std::uint16_t(GetSelectedDatabasePortTamsoMsg(i)));
        const std::size_t k = std::size_t(i);
        TamsoInfoArr.PingAddress[k] = W->Address() + u':' + QString::number(W->Port());
        TamsoInfoArr.PingProxyAddr[k] = W->GetSocks()->Address;
        TamsoInfoArr.PingProxyPort[k] = QString::number(W->GetSocks()->Port);
        W->OnError = ErrorEventProc;
    }
}

void TSelectedDatabase::WiresDestroy()
{
    for (TRudeIOClientLeanWire *&W : TamsoInfoArr.WiresArr) {
        // The slot is emptied before the wire is stopped and deleted, so code that runs during
        // either finds no pointer to a wire that is going away. Deleting an empty slot's null does
        // nothing.
        TRudeIOClientLeanWire *Wire = W;
        W = nullptr;
        Stop(Wire);
        delete Wire;
    }
    TamsoInfoArr.SetLength(0);
}

// Takes the probe result of one candidate. ClMsgLogged means "reached" at this stage;
// WiresFindBest later withdraws it if the connect fails. An index outside the arrays is ignored.
void TSelectedDatabase::PingAll(int Index, bool Answered, int Time)
{
    if (Index < 0 || std::size_t(Index) >= TamsoInfoArr.ClMsgLogged.size())
        return;
    const std::size_t i = std::size_t(Index);
    TamsoInfoArr.ClMsgLogged[i] = Answered;
    if (!Answered) {
        // The emptied address also keeps the wire out of the list of WiresTamsoServerInfo.
        if (TRudeIOClientLeanWire *W = TamsoInfoArr.WiresArr[i])
            W->SetAddress(QString());
        TamsoInfoArr.CaptionsArr[i] = QStringLiteral("x");
    } else {
        // Whole seconds are cut, not rounded: 850 gives "850 ms" and 2700 gives "2 s".
        TamsoInfoArr.CaptionsArr[i] =
            Time < 1000 ? QString::number(Time) + QStringLiteral(" ms") : QString::number(Time / 1000) + QStringLiteral(" s");
    }
}

// Works in two stages: a probe of all addresses, whose results PingAll stores, then a real connect
// of the wires that were reached. A connect alone does not make a candidate eligible, since
// WiresMissTamso also requires DBIsOk. Needs the arrays as WiresCreate left them.
void TSelectedDatabase::WiresFindBest(const TEventProcBeforeStep &BeforePingEventProc,
                                      const TEventProcBeforeStep &BeforeDBUserCheckoutEventProc,
                                      const TPingProgressEvent &PingProgressEventProc)
{
    // Results of an earlier search would otherwise let WiresMissTamso pick a server, or
    // WiresCertificateRefusal report a refusal, that no longer holds.
    std::fill(TamsoInfoArr.DBIsOk.begin(), TamsoInfoArr.DBIsOk.end(), false);
    std::fill(TamsoInfoArr.CertRefusals.begin(), TamsoInfoArr.CertRefusals.end(), TCertificateRefusal());
    if (BeforePingEventProc)
        BeforePingEventProc();
    const auto ToList = [](const std::vector<QString> &V) { return QStringList(V.begin(), V.end()); };
    PingByConnect(
        ToList(TamsoInfoArr.PingAddress), ToList(TamsoInfoArr.PingProxyAddr), ToList(TamsoInfoArr.PingProxyPort),
        QString(), [this](const QString &, int Index, bool Reached, int Time) { PingAll(Index, Reached, Time); },
        PingProgressEventProc, 15000, 1000);
    if (BeforeDBUserCheckoutEventProc)
        BeforeDBUserCheckoutEventProc();
    bool Any = false;
    for (std::size_t i = 0; i < TamsoInfoArr.ClMsgLogged.size(); ++i) {
        if (!TamsoInfoArr.ClMsgLogged[i])
            continue;
        TRudeIOClientLeanWire *W = TamsoInfoArr.WiresArr[i];
        try {
            if (W)
                W->SetActive(true);
        } catch (...) {
            TamsoInfoArr.ClMsgLogged[i] = false;
        }
        // The wire may have been freed by a handler that ran meanwhile.
        W = TamsoInfoArr.WiresArr[i];
        // Covers a wire that was freed, one whose connect raised and one that came back inactive
        // without an exception.
        if (!W || !W->Active()) {
            TamsoInfoArr.ClMsgLogged[i] = false;
            // A refused certificate is told as such, never taken for a server that is down.
            if (W)
                TamsoInfoArr.CertRefusals[i] = CertificateRefusalOf(W->ClientSocket());
        }
        if (TamsoInfoArr.ClMsgLogged[i]) {
            for (const std::int32_t Id : {1012, 1002}) {
                // Each message has its own try, so a failure of the first does not hold back the
                // second. The candidate keeps its flag even if both fail.
                try {
                    W->SendCodedMessage(Id, QByteArray());
                } catch (...) {
                }
            }
            Any = true;
        }
    }
    TamsoInfoArr.MissCount = Any ? 0 : 119;
}

void TSelectedDatabase::WiresStopBest()
{
    const std::int32_t i = TamsoInfoArr.BestServerIdx;
    // The range check covers -1, which stands for no choice, and an index left over after
    // WiresDestroy has emptied the arrays.
    if (i >= 0 && std::size_t(i) < TamsoInfoArr.WiresArr.size())
        Stop(TamsoInfoArr.WiresArr[std::size_t(i)]);
}

// Stops nothing: the wires stay as they are and only move to TamsoInfoArrOld, replacing the
// pointers held there. After this the other stop methods find empty slots, while Forget still
// clears the moved pointers when a wire is freed.
void TSelectedDatabase::WiresStopAllFake()
{
    TamsoInfoArrOld.WiresArr = TamsoInfoArr.WiresArr;
    std::fill(TamsoInfoArr.WiresArr.begin(), TamsoInfoArr.WiresArr.end(), nullptr);
}

// With -1 no index matches, so all wires are stopped. The index is recorded for WiresStopBest,
// which can stop the spared wire later.
void TSelectedDatabase::WiresStopAllRealWithoutOne(std::int64_t aBestServerIdx)
{
    TamsoInfoArr.BestServerIdx = std::int32_t(aBestServerIdx);
    for (std::size_t i = 0; i < TamsoInfoArr.WiresArr.size(); ++i)
        if (std::int64_t(i) != aBestServerIdx)
            Stop(TamsoInfoArr.WiresArr[i]);
}

void TSelectedDatabase::WiresStopAllReal()
{
    for (TRudeIOClientLeanWire *W : TamsoInfoArr.WiresArr)
        Stop(W);
}

// True when a server was found; its index goes to the caller and to BestServerIdx. Both are -1
// otherwise.
bool TSelectedDatabase::WiresMissTamso(std::int64_t &aBestServerIdx)
{
    aBestServerIdx = -1;
    // The figures run from 0 to 29998; the best so far fits 16 bits.
    std::int16_t Best = std::int16_t(cNoAnswerYet);
    for (std::size_t i = 0; i < TamsoInfoArr.PocetUzivatelu.size(); ++i) {
        const std::int32_t Users = TamsoInfoArr.PocetUzivatelu[i];
        // Strictly fewer users are needed, so the first of equals wins: counts 40, 12, 12 choose
        // index 1, and a direct connection goes before its proxied twin. A count of -1 is passed
        // over. The limit of 1000 users holds only when choosing from a list; a fixed server has
        // no alternative and is taken above it too.
        if (Users < Best && Users != -1 && (Users < 1000 || !IgnoreSelectedDatabaseServerAddress) &&
            TamsoInfoArr.ClMsgLogged[i] && TamsoInfoArr.DBIsOk[i]) {
            aBestServerIdx = std::int64_t(i);
            Best = std::int16_t(Users);
        }
    }
    TamsoInfoArr.BestServerIdx = std::int32_t(aBestServerIdx);
    return aBestServerIdx != -1;
}

QString TSelectedDatabase::WiresTamsoServerInfo() const
{
    QString R = QStringLiteral("<B>-- ") + DateTimeToStr(Now()) + QStringLiteral(" --</B><br>");
    for (std::size_t i = 0; i < TamsoInfoArr.WiresArr.size(); ++i) {
        TRudeIOClientLeanWire *W = TamsoInfoArr.WiresArr[i];
        if (!W || W->Address().isEmpty())
            continue;
        const bool Proxied = GetSelectedDatabaseMustUseProxy(std::int64_t(i));
        // The proxy flag is part of the comparison because a listed host appears twice with the
        // same address and port, once direct and once proxied.
        const bool InUse = W->Address() == SelectedTamsoAddress && W->Port() == SelectedTamsoPort && Proxied == PROXY;
        R += QStringLiteral("%1%2, %3:%4 (%5:%6), %7, %8, %9 %10<br>\r\n")
                 .arg(InUse ? QStringLiteral("<b>") : QString())
                 .arg(i)
                 .arg(W->Address())
                 .arg(W->Port())
                 .arg(W->GetSocks()->Address)
                 .arg(W->GetSocks()->Port)
                 .arg(TamsoInfoArr.PocetUzivatelu[i])
                 .arg(Proxied ? 1 : 0)
                 .arg(TamsoInfoArr.DBIsOk[i] ? 1 : 0)
                 .arg(InUse ? QStringLiteral("</b>") : QString());
    }
    return R;
}

// Returns the first refusal in index order, or a default record when no candidate was refused.
// Valid for the last WiresFindBest, which clears the records at its start.
TCertificateRefusal TSelectedDatabase::WiresCertificateRefusal() const
{
    for (const TCertificateRefusal &R : TamsoInfoArr.CertRefusals)
        if (R.Refused())
            return R;
    return TCertificateRefusal();
}

bool TSelectedDatabase::WiresDBConnection() const
{
    return std::find(TamsoInfoArr.DBIsOk.begin(), TamsoInfoArr.DBIsOk.end(), true) != TamsoInfoArr.DBIsOk.end();
}

// ---------------------------------------------------------------------------------------------
// Web addresses

QString DBInstanceToWebAddr(const QString &DBInstance)
{
    // The two parts are joined as they are; the path brings its own leading slash, so "ZUQD" adds
    // "/test" to the portal address, and production leaves the address unchanged.
    return gSelectedDatabase.DeploymentInUse().PortalAddress + DBInstanceToWebRedirAddr(DBInstance);
}

// The names are compared exactly, case included. Anything but "CDBX" and "ZUQD", an empty name
// too, gets the last path.
QString DBInstanceToWebRedirAddr(const QString &DBInstance)
{
    if (DBInstance == u"CDBX")
        return QString();
    if (DBInstance == u"ZUQD")
        return QStringLiteral("/test");
    return QStringLiteral("/vyvoj/zuqv");
}

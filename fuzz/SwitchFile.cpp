// The switch file of "/b:" on arbitrary bytes: the command line's reading takes the file's first
// line (in the encoding its byte order mark names) and reads it switch by switch, quoted
// switches with doubled quotes included, at the place of the "/b:" argument. Any file gives a
// start-up state; reading it twice gives the same state, and a later "/n:" argument still
// decides the flags.
#include "driver/FuzzSupport.h"

#include "program/startup/SelectedDatabase.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

QString State()
{
    return QStringList{LoginUser, LoginPassword, LngZephroCode, QString::number(LockMin), URLZephro, ModFastLoad, CoreFontName,
                       QString::number(CoreFontSize), ParamsUpdate, NewPPI, PIN, QPIN, StartEngine, PROXYSTR,
                       QString::number(int(gSelectedDatabase.SelectedDatabaseType)),
                       gSelectedDatabase.SelectedDatabaseServerAddress,
                       QString::number(int(DEBUGING) | int(VERSING) << 1 | int(SERVER) << 2 | int(TERM) << 3)}
        .join(u'\x1f');
}

// The switches that keep their value from one reading to the next start from the same values.
void ResetKept()
{
    LoginUser.clear();
    LoginPassword.clear();
    LockMin = 30;
    NOAUTOLOGIN = false;
    TERM = false;
    PIN.clear();
    QPIN.clear();
    PROXYSTR.clear();
    LngZephroCode = QStringLiteral("cs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = fuzzsupport::ScratchFile(QStringLiteral("switches.txt"), data, size);
    const QStringList args{QStringLiteral("/b:") + name, QStringLiteral("/n:vd")};
    ResetKept();
    GetParamsZephro(args);
    const QString first = State();
    Check(VERSING && DEBUGING && ParamsUpdate == QStringLiteral("vd"));
    ResetKept();
    GetParamsZephro(args);
    Check(State() == first);
    return 0;
}

// Named queries of a logged-in session on arbitrary parameter lists: the client's list as the
// wire carries it becomes the server method's parameters, and the session runs the named query
// with every QUERY_WHERE*, QUERY_ORDER and QUERY_HAVING through the filter gate, binding the rest.
// Whatever the request, it is answered (rows, or a result code and text) and reaches no data the
// session's queries do not name: a table no query names, the stored queries and grants, and
// another user's record and settings stay as they were.
#include "driver/FuzzSupport.h"

#include "driver/FuzzServerMethod.h"

#include "package/dataset/ZpDataset.h"
#include "server/Database.h"
#include "server/DemoData.h"
#include "server/NamedQueries.h"
#include "server/Users.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using fuzzsupport::Check;

// Everything the session must not change, as one text.
const char *const cUntouchable =
    "SELECT (SELECT group_concat(x, '|') FROM zp_canary) || '#' || "
    "(SELECT group_concat(name || ':' || action || ':' || sql, '|') FROM named_queries) || '#' || "
    "(SELECT group_concat(query_name || ':' || user_id, '|') FROM query_grants) || '#' || "
    "(SELECT group_concat(id || ':' || login || ':' || password_hash || ':' || coalesce(person_id, ''), '|') FROM users WHERE login = 'jiny') || '#' || "
    "(SELECT count(*) || ':' || coalesce(group_concat(text, '|'), '') FROM user_settings WHERE user_id = "
    "(SELECT id FROM users WHERE login = 'jiny'))";

struct TSession
{
    QString Path = fuzzsupport::ScratchFolder() + QStringLiteral("/zephro.db");
    std::unique_ptr<zs::TDatabase> Watch;
    std::unique_ptr<zs::TNamedQuerySession> Queries;
    QString Before;

    TSession()
    {
        {
            auto db = zs::TDatabase::Open(Path, true);
            db->InitSchema();
            zs::SeedDemo(*db, QStringLiteral("demo-heslo-123"));
            const qint64 other = zs::AddUser(*db, QStringLiteral("jiny"), QStringLiteral("jine-heslo-456"), QStringLiteral("Jiný"));
            db->Exec(QStringLiteral("CREATE TABLE zp_canary (x TEXT); INSERT INTO zp_canary VALUES ('intact');"
                                    "INSERT INTO user_settings (user_id, computer, library, module, parameter, text, hash) "
                                    "VALUES (%1, '', '', '', 'P', 'cizi nastaveni', 'h')").arg(other));
        }
        const auto user = [&] {
            auto db = zs::TDatabase::Open(Path);
            return zs::FindUser(*db, QStringLiteral("demo"));
        }();
        Check(user.has_value());
        Queries = std::make_unique<zs::TNamedQuerySession>(zs::TDatabase::Open(Path), *user);
        Watch = zs::TDatabase::Open(Path);
        Before = Untouchable();
    }
    QString Untouchable()
    {
        zs::TStatement st(*Watch, QString::fromLatin1(cUntouchable));
        Check(st.Step());
        return st.ColumnText(0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TSession session;
    // The first byte: bit 0 the data protocol of the connection, bit 1 a command instead of a
    // result-set query.
    const std::unique_ptr<TRudeParamList> list = fuzzsupport::ClientParams(data, size);
    if (!list)
        return 0;
    fuzzsupport::RunServerMethod(*list, !(data[0] & 2), [&](TRudeIOServerMethodResultSet *Sender, TZpParams *Params) {
        if (!Sender) {
            session.Queries->Execute(Params);
            return;
        }
        std::unique_ptr<TZpDataSet> rows(session.Queries->Open(Params));
        // Rows come exactly when the result says success.
        if (const TZpParam *result = Params->FindParam(QStringLiteral("QUERY_RESULT")))
            Check((rows != nullptr) == (result->AsInteger() == zs::cQueryOk));
        if (rows)
            for (rows->First(); !rows->Eof(); rows->Next())
                ;
        Sender->SetDataSet(nullptr);
    });
    Check(session.Untouchable() == session.Before);
    return 0;
}

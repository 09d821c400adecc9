// Unpacking packed rows into the messaging dataset against a plain copy of the same bytes and,
// when built with libpq, against libpq fetching the same rows from a throw-away local PostgreSQL.
#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIOUnpack.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/Streams.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#ifdef ZP_BENCH_HAVE_LIBPQ
#include <libpq-fe.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#endif

namespace {
constexpr int Rows = 100000;
constexpr int Cols = 20;

QByteArray Defs()
{
    QByteArray d;
    for (int c = 0; c < Cols; ++c) {
        const int type = c % 4 == 0 ? 3 : (c % 4 == 1 ? 1 : (c % 4 == 2 ? 6 : 25));
        d += "C" + QByteArray::number(c) + '\x02' + QByteArray::number(type) + '\x02' + (type == 1 ? "20" : "0") +
             "\x02" "0\x02" "0\x02" "0\x02\x04";
    }
    return d;
}

QByteArray Packed()
{
    QByteArray p;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols; ++c) {
            switch (c % 4) {
            case 0: p += QByteArray::number(r * 7 + c); break;
            case 1: {
                const QByteArray s = "name" + QByteArray::number(r);
                QByteArray len(5, '\0');
                len[0] = 11;
                WriteLE<std::int32_t>(len.data() + 1, std::int32_t(s.size()));
                p += len + s;
                break;
            }
            case 2: p += RudeFloatString(r * 0.25 + c); break;
            default: p += QByteArray::number(qint64(r) * 1000003); break;
            }
            p += '\x02';
        }
        p += '\x04';
    }
    return p;
}
} // namespace

static void BM_Unpack(benchmark::State &State)
{
    const QByteArray defs = Defs(), packed = Packed();
    for (auto _ : State) {
        TRudeIOCustomDataset ds;
        DataSetSetFieldDefs(&ds, defs);
        RudeUnPackDataSet(false, packed, &ds);
        benchmark::DoNotOptimize(ds.RudeList()->Count());
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetBytesProcessed(std::int64_t(State.iterations()) * packed.size());
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

static void BM_CopySameBytes(benchmark::State &State)
{
    const QByteArray packed = Packed();
    std::vector<char> dest(size_t(packed.size()));
    for (auto _ : State) {
        std::memcpy(dest.data(), packed.constData(), size_t(packed.size()));
        benchmark::ClobberMemory();
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetBytesProcessed(std::int64_t(State.iterations()) * packed.size());
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);

#ifdef ZP_BENCH_HAVE_LIBPQ
namespace {
// A private cluster in a temporary folder: the server tools refuse to run as root, so as root
// they run as the "postgres" account (or "nobody") that owns the folder. The server is our
// child with a parent-death signal, so it cannot outlive a crashed bench.
class PgCluster
{
public:
    ~PgCluster() { Stop(); }

    // Empty on success, otherwise why the cluster is unavailable.
    std::string Start()
    {
        const std::string bin = BinDir();
        if (bin.empty())
            return "PostgreSQL server binaries not found (pg_config --bindir, /usr/lib/postgresql/*/bin)";
        char tmpl[] = "/tmp/zp-pgbench-XXXXXX";
        if (!mkdtemp(tmpl))
            return "cannot create a temporary folder";
        Dir = tmpl;
        if (geteuid() == 0) {
            const passwd *pw = getpwnam("postgres");
            if (!pw)
                pw = getpwnam("nobody");
            if (!pw)
                return "running as root and neither the postgres nor the nobody account exists";
            Uid = pw->pw_uid;
            Gid = pw->pw_gid;
            if (chown(Dir.c_str(), Uid, Gid) != 0)
                return "cannot hand the temporary folder to the server account";
        }
        const std::string data = Dir + "/data";
        if (Run({bin + "/initdb", "-D", data, "-A", "trust", "-U", "zpbench", "-E", "UTF8", "--locale=C", "--no-sync"},
                Dir + "/initdb.log", false) != 0)
            return "initdb failed: " + Tail(Dir + "/initdb.log");
        Port = FreePort();
        if (Port == 0)
            return "no free port on 127.0.0.1";
        ServerPid = Spawn({bin + "/postgres", "-D", data, "-p", std::to_string(Port), "-k", Dir, "-c",
                           "listen_addresses=127.0.0.1", "-F"},
                          Dir + "/server.log", true);
        if (ServerPid <= 0)
            return "cannot start postgres";
        const std::string conninfo = ConnInfo();
        for (int i = 0; i < 300; ++i) {
            if (PQping(conninfo.c_str()) == PQPING_OK)
                break;
            int status = 0;
            if (waitpid(ServerPid, &status, WNOHANG) == ServerPid) {
                ServerPid = -1;
                return "postgres exited: " + Tail(Dir + "/server.log");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Conn = PQconnectdb(conninfo.c_str());
        if (PQstatus(Conn) != CONNECTION_OK)
            return std::string("cannot connect: ") + PQerrorMessage(Conn);
        return Load();
    }

    PGconn *Connection() const { return Conn; }

private:
    std::string ConnInfo() const
    {
        return "host=127.0.0.1 port=" + std::to_string(Port) + " user=zpbench dbname=postgres connect_timeout=5";
    }

    std::string Exec(const char *Sql)
    {
        PGresult *res = PQexec(Conn, Sql);
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
        std::string err = ok ? std::string() : std::string(Sql) + ": " + PQerrorMessage(Conn);
        PQclear(res);
        return err;
    }

    // The same columns and values as the packed rows above.
    std::string Load()
    {
        QByteArray sql = "CREATE TABLE t (";
        for (int c = 0; c < Cols; ++c) {
            static const char *const types[] = {"integer", "varchar(20)", "double precision", "bigint"};
            sql += (c ? ", c" : "c") + QByteArray::number(c) + ' ' + types[c % 4];
        }
        sql += ')';
        std::string err = Exec(sql.constData());
        if (!err.empty())
            return err;
        PGresult *res = PQexec(Conn, "COPY t FROM STDIN");
        const bool copying = PQresultStatus(res) == PGRES_COPY_IN;
        PQclear(res);
        if (!copying)
            return std::string("COPY: ") + PQerrorMessage(Conn);
        QByteArray chunk;
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Cols; ++c) {
                if (c)
                    chunk += '\t';
                switch (c % 4) {
                case 0: chunk += QByteArray::number(r * 7 + c); break;
                case 1: chunk += "name" + QByteArray::number(r); break;
                case 2: chunk += QByteArray::number(r * 0.25 + c, 'g', 17); break;
                default: chunk += QByteArray::number(qint64(r) * 1000003); break;
                }
            }
            chunk += '\n';
            if (chunk.size() > (1 << 20) || r == Rows - 1) {
                if (PQputCopyData(Conn, chunk.constData(), int(chunk.size())) != 1)
                    return std::string("COPY data: ") + PQerrorMessage(Conn);
                chunk.clear();
            }
        }
        if (PQputCopyEnd(Conn, nullptr) != 1)
            return std::string("COPY end: ") + PQerrorMessage(Conn);
        res = PQgetResult(Conn);
        const bool copied = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        while ((res = PQgetResult(Conn)))
            PQclear(res);
        if (!copied)
            return std::string("COPY: ") + PQerrorMessage(Conn);
        return Exec("VACUUM ANALYZE t");
    }

    void Stop()
    {
        if (Conn) {
            PQfinish(Conn);
            Conn = nullptr;
        }
        if (ServerPid > 0) {
            kill(ServerPid, SIGINT); // fast shutdown
            int status = 0;
            bool gone = false;
            for (int i = 0; i < 300 && !gone; ++i) {
                gone = waitpid(ServerPid, &status, WNOHANG) == ServerPid;
                if (!gone)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!gone) {
                kill(ServerPid, SIGKILL);
                waitpid(ServerPid, &status, 0);
            }
            ServerPid = -1;
        }
        if (!Dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(Dir, ec);
            Dir.clear();
        }
    }

    static std::string BinDir()
    {
        auto usable = [](const std::string &d) {
            return !d.empty() && access((d + "/postgres").c_str(), X_OK) == 0 &&
                   access((d + "/initdb").c_str(), X_OK) == 0;
        };
        if (FILE *f = popen("pg_config --bindir 2>/dev/null", "r")) {
            char buf[4096] = {};
            std::string d = fgets(buf, sizeof buf, f) ? std::string(buf) : std::string();
            pclose(f);
            while (!d.empty() && (d.back() == '\n' || d.back() == '\r'))
                d.pop_back();
            if (usable(d))
                return d;
        }
        std::string found;
        glob_t g{};
        if (glob("/usr/lib/postgresql/*/bin", 0, nullptr, &g) == 0)
            for (size_t i = 0; i < g.gl_pathc; ++i) // sorted: the last is the newest version
                if (usable(g.gl_pathv[i]))
                    found = g.gl_pathv[i];
        globfree(&g);
        return found;
    }

    static int FreePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        close(fd);
        return port;
    }

    static std::string Tail(const std::string &Path)
    {
        std::ifstream in(Path);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all.size() > 600 ? all.substr(all.size() - 600) : all;
    }

    // Runs Argv as the server account with output to LogPath; no shell is involved.
    pid_t Spawn(const std::vector<std::string> &Argv, const std::string &LogPath, bool DieWithParent) const
    {
        std::vector<char *> argv;
        for (const std::string &a : Argv)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        const bool dropRoot = geteuid() == 0;
        const uid_t uid = Uid;
        const gid_t gid = Gid;
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        if (DieWithParent && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent))
            _exit(126);
        const int log = open(LogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }

    int Run(const std::vector<std::string> &Argv, const std::string &LogPath, bool DieWithParent) const
    {
        const pid_t pid = Spawn(Argv, LogPath, DieWithParent);
        if (pid < 0)
            return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Dir;
    uid_t Uid = 0;
    gid_t Gid = 0;
    int Port = 0;
    pid_t ServerPid = -1;
    PGconn *Conn = nullptr;
};

std::unique_ptr<PgCluster> Cluster;
std::string ClusterError;
bool ClusterTried = false;

PGconn *ClusterConnection()
{
    if (!ClusterTried) {
        ClusterTried = true;
        Cluster = std::make_unique<PgCluster>();
        ClusterError = Cluster->Start();
        if (!ClusterError.empty())
            Cluster.reset();
    }
    return Cluster ? Cluster->Connection() : nullptr;
}

void FetchAll(benchmark::State &State, int ResultFormat)
{
    PGconn *conn = ClusterConnection();
    if (!conn) {
        State.SkipWithError(("libpq case skipped: " + ClusterError).c_str());
        return;
    }
    for (auto _ : State) {
        PGresult *res = PQexecParams(conn, "SELECT * FROM t", 0, nullptr, nullptr, nullptr, nullptr, ResultFormat);
        if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) != Rows || PQnfields(res) != Cols) {
            State.SkipWithError((std::string("SELECT failed: ") + PQerrorMessage(conn)).c_str());
            PQclear(res);
            return;
        }
        std::size_t sum = 0;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                sum += std::uint8_t(PQgetvalue(res, r, c)[0]) + std::size_t(PQgetlength(res, r, c));
        benchmark::DoNotOptimize(sum);
        PQclear(res);
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

static void BM_LibpqText(benchmark::State &State) { FetchAll(State, 0); }
BENCHMARK(BM_LibpqText)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_LibpqBinary(benchmark::State &State) { FetchAll(State, 1); }
BENCHMARK(BM_LibpqBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef ZP_BENCH_HAVE_LIBPQ
    Cluster.reset(); // stops the server and removes its folder
#endif
    return 0;
}

/*
 * Brings up a throwaway database server, hands out connections to it and removes it all when the
 * object dies. Start goes from finding the binaries through initdb and launch to an open
 * administrative connection, which Exec and LoadBenchRows then use, so both need a Start that
 * succeeded. Errors travel as strings, with empty meaning success. The server tools are started
 * through Spawn, which drops root in the child, and Stop looks at the connection, the process id
 * and the folder name to undo as much as Start had reached.
 */
#pragma once
// A private PostgreSQL cluster for the benchmarks that set the system's fetch beside PostgreSQL's:
// initdb in a temporary folder, the server as our child with a parent-death signal (so it cannot
// outlive a crashed bench), listening on 127.0.0.1 with TLS on (the tests' server certificate),
// loaded with the bench rows of BenchRows.h. The server tools refuse to run as root, so as root
// they run as the "postgres" account (or "nobody") that owns the folder.
#include "BenchRows.h"

#include <libpq-fe.h>

#include <QByteArray>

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
#include <string>
#include <thread>
#include <vector>


class PgCluster
{
public:
    // Also cleans up after a Start that returned early, since Stop skips whatever was not set.
    ~PgCluster() { Stop(); }

    // Empty on success, otherwise why the cluster is unavailable. CertFile and KeyFile (PEM) are
    // the server's certificate and key; the server reads its own copies.
    std::string Start(const std::string &CertFile, const std::string &KeyFile)
    {
        const std::string bin = BinDir();
        if (bin.empty())
            return "PostgreSQL server binaries not found (pg_config --bindir, /usr/lib/postgresql/*/bin)";
        Bin = bin;
        // mkdtemp writes the final name over the X's, so this has to be a writable array; the
        // folder it makes is open to its owner alone.
        char tmpl[] = "/tmp/zp-pgbench-XXXXXX";
        if (!mkdtemp(tmpl))
            return "cannot create a temporary folder";
        // From here on a failing return leaves the folder to Stop.
        Dir = tmpl;
        if (geteuid() == 0) {
            const passwd *pw = getpwnam("postgres");
            if (!pw)
                pw = getpwnam("nobody");
            if (!pw)
                return "running as root and neither the postgres nor the nobody account exists";
            Uid = pw->pw_uid;
            Gid = pw->pw_gid;
            // The folder belongs to root at this point, and the server account could not enter it
            // otherwise.
            if (chown(Dir.c_str(), Uid, Gid) != 0)
                return "cannot hand the temporary folder to the server account";
        }
        // The server takes a key only when its owner alone may read it.
        const std::string cert = Dir + "/server.crt", key = Dir + "/server.key";
        std::error_code ec;
        // The second copy is tried only if the first succeeded, so ec describes the one that
        // failed.
        if (!std::filesystem::copy_file(CertFile, cert, ec) || !std::filesystem::copy_file(KeyFile, key, ec))
            return "cannot copy the server certificate and key: " + ec.message();
        if (chmod(key.c_str(), 0600) != 0 || (geteuid() == 0 && (chown(cert.c_str(), Uid, Gid) != 0 ||
                                                                  chown(key.c_str(), Uid, Gid) != 0)))
            return "cannot hand the key to the server account";
        const std::string data = Dir + "/data";
        // Trust authentication is why ConnInfo carries no password, and zpbench is the user it
        // names. Run waits for initdb to end, so no parent-death signal is asked for.
        if (Run({bin + "/initdb", "-D", data, "-A", "trust", "-U", "zpbench", "-E", "UTF8", "--locale=C", "--no-sync"},
                Dir + "/initdb.log", false) != 0)
            return "initdb failed: " + Tail(Dir + "/initdb.log");
        Port = FreePort();
        if (Port == 0)
            return "no free port on 127.0.0.1";
        // -k puts the Unix socket into our own folder instead of the system's, and -F turns fsync
        // off, as the data need not survive a crash.
        ServerPid = Spawn({bin + "/postgres", "-D", data, "-p", std::to_string(Port), "-k", Dir, "-c",
                           "listen_addresses=127.0.0.1", "-c", "ssl=on", "-c", "ssl_cert_file=" + cert, "-c",
                           "ssl_key_file=" + key, "-F"},
                          Dir + "/server.log", true);
        if (ServerPid <= 0)
            return "cannot start postgres";
        const std::string conninfo = ConnInfo(false);
        // Up to 300 tries 100 ms apart give the server about 30 s. If it still does not answer,
        // the connection attempt below supplies the error text.
        for (int i = 0; i < 300; ++i) {
            if (PQping(conninfo.c_str()) == PQPING_OK)
                break;
            int status = 0;
            // This call has reaped the child, so the id is forgotten; otherwise Stop might signal
            // an unrelated process that got the same number.
            if (waitpid(ServerPid, &status, WNOHANG) == ServerPid) {
                ServerPid = -1;
                return "postgres exited: " + Tail(Dir + "/server.log");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // libpq returns an object even for a failed connection. It stays in Conn so its message
        // can be read and Stop can finish it.
        Conn = PQconnectdb(conninfo.c_str());
        if (PQstatus(Conn) != CONNECTION_OK)
            return std::string("cannot connect: ") + PQerrorMessage(Conn);
        return Exec("SET client_min_messages = warning"); // no notices on the bench's output
    }

    // The administrative connection (no TLS).
    PGconn *Connection() const { return Conn; }
    // Tls: sslmode=require, otherwise sslmode=disable.
    std::string ConnInfo(bool Tls) const
    {
        return "host=127.0.0.1 port=" + std::to_string(Port) + " user=zpbench dbname=postgres connect_timeout=5" +
               (Tls ? " sslmode=require" : " sslmode=disable");
    }
    // A new connection the caller finishes; Error tells why when it is null.
    PGconn *Connect(bool Tls, std::string &Error) const
    {
        PGconn *c = PQconnectdb(ConnInfo(Tls).c_str());
        if (PQstatus(c) == CONNECTION_OK && (!Tls || PQsslInUse(c)))
            return c;
        // The message belongs to the connection, so it is copied into Error before PQfinish frees
        // it.
        Error = PQstatus(c) == CONNECTION_OK ? "the connection is not encrypted" : PQerrorMessage(c);
        PQfinish(c);
        return nullptr;
    }
    // The psql program beside the server.
    std::string Psql() const { return Bin + "/psql"; }

    // Returns an empty string on success, otherwise the statement and the server's message. Rows
    // are accepted but thrown away.
    std::string Exec(const char *Sql) const
    {
        PGresult *res = PQexec(Conn, Sql);
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
        std::string err = ok ? std::string() : std::string(Sql) + ": " + PQerrorMessage(Conn);
        PQclear(res);
        return err;
    }

    // The bench rows into the table Name (dropped first), analysed.
    std::string LoadBenchRows(const QByteArray &Name) const
    {
        // Name goes into the statements unquoted, so it must be usable as an SQL identifier as it
        // stands.
        std::string err = Exec(("DROP TABLE IF EXISTS " + Name).constData());
        if (err.empty())
            err = Exec(("CREATE TABLE " + Name + " (" + BenchRows::ColumnList() + ')').constData());
        if (!err.empty())
            return err;
        // COPY's text format separates columns with tabs and ends rows with newlines. Values are
        // appended unchanged, so ValueText has to deliver any tab, newline or backslash already
        // escaped.
        PGresult *res = PQexec(Conn, ("COPY " + Name + " FROM STDIN").constData());
        const bool copying = PQresultStatus(res) == PGRES_COPY_IN;
        PQclear(res);
        if (!copying)
            return std::string("COPY: ") + PQerrorMessage(Conn);
        QByteArray chunk;
        for (int r = 0; r < BenchRows::Rows; ++r) {
            for (int c = 0; c < BenchRows::Cols; ++c) {
                if (c)
                    chunk += '\t';
                chunk += BenchRows::ValueText(r, c);
            }
            chunk += '\n';
            // Rows are gathered until the buffer passes 1 MiB, which saves a call per row; the
            // last row sends whatever is left.
            if (chunk.size() > (1 << 20) || r == BenchRows::Rows - 1) {
                if (PQputCopyData(Conn, chunk.constData(), int(chunk.size())) != 1)
                    return std::string("COPY data: ") + PQerrorMessage(Conn);
                chunk.clear();
            }
        }
        if (PQputCopyEnd(Conn, nullptr) != 1)
            return std::string("COPY end: ") + PQerrorMessage(Conn);
        // The first result tells whether the COPY succeeded. The rest are read until null, which
        // is how libpq marks the command as finished.
        res = PQgetResult(Conn);
        const bool copied = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        while ((res = PQgetResult(Conn)))
            PQclear(res);
        if (!copied)
            return std::string("COPY: ") + PQerrorMessage(Conn);
        // Fresh statistics and already vacuumed pages keep that work out of the first measured
        // fetch. VACUUM is sent by itself because it cannot run inside a transaction block.
        return Exec(("VACUUM ANALYZE " + Name).constData());
    }

private:
    // The order matters: our connection closes first, then the server ends, and only then does the
    // folder it writes to go. Each step resets its field, so a second call finds nothing to do.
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
            // After about 30 s the server is killed outright, and the blocking wait reaps it so
            // that no zombie remains.
            if (!gone) {
                kill(ServerPid, SIGKILL);
                waitpid(ServerPid, &status, 0);
            }
            ServerPid = -1;
        }
        if (!Dir.empty()) {
            std::error_code ec;
            // The error_code form is used because this runs in a destructor, where an exception
            // would end the program.
            std::filesystem::remove_all(Dir, ec);
            Dir.clear();
        }
    }

    // Asks pg_config first, then looks in the versioned folders. Both postgres and initdb must be
    // executable there, since pg_config can be installed without the server.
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

    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back.
    // Returns 0 on failure.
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

    // The last 600 bytes at most, as the reason for a failure stands at the end of a log; an
    // unreadable file gives an empty string.
    static std::string Tail(const std::string &Path)
    {
        std::ifstream in(Path);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all.size() > 600 ? all.substr(all.size() - 600) : all;
    }

    // Runs Argv as the server account with output to LogPath; no shell is involved.
    pid_t Spawn(const std::vector<std::string> &Argv, const std::string &LogPath, bool DieWithParent) const
    {
        // The argument array is built before the fork, so the child needs no memory allocation,
        // which could deadlock if another thread held the allocator's lock.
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
        // Groups go first and the user last, because after setuid the process no longer has the
        // right to change its groups.
        if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // Linux clears the parent-death signal when the user changes, so it is set after setuid.
        // The getppid check covers a parent that died before prctl, for which no signal would
        // come.
        if (DieWithParent && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent))
            _exit(126);
        const int log = open(LogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers inherited from the parent. 127 means the
        // program could not be executed, 126 that the set-up before it failed.
        _exit(127);
    }

    // Gives the exit code, or -1 if the process could not be started or waited for, or was ended
    // by a signal.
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

    std::string Bin;
    std::string Dir;
    // Filled in only when running as root; otherwise Spawn does not use them.
    uid_t Uid = 0;
    gid_t Gid = 0;
    int Port = 0;
    pid_t ServerPid = -1;
    PGconn *Conn = nullptr;
};

#include "server/ShellQueries.h"

#include "server/Database.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zs {

namespace {

struct TShellQuery
{
    const char *Name;
    int Action;
    const char *Sql;
    // A result-set query that writes (in a transaction of its own).
    bool Writes = false;
};

const TShellQuery cShellQueries[] = {
    // The logo of an organisational unit in a format and colour ("RGB" or "BW"); no row when the
    // server has none in that form.
    {"Zephro_OrkoLogo", 80,
     "SELECT data FROM org_logos WHERE orgunitid = :ORGUNITID AND logotyp = :LOGOTYP AND jazyk = :JAZYK AND "
     "format = :FORMAT AND barva = :BARVA"},
    // The session user's ids (the identity being tested is the user itself here) and rights, 1
    // for a right the user has; a user without a rights row has none.
    {"Zephro_Prava", 64,
     "SELECT u.id AS xxxuid, :XXXVUID AS xxxvuid, COALESCE(r.zephroAdm, 0) AS zephroAdm, "
     "COALESCE(r.zephroTiskar, 0) AS zephroTiskar, COALESCE(r.zephroTiskoveSestavy, 0) AS zephroTiskoveSestavy, "
     "COALESCE(r.zephroVytvoreniPozadavku, 0) AS zephroVytvoreniPozadavku, "
     "COALESCE(r.zephroPrekladyA, 0) AS zephroPrekladyA, "
     "COALESCE(r.zephroInformaceOModulu, 0) AS zephroInformaceOModulu "
     "FROM users u LEFT JOIN user_rights r ON r.user_id = u.id WHERE u.id = :XXXUID"},
    // The server's local date and time, answered as a date column (the one row of server_clock
    // keeps the last time asked for).
    {"Zephro_Datum_Aktualni", 64,
     "INSERT INTO server_clock (id, datum) VALUES (1, datetime('now', 'localtime')) ON CONFLICT (id) DO UPDATE "
     "SET datum = excluded.datum RETURNING datum",
     true},
    // The shell's parameters: kind and value.
    {"Zephro_Nastaveni", 64, "SELECT typ, parametr FROM zephro_settings ORDER BY id"},
};

const char *const cShellTables = R"sql(
CREATE TABLE IF NOT EXISTS org_logos (
    orgunitid TEXT NOT NULL,
    logotyp TEXT NOT NULL,
    jazyk TEXT NOT NULL,
    format TEXT NOT NULL,
    barva TEXT NOT NULL CHECK (barva IN ('RGB', 'BW')),
    data BLOB NOT NULL,
    PRIMARY KEY (orgunitid, logotyp, jazyk, format, barva)
);
CREATE TABLE IF NOT EXISTS user_rights (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    zephroAdm INTEGER NOT NULL DEFAULT 0 CHECK (zephroAdm IN (0, 1)),
    zephroTiskar INTEGER NOT NULL DEFAULT 0 CHECK (zephroTiskar IN (0, 1)),
    zephroTiskoveSestavy INTEGER NOT NULL DEFAULT 0 CHECK (zephroTiskoveSestavy IN (0, 1)),
    zephroVytvoreniPozadavku INTEGER NOT NULL DEFAULT 0 CHECK (zephroVytvoreniPozadavku IN (0, 1)),
    zephroPrekladyA INTEGER NOT NULL DEFAULT 0 CHECK (zephroPrekladyA IN (0, 1)),
    zephroInformaceOModulu INTEGER NOT NULL DEFAULT 0 CHECK (zephroInformaceOModulu IN (0, 1))
);
CREATE TABLE IF NOT EXISTS server_clock (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    datum DATETIME NOT NULL
);
CREATE TABLE IF NOT EXISTS zephro_settings (
    id INTEGER PRIMARY KEY,
    typ TEXT NOT NULL,
    parametr TEXT NOT NULL
);
INSERT INTO zephro_settings (typ, parametr) SELECT 'REMOTESERVER', 'ts-demo-01 ts-demo-02'
WHERE NOT EXISTS (SELECT 1 FROM zephro_settings WHERE typ = 'REMOTESERVER');
)sql";

// The demo institution's mark: a shield with an open book and three stars above it, drawn
// without text so that it needs no fonts.
QImage DrawDemoLogo(bool Bw)
{
    const int S = 256;
    QImage Image(S, S, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    const QColor Field = Bw ? QColor(Qt::black) : QColor(0x1f, 0x4e, 0x8c);
    const QColor Mark = Bw ? QColor(Qt::white) : QColor(0xf2, 0xc1, 0x2e);
    const QColor Page = Qt::white;

    QPainterPath Shield;
    Shield.moveTo(28, 20);
    Shield.lineTo(228, 20);
    Shield.lineTo(228, 130);
    Shield.cubicTo(228, 190, 180, 222, 128, 240);
    Shield.cubicTo(76, 222, 28, 190, 28, 130);
    Shield.closeSubpath();
    P.fillPath(Shield, Field);

    // The open book.
    QPainterPath Left, Right;
    Left.moveTo(128, 118);
    Left.cubicTo(104, 104, 80, 102, 60, 108);
    Left.lineTo(60, 178);
    Left.cubicTo(80, 172, 104, 174, 128, 188);
    Left.closeSubpath();
    Right.moveTo(128, 118);
    Right.cubicTo(152, 104, 176, 102, 196, 108);
    Right.lineTo(196, 178);
    Right.cubicTo(176, 172, 152, 174, 128, 188);
    Right.closeSubpath();
    P.fillPath(Left, Page);
    P.fillPath(Right, Page);
    P.setPen(QPen(Field, 3));
    P.drawLine(QPointF(128, 120), QPointF(128, 186));

    // Three five-pointed stars.
    const auto Star = [&P, &Mark](QPointF C, double R) {
        QPainterPath Path;
        for (int i = 0; i < 10; ++i) {
            const double A = -M_PI / 2 + i * M_PI / 5;
            const double Rr = i % 2 ? R * 0.42 : R;
            const QPointF Pt(C.x() + Rr * std::cos(A), C.y() + Rr * std::sin(A));
            if (i == 0)
                Path.moveTo(Pt);
            else
                Path.lineTo(Pt);
        }
        Path.closeSubpath();
        P.fillPath(Path, Mark);
    };
    Star(QPointF(84, 64), 18);
    Star(QPointF(128, 54), 22);
    Star(QPointF(172, 64), 18);
    P.end();
    return Image;
}

} // namespace

QByteArray DemoLogoPng(bool Bw)
{
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    QImage Image = DrawDemoLogo(Bw);
    if (Bw)
        Image = Image.convertToFormat(QImage::Format_ARGB32);
    Image.save(&Buffer, "PNG");
    return Png;
}

void SeedShellQueries(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cShellTables));
    for (const auto &q : cShellQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), q.Writes);
    // The demo institution's logo as the program asks for it by default (unit 1, the basic 2015
    // logo), in Czech and English, in colour and black and white.
    for (const bool Bw : {false, true}) {
        const QByteArray Png = DemoLogoPng(Bw);
        for (const char *Jazyk : {"cs", "en"}) {
            TStatement put(Db, QStringLiteral("INSERT OR REPLACE INTO org_logos (orgunitid, logotyp, jazyk, format, "
                                              "barva, data) VALUES ('1', '2015, zakladni, ', ?1, 'image/png', ?2, ?3)"));
            put.Bind(1, QString::fromLatin1(Jazyk))
                .Bind(2, Bw ? QStringLiteral("BW") : QStringLiteral("RGB"))
                .BindBlob(3, Png)
                .Run();
        }
    }
}

void GrantShellQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cShellQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

void GrantAllShellRights(TDatabase &Db, qint64 UserId)
{
    TStatement put(Db, QStringLiteral("INSERT OR REPLACE INTO user_rights (user_id, zephroAdm, zephroTiskar, "
                                      "zephroTiskoveSestavy, zephroVytvoreniPozadavku, zephroPrekladyA, "
                                      "zephroInformaceOModulu) VALUES (?1, 1, 1, 1, 1, 1, 1)"));
    put.Bind(1, UserId).Run();
}

} // namespace zs

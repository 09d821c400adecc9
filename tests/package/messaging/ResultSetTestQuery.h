#pragma once
// A server-side query of Rows rows (ID, NAME "řádek <n>") packed by the server end's own packer.
// Kept apart from the client wire's header, whose login-mode names clash with the server's.
#include <QByteArray>
#include <cstdint>
#include <memory>

class TResultSetTestQuery
{
public:
    explicit TResultSetTestQuery(int Rows);
    ~TResultSetTestQuery();
    QByteArray FieldDefs();
    QByteArray Rows(std::int32_t MaxRows, std::int32_t Options, bool First);
    bool Eof() const;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> D;
};

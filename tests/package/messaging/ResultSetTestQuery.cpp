/*
 * Packs field definitions and rows of a small in-memory dataset into bytes, using a user record on
 * a local socket object, with no server running.
 */
#include "ResultSetTestQuery.h"

#include "package/dataset/MemoryDS.h"
#include "package/messaging/RudeIOPack.h"
#include "package/messaging/RudeIOServerUsers.h"

struct TResultSetTestQuery::TPrivate
{
    TMemoryDS DataSet;
    // Declared before User, which is given its address, so it is constructed first and destroyed
    // last.
    TRudeSocket Sock;
    TUserRecord User{&Sock, nullptr};
};

TResultSetTestQuery::TResultSetTestQuery(int Rows) : D(std::make_unique<TPrivate>())
{
    D->DataSet.FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
    D->DataSet.FieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
    D->DataSet.Open();
    for (int i = 1; i <= Rows; ++i)
        D->DataSet.AppendRecord({i, QStringLiteral("řádek %1").arg(i)});
    // Returns to row 1 after the appends, so reading starts there.
    D->DataSet.First();
}

TResultSetTestQuery::~TResultSetTestQuery() = default;

QByteArray TResultSetTestQuery::FieldDefs()
{
    return PackFieldDefs(&D->User, &D->DataSet);
}

QByteArray TResultSetTestQuery::Rows(std::int32_t MaxRows, std::int32_t Options, bool First)
{
    return RudePackDataSet(&D->User, &D->DataSet, MaxRows, Options, First);
}

bool TResultSetTestQuery::Eof() const
{
    return D->DataSet.Eof();
}

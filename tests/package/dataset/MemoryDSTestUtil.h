#pragma once
// Helpers for the in-memory dataset tests: a dataset with a given structure, rows appended
// through the ordinary editing path, and client filter programs built byte by byte as the grid
// writes them.
#include "package/dataset/MemoryDS.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

struct TMemField
{
    const char *Name;
    TZpFieldType Type;
    int Size = 0;
};

inline std::unique_ptr<TMemoryDS> MakeMemDS(std::initializer_list<TMemField> Fields,
                                            const QString &Name = QStringLiteral("Mem"))
{
    auto ds = std::make_unique<TMemoryDS>();
    ds->SetName(Name);
    for (const TMemField &f : Fields)
        ds->FieldDefs()->Add(QString::fromUtf8(f.Name), f.Type, f.Size);
    ds->Open();
    return ds;
}

// Appends one row; a Null() value leaves the field null.
inline void AddRow(TZpDataSet *DS, std::initializer_list<Variant> Values)
{
    DS->Append();
    int i = 0;
    for (const Variant &v : Values) {
        if (!VarIsNull(v))
            DS->Fields()->Fields(i)->SetValue(v);
        ++i;
    }
    DS->Post();
}

// The named column of every row in list order, as text.
inline QStringList Column(TMemoryDS *DS, const QString &Name)
{
    QStringList out;
    for (int i = 0; i < DS->RecordCount(); ++i)
        out << VarToStr(DS->GetBuffFieldValue(Name, i));
    return out;
}

// The system data of every row in list order.
inline std::vector<TSysData> SysRows(TMemoryDS *DS)
{
    std::vector<TSysData> out;
    for (int i = 0; i < DS->RecordCount(); ++i)
        out.push_back(*DS->Records(i)->GetPSysData());
    return out;
}

// Client filter programs.
struct TFilterProg
{
    QByteArray Bytes;

    TFilterProg &Cond(const QString &Field, uint8_t Tag, const QByteArray &Value, uint8_t C, uint8_t F = 0)
    {
        Bytes.append(char(uint8_t(Field.size() * 2)));
        Bytes.append(reinterpret_cast<const char *>(Field.utf16()), Field.size() * 2);
        Bytes.append(char(Tag));
        Bytes.append(char(uint8_t(Value.size())));
        Bytes.append(Value);
        Bytes.append(char(C));
        Bytes.append(char(F));
        return *this;
    }
    TFilterProg &Text(const QString &Field, const QString &Value, uint8_t C, uint8_t F = 0)
    {
        return Cond(Field, 1, QByteArray(reinterpret_cast<const char *>(Value.utf16()), Value.size() * 2), C, F);
    }
    TFilterProg &Int(const QString &Field, int64_t Value, uint8_t C)
    {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &Value, 8);
        return Cond(Field, 3, b, C);
    }
    TFilterProg &Float(const QString &Field, double Value, uint8_t C)
    {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &Value, 8);
        return Cond(Field, 6, b, C);
    }
    TFilterProg &Range(const QString &Field, double Start, double End, uint8_t C, uint8_t F = 0)
    {
        QByteArray b(16, '\0');
        std::memcpy(b.data(), &Start, 8);
        std::memcpy(b.data() + 8, &End, 8);
        return Cond(Field, 11, b, C, F);
    }
    TFilterProg &And() { Bytes.append("\xff&", 2); return *this; }
    TFilterProg &Or() { Bytes.append("\xff|", 2); return *this; }
};

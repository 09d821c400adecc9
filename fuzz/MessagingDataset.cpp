// Packed rows and saved datasets from arbitrary bytes: either they load or they raise and the
// dataset keeps the rows it had; every field of every loaded row reads back without a crash.
#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIOUnpack.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool Condition)
{
    if (!Condition)
        std::abort();
}

// One field of each type the reader stores.
const QByteArray Defs = QByteArray("I\x02" "3\x02" "0\x02\x02\x02\x02\x04") + "S\x02" "1\x02" "8\x02\x02\x02\x02\x04" +
                        "W\x02" "24\x02" "6\x02\x02\x02\x02\x04" + "F\x02" "6\x02" "0\x02\x02\x02\x02\x04" +
                        "C\x02" "7\x02" "0\x02\x02\x02\x02\x04" + "D\x02" "9\x02" "0\x02\x02\x02\x02\x04" +
                        "T\x02" "10\x02" "0\x02\x02\x02\x02\x04" + "DT\x02" "11\x02" "0\x02\x02\x02\x02\x04" +
                        "B\x02" "5\x02" "0\x02\x02\x02\x02\x04" + "L\x02" "25\x02" "0\x02\x02\x02\x02\x04" +
                        "TS\x02" "36\x02" "0\x02\x02\x02\x02\x04" + "Y\x02" "12\x02" "4\x02\x02\x02\x02\x04" +
                        "M\x02" "16\x02" "0\x02\x02\x02\x02\x04" + "WM\x02" "39\x02" "0\x02\x02\x02\x02\x04" +
                        "SI\x02" "2\x02" "0\x02\x02\x02\x02\x04";

void ReadAll(TRudeIOCustomDataset &DS)
{
    DS.Open();
    for (DS.First(); !DS.Eof(); DS.Next())
        for (int i = 0; i < DS.FieldCount(); ++i)
            (void)DS.Fields()->Fields(i)->AsString();
    DS.Close();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TRudeIOCustomDataset ds;
    DataSetSetFieldDefs(&ds, Defs);
    if (data[0] & 1) {
        // A saved dataset.
        RudeUnPackDataSet(false, QByteArray("1\x02") + QByteArray(14, '\x03').replace("\x03", "\x03\x02") + "\x04", &ds);
        const int before = ds.RudeList()->Count();
        try {
            ds.LoadFromString(input);
        } catch (const EReadError &) {
            Check(ds.RudeList()->Count() == before); // damaged: nothing taken
        } catch (const Exception &) {
            // whole but refused later, e.g. an index over a field the dataset lacks
        }
    } else {
        try {
            RudeUnPackDataSet(false, input, &ds);
        } catch (const EReadError &) {
            Check(ds.RudeList()->Count() == 0);
        }
    }
    try {
        ReadAll(ds);
    } catch (const Exception &) {
        // a saved form of another layout may refuse to be read; it must not crash
    }
    return 0;
}

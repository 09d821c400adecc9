/*
 * Checks how date, time, timestamp, blob, memo and variant fields turn values into stored bytes
 * and back. The fixture opens a fresh TTestDataSet before each test; a test writes through a
 * field's setters, then looks at the stored side through DS.Native or DS.Blob and at the read side
 * through the field's getters. The blob tests also watch the dataset's counters, above all
 * LiveBlobStreams, which has to be back at zero once the field calls are done. Stored numbers and
 * bytes are mostly spelled out, so a change of storage form shows up here.
 */
#include "TestDataSet.h"

#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/SqlTimSt.h"
#include "platform/StringList.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class DateBlobFields : public ::testing::Test
{
protected:
    void SetUp() override { DS.Open(); }
    TZpField *F(const char *Name) { return DS.FieldByName(QString::fromUtf8(Name)); }
    // The cast is unchecked, so T has to match the type that the DS list below gives to the name.
    template <typename T>
    T *As(const char *Name) { return static_cast<T *>(F(Name)); }

    TTestDataSet DS{QStringLiteral("Q"),
                    {{"D", ftDate}, {"T", ftTime}, {"DT", ftDateTime}, {"TS", ftTimeStamp},
                     {"TSO", ftTimeStampOffset}, {"BL", ftBlob}, {"M", ftMemo}, {"WM", ftWideMemo},
                     {"VA", ftVariant}}};
};

TEST_F(DateBlobFields, NativeAndTransferFormsOfDates)
{
    // The native day count runs 693594 ahead of the TDateTime day: 5 March 2024 is TDateTime 45356
    // and is stored as 738950. A time is stored in milliseconds, so noon (0.5) becomes 43200000. A
    // date-time is the day count times 86400000 plus those milliseconds, held in a double.
    struct Row { const char *Field; TDateTime Value; QByteArray Native; TDateTime ReadBack; };
    auto i32 = [](int32_t v) { QByteArray b(4, '\0'); WriteLE<int32_t>(b.data(), v); return b; };
    auto f64 = [](double v) { QByteArray b(8, '\0'); WriteLE<double>(b.data(), v); return b; };
    const TDateTime march5 = EncodeDate(2024, 3, 5);
    const TDateTime noon = EncodeTime(12, 0, 0, 0);
    const Row rows[] = {
        {"D", 0.0, i32(693594), 0.0},
        {"D", march5 + noon, i32(693594 + int(march5)), march5}, // a date keeps no time
        {"D", -1.0, i32(693593), -1.0},
        {"T", noon, i32(43200000), noon},
        {"T", march5 + noon, i32(43200000), noon}, // a time keeps no date
        {"DT", 0.0, f64(693594.0 * 86400000.0), 0.0},
        {"DT", march5 + noon, f64((693594.0 + march5) * 86400000.0 + 43200000.0), march5 + noon},
    };
    for (const Row &r : rows) {
        TZpField *f = F(r.Field);
        f->SetAsDateTime(r.Value);
        EXPECT_EQ(DS.Native(f).value(), r.Native) << r.Field << " " << r.Value;
        EXPECT_DOUBLE_EQ(f->AsDateTime(), r.ReadBack) << r.Field << " " << r.Value;
    }
    // A stored date is a four-byte day number, while the transfer form of the same field takes
    // eight bytes.
    EXPECT_EQ(F("D")->DataSize(), 4);
    EXPECT_EQ(F("D")->IOSize(), 8);
    EXPECT_EQ(F("D")->DisplayWidth(), 10);
    EXPECT_EQ(F("DT")->DisplayWidth(), 18);
    EXPECT_EQ(F("TS")->DisplayWidth(), 34);
    EXPECT_EQ(F("TSO")->DisplayWidth(), 42);

    // A native date-time that does not split into day and milliseconds reads as day 0.
    DS.SetNative(F("DT"), f64(std::numeric_limits<double>::quiet_NaN()));
    // Day 0 of the native count lies 693594 days before TDateTime zero, hence the negative result.
    EXPECT_DOUBLE_EQ(F("DT")->AsDateTime(), -693594.0);
}

TEST_F(DateBlobFields, DateTexts)
{
    auto *d = As<TZpDateField>("D");
    const TDateTime march5 = EncodeDate(2024, 3, 5);
    d->SetAsDateTime(march5);
    EXPECT_EQ(d->DisplayText(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(d->Text(), QStringLiteral("05.03.2024"));
    // A display format changes DisplayText alone. Text and AsString keep the default form, which
    // SetAsString can parse again.
    d->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(d->DisplayText(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(d->Text(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(d->AsString(), d->Text());
    d->SetAsString(QStringLiteral("6.3.2024"));
    EXPECT_DOUBLE_EQ(d->AsDateTime(), march5 + 1);
    // Empty text clears the field instead of failing to parse. The null then reads as 0.0, as an
    // empty string or as a Null variant, depending on the getter.
    d->SetAsString(QString());
    EXPECT_TRUE(d->IsNull());
    EXPECT_EQ(d->AsDateTime(), 0.0);
    EXPECT_EQ(d->AsString(), QString());
    EXPECT_TRUE(d->AsVariant().IsNull());
    // The text has the right shape but names a day that does not exist, so it must be refused and
    // not rolled over into March.
    EXPECT_THROW(d->SetAsString(QStringLiteral("31.02.2024")), EConvertError);
    EXPECT_EQ(DatabaseErrorText([&] { d->AsInteger(); }), QStringLiteral("Cannot access field 'D' as type Integer"));

    TZpField *t = F("T");
    t->SetAsString(QStringLiteral("7:05:09"));
    EXPECT_EQ(t->Text(), QStringLiteral("7:05:09"));
    TZpField *dt = F("DT");
    dt->SetAsDateTime(march5);
    EXPECT_EQ(dt->Text(), QStringLiteral("05.03.2024")); // midnight is left out
    EXPECT_EQ(dt->AsVariant().VarType(), varDate);
}

TEST_F(DateBlobFields, SQLTimeStamps)
{
    TZpField *ts = F("TS");
    EXPECT_EQ(ts->AsSQLTimeStamp(), NullSQLTimeStamp);
    // Both timestamp classes refuse an unassigned variant, whereas a string field takes it as an
    // empty string and a blob field as empty content.
    EXPECT_EQ(DatabaseErrorText([&] { ts->SetAsVariant(Unassigned()); }), QStringLiteral("Unassigned variant value"));
    EXPECT_EQ(DatabaseErrorText([&] { F("TSO")->SetAsVariant(Unassigned()); }), QStringLiteral("Unassigned variant value"));
    TSQLTimeStamp v;
    v.Year = 2024; v.Month = 3; v.Day = 5; v.Hour = 13; v.Minute = 14; v.Second = 15; v.Fractions = 16;
    ts->SetAsSQLTimeStamp(v);
    // The plain stamp takes 16 bytes; the offset form below takes 20, the extra four being for the
    // hour and minute of the time zone.
    EXPECT_EQ(DS.Native(ts)->size(), 16);
    EXPECT_EQ(ts->AsSQLTimeStamp(), v);
    EXPECT_EQ(VarToSQLTimeStamp(ts->AsVariant()), v);
    EXPECT_DOUBLE_EQ(ts->AsDateTime(), SQLTimeStampToDateTime(v));

    TSQLTimeStampOffset o;
    o.Year = 2024; o.Month = 3; o.Day = 5; o.Hour = 13; o.TimeZoneHour = 2; o.TimeZoneMinute = 30;
    TZpField *tso = F("TSO");
    tso->SetAsSQLTimeStampOffset(o);
    EXPECT_EQ(DS.Native(tso)->size(), 20);
    EXPECT_EQ(tso->AsSQLTimeStampOffset(), o);
    EXPECT_EQ(tso->AsSQLTimeStamp(), ConvertFromSQLTimeStampOffset(o));
    tso->SetAsSQLTimeStamp(v); // no stale offset survives
    // The old zone of 2:30 has to be replaced. The expected value comes from the conversion
    // function, so the test does not spell out an offset itself.
    EXPECT_EQ(tso->AsSQLTimeStampOffset(), ConvertToSQLTimeStampOffset(v));
    tso->SetAsString(QString());
    EXPECT_TRUE(tso->IsNull());
    EXPECT_EQ(tso->AsSQLTimeStampOffset(), NullSQLTimeStampOffset);
}

TEST_F(DateBlobFields, BlobTextsByDisplayValue)
{
    auto *m = As<TZpMemoField>("M");
    EXPECT_EQ(m->DisplayText(), QStringLiteral("(Memo)"));
    m->SetAsString(QStringLiteral("abcdefghijklmno"));
    // The 15 characters are too long for a width of 10. dvClip therefore cuts after ten and adds
    // three dots, while dvFit gives up on the content and shows the class text.
    m->SetDisplayWidth(10);
    struct Row { TZpBlobDisplayValue Mode; const char *Display; };
    const Row rows[] = {{dvClass, "(MEMO)"}, {dvFull, "abcdefghijklmno"}, {dvClip, "abcdefghij..."}, {dvFit, "(MEMO)"}};
    for (const Row &r : rows) {
        m->SetDisplayValue(r.Mode);
        EXPECT_EQ(m->DisplayText(), QString::fromUtf8(r.Display)) << int(r.Mode);
        // Text stays whole even where the display is clipped or replaced by the class text.
        if (r.Mode != dvClass) {
            EXPECT_EQ(m->Text(), QStringLiteral("abcdefghijklmno"));
        }
    }
    // The loop left the mode at dvFit. Five characters fit into a width of 10, so the content
    // itself is shown now.
    m->SetAsString(QStringLiteral("short"));
    EXPECT_EQ(m->DisplayText(), QStringLiteral("short"));
    EXPECT_EQ(DS.LiveBlobStreams, 0);
}

TEST_F(DateBlobFields, BlobContentAndVariants)
{
    auto *bl = As<TZpBlobField>("BL");
    auto *m = As<TZpMemoField>("M");
    auto *wm = As<TZpWideMemoField>("WM");
    EXPECT_TRUE(bl->AsVariant().IsNull());
    // A null memo gives an empty string variant of its own string kind, unlike the plain blob
    // field, which gives Null.
    EXPECT_EQ(m->AsVariant().VarType(), varString);
    EXPECT_TRUE(m->AsVariant().AsString().isEmpty());
    EXPECT_EQ(wm->AsVariant().VarType(), varUString);

    m->SetAsString(QString::fromUtf8("Příliš"));
    // A memo stores ANSI bytes, so the round trip of these letters depends on the code page that
    // ToAnsi uses.
    EXPECT_EQ(DS.Blob(m), ToAnsi(QString::fromUtf8("Příliš")));
    EXPECT_EQ(m->AsString(), QString::fromUtf8("Příliš"));
    wm->SetAsString(QString::fromUtf8("ž€"));
    // The wide memo stores UTF-16 with the low byte first: U+017E becomes 7E 01 and U+20AC becomes
    // AC 20. BlobSize counts bytes, so two characters give 4.
    EXPECT_EQ(DS.Blob(wm), QByteArray("\x7E\x01\xAC\x20", 4));
    EXPECT_EQ(wm->BlobSize(), 4);
    wm->SetAsInteger(12);
    EXPECT_EQ(wm->AsInteger(), 12);

    // The length is passed because the data starts with a zero byte, at which a plain literal
    // would end.
    bl->SetAsVariant(Variant::FromBytes(QByteArray("\x00\x01\x02", 3)));
    EXPECT_EQ(bl->AsBytes(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(bl->DisplayText(), QStringLiteral("(BLOB)"));
    bl->SetAsVariant(Unassigned());
    EXPECT_TRUE(bl->AsBytes().isEmpty());
    bl->SetAsVariant(Variant(QByteArray("raw")));
    EXPECT_EQ(bl->AsBytes(), QByteArray("raw"));

    // A type that is not a blob type is ignored without an error; a blob type is taken over. The
    // content "raw" survives both calls.
    bl->SetBlobType(ftInteger);
    EXPECT_EQ(bl->DataType(), ftBlob);
    bl->SetBlobType(ftMemo);
    EXPECT_EQ(bl->DataType(), ftMemo);

    m->LoadFromBlob(bl);
    EXPECT_EQ(m->AsString(), QStringLiteral("raw"));
    EXPECT_EQ(DS.LiveBlobStreams, 0);
}

TEST_F(DateBlobFields, BlobStreamsNeverOutliveTheCall)
{
    auto *m = As<TZpMemoField>("M");
    m->SetAsString(QStringLiteral("old"));
    DS.FailBlobWrites = true;
    // The write fails while the field has a stream open, so the stream has to be released on the
    // exception path as well.
    EXPECT_THROW(m->SetAsString(QStringLiteral("new")), EWriteError);
    DS.FailBlobWrites = false;
    EXPECT_EQ(DS.LiveBlobStreams, 0);
    const int before = DS.BlobStreams;
    m->AsString();
    m->BlobSize();
    EXPECT_EQ(DS.BlobStreams, before + 2); // one stream per access
}

TEST_F(DateBlobFields, BlobModifiedStateBelongsToARecord)
{
    auto *bl = As<TZpBlobField>("BL");
    bl->SetAsBytes(QByteArray("x"));
    EXPECT_TRUE(bl->Modified());
    // Clear leaves the field modified. FreeBuffers ends that state and tells the dataset, which
    // counts it in ClosedBlobs.
    bl->Clear();
    EXPECT_TRUE(bl->IsNull()); // modified and empty
    bl->FreeBuffers();
    EXPECT_FALSE(bl->Modified());
    EXPECT_EQ(DS.ClosedBlobs, 1);
}

TEST_F(DateBlobFields, BlobFilesStreamsAndStrings)
{
    auto *m = As<TZpMemoField>("M");
    auto *wm = As<TZpWideMemoField>("WM");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.txt"));
    m->SetAsString(QStringLiteral("line"));
    m->SaveToFile(path);
    wm->LoadFromFile(path);
    // Loading a file copies its bytes as they are: the wide memo now holds four ANSI bytes, not
    // eight bytes of UTF-16.
    EXPECT_EQ(DS.Blob(wm), QByteArray("line"));
    EXPECT_THROW(m->LoadFromFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);
    // The failed open must come before the old content is touched.
    EXPECT_EQ(m->AsString(), QStringLiteral("line"));
    EXPECT_THROW(m->SaveToFile(dir.filePath(QStringLiteral("no/such/dir/x"))), Exception);

    TStringList lines;
    lines.Add(QString::fromUtf8("první"));
    lines.Add(QStringLiteral("second"));
    wm->LoadFromStrings(&lines);
    TStringList back;
    wm->SaveToStrings(&back);
    // Two lines in, two lines out: the line breaks written between or after them must not add an
    // empty third one.
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Strings(0), QString::fromUtf8("první"));
    EXPECT_EQ(DS.LiveBlobStreams, 0);
}

TEST_F(DateBlobFields, VariantField)
{
    TZpField *va = F("VA");
    EXPECT_TRUE(va->AsVariant().IsNull());
    va->SetAsInteger(7);
    EXPECT_EQ(va->AsString(), QStringLiteral("7"));
    // Reading moved the value out of the transfer buffer.
    EXPECT_TRUE(TZpDBBitConverter::UnsafeInToVariant(*va->IOBuffer(), 0).IsEmpty());
    // The field takes on the kind of each new value, so the integer written before does not force
    // the text into a number.
    va->SetAsString(QStringLiteral("abc"));
    EXPECT_EQ(va->AsVariant().VarType(), varUString);
    va->SetAsVariant(Null());
    EXPECT_TRUE(va->IsNull());
    va->SetAsBoolean(true);
    EXPECT_TRUE(va->AsBoolean());
    EXPECT_EQ(va->IOSize(), 24);
}

} // namespace

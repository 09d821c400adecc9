// The date-time cell editor's text: the display of the value and the free-form reader of what the
// user typed.
#include "package/editors/IE_DateTimeNC.h"

#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {

// The word forms of each weekday, Sunday first, in the order they are replaced.
const std::array<QStringList, 7> &WeekdayWords()
{
    static const std::array<QStringList, 7> Words = {
        QStringList{QStringLiteral("nedele"), QStringLiteral("neděle"), QStringLiteral("ne")},
        QStringList{QStringLiteral("pondeli"), QStringLiteral("pondelí"), QStringLiteral("ponděli"),
            QStringLiteral("pondělí"), QStringLiteral("po")},
        QStringList{QStringLiteral("utery"), QStringLiteral("Útery"), QStringLiteral("útery"), QStringLiteral("uterý"),
            QStringLiteral("Úterý"), QStringLiteral("úterý"), QStringLiteral("ut")},
        QStringList{QStringLiteral("streda"), QStringLiteral("středa"), QStringLiteral("st")},
        QStringList{QStringLiteral("ctvrtek"), QStringLiteral("Čtvrtek"), QStringLiteral("čtvrtek"), QStringLiteral("ct")},
        QStringList{QStringLiteral("patek"), QStringLiteral("pátek"), QStringLiteral("pa")},
        QStringList{QStringLiteral("sobota"), QStringLiteral("so")},
    };
    return Words;
}

bool IsDateDigit(QChar C)
{
    return C >= u'0' && C <= u'9';
}

QString DatePartText(int V)
{
    return QString::number(V).rightJustified(2, u'0');
}

// A time typed without separators: padded and cut into hour, minute and second; an odd length
// has a one-digit hour.
QString SeparatedTime(QString T, QChar TS)
{
    if (T.size() % 2 == 1)
        T.prepend(u'0');
    T = (T + QStringLiteral("000000")).left(6);
    return T.left(2) + TS + T.mid(2, 2) + TS + T.mid(4, 2);
}

// The number of the digits at Pos (0 when there are none); Pos moves past them. A run too long
// for any part reads as a number beyond every range rather than overflowing.
int ReadDatePartNumber(const QString &S, qsizetype &Pos)
{
    constexpr int cBeyond = 1000000;
    int N = 0;
    while (Pos < S.size() && IsDateDigit(S[Pos])) {
        N = N >= cBeyond ? cBeyond : N * 10 + (S[Pos].unicode() - u'0');
        ++Pos;
    }
    return N;
}

} // namespace

void TCIEDateTimeNC::UpdateEdit()
{
    QString S;
    if (!FEmpty) {
        const QChar DS = FormatSettings.DateSeparator, TS = FormatSettings.TimeSeparator;
        if (FOptions.Contains(cdtoDate))
            S = DatePartText(FDay) + DS + DatePartText(FMonth) + DS + QString::number(FYear).rightJustified(4, u'0');
        if (FOptions.Contains(cdtoTime)) {
            if (!S.isEmpty())
                S += u' ';
            S += DatePartText(FHour) + TS + DatePartText(FMin) + TS + DatePartText(FSec);
        }
    }
    TCoolEdit *E = EditX();
    E->SetText(S);
    if (HandleAllocated())
        E->SelectAll();
}

void TCIEDateTimeNC::ReadText(const QString &Str, bool CallOnChange)
{
    const QChar DS = FormatSettings.DateSeparator, TS = FormatSettings.TimeSeparator;
    auto Changed = [&] {
        if (CallOnChange && OnChangeX)
            OnChangeX(this);
    };

    // 1. Trimmed; the letters A to Z lowered (accented letters keep their case).
    QString S = Str.trimmed();
    for (QChar &C : S)
        if (C >= u'A' && C <= u'Z')
            C = QChar(C.unicode() + 32);

    // 2. Nothing: the empty value.
    if (S.isEmpty()) {
        FEmpty = true;
        UpdateEdit();
        Changed();
        return;
    }

    // 3. Weekday words: the nearest such day from today on.
    const TDateTime Today = ::Date();
    const int TodayDow = DayOfWeek(Today);
    for (int W = 0; W < 7; ++W) {
        const TDateTime Day = Today + (W + 1 - TodayDow + 7) % 7;
        std::uint16_t Y = 0, M = 0, D = 0;
        DecodeDate(Day, Y, M, D);
        const QString DateText = DatePartText(D) + DS + DatePartText(M) + DS + QString::number(Y).rightJustified(4, u'0');
        for (const QString &Word : WeekdayWords()[size_t(W)]) {
            const qsizetype At = S.indexOf(Word);
            if (At >= 0)
                S.replace(At, Word.size(), DateText);
        }
    }

    // 4., 5. Digits alone stay as typed; the value stays.
    int NonDigits = 0, Blanks = 0;
    for (QChar C : S) {
        if (!IsDateDigit(C))
            ++NonDigits;
        if (C == u' ')
            ++Blanks;
    }
    if (NonDigits == 0) {
        EditX()->SetText(S);
        Changed();
        return;
    }

    // 6. One blank: the date in front, a time without separators made whole.
    if (Blanks == 1) {
        const qsizetype Blank = S.indexOf(u' ');
        QString Front = S.left(Blank), Back = S.mid(Blank + 1);
        bool Applied = false;
        if (S.contains(TS)) {
            const qsizetype FirstTS = S.indexOf(TS), FirstDS = S.indexOf(DS);
            if (FirstDS >= 0 && FirstTS < FirstDS) {
                std::swap(Front, Back);
                Applied = true;
            }
        } else {
            auto In = [](qsizetype L, std::initializer_list<int> Lengths) {
                for (int X : Lengths)
                    if (L == X)
                        return true;
                return false;
            };
            // The first of: a front, then a back, of an even length; of an odd length.
            auto MoveFront = [&] {
                const QString Time = SeparatedTime(Front, TS);
                Front = Back;
                Back = Time;
                Applied = true;
            };
            auto MakeBack = [&] {
                Back = SeparatedTime(Back, TS);
                Applied = true;
            };
            if (In(Front.size(), {2, 4}))
                MoveFront();
            else if (In(Back.size(), {2, 4}))
                MakeBack();
            else if (In(Front.size(), {1, 3, 5}))
                MoveFront();
            else if (In(Back.size(), {1, 3, 5}))
                MakeBack();
        }
        if (Applied)
            S = Front + u' ' + Back;
    }

    // 7. The parts in turn; a part in error takes its minimum.
    struct TPart
    {
        int Min, Max, Value;
    };
    std::array<TPart, 6> Parts = {
        TPart{1, 31, 1}, TPart{1, 12, 1}, TPart{1900, 2100, 1900}, TPart{0, 23, 0}, TPart{0, 59, 0}, TPart{0, 59, 0}};
    bool Error = false;
    qsizetype Pos = 0;
    auto Read = [&](TPart &P) {
        const int N = ReadDatePartNumber(S, Pos);
        const bool Goes = Pos < S.size();
        if ((Goes && S[Pos] != u' ' && S[Pos] != DS && S[Pos] != TS) || N < P.Min || N > P.Max) {
            P.Value = P.Min;
            Error = true;
            return;
        }
        P.Value = N;
        if (Goes)
            ++Pos;
    };
    if (FOptions.Contains(cdtoDate))
        for (int I = 0; I < 3; ++I)
            Read(Parts[size_t(I)]);
    if (FOptions.Contains(cdtoTime))
        for (int I = 3; I < 6; ++I)
            Read(Parts[size_t(I)]);

    // 8. A day the month does not have.
    if (!Error && Parts[0].Value > DaysInAMonth(Parts[2].Value, Parts[1].Value))
        Error = true;

    // 9., 10. Stored only without an error; shown again either way.
    if (!Error) {
        FDay = TDay(Parts[0].Value);
        FMonth = TMonth(Parts[1].Value);
        FYear = TYear(Parts[2].Value);
        FHour = THour(Parts[3].Value);
        FMin = TMin(Parts[4].Value);
        FSec = TSec(Parts[5].Value);
        FEmpty = false;
    }
    UpdateEdit();
    Changed();
}

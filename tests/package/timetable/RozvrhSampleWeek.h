/*
 * Fills a timetable view with a fixed week of lessons and supplies what a painting test needs
 * around it. BuildSampleWeek replaces the view's content within one update, UseSampleTexts sets
 * how the texts look, and Caption frames a finished picture. TCellQueries answers the painting's
 * questions from public lists that a test fills, and finds cell rectangles by running the view's
 * own area iterator. It only holds a pointer to the view, so the view must outlive it.
 */
#pragma once
// A realistic week for the timetable's painting tests, gallery and benchmark: Po-Pá, groups
// "51", "52" ..., fourteen boxes 07:20-18:50, lessons with subject, room and teacher (a lecture
// shared by three groups joins over their lines); the painting's questions about focus and
// selection answered with selections a test sets (cell rectangles from the iterator's
// rectangle-detection pass); and the galleries' captions.
#include "package/timetable/RozvrhView.h"
#include "platform/DateUtils.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

namespace RozvrhSample {

inline TDateTime Time(int Hour, int Minute)
{
    return EncodeTime(Hour, Minute, 0, 0);
}

// The nine texts' look: a bold subject centred at the top, the teacher centred at the bottom,
// the room bottom right, the kind of lesson top left. The one-letter kind is placed first, so
// the subject finds its room beside or below it rather than pushing it out.
inline void UseSampleTexts(TRozvrhView *V)
{
    for (int P = 1; P <= 9; ++P) {
        TFont F;
        F.SetName(QStringLiteral("DejaVu Sans"));
        F.SetSize(P == 2 ? 8 : 7);
        F.SetStyle(P == 2 ? TFontStyles{fsBold} : TFontStyles{});
        F.SetColor(P == 2 ? TColor(0x202020) : TColor(0x404040));
        V->TextParams(P)->SetFont(&F);
    }
    // Lower numbers are placed earlier: kind, subject, room, teacher. The sample fills only these
    // four texts, so the other five keep the priorities the view gave them.
    V->TextParamsLT()->SetPriority(0);
    V->TextParamsCT()->SetPriority(1);
    V->TextParamsCT()->SetPriorityMode(tpmChar);
    V->TextParamsRB()->SetPriority(2);
    V->TextParamsRB()->SetPriorityMode(tpmFull);
    V->TextParamsCB()->SetPriority(3);
    V->TextParamsCB()->SetPriorityMode(tpmWord);
}

struct TLesson
{
    // All indexes are zero-based. Day runs from 0 to 4, and Subject picks a row of Subjects
    // together with the colour at the same place in Colors, so the two tables must grow together.
    int Day;
    int Group; // -1: groups 0..2 together (a lecture)
    // Both boxes are included: 6 and 8 run from the start of box 6 at 12:20 to the end of box 8 at
    // 14:45, across the break between.
    int FromBox, ToBox;
    int Subject;
};

// A week of Groups groups; about forty lessons (more with Repeat > 1: the same pattern again
// for further groups). Returns the lessons' count.
inline int BuildSampleWeek(TRozvrhView *V, int Groups = 6, int Repeat = 1)
{
    static const char16_t *Subjects[][4] = {
        {u"Matematika I", u"Novák", u"Aula", u"P"},
        {u"Fyzika", u"Svobodová", u"B204", u"C"},
        {u"Programování v C++", u"Dvořák", u"Lab 2", u"L"},
        {u"Databázové systémy", u"Černá", u"A12", u"C"},
        {u"Angličtina", u"Kučerová", u"C3", u"C"},
        {u"Algoritmy a datové struktury", u"Procházka", u"B115", u"P"},
        {u"Statistika", u"Veselý", u"A08", u"C"},
        {u"Elektrotechnika", u"Horák", u"Lab 4", u"L"},
        {u"Ekonomie", u"Marková", u"Aula", u"P"},
        {u"Tělesná výchova", u"Král", u"Hala", u"C"},
    };
    static const TColor Colors[] = {TColor(0xF7E3C9), TColor(0xD9F0DD), TColor(0xCDE7F7), TColor(0xF3D9F2),
        TColor(0xDDF4FA), TColor(0xC9DCF7), TColor(0xE6E6F7), TColor(0xCFF2EC), TColor(0xD7D7F4), TColor(0xE1F5E6)};
    // With six groups and one round, no group has two lessons at the same time on a day. A row
    // that overlaps another could make its group need a second line.
    static const TLesson Lessons[] = {
        {0, -1, 0, 1, 0}, {0, 0, 2, 3, 1}, {0, 1, 2, 3, 2}, {0, 2, 4, 5, 3}, {0, 3, 0, 1, 4}, {0, 4, 2, 3, 6},
        {0, 5, 4, 5, 7}, {0, 3, 6, 7, 5}, {1, 0, 0, 1, 2}, {1, 1, 0, 1, 3}, {1, 2, 2, 3, 1}, {1, 3, 2, 3, 8},
        {1, 4, 4, 5, 9}, {1, 5, 0, 1, 4}, {1, 0, 6, 7, 6}, {1, 2, 8, 9, 7}, {2, -1, 2, 3, 5}, {2, 3, 0, 1, 1},
        {2, 4, 0, 1, 2}, {2, 5, 2, 3, 3}, {2, 0, 6, 7, 4}, {2, 4, 6, 8, 7}, {2, 2, 10, 11, 9}, {3, 0, 0, 1, 8},
        {3, 1, 2, 3, 6}, {3, 2, 0, 1, 4}, {3, 3, 4, 5, 2}, {3, 4, 2, 3, 1}, {3, 5, 6, 7, 3}, {3, 1, 8, 9, 9},
        {4, -1, 0, 1, 8}, {4, 3, 2, 3, 7}, {4, 4, 2, 3, 5}, {4, 5, 0, 1, 6}, {4, 0, 4, 5, 3}, {4, 2, 6, 7, 2},
        {4, 1, 4, 5, 1}, {0, 1, 5, 5, 9}, {2, 1, 4, 5, 8}, {3, 5, 9, 10, 0},
    };
    // Counts data items, not rows of Lessons: the three lectures give three items each, so one
    // round of 40 rows returns 37 + 9 = 46.
    int Count = 0;
    V->BeginUpdate();
    TryFinally(
        [&] {
            // Everything below is appended, so earlier content has to go first or a second build
            // would double the days and groups.
            V->Clear();
            const char16_t *Days[] = {u"Po", u"Út", u"St", u"Čt", u"Pá"};
            for (int I = 0; I < 5; ++I) {
                TRozvrhDay *Day = V->Days()->Add();
                Day->SetID(QString::number(I + 1));
                Day->SetZkratka(QString::fromUtf16(Days[I]));
            }
            V->Weeks()->Add()->SetText(QStringLiteral("Týden 1"));
            TRozvrhSuperGroup *Super = V->SuperGroups()->Add();
            Super->SetZkratka(QStringLiteral("1. ročník"));
            for (int G = 0; G < Groups; ++G)
                Super->Groups()->Add()->SetZkratka(QString::number(51 + G));
            TTimeLine *Line = V->TimeLines()->Add();
            // Boxes of 45 minutes in touching pairs, with ten minutes between the pairs:
            // 07:20-08:05 and 08:05-08:50, then 09:00. A lesson on boxes 0 and 1 so lasts 90
            // minutes without a gap.
            const int Times[][4] = {{7, 20, 8, 5}, {8, 5, 8, 50}, {9, 0, 9, 45}, {9, 45, 10, 30}, {10, 40, 11, 25},
                {11, 25, 12, 10}, {12, 20, 13, 5}, {13, 5, 13, 50}, {14, 0, 14, 45}, {14, 45, 15, 30},
                {15, 40, 16, 25}, {16, 25, 17, 10}, {17, 20, 18, 5}, {18, 5, 18, 50}};
            int Number = 1;
            for (const auto &T : Times) {
                TTimeBox *Box = Line->TimeBoxes()->Add();
                Box->SetNumber(Number++);
                Box->SetCasOd(Time(T[0], T[1]));
                Box->SetCasDo(Time(T[2], T[3]));
            }
            // Sizes the item tree, so it has to follow the last added day, week and group and come
            // before the first AddDataItem.
            V->AddZeroRozvrh();
            int ID = 1;
            for (int R = 0; R < Repeat; ++R)
                for (const TLesson &L : Lessons) {
                    // A lecture's -1 becomes the range 0 to 2; another group is a range of one, so
                    // one loop serves both.
                    const int First = L.Group < 0 ? 0 : L.Group, Last = L.Group < 0 ? 2 : L.Group;
                    for (int G = First; G <= Last; ++G) {
                        // Each round shifts by six groups and wraps: group 2 in round 1 becomes 8
                        // of 12 groups, but 2 again of 6, on top of the first round's lesson.
                        // Groups must be at least 1, as the modulo divides by it.
                        const int Group = (G + R * 6) % Groups;
                        TRozvrhDataItem *Item = V->AddDataItem(0, L.Day, 0, Group, 0);
                        Item->SetCasOd(Line->TimeBoxes()->GetBox(L.FromBox)->CasOd());
                        Item->SetCasDo(Line->TimeBoxes()->GetBox(L.ToBox)->CasDo());
                        TItemIDRec IDRec;
                        IDRec.ItemType = 1;
                        IDRec.ItemID = ID;
                        Item->SetItemID(IDRec);
                        const auto &S = Subjects[L.Subject];
                        Item->SetLineCT(QString::fromUtf16(S[0]));
                        Item->SetLineCB(QString::fromUtf16(S[1]));
                        Item->SetLineRB(QString::fromUtf16(S[2]));
                        Item->SetLineLT(QString::fromUtf16(S[3]));
                        Item->SetBarva(Colors[L.Subject]);
                        ++Count;
                    }
                    // Advances per lesson, not per group: a lecture's three items share one ID and
                    // so form one block, while a second round goes on from 41.
                    ++ID;
                }
        },
        [&] { V->EndUpdate(); });
    return Count;
}

// A gallery's shot with its caption above it, on the galleries' grey.
inline QImage Caption(const QImage &Shot, const QString &Text, int DPI)
{
    // At 96 DPI the extra 40 pixels are 34 above the shot and 6 below, at 192 DPI 68 and 12; the
    // side margins stay at 20. The caption is not wrapped, so text wider than the picture is cut
    // off.
    QImage Out(Shot.width() + 40, Shot.height() + MulDiv(40, DPI, 96), QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(MulDiv(13, DPI, 96));
    F.setBold(true);
    P.setFont(F);
    P.setPen(QColor(0x30, 0x30, 0x30));
    P.drawText(20, MulDiv(24, DPI, 96), Text);
    P.drawImage(20, MulDiv(34, DPI, 96), Shot);
    return Out;
}

// The painting's questions answered with the selections and blocks a test sets.
class TCellQueries : public IRozvrhPaintQueries
{
public:
    explicit TCellQueries(TRozvrhView *View) : FView(View) {}

    std::vector<TRozvrhSelRect> Selections;
    std::vector<TItemIDRec> SelectedBlocks;
    int DefinedRectCalls = 0;

    TRozvrhDataItem *GetFocusedDataItem() override { return FView->GetFocusedDataItem(); }
    // The cell: along the time axis its time box's button, across it its line.
    TRect GetDefinedRect(TRectDetMode, TRectDetMode, TRectDetType, TRectDetType, const TRozvrhFocusCoordinates &Coords,
        bool Offseted) override
    {
        ++DefinedRectCalls;
        // Two different reports fill one axis each; an axis without a matching report keeps the -1
        // set here, before any scroll shift.
        TRect R(-1, -1, -1, -1);
        const bool Horizontal = FView->TimeLines()->Orientation() == roHorizontal;
        auto SameGroup = [&](const TRozvrhFocusCoordinates &C) {
            return C.WeekIdx == Coords.WeekIdx && C.DayIdx == Coords.DayIdx && C.SuperGroupIdx == Coords.SuperGroupIdx &&
                   C.GroupIdx == Coords.GroupIdx;
        };
        bool Along = false, Across = false;
        TIteratorEventProcRec P;
        // Number and time buttons share one handler because either gives the extent along the time
        // axis. The first match sets Along and later ones are ignored.
        P.TimeBoxNumButtonArea = P.TimeBoxTimeButtonArea =
            [&](TCanvas *, TRozvrhOrientation, const TRect &B, const TRect &, const QString &, const QString &, bool,
                TTextOrientation, const TRozvrhFocusCoordinates &C, bool) {
                if (Along || !SameGroup(C) || C.TimeLineIdx != Coords.TimeLineIdx || C.TimeBoxIdx != Coords.TimeBoxIdx)
                    return;
                Along = true;
                if (Horizontal) {
                    R.Left = B.Left;
                    R.Right = B.Right;
                } else {
                    R.Top = B.Top;
                    R.Bottom = B.Bottom;
                }
            };
        P.LineArea = [&](TCanvas *, TRozvrhOrientation, const TRect &B, const TRect &, bool,
                         const TRozvrhFocusCoordinates &C) {
            if (Across || !SameGroup(C) || C.LineIdx != Coords.LineIdx)
                return;
            Across = true;
            if (Horizontal) {
                R.Top = B.Top;
                R.Bottom = B.Bottom;
            } else {
                R.Left = B.Left;
                R.Right = B.Right;
            }
        };
        // The pass only detects rectangles, so it gets no canvas. A zero offset and a clip of
        // nearly the whole int range let cells outside the window be reported too.
        FView->ClientAreaIterator(aifRectDetection, nullptr, TPoint(0, 0),
            TRect(-2147483647, -2147483647, 2147483647, 2147483647), P);
        // The rectangle was found with a zero offset, thus unscrolled. With Offseted false the
        // scroll is taken off: a left edge of 300 at horizontal scroll 120 becomes 180.
        if (!Offseted)
            R.Offset(-FView->HScrollPosition(), -FView->VScrollPosition());
        return R;
    }
    bool IsOnlyThisCellInSelection(const TRozvrhFocusCoordinates &Focus) override
    {
        // No selection counts as only this cell, while two rectangles never do, even if both hold
        // the same cell. The view's own selection list answers alike.
        if (Selections.empty())
            return true;
        if (Selections.size() > 1)
            return false;
        const TRozvrhFocusCoordinates &A = Selections[0].SelBegin, &B = Selections[0].SelEnd;
        // ItemIdx is not compared, so a focus on a lesson in the cell still matches a selection of
        // the cell.
        auto Same = [](const TRozvrhFocusCoordinates &X, const TRozvrhFocusCoordinates &Y) {
            return X.WeekIdx == Y.WeekIdx && X.DayIdx == Y.DayIdx && X.SuperGroupIdx == Y.SuperGroupIdx &&
                   X.GroupIdx == Y.GroupIdx && X.LineIdx == Y.LineIdx && X.TimeLineIdx == Y.TimeLineIdx &&
                   X.TimeBoxIdx == Y.TimeBoxIdx;
        };
        return Same(A, B) && Same(A, Focus);
    }
    int SelRectCount() override { return int(Selections.size()); }
    // An index out of range throws; a negative one becomes a huge size_t and throws as well.
    TRozvrhSelRect SelRect(int Index) override { return Selections.at(std::size_t(Index)); }
    bool IsVyucovaniBlokSelected(const TItemIDRec &ItemID) override
    {
        for (const TItemIDRec &S : SelectedBlocks)
            if (S.IsSame(ItemID, false))
                return true;
        return false;
    }

private:
    TRozvrhView *FView;
};

} // namespace RozvrhSample

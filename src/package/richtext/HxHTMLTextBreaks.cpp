// Break search of the rich-text object (pair-table method).
#include "package/richtext/HxHTMLText.h"

namespace {

// Classes without a row or column of their own: ambiguous, surrogate and unknown ones act as
// letters; a contingent break acts as B2 (a break on both sides unless punctuation forbids it);
// a space that opens a line or follows a complex-context run acts as a word joiner.
inline TBreakClass RowClass(TBreakClass c)
{
    switch (c) {
    case bcAI: case bcSG: case bcXX: case bcSA: return bcAL;
    case bcCB: return bcB2;
    case bcSP: return bcWJ;
    default: return c;
    }
}

inline TBreakClass ColClass(TBreakClass c)
{
    switch (c) {
    case bcAI: case bcSG: case bcXX: return bcAL;
    case bcCB: return bcB2;
    default: return c;
    }
}

inline TBreakClass HardClass(TBreakClass c) { return (c == bcLF || c == bcNL) ? bcBK : c; }

} // namespace

int FindComplexBreak(int StartIndex, TBreakClass cls, const TBreakClassArray &pcls, TBreakActionArray &pbrk, int cch)
{
    (void)cls;
    int j = StartIndex + 1;
    while (j < cch) {
        pbrk[size_t(j - 1)] = baProhibited;
        if (pcls[size_t(j)] != bcSA)
            break;
        ++j;
    }
    return j;
}

int FindLineBrk(int StartIndex, const TBreakClassArray &pcls, TBreakActionArray &pbrk, int cch)
{
    if (StartIndex >= cch)
        return StartIndex;
    TBreakClass cls = HardClass(pcls[size_t(StartIndex)]);
    int ich = StartIndex + 1;
    // A line that opens with a complex-context run: the run and its follower stay together.
    if (cls == bcSA) {
        ich = FindComplexBreak(StartIndex, cls, pcls, pbrk, cch);
        if (ich < cch)
            cls = HardClass(pcls[size_t(ich++)]);
    }
    for (; ich < cch && cls != bcBK && (cls != bcCR || pcls[size_t(ich)] == bcLF); ++ich) {
        const TBreakClass c = pcls[size_t(ich)];
        TBreakAction &act = pbrk[size_t(ich - 1)];
        if (c == bcBK || c == bcNL || c == bcLF) {
            act = baProhibited;
            cls = bcBK;
            continue;
        }
        if (c == bcCR) {
            act = baProhibited;
            cls = bcCR;
            continue;
        }
        if (c == bcSP) {
            act = baProhibited;
            continue;
        }
        if (c == bcSA) {
            ich = FindComplexBreak(ich - 1, cls, pcls, pbrk, cch);
            if (ich == cch)
                break;
            cls = HardClass(pcls[size_t(ich)]);
            continue;
        }
        const TBreakAction brk = cPairTable[RowClass(cls)][ColClass(c)];
        act = brk;
        const bool afterSpace = pcls[size_t(ich - 1)] == bcSP;
        if (brk == baIndirect) {
            act = afterSpace ? baIndirect : baProhibited;
        } else if (brk == baIndirectCombining) {
            act = baProhibited;
            if (!afterSpace)
                continue; // X CM* counts as X
            // The mark stands for a letter after the spaces; never reach back into the previous line.
            if (ich - 2 >= StartIndex)
                pbrk[size_t(ich - 2)] = pcls[size_t(ich - 2)] == bcSP ? baIndirect : baDirect;
        } else if (brk == baProhibitedCombining) {
            if (!afterSpace)
                continue;
        }
        cls = c;
    }
    pbrk[size_t(ich - 1)] = baExplicit;
    return ich;
}

void ZpDetectBreaks(QStringView Text, TBreakClassArray &Classes, TBreakActionArray &Actions,
                    std::vector<int> &LineStarts, std::vector<int> &LenIdx)
{
    Classes = Str2BreakClassArray(Text);
    const int n = int(Classes.size());
    Actions.assign(size_t(n), baProhibited);
    LineStarts.clear();
    LenIdx.clear();
    if (n == 0)
        return;
    LineStarts.reserve(size_t(n) + 1);
    int idx = 0;
    for (;;) {
        LineStarts.push_back(idx);
        idx = FindLineBrk(idx, Classes, Actions, n);
        if (idx == LineStarts.back())
            break;
    }
    LenIdx.assign(size_t(n), 1);
    for (int i = n - 2; i >= 0; --i)
        if (Actions[size_t(i)] == Actions[size_t(i + 1)])
            LenIdx[size_t(i)] = LenIdx[size_t(i + 1)] + 1;
}

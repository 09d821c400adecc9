#pragma once
// Prepared validation patterns of the package's edits: the whole text must match the pattern of
// the edit's kind (TRegExpr syntax, run by TRegex).
#include <QString>
#include <QStringView>

#include <array>

enum TZpMask {
    exmUser,
    exmNone,
    exmInt,
    exmReal,
    exmRealExt,
    exmReal2,
    exmRealExt2,
    exmTel,
    exmEMail,
    exmWeb,
    exmCZWord,
    exmRC,
    exmPSC,
    exmHex,
    exmBin,
    exmIntPlus,
    exmRealPlus,
    exmRealPlus2,
    exmIP,
    exmDate,
    exmDate2,
    exmCZWords,
    exmString,
    exmIntMinus,
    exmRealMinus,
    exmRealExtPlus,
    exmRealExtMinus,
    exmRealMinus2,
    exmRealExtPlus2,
    exmRealExtMinus2,
};

constexpr int cZpMaskCount = exmRealExtMinus2 + 1;

// One pattern per kind; exmUser has none (the caller supplies its own expression).
extern const std::array<QStringView, cZpMaskCount> TZpRegMask;

QString GetRegMask(TZpMask Mask);

#pragma once
// The codes of the grid settings text: condition types, footer summaries, sort directions, data
// kinds and the conjunction, each written as one code and read back from any of the spellings
// that older texts hold. Reading never fails: an unknown text, an absent key or a whole number
// outside the enumeration gives the default. Writing a value outside its table is a misuse.
#include "package/dataset/GridColumnTypes.h"
#include "package/grid/GridFilterTypes.h"

#include <QString>

// Condition types: "EQ", "UQ", ... "OWN"; cft_none and anything outside raise EGridException.
QString FilterTypeCode(TFilterType Type);
// CustomAllowed: the old whole-filter key, where "OWN" is a custom filter (else cft_none).
TFilterType ReadFilterTypeCode(const QString &Text, bool CustomAllowed);

// "-", "SUM", "min", "MAX", "AVG", "COUNT".
QString SummaryTypeCode(TSummaryType Type);
TSummaryType ReadSummaryTypeCode(const QString &Text, bool Present, TSummaryType Default);

// "-", "A", "D".
QString SortTypeCode(TSortType Type);
TSortType ReadSortTypeCode(const QString &Text, bool Present, TSortType Default);

// "-", "STR", "INT", "FLT", "DTM", "TIM", "DT", "CUR", "POS".
QString FieldDataKindCode(TFieldDataKind Kind);
TFieldDataKind ReadFieldDataKindCode(const QString &Text, bool Present, TFieldDataKind Default);

// "AND" or "OR"; read: an ordinal, else a text starting with "A" is ccAnd, anything else ccOr.
QString ConjuctionCode(TFilterConditionConjuction Value);
TFilterConditionConjuction ReadConjuctionCode(const QString &Text);

#pragma once
// The published picker boxes: one class per kind and base, as forms and modules place them.
#include "package/lists/ZpBoxsBase.h"

ZP_BOX_HELPER(TZpColorsListBox, THelperCustomZpColorListBox)
ZP_BOX_HELPER(TZpFontsListBox, THelperCustomZpFontListBox)
ZP_BOX_HELPER(TZpFillStylesListBox, THelperCustomZpFillStyleListBox)
ZP_BOX_HELPER(TZpPenStylesListBox, THelperCustomZpPenStyleListBox)
ZP_BOX_HELPER(TZpPenWidthsListBox, THelperCustomZpPenWidthListBox)
ZP_BOX_HELPER(TZpImgsListListBox, THelperCustomZpImgListListBox)
ZP_BOX_HELPER(TZpColorsComboBox, THelperCustomZpColorComboBox)
ZP_BOX_HELPER(TZpFontsComboBox, THelperCustomZpFontComboBox)
ZP_BOX_HELPER(TZpFillStylesComboBox, THelperCustomZpFillStyleComboBox)
ZP_BOX_HELPER(TZpPenStylesComboBox, THelperCustomZpPenStyleComboBox)
ZP_BOX_HELPER(TZpPenWidthsComboBox, THelperCustomZpPenWidthComboBox)
ZP_BOX_HELPER(TZpImgsListComboBox, THelperCustomZpImgListComboBox)

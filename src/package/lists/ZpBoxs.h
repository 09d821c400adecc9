/*
 * Declares twelve picker box classes, six list boxes and six combo boxes, through ZP_BOX_CLASS.
 * Each adds just its own class name and a constructor that passes the owner on, so filling,
 * selecting and drawing all come from the bases it inherits.
 */
#pragma once
// The published picker boxes: one class per kind and base, as forms and modules place them.
#include "package/lists/ZpBoxsBase.h"

ZP_BOX_CLASS(TZpColorsListBox, THelperCustomZpColorListBox)
ZP_BOX_CLASS(TZpFontsListBox, THelperCustomZpFontListBox)
ZP_BOX_CLASS(TZpFillStylesListBox, THelperCustomZpFillStyleListBox)
ZP_BOX_CLASS(TZpPenStylesListBox, THelperCustomZpPenStyleListBox)
ZP_BOX_CLASS(TZpPenWidthsListBox, THelperCustomZpPenWidthListBox)
ZP_BOX_CLASS(TZpImgsListListBox, THelperCustomZpImgListListBox)
ZP_BOX_CLASS(TZpColorsComboBox, THelperCustomZpColorComboBox)
ZP_BOX_CLASS(TZpFontsComboBox, THelperCustomZpFontComboBox)
ZP_BOX_CLASS(TZpFillStylesComboBox, THelperCustomZpFillStyleComboBox)
ZP_BOX_CLASS(TZpPenStylesComboBox, THelperCustomZpPenStyleComboBox)
ZP_BOX_CLASS(TZpPenWidthsComboBox, THelperCustomZpPenWidthComboBox)
ZP_BOX_CLASS(TZpImgsListComboBox, THelperCustomZpImgListComboBox)

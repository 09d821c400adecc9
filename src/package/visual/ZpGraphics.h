#pragma once
// Free drawing routines shared by the package's controls: fades, bar and button boxes, colour
// lightening and darkening, 3-D edges with explicit colours clipped to a limit rectangle,
// header-button edges, rotated fonts, dotted lines, region helpers, raw bitmap copies and
// quarter-turn rotation, and painting the parent's background under a transparent control.
// None of them keeps state.
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QString>

enum TZpFadeDirection { fdHorizontal, fdVertical };

void PaintBoxFadeOneColor(TCanvas *Canvas, const TRect &Re, TColor Color, int Method,
    TZpFadeDirection FadeDirection, int Percent);
void PaintBoxFadeTwoColor(TCanvas *Canvas, const TRect &Re, TColor Color1, TColor Color2);
void PaintBoxAsBar(TCanvas *Canvas, const TRect &Re, TColor Color, int Method);
void PaintBoxAsButton(TCanvas *Canvas, const TRect &Re, TColor Color, int Method);
void PaintRoundBox(TCanvas *Canvas, const TRect &Re, TColor Color);

TColor ColorLight(TColor Color, int Percent);
TColor ColorDark(TColor Color, int Percent);
void CreateColorLS(TColor Color, TColor &Light, TColor &Shadow, int Colored);
void CreateColorLSLikeWindows(TColor Color, TColor &Light, TColor &Shadow);

// 3-D edge of R clipped to LimitR; Canvas may be nullptr (then R only shrinks by the edge width).
void ZpDrawEdge(TCanvas *Canvas, TRect &R, const TRect &LimitR, TBevelCut BevelInner, TBevelCut BevelOuter,
    TBevelKind BevelKind, TBevelEdges BevelEdges, bool Ctl3D, TColor ColorBtnFace, TColor ColorBtnHighlight,
    TColor ColorBtnShadow, TColor Color3DLight, TColor Color3DDkShadow, TColor ColorWindow,
    TColor ColorWindowFrame);
void ZpDrawRectByEdges(TCanvas *Canvas, TRect &R, TBevelEdges BevelEdges, TColor Color);
void DrawHeaderButtonEdges(TCanvas *Canvas, bool Pressed, bool Flat, TRect &R, TRect &LimitR, TColor FaceColor,
    bool a2D, bool aBW);

// The platform's text drawing, skipped (0) for a font in clNone unless only measuring.
int DrawText2(TCanvas *Canvas, const QString &Text, int Count, TRect &Rect, unsigned Format);
// Dotted horizontal or vertical line from the pen position; false (nothing drawn) for others.
bool DottedLineTo(TCanvas *Canvas, int X, int Y);
// The same with the dot pattern's phase: its rows alternate $AA and $55, starting with $55 when
// Odd (lines whose dots must meet those drawn under another origin choose it).
bool DottedLineToPhase(TCanvas *Canvas, int X, int Y, bool Odd);
// Selects a copy of the canvas font rotated by Rotation (tenths of a degree); DoneFont selects
// the old one back and frees both.
void InitFont(TCanvas *Canvas, TFont *&hOldFont, TFont *&hNewFont, int Rotation);
void DoneFont(TCanvas *Canvas, TFont *hOldFont, TFont *&hNewFont);
// Paints the parent's background and own content under Control onto Dest.
void DrawParentImage(TControl *Control, TCanvas *Dest);
// Raw copy of a block of 32-bit pixels; nothing when it does not fit or a bitmap is not 32-bit.
void BitmapDraw(int SrcX, int SrcY, int SizeX, int SizeY, int DestX, int DestY, TBitmap *Src, TBitmap *Dest);
// A new 24-bit bitmap turned counter-clockwise by Angle (a multiple of 90); the caller owns it.
TBitmap *RotateScanLine90(int Angle, TBitmap *Bitmap);

void RgnCreate(HRGN &Rgn, const TRect &R);
void RgnIntersectRect(HRGN &Rgn, const TRect &R);
void RgnExcludeRect(HRGN &Rgn, const TRect &R);
void RgnIncludeRect(HRGN &Rgn, const TRect &R);
void RgnIntersectRgn(HRGN &Rgn, HRGN Rgx);
void RgnExcludeRgn(HRGN &Rgn, HRGN Rgx);
void RgnIncludeRgn(HRGN &Rgn, HRGN Rgx);
void RgnDelete(HRGN &Rgn);

#pragma once
// What the tree tests share: a tree view on the shown form, trees built from tab-indented text,
// a tree's shape as one string, a node's client point, and numbered placeholder icons in the
// core 16-pixel list (so a pixel tells which icon was painted).
#include "ListsTestSupport.h"

#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "platform/Streams.h"

#include <QStringList>

namespace TreeTest {

inline TZpTreeView *MakeTree(TWinControl *Parent, int W = 200, int H = 150)
{
    static int Made = 0;
    auto *T = new TZpTreeView(Parent);
    T->SetName(QStringLiteral("Tree%1").arg(++Made));
    T->SetParent(Parent);
    T->SetBounds(10, 10, W, H);
    return T;
}

inline void LoadText(TCustomZpTreeView *T, const QString &Text)
{
    TMemoryStream M;
    M.WriteBytes(Text.toUtf8());
    M.SetPosition(0);
    T->LoadFromStream(&M, TStringsEncoding::seUTF8);
}

// "level:text" of every node in flat order, a "+" after an expanded one.
inline QString Shape(TCustomZpTreeView *T)
{
    QStringList L;
    for (TZpTreeNode *N : *T->Items())
        L << QStringLiteral("%1:%2%3").arg(N->Level()).arg(N->Text(), N->Expanded() ? QStringLiteral("+") : QString());
    return L.join(u',');
}

inline QStringList SelectionPaths(TCustomZpTreeView *T)
{
    QStringList L;
    for (int i = 0; i < T->SelectionCount(); ++i)
        L << T->Selections(i)->GetPath();
    return L;
}

// The widget point at the middle of a node's text.
inline QPoint NodePoint(TCustomZpTreeView *T, TZpTreeNode *N, int DX = 0)
{
    const TRect R = N->DisplayRect(true);
    const TPoint Origin = T->ClientOrigin();
    const QPoint Global(Origin.X + R.Left + 6 + DX, Origin.Y + (R.Top + R.Bottom) / 2);
    return T->mapFromGlobal(Global);
}

// The client point at the middle of a node's text.
inline TPoint ClientPointOf(TZpTreeNode *N)
{
    const TRect R = N->DisplayRect(true);
    return TPoint(R.Left + 6, (R.Top + R.Bottom) / 2);
}

inline void LoadPlaceholderIcons(TZpDPIInfo *Entry)
{
    TZpImageList *IL = Entry->GetCoreZpImageList(ilt16, false);
    IL->LoadFromImage(MakePlaceholderStrip(IL->Width()));
}

} // namespace TreeTest

// Page lines and notifications: the background by the most serious notice, descriptions folded
// with the page's help text, icons, links, the layout of the notice block, and the frame icons
// the pages are drawn with.
#include "ScrollPagesTestSupport.h"

#include "package/visual/ZpImageList.h"

#include <QPainter>

namespace {

using namespace ScrollPagesTest;

// Builds page lines on a page or directly on the form, gives them descriptions and notices, and
// checks the result through paddings, painted pixels and opened links. A line makes room for its
// texts with its own padding: the description sits in the top padding, which is 5 when empty, and
// the notices in the bottom padding, which is 10 when empty. Several checks therefore read Padding
// instead of a rectangle. The last test needs no line at all: it compares the frame icons with
// known pixel values and draws a shadow with them.
class ZpScrollPageLine : public TScrollPagesTest
{
protected:
    // The 16-pixel core list with a red square at each of the given places.
    void LoadRedIcons(std::initializer_list<int> Indexes)
    {
        TZpDPIInfo *Info = Form->ZpCoreGetDPIInfo();
        if (!Info->GetCoreZpImageList(ilt16, false))
            Info->CreateCoreZpImageList();
        // 32 columns by 20 rows of 16-pixel cells, which holds indexes up to 639. Index 365 is
        // column 13 of row 11, so its square starts at 208,176.
        QImage Img(16 * 32, 16 * 20, QImage::Format_ARGB32_Premultiplied);
        Img.fill(Qt::transparent);
        QPainter P(&Img);
        for (int I : Indexes)
            P.fillRect(I % 32 * 16, I / 32 * 16, 16, 16, QColor(0xE0, 0x10, 0x10));
        // The painter has to let go of the image before the list takes it over.
        P.end();
        Info->GetCoreZpImageList(ilt16, true)->LoadFromImage(Img);
    }
    // Whether the line shows a red pixel left of its notice texts.
    static bool RedLeftOfText(TZpScrollPageLine *L)
    {
        const QImage Img = BaseTest::Grab(L);
        // Searches only the bottom padding, where the notices are, and only the columns before the
        // left space ends, where an icon would stand. Strong red with little green keeps the pale
        // error background from counting as an icon.
        for (int Y = L->Height() - L->Padding()->Bottom(); Y < L->Height(); ++Y)
            for (int X = 0; X < L->ScaledLeftSpace(); ++X)
                if (qRed(Img.pixel(X, Y)) > 0xC0 && qGreen(Img.pixel(X, Y)) < 0x40)
                    return true;
        return false;
    }
};

TEST_F(ZpScrollPageLine, BackgroundTakesTheMostSeriousNotice)
{
    struct TCase
    {
        // Expected is a TColor, which keeps blue in the high byte: 0xE8E8FF is red FF, green E8
        // and blue E8, a light red.
        const char *Name;
        std::vector<TZpNotificationType> Kinds;
        TColor Expected;
    } Cases[] = {
        {"custom and info", {antCustom, antInfo}, TColor(0xFFF9E8)},
        {"custom alone", {antCustom}, TColor(0xC0FFC0)},
        {"no notices", {}, TColor(0xF0F0F0)},
        {"info and warning", {antInfo, antWarning}, TColor(0xE8FFFF)},
        {"warning and error", {antWarning, antError, antInfo}, TColor(0xE8E8FF)},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TZpScrollPageLine *L = AddLine(Form.get());
        ASSERT_GT(L->Width(), 500);
        for (TZpNotificationType K : C.Kinds) {
            TZpNotificationItem *N = L->Notifications()->Add();
            // Set for all kinds, yet it may show only when a custom notice stands alone. In the
            // first case the info colour wins over it.
            N->SetColor(TColor(0xC0FFC0));
            N->SetNotificationType(K);
            N->SetText(QStringLiteral("Upozornění"));
        }
        EXPECT_EQ(L->Notifications()->GetColor(), C.Expected);
        const QImage Img = BaseTest::Grab(L);
        // Two opposite corners, so that a fill which stops short of the line's edges is noticed.
        EXPECT_EQ(BaseTest::PixelAt(Img, 2, 2), C.Expected);
        EXPECT_EQ(BaseTest::PixelAt(Img, L->Width() - 2, L->Height() - 2), C.Expected);
        delete L;
    }
}

TEST_F(ZpScrollPageLine, FoldedHelpTextHidesDescriptionsButKeepsNotices)
{
    TZpScrollPage *P = AddPage(400, QStringLiteral("Kontakt"));
    P->SetHelpText(QStringLiteral("Nápověda"));
    TZpScrollPageLine *L = AddLine(P);
    L->SetDescription(QStringLiteral("E-mail slouží k zasílání upozornění."));
    L->Notifications()->Add()->SetText(QStringLiteral("Adresa není ověřena."));
    const int Top = L->Padding()->Top(), Bottom = L->Padding()->Bottom();
    // More than the empty paddings of 5 and 10 proves that both the description and the notice
    // have taken room.
    EXPECT_GT(Top, 5);
    EXPECT_EQ(Top, L->CalculateDescriptionHeight());
    EXPECT_GT(Bottom, 10);
    // Folding the page's help text folds the descriptions of its lines too. The notices stay, so
    // only the top padding falls back to 5.
    P->SetShowHelpText(false);
    EXPECT_FALSE(L->ShowDescription());
    EXPECT_EQ(L->Padding()->Top(), 5);
    EXPECT_EQ(L->Padding()->Bottom(), Bottom);
    P->SetShowHelpText(true);
    EXPECT_EQ(L->Padding()->Top(), Top);
}

TEST_F(ZpScrollPageLine, NoticeBlockGrowsWithItsTextsAndClears)
{
    TZpScrollPageLine *L = AddLine(AddPage(400));
    EXPECT_EQ(L->Padding()->Bottom(), 10);
    TZpNotificationItem *A = L->Notifications()->Add();
    A->SetText(QStringLiteral("První"));
    const int One = L->Padding()->Bottom();
    // Item heights add up on top of the empty padding of 10, and the second notice below adds its
    // own height in the same way.
    EXPECT_EQ(One, 10 + A->Height());
    TZpNotificationItem *B = L->Notifications()->Add();
    B->SetText(QStringLiteral("Druhé<br>na dva řádky"));
    EXPECT_GT(B->Height(), A->Height());
    EXPECT_EQ(L->Padding()->Bottom(), One + B->Height());
    // The 22 is the height of the line's content between the two paddings.
    EXPECT_EQ(L->Height(), L->Padding()->Top() + 22 + L->Padding()->Bottom());
    L->ClearNotifications();
    EXPECT_EQ(L->Notifications()->Count(), 0);
    EXPECT_EQ(L->Padding()->Bottom(), 10);
    // A line of a stack is never wider than a page may be.
    EXPECT_EQ(L->Constraints()->MaxWidth(), Stack->MaxPageWidth());
}

TEST_F(ZpScrollPageLine, NoticeIconsByKindAndNoneForANegativeCustomIndex)
{
    // Red only where a case expects an icon: 365, 60 and 3 for the built-in kinds and 7 for the
    // custom one. A wrong index would hit a transparent cell and show no red.
    LoadRedIcons({3, 60, 365, 7});
    struct TCase
    {
        const char *Name;
        TZpNotificationType Kind;
        TZpImageIndex Custom;
        TZpImageIndex Index;
    } Cases[] = {
        {"info", antInfo, -1, 365},
        {"warning", antWarning, -1, 60},
        {"error", antError, -1, 3},
        {"custom with an icon", antCustom, 7, 7},
        {"custom without one", antCustom, -1, -1},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TZpScrollPageLine *L = AddLine(Form.get());
        TZpNotificationItem *N = L->Notifications()->Add();
        N->SetNotificationType(C.Kind);
        // The built-in kinds get -1 here and still show their icons, so the custom index counts
        // only for antCustom.
        N->SetCustomImageIndex(C.Custom);
        N->SetText(QStringLiteral("Zpráva"));
        EXPECT_EQ(N->NotificationImageIndex(), C.Index);
        EXPECT_EQ(RedLeftOfText(L), C.Index >= 0);
        delete L;
    }
}

TEST_F(ZpScrollPageLine, LineOnNoPageShowsItsDescriptionAndTouchesNoNavigator)
{
    TZpScrollPage *P = AddPage(200);
    P->ResetPaintBuffers();
    // Called for its side effect: asking for the rectangle fills the page's cached FCaptionRect.
    // If that is still set at the end, changing the loose line has not reached the stack.
    Stack->Navigator()->GetNaviCaptionRect(0);
    ASSERT_TRUE(IsRectSet(P->FCaptionRect));
    TZpScrollPageLine *L = AddLine(Form.get());
    L->SetDescription(QStringLiteral("Popis řádku mimo stránku"));
    EXPECT_EQ(L->GetZpScrollPage(), nullptr);
    EXPECT_TRUE(L->ShowDescription());
    EXPECT_GT(L->Padding()->Top(), 5);
    EXPECT_TRUE(IsRectSet(P->FCaptionRect)) << "no stack's caches were cleared";
    // 0 means no limit, since there is no stack to take a MaxPageWidth from.
    EXPECT_EQ(L->Constraints()->MaxWidth(), 0);
}

TEST_F(ZpScrollPageLine, LinksInDescriptionsAndNoticesRunThroughTheCore)
{
    TZpScrollPageLine *L = AddLine(AddPage(400));
    L->SetLeftSpace(20);
    L->SetDescription(QStringLiteral("<a href=\"popis:1\">Celý popis je odkaz na nápovědu</a>"));
    L->Notifications()->Add()->SetText(QStringLiteral("<a href=\"zprava:2\">Celá zpráva je odkaz na záznam</a>"));
    QStringList Opened;
    // The handler refers to the locals L and Opened, so it is taken off the core at the end of the
    // test, before they go out of scope.
    GetZpCore()->OnExecuteAnchor = [&](TObject *Sender, const QString &URL) {
        EXPECT_EQ(Sender, L);
        Opened << URL;
    };
    BaseTest::Grab(L);
    // The middle of the description: 5 pixels are left out above and below the text, so a top
    // padding of 30 gives 5 + 20 / 2 = 15.
    const int DescY = 5 + (L->Padding()->Top() - 10) / 2;
    // Start of the bottom padding, 5 pixels of space, and 6 more to get into the first text row.
    const int NoticeY = L->Height() - L->Padding()->Bottom() + 5 + 6;
    for (int Y : {DescY, NoticeY}) {
        const qsizetype Before = Opened.size();
        // Where the glyphs fall depends on the font, so the row is clicked every 3 pixels,
        // starting at the left space. The loop ends with the first opened link, so one row adds
        // one entry.
        for (int X = 20; X < 300 && Opened.size() == Before; X += 3)
            TPointer(L).Click(X, Y);
    }
    EXPECT_EQ(Opened, (QStringList{QStringLiteral("popis:1"), QStringLiteral("zprava:2")}));
    GetZpCore()->OnExecuteAnchor = nullptr;
}

TEST(ZpScrollPagesFrameIcons, IconsCarryTheirPixelValues)
{
    // Argb of (x, y) in each icon: edges run grey with rising alpha into the light line.
    const QRgb G4 = qRgba(0xD0, 0xD0, 0xD0, 4), G11 = qRgba(0xD0, 0xD0, 0xD0, 11),
               G22 = qRgba(0xD0, 0xD0, 0xD0, 22), G37 = qRgba(0xD0, 0xD0, 0xD0, 37),
               L = qRgba(0xED, 0xED, 0xED, 232), Corner = qRgba(0xD0, 0xD0, 0xD0, 2);
    struct TCase
    {
        TPageFramePart Part;
        int W, H;
        std::vector<std::tuple<int, int, QRgb>> Pixels;
    } Cases[] = {
        {pfLeft, 5, 1, {{0, 0, G4}, {1, 0, G11}, {2, 0, G22}, {3, 0, G37}, {4, 0, L}}},
        {pfRight, 5, 1, {{0, 0, L}, {1, 0, G37}, {4, 0, G4}}},
        {pfTop, 1, 5, {{0, 0, G4}, {0, 3, G37}, {0, 4, L}}},
        {pfBottom, 1, 5, {{0, 0, L}, {0, 4, G4}}},
        {pfLeftTop, 5, 5, {{0, 0, Corner}, {4, 4, L}, {4, 0, G4}, {2, 3, G22}}},
        {pfRightTop, 5, 5, {{4, 0, Corner}, {0, 4, L}, {0, 0, G4}}},
        {pfLeftBottom, 5, 5, {{0, 4, Corner}, {4, 0, L}}},
        {pfRightBottom, 5, 5, {{4, 4, Corner}, {0, 0, L}, {1, 1, G37}}},
        {pfDivider, 1, 6,
            {{0, 0, qRgba(0x81, 0x81, 0x81, 64)}, {0, 1, qRgba(0x7F, 0x7F, 0x7F, 52)},
                {0, 2, qRgba(0x7F, 0x7F, 0x7F, 36)}, {0, 3, qRgba(0x7F, 0x7F, 0x7F, 22)},
                {0, 4, qRgba(0x7F, 0x7F, 0x7F, 9)}, {0, 5, qRgba(0x7F, 0x7F, 0x7F, 2)}}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(cPageFramePartsResourceName[C.Part]);
        // Straight from the resource, before premultiplying rounds the faint pixels.
        const QImage Img = QImage(QStringLiteral(":/zephro29/%1").arg(QLatin1String(cPageFramePartsResourceName[C.Part])))
                               .convertToFormat(QImage::Format_ARGB32);
        // Stops here on a wrong size, because the positions below would then lie outside the
        // image.
        ASSERT_EQ(Img.size(), QSize(C.W, C.H));
        for (const auto &[X, Y, Argb] : C.Pixels)
            EXPECT_EQ(Img.pixel(X, Y), Argb) << X << "," << Y;
        EXPECT_FALSE(TabHeaderPart(C.Part).isNull());
    }
    // The shadow drawn around a rectangle: faint outside, the light line inside.
    QImage Canvas(60, 40, QImage::Format_ARGB32_Premultiplied);
    // On white the grey shadow can only darken, so the checks below can compare red values alone.
    Canvas.fill(Qt::white);
    TCanvas Cv;
    Cv.BindDevice(&Canvas);
    DrawShadowedRect(&Cv, TRect(0, 0, 60, 40));
    Cv.Unbind();
    // Row 0 gets the faintest grey and row 3 the strongest, so the outer row stays brighter.
    EXPECT_GT(qRed(Canvas.pixel(30, 0)), qRed(Canvas.pixel(30, 3)));
    EXPECT_EQ(Canvas.pixel(30, 20), qRgb(0xFF, 0xFF, 0xFF)) << "the inside stays";
    // Column 4 is the light line: 0xED at alpha 232 over white comes to about 239, just under 255.
    EXPECT_LT(qRed(Canvas.pixel(4, 20)), 0xFF);
    TRect R(1, 2, 3, 4);
    ClearRects({&R});
    EXPECT_FALSE(IsRectSet(R));
    // No width, yet it counts as set, because one coordinate differs from -1. Being set is
    // therefore not the same as being non-empty.
    EXPECT_TRUE(IsRectSet(TRect(-1, -1, -1, 0)));
}

} // namespace

// Catalogs: what the display texts make of the catalog, the two lookups with the NULL and
// undefined items, when the indexes are rebuilt, and the locale's case-sensitive comparison.
#include "package/grid/CoolCatalog.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct TKindCase
{
    std::vector<const char *> Texts;
    TCatalogType Type;
    TFieldDataKind Kind;
};

} // namespace

TEST(CoolCatalog, TypeIsTheNarrowestThatFitsEveryText)
{
    TFormatSettings Comma = TFormatSettings::Czech(); // decimal comma
    TFormatSettingsOverride Over(Comma);
    const TKindCase Cases[] = {
        {{"1", "2", "10"}, catInts, fdk_integer},
        {{"1", "2", "10", "2,5"}, catFloats, fdk_float},
        {{"1", "2", "10", "2,5", "abc"}, catStrings, fdk_string},
        {{"1", "-1"}, catFloats, fdk_float},
        {{"2.5"}, catStrings, fdk_string}, // not this locale's separator
        {{"", ""}, catIconsOnly, fdk_unknown},
        {{}, catIconsOnly, fdk_unknown},
        {{"abc", "1"}, catStrings, fdk_string},
        {{"", "1E5", "7"}, catFloats, fdk_float},
    };
    for (const TKindCase &Case : Cases) {
        TCatalog C;
        for (const char *T : Case.Texts)
            C.FastAdd(QString::fromUtf8(T), QString::fromUtf8(T), -1);
        EXPECT_EQ(C.CatalogType(), Case.Type) << Case.Texts.size();
        EXPECT_EQ(C.CatalogFieldKind(), Case.Kind);
    }
}

TEST(CoolCatalog, LookupsBothWaysWithNullAndUndefinedItems)
{
    TCatalog C;
    C.FastAdd(QStringLiteral("Ano"), QStringLiteral("A"), 1);
    C.FastAdd(QStringLiteral("Ne"), QStringLiteral("N"), 2);
    C.FastAdd(QStringLiteral("prázdné"), QStringLiteral("(null)"), -1);
    C.FastAdd(QStringLiteral("Čeština"), QStringLiteral("CZ"), -1);

    EXPECT_EQ(C.TranslateToDisplayText(QStringLiteral("N"), QStringLiteral("?")), QStringLiteral("Ne"));
    EXPECT_TRUE(C.TranslationState());
    EXPECT_EQ(C.TranslateToDisplayText(QStringLiteral("X"), QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_FALSE(C.TranslationState());
    EXPECT_EQ(C.TranslateToDBValue(QStringLiteral("Čeština"), QString()), QStringLiteral("CZ"));
    EXPECT_TRUE(C.TranslationState());
    // Case counts; there is no undefined fallback towards the database.
    EXPECT_EQ(C.TranslateToDBValue(QStringLiteral("ano"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(C.TranslateToDBValue(QStringLiteral("čeština"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(C.LocateItemByDBValue(QStringLiteral("a"), false), nullptr);
    EXPECT_EQ(C.LocateItemByDBValue(QStringLiteral("A"), false), C.Items(0));
    EXPECT_EQ(C.LocateItemByDisplayText(QStringLiteral("Ne")), C.Items(1));
    // With null, the NULL item whatever the value.
    EXPECT_EQ(C.LocateItemByDBValue(QStringLiteral("A"), true), C.Items(2));
    EXPECT_EQ(C.NullItem(), C.Items(2));

    // The undefined item answers unknown values, but is no translation.
    C.FastAdd(QStringLiteral("neznámé"), QStringLiteral("(undef)"), -1);
    EXPECT_EQ(C.TranslateToDisplayText(QStringLiteral("X"), QStringLiteral("?")), QStringLiteral("neznámé"));
    EXPECT_FALSE(C.TranslationState());
    EXPECT_EQ(C.UndefItem(), C.Items(4));

    // Texts that the locale's comparison takes as equal are found even when they are not the
    // same characters (a composed and a decomposed accent).
    C.FastAdd(QStringLiteral("Kavárna"), QStringLiteral("Cafe\u0301"), -1);
    EXPECT_EQ(C.TranslateToDisplayText(QStringLiteral("Café"), QString()), QStringLiteral("Kavárna"));
    EXPECT_TRUE(C.TranslationState());

    TCatalog Bare;
    Bare.FastAdd(QStringLiteral("abc"), QStringLiteral("abc"), -1);
    EXPECT_EQ(Bare.LocateItemByDBValue(QString(), true), nullptr);
    EXPECT_EQ(Bare.LocateItemByDisplayText(QStringLiteral("ABC")), nullptr);
    EXPECT_EQ(TCatalog().TranslateToDisplayText(QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(CoolCatalog, IndexesFollowTextsButNotPictures)
{
    TCatalog C;
    TCatalogItem *A = C.FastAdd(QStringLiteral("a"), QStringLiteral("1"), -1);
    EXPECT_FALSE(C.CatalogHasIcons());
    EXPECT_FALSE(C.Stale());
    // A picture alone leaves what was worked out.
    A->SetImageIndex(5);
    EXPECT_FALSE(C.Stale());
    EXPECT_FALSE(C.CatalogHasIcons());
    // The same text again changes nothing; another text does.
    A->SetDispText(QStringLiteral("a"));
    EXPECT_FALSE(C.Stale());
    A->SetDBValue(QStringLiteral("2"));
    EXPECT_TRUE(C.Stale());
    EXPECT_TRUE(C.CatalogHasIcons());
    EXPECT_EQ(C.TranslateToDisplayText(QStringLiteral("2"), QString()), QStringLiteral("a"));
    EXPECT_EQ(C.TranslateToDisplayText(QStringLiteral("1"), QString()), QString());
    // Items going or coming: the indexes are rebuilt.
    C.FastAdd(QStringLiteral("b"), QStringLiteral("(null)"), -1);
    EXPECT_NE(C.NullItem(), nullptr);
    delete C.Items(1);
    EXPECT_TRUE(C.Stale());
    EXPECT_EQ(C.NullItem(), nullptr);
    // Copying an item into another place copies its texts and picture.
    C.FastAdd(QStringLiteral("c"), QStringLiteral("3"), 9);
    C.SetItem(0, C.Items(1));
    EXPECT_EQ(C.Items(0)->DisplayText(), QStringLiteral("c"));
    EXPECT_EQ(C.Items(0)->ImageIndex(), 9);
}

TEST(CoolCatalog, ManyItemsInAnyOrderAreFoundAndDuplicatesGiveOneOfThem)
{
    TCatalog C;
    const int N = 2000;
    // Values in a scrambled order, as texts (so "10" sorts before "9").
    for (int i = 0; i < N; ++i) {
        const int V = (i * 7919) % N;
        C.FastAdd(QStringLiteral("t%1").arg(V), QString::number(V), -1);
    }
    for (int V = 0; V < N; ++V) {
        ASSERT_EQ(C.TranslateToDisplayText(QString::number(V), QString()), QStringLiteral("t%1").arg(V));
        ASSERT_EQ(C.TranslateToDBValue(QStringLiteral("t%1").arg(V), QString()), QString::number(V));
    }
    EXPECT_EQ(C.LocateItemByDBValue(QString::number(N), false), nullptr);
    C.FastAdd(QStringLiteral("dup"), QStringLiteral("5"), -1);
    const QString Found = C.TranslateToDisplayText(QStringLiteral("5"), QString());
    EXPECT_TRUE(Found == QStringLiteral("t5") || Found == QStringLiteral("dup")) << Found.toStdString();
}

TEST(CoolCatalog, ManyItemsWithACommonStartLongAndShortTextsAndEqualForms)
{
    // Display texts that all start alike and end with a composed accent; values short and long.
    TCatalog C;
    const int N = 3000;
    auto Display = [](int V, bool Decomposed) {
        return QStringLiteral("Položka číslo %1 caf").arg(V) + (Decomposed ? QStringLiteral("e\u0301") : QStringLiteral("é"));
    };
    auto Value = [](int V) { return V % 3 ? QString::number(V) : QStringLiteral("kód-%1-dlouhý").arg(V, 6, 10, QLatin1Char('0')); };
    for (int i = 0; i < N; ++i) {
        const int V = (i * 7919) % N;
        C.FastAdd(Display(V, false), Value(V), -1);
    }
    for (int V = 0; V < N; ++V) {
        ASSERT_EQ(C.TranslateToDisplayText(Value(V), QString()), Display(V, false)) << V;
        ASSERT_EQ(C.TranslateToDBValue(Display(V, false), QString()), Value(V)) << V;
        // Not the same characters, but equal for the locale: found by the search.
        ASSERT_EQ(C.TranslateToDBValue(Display(V, true), QString()), Value(V)) << V;
        ASSERT_TRUE(C.TranslationState());
    }
    EXPECT_EQ(C.TranslateToDBValue(Display(N, false), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(C.LocateItemByDBValue(QStringLiteral("kód-000003-dlouhá"), false), nullptr);
    EXPECT_EQ(C.LocateItemByDBValue(QStringLiteral("1 "), false), nullptr);
    EXPECT_EQ(C.LocateItemByDisplayText(QString()), nullptr);
    // An empty text is a text like any other.
    C.FastAdd(QString(), QString(), -1);
    EXPECT_EQ(C.LocateItemByDisplayText(QString()), C.Items(N));
    EXPECT_EQ(C.LocateItemByDBValue(QStringLiteral(""), false), C.Items(N));
}

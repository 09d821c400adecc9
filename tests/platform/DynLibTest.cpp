/*
 * Loads zlib at run time and checks which names are accepted, what failures report and who holds
 * the library. LoadLibrary, GetProcAddress and FreeLibrary work on a bare handle that the caller
 * gives back, while TDynLib carries the handle and passes it on when moved. The program also calls
 * zlib directly, so what the loaded library answers can be compared with a plain zlibVersion()
 * call.
 */
#include "platform/DynLib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using ZlibVersionFn = const char *(*)();

TEST(DynLib, RelativePathsAreRefused)
{
    for (const char *Name : {"./libz.so.1", "lib/libz.so.1", "../libz.so.1", "x/../libz.so.1", ".", "..", ""}) {
        try {
            FreeLibrary(LoadLibrary(QString::fromUtf8(Name)));
            ADD_FAILURE() << "loaded " << Name;
        } catch (const EDynLibError &E) {
            EXPECT_TRUE(E.Message.contains(QString::fromUtf8(Name))) << E.Message.toStdString();
        }
        // TryLoadLibrary refuses the same names without throwing: a null handle and a text in
        // Error.
        QString Error;
        EXPECT_EQ(TryLoadLibrary(QString::fromUtf8(Name), &Error), nullptr);
        EXPECT_FALSE(Error.isEmpty());
    }
}

TEST(DynLib, LoadsZlibBySonameAndByAbsolutePath)
{
    TDynLib Lib("libz.so.1");
    auto Version = Lib.RequireProcAs<ZlibVersionFn>("zlibVersion");
    ASSERT_NE(Version, nullptr);
    EXPECT_STREQ(Version(), zlibVersion());

    // The same library by the absolute path the loader found.
    Dl_info Info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&zlibVersion), &Info), 0);
    ASSERT_EQ(Info.dli_fname[0], '/');
    HMODULE H = LoadLibrary(QString::fromLocal8Bit(Info.dli_fname));
    // The loader keeps one copy per library file, so this second handle must lead to the same
    // address as Lib's.
    EXPECT_EQ(GetProcAddress(H, "zlibVersion"), reinterpret_cast<void *>(Version));
    EXPECT_TRUE(FreeLibrary(H));
}

TEST(DynLib, ErrorsCarryNameAndLoaderMessage)
{
    try {
        TDynLib Lib("libzephro-no-such-library.so.9");
        ADD_FAILURE() << "loaded a missing library";
    } catch (const EDynLibError &E) {
        EXPECT_TRUE(E.Message.contains("libzephro-no-such-library.so.9"));
        EXPECT_TRUE(E.Message.contains("cannot open shared object file")) << E.Message.toStdString();
    }

    TDynLib Lib("libz.so.1");
    EXPECT_EQ(Lib.Proc("no_such_symbol_here"), nullptr);
    try {
        Lib.RequireProc("no_such_symbol_here");
        ADD_FAILURE() << "found a missing symbol";
    } catch (const EDynLibError &E) {
        EXPECT_TRUE(E.Message.contains("no_such_symbol_here"));
        EXPECT_TRUE(E.Message.contains("libz.so.1"));
    }
    // On Linux dlsym reads a null handle as the program's default scope and would find the linked
    // zlibVersion, so a null result shows that the handle is checked first.
    EXPECT_EQ(GetProcAddress(nullptr, "zlibVersion"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynLib, OwnershipMoves)
{
    TDynLib A("libz.so.1");
    TDynLib B(std::move(A));
    EXPECT_FALSE(A.Loaded());
    EXPECT_TRUE(B.Loaded());
    EXPECT_EQ(B.FileName(), "libz.so.1");
    // A gave its library away above and must still be able to take one back.
    A = std::move(B);
    EXPECT_TRUE(A.Loaded());
    EXPECT_NE(A.Proc("zlibVersion"), nullptr);
    A.Unload();
    EXPECT_FALSE(A.Loaded());
    EXPECT_THROW(A.RequireProc("zlibVersion"), EDynLibError);
}

} // namespace

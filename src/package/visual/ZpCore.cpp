/*
 * Holds the shared state of the visual package in one core object and keeps the registered forms
 * and controls scaled and repainted. The core owns a list of per-DPI entries, each with a scaling
 * table, a core font and three icon lists; entry 0 stands for the screen's DPI and entry 1 for 96.
 * Controls find their entry by DPI and zoom, and a lookup without a match adds one. A new zoom or
 * icon source reaches the registered forms as a DPI notice and then as a repaint. A 500 ms timer
 * repaints the default, focused, hovered and blinking objects, held as raw pointers.
 */
#include "package/visual/ZpCore.h"

#include "platform/Collections.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpImageListLoader.h"
#include "package/visual/ZpStyleBasic.h"
#include "package/visual/ZpTextScrollBarAdapter.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/ShellOpen.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <vector>
#include <cfenv>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcCore, "zephro.visual.core")

// Halves to even, as the platform's Round (the default floating-point rounding mode).
long long RoundEven(double v)
{
    // llrint follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
    return std::llrint(v);
}

struct TSystemFontOverride
{
    int DPI = 96;
    QString Name;
    double Size = 0;
};

std::optional<TSystemFontOverride> &SystemFontOverride()
{
    // A function-local static is built on first use, so an override can be set before the other
    // statics of the program exist.
    static std::optional<TSystemFontOverride> value;
    return value;
}

// A value truncated toward zero when it fits an integer; Default otherwise (NaN, infinity, huge).
int TruncOr(double v, int Default)
{
    if (!std::isfinite(v))
        return Default;
    const double t = std::trunc(v);
    // The range has to be tested before the cast, because converting a double that does not fit an
    // int is undefined. The fraction is gone by then: -3.7 becomes -3.
    if (t < double(INT_MIN) || t > double(INT_MAX))
        return Default;
    return int(t);
}

} // namespace

// ---- TZpDPIInfo ----

TZpDPIInfo::TZpDPIInfo(TZpCore *aParentCore, int aDPI) : FParentCore(aParentCore)
{
    // Settings text is written and read with a fixed decimal point, so stored sizes do not depend
    // on the user's locale.
    FFloatFormatSetting = TFormatSettings::Invariant();
    FFloatFormatSetting.DecimalSeparator = u'.';
    FDPIResize = 1.0;
    // The order matters: the detection sets the DPI, the table is computed from that DPI, and the
    // icon lists take their pixel sizes from the table.
    DetectSystemFontAndDPI(aDPI);
    RecalcPrecalculatedValues();
    try {
        CreateCoreZpImageList();
    } catch (...) {
        // A host callback may throw while the lists load; the destructor will not run then.
        FreeCoreZpImageList();
        throw;
    }
}

TZpDPIInfo::~TZpDPIInfo()
{
    FreeCoreZpImageList();
}

// Scales a size designed at 96 DPI to this entry's DPI: 16 gives 24 at 144 DPI. Sizes from 1 to
// PrecalculatedCount come from the table, whose index 0 is not used; zero, negative and larger
// sizes are computed by the same formula, so both ways agree.
int TZpDPIInfo::GetDPIpix(int pix) const
{
    if (pix >= 1 && pix <= PrecalculatedCount)
        return FDPIValuesArray[pix];
    return MulDiv(pix, FOverridenDPIActual, DPIDesign);
}

// The edge length of the square icons of a list in device pixels: 24, 36 and 96 for the three
// types at 144 DPI. An unknown type gives 0.
int TZpDPIInfo::GetDPIpxForImageListType(int ilt) const
{
    switch (ilt) {
    case ilt16:
        return GetDPIpix(16);
    case ilt24:
        return GetDPIpix(24);
    case ilt64:
        return GetDPIpix(64);
    default:
        return 0;
    }
}

namespace {

// Lists that SetupImageListLoader left to be loaded when first asked for: those of an entry other
// than the screen's whose size no earlier entry has (the design DPI's 16 and 64 pixel lists on a
// screen of 144 DPI, which a window there may never draw). Decoding a strip is the costly part of
// the set-up; the lists are the same whenever they load. Rich text may ask for a list off the
// user-interface thread too: the first asker loads it, the others wait for it.
struct TDeferredLists
{
    // Recursive, because loading a list under the lock comes back into the getters here, which
    // lock again on the same thread.
    std::recursive_mutex Lock;
    // Mirrors Lists.size() and is updated after each change under the lock. The getters read it
    // without locking, so they skip the mutex when nothing is waiting.
    std::atomic<int> Count{0};
    std::vector<std::pair<const TZpDPIInfo *, TCoreImageListType>> Lists;
};

TDeferredLists &Deferred()
{
    // Never destroyed: the core may be freed at unload, after the statics of this file are gone.
    static TDeferredLists *const D = new TDeferredLists;
    return *D;
}

// Takes (Entry, Type) off the table; true when it was there.
bool TakeDeferred(TDeferredLists &D, const TZpDPIInfo *Entry, TCoreImageListType Type)
{
    const auto It = std::find(D.Lists.begin(), D.Lists.end(), std::make_pair(Entry, Type));
    if (It == D.Lists.end())
        return false;
    D.Lists.erase(It);
    D.Count.store(int(D.Lists.size()));
    return true;
}

// Drops all marks of an entry that is going away. The table is keyed by the entry's address, which
// a later entry could get again and would then inherit the marks.
void ForgetDeferred(const TZpDPIInfo *Entry)
{
    TDeferredLists &D = Deferred();
    if (D.Count.load() == 0)
        return;
    const std::lock_guard<std::recursive_mutex> Guard(D.Lock);
    std::erase_if(D.Lists, [Entry](const auto &L) { return L.first == Entry; });
    D.Count.store(int(D.Lists.size()));
}

bool IsDeferred(const TZpDPIInfo *Entry, TCoreImageListType Type)
{
    TDeferredLists &D = Deferred();
    if (D.Count.load() == 0)
        return false;
    const std::lock_guard<std::recursive_mutex> Guard(D.Lock);
    return std::find(D.Lists.begin(), D.Lists.end(), std::make_pair(Entry, Type)) != D.Lists.end();
}

} // namespace

// ForFill hands the list out emptied, ready for new images. Without it, a list still waiting for
// its first use is loaded before it is returned.
TZpImageList *TZpDPIInfo::GetCoreZpImageList(TCoreImageListType ImageListType, bool ForFill)
{
    TZpImageList *List = iGetCoreZpImageListSpecial(ImageListType);
    if (List && ForFill)
        List->Clear();
    return List;
}

// Returns the list of the given type, filling it first if it was put off. An unknown type gives
// null. The entry keeps ownership of the list.
TZpImageList *TZpDPIInfo::iGetCoreZpImageListSpecial(TCoreImageListType ImageListType)
{
    if (TDeferredLists &D = Deferred(); D.Count.load() > 0) {
        const std::lock_guard<std::recursive_mutex> Guard(D.Lock);
        // The mark is removed before the loading starts, so that the nested calls below find
        // nothing waiting and return the plain list instead of starting the load again.
        if (TakeDeferred(D, this, ImageListType)) {
            const int Size = GetDPIpxForImageListType(ImageListType);
            TZpImageList *Same = nullptr;
            if (FParentCore)
                for (int i = 0; i < FParentCore->DPIInfoCount() && !Same; ++i) {
                    TZpDPIInfo *Other = FParentCore->DPIInfo(i);
                    for (const TCoreImageListType T : {ilt16, ilt24, ilt64}) {
                        // Lists that are themselves waiting are passed over, since asking for one
                        // would set off its decoding. The type may differ while the size meets:
                        // the 16 pixel type at 144 DPI and the 24 pixel type at 96 DPI are both 24
                        // pixels wide.
                        if (Other == this || Other->GetDPIpxForImageListType(T) != Size || IsDeferred(Other, T))
                            continue;
                        TZpImageList *L = Other->GetCoreZpImageList(T, false);
                        if (L && L->Width() == Size && L->Height() == Size && L->Count() > 0) {
                            Same = L;
                            break;
                        }
                    }
                }
            if (TZpImageList *List = iGetCoreZpImageListSpecial(ImageListType); Same && List)
                List->Assign(Same);
            else
                LoadImageList(ImageListType, Size, lilmNormal, 0);
        }
    }
    switch (ImageListType) {
    case ilt16:
        return FImageList16;
    case ilt24:
        return FImageList24;
    case ilt64:
        return FImageList64;
    }
    return nullptr;
}

// Changes the DPI this entry scales to while its base DPI stays, so GetDPIInfoForDPI still finds
// it under the old number. Values below 1 throw; the current value does nothing.
void TZpDPIInfo::OverrideDPI(int NewDPIValue)
{
    if (NewDPIValue < 1)
        throw EZpCore(QStringLiteral("Invalid DPI %1").arg(NewDPIValue));
    if (NewDPIValue == FOverridenDPIActual)
        return;
    FOverridenDPIActual = NewDPIValue;
    // The table must be renewed before the forms are told, as they may ask for scaled sizes while
    // handling the notice.
    RecalcPrecalculatedValues();
    if (FParentCore)
        FParentCore->DoDPIChanged();
}

// The core's font override counts only when it has a name; name and size are then both taken from
// it. Otherwise both come from what was detected when the entry was made.
void TZpDPIInfo::ChosenFont(QString &Name, double &Size) const
{
    if (FParentCore && !FParentCore->OverridenSystemFontName().isEmpty()) {
        Name = FParentCore->OverridenSystemFontName();
        Size = FParentCore->OverridenSystemFontSize();
    } else {
        Name = FSystemFontName;
        Size = FSystemFontSize;
    }
}

void TZpDPIInfo::GetCoreFontNameAndHeight(QString &Name, int &Height) const
{
    double size = 0;
    ChosenFont(Name, size);
    // Points become pixels at 72 points to the inch, negated because a negative font height means
    // character height without internal leading. 9 pt gives -12 at 96 DPI and -18 at 144.
    Height = -int(RoundEven(size * FOverridenDPIActual / 72.0));
}

int TZpDPIInfo::GetCoreFontHeight() const
{
    QString name;
    int height = 0;
    GetCoreFontNameAndHeight(name, height);
    return height;
}

void TZpDPIInfo::SetFontToCoreFont(TFont *Font) const
{
    if (!Font)
        return;
    QString name;
    int height = 0;
    GetCoreFontNameAndHeight(name, height);
    Font->SetName(name);
    Font->SetHeight(height);
    Font->SetColor(clBlack);
    Font->SetStyle(TFontStyles());
}

// Moves a font with another face to the core font while keeping its relative size. A font that
// already has the core name is left alone, which also keeps a second call from scaling it again.
void TZpDPIInfo::RepairFont(TFont *Font) const
{
    if (!Font)
        return;
    QString name;
    double size = 0;
    ChosenFont(name, size);
    if (Font->Name() == name)
        return;
    // With a 9 pt core font at 96 DPI a height of -11 becomes -11 × 9 × 96 / 792 = -12, and -22
    // becomes -24. The old height is read before the name is changed.
    const double h = Font->Height();
    Font->SetName(name);
    // 792 = 8.25 pt × 96: a font designed at 8.25 pt becomes the core size, others keep the ratio.
    Font->SetHeight(int(RoundEven(h * size * FOverridenDPIActual / 792.0)));
}

void TZpDPIInfo::SetLogFontToCoreFont(TLogFont &LogFont) const
{
    QString name;
    int height = 0;
    GetCoreFontNameAndHeight(name, height);
    // A font that already has the core face keeps its own height; only a replaced face gets the
    // core height as well.
    if (QString::localeAwareCompare(LogFont.lfFaceName, name) == 0)
        return;
    // The platform's LOGFONT holds 32 characters of face name including the terminator, hence at
    // most 31 here.
    LogFont.lfFaceName = name.left(31);
    LogFont.lfHeight = height;
}

// The reverse of the DPI scaling: device pixels of this entry back to 96 DPI, so 24 pixels at 144
// DPI give 16.0. The product is formed in 64 bits, so a large pixel count cannot overflow.
double TZpDPIInfo::GetSettPix2DPI96f(int pix) const
{
    return double(std::int64_t(pix) * DPIDesign) / double(FOverridenDPIActual);
}

int TZpDPIInfo::GetSettPix2DPI96i(int pix) const
{
    return TruncOr(GetSettPix2DPI96f(pix), 0);
}

// The leading star marks a value stored in 96 DPI units: 24 pixels at 144 DPI are written as
// *16.000000000. GetSettDPI962Pix tells such a value from plain device pixels by that star.
QString TZpDPIInfo::GetSettPix2DPI96(int pix) const
{
    return QStringLiteral("*") +
           FormatFloat(QStringLiteral("########0.000000000"), GetSettPix2DPI96f(pix), FFloatFormatSetting);
}

// Reads a stored size into device pixels of this entry. At 144 DPI the text *16 gives 24, while 16
// without the star is taken as device pixels and stays 16. Empty, unreadable or out-of-range text
// gives the default.
int TZpDPIInfo::GetSettDPI962Pix(const QString &Text, int DefaultIn96DPI) const
{
    // The default is in device pixels of this entry, like the result.
    const int D = DefaultIn96DPI;
    double v = 0;
    if (Text.isEmpty() || Text.at(0) != u'*') {
        if (!TryStrToFloat(Text, v, FFloatFormatSetting))
            return D;
        return TruncOr(v, D);
    }
    // The default is in device pixels, so it is brought to 96 DPI units here because the next step
    // scales it up again.
    if (!TryStrToFloat(Text.mid(1), v, FFloatFormatSetting) || !std::isfinite(v))
        v = double(D) * DPIDesign / double(FOverridenDPIActual);
    const double px = v * FOverridenDPIActual / double(DPIDesign);
    return TruncOr(px, D);
}

int TZpDPIInfo::GetSettDPI962Pixi(double Value) const
{
    return TruncOr(Value * FOverridenDPIActual / double(DPIDesign), 0);
}

// An empty name removes the override. Entries read these values while they are constructed, so a
// call affects entries made after it and not those that exist.
void TZpDPIInfo::OverrideSystemFontAndDPI(int SystemDPI, const QString &SystemFontName, double SystemFontSize)
{
    if (SystemFontName.isEmpty())
        SystemFontOverride().reset();
    else
        SystemFontOverride() = TSystemFontOverride{SystemDPI, SystemFontName, SystemFontSize};
}

void TZpDPIInfo::GetSystemFontAndDPI(int &SystemDPI, QString &SystemFontName, double &SystemFontSize)
{
    if (const auto &o = SystemFontOverride()) {
        SystemDPI = o->DPI;
        SystemFontName = o->Name;
        SystemFontSize = o->Size;
        return;
    }
    SystemDPI = std::max(1, GetScreenPixelsPerInch());
    TLogFont lf;
    if (GetIconTitleLogFont(lf) && !lf.lfFaceName.isEmpty()) {
        SystemFontName = lf.lfFaceName.left(32);
        // The pixel height is turned back into points: -12 at 96 DPI gives 9 pt. A negative height
        // is expected, and the minus sign makes the size positive.
        SystemFontSize = lf.lfHeight * -72.0 / SystemDPI;
    } else {
        SystemFontName = QStringLiteral("MS Sans Serif");
        SystemFontSize = 8.25;
    }
}

void TZpDPIInfo::DetectSystemFontAndDPI(int aDPI)
{
    int systemDPI = 96;
    GetSystemFontAndDPI(systemDPI, FSystemFontName, FSystemFontSize);
    // A positive aDPI fixes the entry to that DPI, while 0 takes the system's. The font name and
    // point size come from the system in both cases.
    FDPIBase = aDPI > 0 ? aDPI : systemDPI;
    FOverridenDPIActual = FDPIBase;

    // The scratch canvas measures with the core font of this entry and keeps it afterwards.
    FSystemFontMetrics = TTextMetric();
    if (FParentCore && FParentCore->TempBMP()) {
        TCanvas *canvas = FParentCore->TempBMP()->Canvas();
        // Needs FOverridenDPIActual, which is why the measuring comes after the DPI has been set.
        SetFontToCoreFont(canvas->Font());
        canvas->GetTextMetrics(FSystemFontMetrics);
    }
}

void TZpDPIInfo::RecalcPrecalculatedValues()
{
    FDPIResize = double(FOverridenDPIActual) / DPIDesign;
    for (int n = 1; n <= PrecalculatedCount; ++n)
        FDPIValuesArray[n] = MulDiv(n, FOverridenDPIActual, DPIDesign);
}

void TZpDPIInfo::CreateCoreZpImageList()
{
    // The unique_ptr frees the list if one of the setters throws; ownership passes to the entry's
    // field at the release.
    const auto Make = [this](TCoreImageListType ilt) {
        auto List = std::make_unique<TZpImageList>(nullptr);
        const int Size = GetDPIpxForImageListType(ilt);
        List->SetWidth(Size);
        List->SetHeight(Size);
        List->SetColorDepth(cd32Bit);
        return List.release();
    };
    FImageList16 = Make(ilt16);
    FImageList24 = Make(ilt24);
    FImageList64 = Make(ilt64);
    // Comes after all three lists exist, because LoadImageList fills the list found in the field
    // and gives up when there is none.
    LoadAllImageLists();
}

// The fields are set to null after each delete, so a second call does no harm.
void TZpDPIInfo::FreeCoreZpImageList()
{
    ForgetDeferred(this);
    delete FImageList64;
    FImageList64 = nullptr;
    delete FImageList24;
    FImageList24 = nullptr;
    delete FImageList16;
    FImageList16 = nullptr;
}

bool TZpDPIInfo::LoadImageList(TCoreImageListType ImageListType, int ImageListSize, TLoadImageListMode Mode,
    int BaseSizeIndex)
{
    // Loaded now: no longer waiting for its first use.
    if (TDeferredLists &D = Deferred(); D.Count.load() > 0) {
        // Taking the mark off first also saves work: otherwise the getter below would decode the
        // strip, empty the list for filling, and the strip would be decoded again.
        const std::lock_guard<std::recursive_mutex> Guard(D.Lock);
        TakeDeferred(D, this, ImageListType);
    }
    TZpImageList *List = GetCoreZpImageList(ImageListType, true);
    if (!List)
        return false;
    // An entry without a core has no loader settings: the list is only sized.
    const TZpImageListLoader Loader =
        FParentCore ? TZpImageListLoader::FromCore(*FParentCore) : TZpImageListLoader(TZpImageListLoaderSettings());
    return Loader.LoadImageList(List, ImageListSize, Mode, BaseSizeIndex);
}

void TZpDPIInfo::LoadAllImageLists()
{
    LoadImageList(ilt16, GetDPIpix(16), lilmNormal, 0);
    LoadImageList(ilt24, GetDPIpix(24), lilmNormal, 0);
    LoadImageList(ilt64, GetDPIpix(64), lilmNormal, 0);
}

// ---- TZpCore ----

namespace {

TZpCore *GZpCore = nullptr;

// Frees the core when the package library unloads.
struct TZpCoreFinalization
{
    ~TZpCoreFinalization() { FreeZpCore(); }
} GZpCoreFinalization;

template <typename T>
void EraseAll(std::vector<T *> &v, const TObject *obj)
{
    // Both sides are compared as TObject pointers, since a control's address may differ from that
    // of its TObject part under multiple inheritance.
    v.erase(std::remove_if(v.begin(), v.end(), [obj](T *p) { return static_cast<const TObject *>(p) == obj; }),
        v.end());
}

// A cross cast walks the class graph; where it lands depends only on the object's class and on
// which part of the whole object obj is, so the last few answers are kept by those two.
TZpCoreClient *Client(TObject *obj)
{
    if (!obj)
        return nullptr;
    struct TMemo
    {
        const std::type_info *Type = nullptr;
        std::ptrdiff_t Top = 0;    // obj within the whole object
        std::ptrdiff_t Offset = 0; // the client within the whole object
        bool Is = false;
    };
    // One memo per thread, so no locking is needed. Two classes that share a slot just overwrite
    // each other's answer, and the next lookup casts again.
    thread_local TMemo Memo[8];
    const std::type_info *Type = &typeid(*obj);
    // A dynamic_cast to void* gives the start of the complete object, from which both offsets are
    // measured. The offsets hold for each object of the same class, whatever its address.
    char *Whole = static_cast<char *>(dynamic_cast<void *>(obj));
    const std::ptrdiff_t Top = reinterpret_cast<char *>(obj) - Whole;
    // The lowest four address bits are dropped because aligned objects differ little there; the
    // next three choose one of the eight slots.
    TMemo &M = Memo[(reinterpret_cast<std::uintptr_t>(Type) >> 4) & 7];
    if (M.Type != Type || M.Top != Top) {
        TZpCoreClient *c = dynamic_cast<TZpCoreClient *>(obj);
        // A failed cast is remembered too, so classes that are no clients do not pay for the cast
        // each time.
        M = {Type, Top, c ? reinterpret_cast<char *>(c) - Whole : 0, c != nullptr};
    }
    return M.Is ? reinterpret_cast<TZpCoreClient *>(Whole + M.Offset) : nullptr;
}

} // namespace

// Creates the core on first use. With aForDestroy the result may be null, which lets clean-up code
// ask for the core without bringing it back to life.
TZpCore *GetZpCore(bool aForDestroy)
{
    if (!GZpCore && !aForDestroy)
        GZpCore = new TZpCore();
    // The global is assigned only once the constructor has returned. Code run by that constructor
    // must therefore work through the core pointer it is given, because asking here would start a
    // second core.
    return GZpCore;
}

void FreeZpCore()
{
    TZpCore *core = GZpCore;
    // Cleared before the delete, so that clean-up code asking with aForDestroy during the
    // destruction gets null and not a half-destroyed core. Calling again without a core does
    // nothing.
    GZpCore = nullptr;
    delete core;
}

TZpCore::TZpCore()
{
    FTimer = std::make_unique<TTimer>();
    FTimer->SetInterval(500);
    FTimer->SetOnTimer([this](TObject *Sender) { TimerProcStyle(Sender); });
    FTimer->SetEnabled(true);
    // Must exist before the entries, which measure their core font on its canvas while they are
    // constructed.
    FTempBMP = std::make_unique<TBitmap32>(1, 1);
    // The positions are fixed: index 0 is the screen's entry and index 1 the 96 DPI one, and the
    // lookups below refer to them by number.
    FDPIInfoList.push_back(std::make_unique<TZpDPIInfo>(this, 0));
    FDPIInfoList.push_back(std::make_unique<TZpDPIInfo>(this, 96));
    FActiveTheme = std::make_unique<TZpThemeBasic>();
    // The text-editing engine scrolls with the package's own bars, in every host.
    RegisterZpTextScrollBars();
}

TZpCore::~TZpCore()
{
    // The entries point back to the core, so they go first, while its other members are still
    // there.
    FDPIInfoList.clear();
    FTempBMP.reset();
    FActiveTheme.reset();
    FZpFormList.clear();
    FTimer.reset();
    FObjWithMouseInHoldRect = TRect();
    FObjWithMouseIn = nullptr;
    FObjFocused = nullptr;
    FObjDefaultCtrl.clear();
    FObjDefaultForm.clear();
    FObjBlinking.clear();
}

void TZpCore::ExecuteAnchor(TObject *Sender, const QString &URL)
{
    // A host's handler takes over completely: the link reaches it unchanged and none of the checks
    // below apply.
    if (OnExecuteAnchor) {
        OnExecuteAnchor(Sender, URL);
        return;
    }
    // The application's own links are left to the host's handler.
    if (URL.left(3).toLower() == QLatin1String("app"))
        return;
    // A link without a scheme is treated as a web address. One that names another scheme, such as
    // file, already contains the separator, gets no prefix and is refused by the scheme check.
    QString text = URL;
    if (!text.contains(QLatin1String("://")) && !text.contains(QLatin1String("mailto:")))
        text.prepend(QLatin1String("http://"));
    // Only web and mail links leave the program; anything else could start a local program.
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    if (!url.isValid() || !(web || mail)) {
        qCWarning(lcCore) << "Link refused, only http, https and mailto links are opened:" << URL;
        return;
    }
    ShellOpen(url);
}

void TZpCore::PhotoInfo(TObject *Sender)
{
    if (OnPhotoInfo)
        OnPhotoInfo(Sender);
}

TZpDPIInfo *TZpCore::GetDPIInfoForDPI(int aDPI)
{
    // A missing or invalid DPI falls back to the screen's entry, without applying the zoom.
    if (aDPI < 1)
        return FDPIInfoList[0].get();
    // The zoom is applied by choosing another entry: 96 DPI at zoom 1.5 looks for 144. The match
    // is made on the base DPI, so an entry changed by OverrideDPI is still found under its
    // original number.
    const long long effective = RoundEven(double(aDPI) * FZoom);
    for (const auto &e : FDPIInfoList)
        if (e->GetDPIBase() == effective)
            return e.get();
    // The list holds unique_ptrs, so entry pointers handed out earlier stay valid when it grows.
    FDPIInfoList.push_back(std::make_unique<TZpDPIInfo>(this, int(std::clamp<long long>(effective, 1, INT_MAX))));
    return FDPIInfoList.back().get();
}

// Picks the entry for an object. Null gives the 96 DPI entry, meaning no scaling by default; a
// client may name its own entry, and if it returns null the control's DPI decides. Anything that
// fits no case gets the screen's entry.
TZpDPIInfo *TZpCore::GetDPIInfo(TObject *Sender)
{
    if (!Sender)
        return FDPIInfoList[1].get();
    if (TZpCoreClient *c = Client(Sender))
        if (TZpDPIInfo *e = c->ZpCoreGetDPIInfo())
            return e;
    if (auto *control = dynamic_cast<TControl *>(Sender))
        return GetDPIInfoForDPI(control->CurrentPPI());
    // A collection item (a tab, a task-bar item) follows the control that owns its collection.
    if (auto *item = dynamic_cast<TCollectionItem *>(Sender))
        if (item->Collection())
            if (TPersistent *owner = item->Collection()->GetOwner())
                return GetDPIInfo(owner);
    return FDPIInfoList[0].get();
}

void TZpCore::SetZoom(double NewZoom)
{
    if (!std::isfinite(NewZoom) || NewZoom <= 0)
        throw EZpCore(QStringLiteral("Invalid zoom %1").arg(NewZoom));
    if (NewZoom == FZoom)
        return;
    // Existing entries are not rescaled. The new factor takes effect when a control next looks up
    // its entry, which is why the forms are notified before the repaint.
    FZoom = NewZoom;
    DoDPIChanged();
    DoInvalidate();
}

void TZpCore::SetCoreFontNameAndSize(const QString &CoreFontName, double CoreFontSize)
{
    // Only stores the values: existing entries see them at their next font request through
    // ChosenFont, and nothing is repainted here. An empty name returns to the system font.
    FOverridenSystemFontName = CoreFontName;
    FOverridenSystemFontSize = CoreFontSize;
}

void TZpCore::SetupImageListLoader(const QString &CachePath, const QString &CacheFilePrefix,
    const QString &CacheFilePostfix, TProcGetNewDataDateTimeAndHash ProcGetNewDataDateTimeAndHash,
    TProcGetNewData ProcGetNewData)
{
    // The settings are stored first because each load below builds its loader from them.
    FImageListLoaderCachePath = CachePath;
    FImageListLoaderCacheFilePrefix = CacheFilePrefix;
    FImageListLoaderCacheFilePostfix = CacheFilePostfix;
    FImageListLoaderProcGetNewDataDateTimeAndHash = std::move(ProcGetNewDataDateTimeAndHash);
    FImageListLoaderProcGetNewData = std::move(ProcGetNewData);
    // Forms repaint with the new icons only after every entry has reloaded its lists. Lists of
    // one size are decoded once: entries whose sizes meet (the design DPI's entry on a screen of
    // 96 DPI, 24 pixels at 96 and 144 DPI) take the list an earlier entry has loaded. A size that
    // only a later entry has waits for its first use (TDeferredLists).
    TDeferredLists &D = Deferred();
    // Held until the end, including the notifications. Forms that ask for a list on this thread
    // meanwhile get through, as the mutex is recursive.
    const std::lock_guard<std::recursive_mutex> Guard(D.Lock);
    // Marks left from an earlier call are removed first; otherwise asking for a list further down
    // would load it on the spot.
    for (const auto &Entry : FDPIInfoList)
        for (const TCoreImageListType Type : {ilt16, ilt24, ilt64})
            TakeDeferred(D, Entry.get(), Type);
    // Holds just the lists filled during this call, so icons from the previous source are not
    // copied.
    std::vector<TZpImageList *> Loaded;
    for (const auto &Entry : FDPIInfoList) {
        const bool First = Entry == FDPIInfoList.front();
        for (const TCoreImageListType Type : {ilt16, ilt24, ilt64}) {
            // On a screen of 144 DPI the first entry loads 24, 36 and 96 pixels. In the 96 DPI
            // entry the 24 pixel list is then copied from it, while 16 and 64 are put off.
            const int Size = Entry->GetDPIpxForImageListType(Type);
            TZpImageList *Same = nullptr;
            for (TZpImageList *L : Loaded)
                if (L->Width() == Size && L->Height() == Size && L->Count() > 0)
                    Same = L;
            TZpImageList *List = Entry->GetCoreZpImageList(Type, false);
            if (Same && List) {
                List->Assign(Same);
            } else if (!First && List) {
                // Emptied now, as a reload would leave it until the strip is decoded.
                List->Clear();
                D.Lists.emplace_back(Entry.get(), Type);
                D.Count.store(int(D.Lists.size()));
                continue;
            } else {
                Entry->LoadImageList(Type, Size, lilmNormal, 0);
            }
            if (List)
                Loaded.push_back(List);
        }
    }
    DoDPIChanged();
    DoInvalidate();
}

void TZpCore::SetupImageListLoaderDefault(TProcGetNewDataDateTimeAndHash ProcGetNewDataDateTimeAndHash,
    TProcGetNewData ProcGetNewData)
{
    // The developers' icon cache: a folder of the user's cache.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zephro/dev-icons/");
    SetupImageListLoader(folder, QStringLiteral("i"), QString(),
        std::move(ProcGetNewDataDateTimeAndHash), std::move(ProcGetNewData));
}

// The old theme stays when the class creates none, so an active theme remains set. Nothing is
// repainted here.
void TZpCore::SetActiveTheme(TZpThemeClass NewThemeClass)
{
    std::unique_ptr<TZpTheme> theme(NewThemeClass.Create());
    if (theme)
        FActiveTheme = std::move(theme);
}

// FObjDefaultForm and FObjDefaultCtrl are parallel lists: the same index holds a form and its
// default control. The result is -1 for a form without one.
int TZpCore::DefaultIndex(TObject *Form) const
{
    for (size_t i = 0; i < FObjDefaultForm.size(); ++i)
        if (FObjDefaultForm[i] == Form)
            return int(i);
    return -1;
}

// Erases from both lists to keep the pairs aligned. The index must be valid.
void TZpCore::RemoveDefaultAt(int Index)
{
    FObjDefaultForm.erase(FObjDefaultForm.begin() + Index);
    FObjDefaultCtrl.erase(FObjDefaultCtrl.begin() + Index);
}

TControl *TZpCore::GetObjDefault(TObject *Form) const
{
    const int i = DefaultIndex(Form);
    return i < 0 ? nullptr : FObjDefaultCtrl[size_t(i)];
}

// Keeps at most one default control per form; null removes the pair. On a replacement the old
// control is repainted at once, and the new one at the latest by the next timer tick, which
// invalidates the registered defaults.
void TZpCore::SetObjDefault(TObject *Form, TControl *NewValue)
{
    const int i = DefaultIndex(Form);
    if (i >= 0) {
        if (!NewValue) {
            RemoveDefaultAt(i);
        } else if (FObjDefaultCtrl[size_t(i)] != NewValue) {
            CallInvalidateOnObject(FObjDefaultCtrl[size_t(i)]);
            FObjDefaultCtrl[size_t(i)] = NewValue;
        }
    } else if (NewValue) {
        FObjDefaultForm.push_back(Form);
        FObjDefaultCtrl.push_back(NewValue);
    }
}

void TZpCore::SetObjFocused(TObject *NewValue)
{
    if (NewValue == FObjFocused)
        return;
    if (NewValue && FObjFocused)
        CallInvalidateOnObject(FObjFocused);
    // Set before the default control of the form is invalidated, so code reached from there
    // already sees the new focus.
    FObjFocused = NewValue;
    if (auto *control = dynamic_cast<TControl *>(NewValue))
        if (TObject *form = GetParentForm(control, true))
            if (TControl *def = GetObjDefault(form))
                CallInvalidateOnObject(def);
}

void TZpCore::SetObjWithMouseIn(TObject *NewValue)
{
    // Moving from one object to another repaints the one left behind but keeps the hold rectangle;
    // only null clears both.
    if (NewValue) {
        if (FObjWithMouseIn && FObjWithMouseIn != NewValue)
            CallInvalidateOnObject(FObjWithMouseIn);
        FObjWithMouseIn = NewValue;
        return;
    }
    if (FObjWithMouseIn)
        CallInvalidateOnObject(FObjWithMouseIn);
    FObjWithMouseIn = nullptr;
    FObjWithMouseInHoldRect = TRect();
}

void TZpCore::RegisterNewZpForm(TObject *Frm)
{
    if (Frm && std::find(FZpFormList.begin(), FZpFormList.end(), Frm) == FZpFormList.end())
        FZpFormList.push_back(Frm);
}

// Has to run before a registered object is freed, since the core would use its pointer at the next
// tick. The object may be known as a default control, as a form or in several roles at once, so
// each place is searched.
void TZpCore::RemoveFromStructures(TObject *Control)
{
    if (!Control)
        return;
    // Runs backwards because removing a pair shifts those behind it.
    for (int i = int(FObjDefaultCtrl.size()) - 1; i >= 0; --i)
        if (static_cast<TObject *>(FObjDefaultCtrl[size_t(i)]) == Control)
            RemoveDefaultAt(i);
    const int f = DefaultIndex(Control);
    if (f >= 0)
        RemoveDefaultAt(f);
    if (FObjFocused == Control)
        FObjFocused = nullptr;
    if (FObjWithMouseIn == Control)
        FObjWithMouseIn = nullptr;
    EraseAll(FObjBlinking, Control);
    EraseAll(FZpFormList, Control);
}

void TZpCore::DoDPIChanged()
{
    // A form may unregister while it handles the change: walk a copy, skip the gone ones.
    const std::vector<TObject *> forms = FZpFormList;
    for (TObject *f : forms)
        if (std::find(FZpFormList.begin(), FZpFormList.end(), f) != FZpFormList.end())
            if (TZpCoreClient *c = Client(f))
                c->ZpCoreDPIChanged();
}

void TZpCore::DoInvalidate()
{
    const std::vector<TObject *> forms = FZpFormList;
    for (TObject *f : forms)
        DoInvalidateWinControl(f);
}

// Invalidates the controls inside a window, going down through nested windows. The window passed
// in is not invalidated itself, and an object that is no window control is ignored.
void TZpCore::DoInvalidateWinControl(TObject *aWinControl)
{
    auto *wc = dynamic_cast<TWinControl *>(aWinControl);
    if (!wc)
        return;
    for (int i = 0; i < wc->ControlCount(); ++i) {
        TControl *child = wc->Controls(i);
        child->Invalidate();
        if (dynamic_cast<TWinControl *>(child))
            DoInvalidateWinControl(child);
    }
}

void TZpCore::CallInvalidateOnObject(TObject *Obj)
{
    if (auto *control = dynamic_cast<TControl *>(Obj))
        control->Invalidate();
}

// A client that returns true has dealt with the matter itself; otherwise the control is
// invalidated as usual.
void TZpCore::CallInvalidateIfLostFocusOnObject(TObject *Obj)
{
    if (TZpCoreClient *c = Client(Obj))
        if (c->ZpCoreInvalidateIfLostFocus())
            return;
    if (auto *control = dynamic_cast<TControl *>(Obj))
        control->Invalidate();
}

void TZpCore::TickFailed(const char *What, const std::exception &E)
{
    // Raised and caught again, so that an installed exception notifier sees it; logged as well.
    const auto *ze = dynamic_cast<const Exception *>(&E);
    int status = 0;
    // The demangler allocates the name with malloc, so it is copied into a QString before being
    // released with free. If it fails, the raw type name is used.
    char *demangled = abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status);
    const QString className = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(E).name());
    std::free(demangled);
    const QString message = ze ? ze->Message : QString::fromLocal8Bit(E.what());
    try {
        throw EZpCore(QStringLiteral("TimerProcStyle - %1 - Exception %2 with message %3")
                          .arg(QLatin1String(What), className, message));
    } catch (const EZpCore &e) {
        qCWarning(lcCore).noquote() << e.Message;
    }
}

void TZpCore::TimerProcStyle(TObject * /*Sender*/)
{
    // The timer rests while the tick runs, so a repaint that processes events cannot start a
    // second tick inside this one.
    FTimer->SetEnabled(false);
    // Flips with each tick, so a full blink cycle takes about a second.
    FBlinkState = !FBlinkState;

    // Walks by index from the end and checks the index again each time, because an invalidated
    // object may remove itself or others from the list.
    for (int i = int(FObjDefaultCtrl.size()) - 1; i >= 0; --i) {
        if (i >= int(FObjDefaultCtrl.size()))
            continue;
        try {
            CallInvalidateOnObject(FObjDefaultCtrl[size_t(i)]);
        } catch (const std::exception &e) {
            // After a failure the object is dropped from its place, so it does not fail again at
            // each tick. The other groups are still handled.
            TickFailed("FObjDefaultCtrl", e);
            if (i < int(FObjDefaultCtrl.size()))
                RemoveDefaultAt(i);
        }
    }

    if (FObjFocused) {
        try {
            CallInvalidateIfLostFocusOnObject(FObjFocused);
        } catch (const std::exception &e) {
            TickFailed("FObjFocused", e);
            FObjFocused = nullptr;
        }
    }

    if (FObjWithMouseIn) {
        try {
            TPoint p = GetMouseCursorPosOnScreen();
            TObject *obj = FObjWithMouseIn;
            TZpCoreClient *c = Client(obj);
            // The hold rectangle is in the object's own coordinates. A client may convert the
            // point itself; otherwise a window control does it, and for other objects the point
            // stays in screen coordinates.
            if (!(c && c->ZpCoreOriginalScreenToClient(p))) {
                if (auto *wc = dynamic_cast<TWinControl *>(obj))
                    p = wc->ScreenToClient(p);
            }
            const TRect &r = FObjWithMouseInHoldRect;
            // Repaints only once the cursor has left the hold rectangle, which catches a mouse
            // that went away without a notice. FObjWithMouseIn itself is not cleared here.
            if (!r.Contains(p))
                CallInvalidateOnObject(obj);
        } catch (const std::exception &e) {
            TickFailed("FObjWithMouseIn", e);
            FObjWithMouseIn = nullptr;
        }
    }

    for (int i = int(FObjBlinking.size()) - 1; i >= 0; --i) {
        if (i >= int(FObjBlinking.size()))
            continue;
        try {
            CallInvalidateOnObject(FObjBlinking[size_t(i)]);
        } catch (const std::exception &e) {
            TickFailed("FObjBlinking", e);
            if (i < int(FObjBlinking.size()))
                FObjBlinking.erase(FObjBlinking.begin() + i);
        }
    }

    FTimer->SetEnabled(true);
}

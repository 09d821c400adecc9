/*
 * Orders texts by the user's locale, either by comparing two directly or by making keys that can
 * be compared later. Comparisons and key objects go through a QCollator, raw key bytes through an
 * ICU collator opened directly. Both take their locale from one helper and use matching options,
 * so a change to one must be made to the other or the two kinds of key stop ordering alike. Each
 * collator is built on a thread's first use and kept, so a later change of the default locale does
 * not reach it.
 */
#include "platform/LocaleCollation.h"

#include <QLocale>

#include <unicode/ucol.h>

namespace {

QLocale UserCollationLocale()
{
    const QLocale User;
    // The C locale would order by code unit, with "Z" before "a".
    return User.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : User;
}

QCollator &UserCollator()
{
    thread_local QCollator Collator = [] {
        QCollator C{UserCollationLocale()};
        C.setCaseSensitivity(Qt::CaseSensitive);
        return C;
    }();
    return Collator;
}

// The ICU collator that QCollator opens for the same locale and options (case sensitive, no
// numeric mode, punctuation significant), used directly so that a key costs no allocation.
class TRawCollator
{
public:
    TRawCollator()
    {
        UErrorCode Status = U_ZERO_ERROR;
        // ICU separates the parts of a locale name with underscores: "pt-PT" becomes "pt_PT".
        const QByteArray Name = UserCollationLocale().bcp47Name().replace(u'-', u'_').toLatin1();
        FCollator = ucol_open(Name.constData(), &Status);
        if (U_FAILURE(Status)) {
            FCollator = nullptr;
            return;
        }
        ucol_setAttribute(FCollator, UCOL_NORMALIZATION_MODE, UCOL_ON, &Status);
        // ICU calls return at once when handed a failed status, so without the reset one refused
        // attribute would skip those after it.
        Status = U_ZERO_ERROR;
        ucol_setAttribute(FCollator, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &Status);
        Status = U_ZERO_ERROR;
        ucol_setAttribute(FCollator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &Status);
        Status = U_ZERO_ERROR;
        ucol_setAttribute(FCollator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &Status);
    }
    ~TRawCollator()
    {
        if (FCollator)
            ucol_close(FCollator);
    }
    TRawCollator(const TRawCollator &) = delete;
    TRawCollator &operator=(const TRawCollator &) = delete;

    // Growing Keys may move its block, so callers should remember offsets into it, not pointers.
    void Append(QStringView S, std::string &Keys) const
    {
        if (!FCollator) {
            // As QCollator without a collator: every key the same.
            Keys.push_back('\0');
            return;
        }
        static const UChar Empty[1] = {0};
        const auto *Text = S.isNull() ? Empty : reinterpret_cast<const UChar *>(S.utf16());
        const auto Length = std::int32_t(S.size());
        const std::size_t At = Keys.size();
        // Most keys fit in about twice the text's length; ICU says how much a longer one needs.
        std::size_t Room = 16 + 2 * std::size_t(S.size());
        Keys.resize(At + Room);
        auto Size = std::size_t(ucol_getSortKey(FCollator, Text, Length, reinterpret_cast<uint8_t *>(Keys.data() + At),
                                                std::int32_t(Room)));
        // The returned size counts the closing zero and is the full need even when the room was
        // too small. Ten characters get 36 bytes; a key of 50 makes the second call with exactly
        // 50.
        if (Size > Room) {
            Keys.resize(At + Size);
            Size = std::size_t(ucol_getSortKey(FCollator, Text, Length, reinterpret_cast<uint8_t *>(Keys.data() + At),
                                               std::int32_t(Size)));
        }
        Keys.resize(At + Size);
        // A size of 0 means ICU made no key; the lone zero keeps the rule that a key ends with
        // one.
        if (Size == 0)
            Keys.push_back('\0');
    }

private:
    UCollator *FCollator = nullptr;
};

} // namespace

int UserLocaleCompareStr(const QString &A, const QString &B)
{
    return UserCollator().compare(A, B);
}

QCollatorSortKey UserLocaleSortKey(const QString &S)
{
    return UserCollator().sortKey(S);
}

void AppendUserLocaleSortKey(QStringView S, std::string &Keys)
{
    thread_local const TRawCollator Collator;
    Collator.Append(S, Keys);
}

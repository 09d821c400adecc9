// Build-time generator of a program's or library's version block (VS_VERSIONINFO layout: fixed
// block, one string table, one translation). It writes a C++ source that places the bytes in the
// ELF section ".zpversion", where the version-information reader finds them.
//
//   zpversiongen --output FILE --symbol NAME --file-version 29.0.0.0 --product-version 29.0.0.0
//                --file-type 1|2 --flags N --translation 0405:04E2 [--string Key=Value]...
//
// The file is rewritten only when its text changes, so an unchanged version recompiles nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void Fail(const std::string &Text)
{
    std::fprintf(stderr, "zpversiongen: %s\n", Text.c_str());
    std::exit(1);
}

void Put16(Bytes &B, std::uint32_t V)
{
    B.push_back(std::uint8_t(V & 0xFF));
    B.push_back(std::uint8_t((V >> 8) & 0xFF));
}

void Put32(Bytes &B, std::uint32_t V)
{
    Put16(B, V & 0xFFFF);
    Put16(B, V >> 16);
}

void Pad4(Bytes &B)
{
    while (B.size() % 4)
        B.push_back(0);
}

// UTF-8 to UTF-16 code units; an invalid sequence is an error, not a silent "?".
std::u16string Utf16(const std::string &S)
{
    std::u16string Out;
    for (std::size_t i = 0; i < S.size();) {
        const std::uint8_t C = std::uint8_t(S[i]);
        std::uint32_t Cp = 0;
        int More = 0;
        if (C < 0x80) {
            Cp = C;
        } else if ((C & 0xE0) == 0xC0) {
            Cp = C & 0x1F;
            More = 1;
        } else if ((C & 0xF0) == 0xE0) {
            Cp = C & 0x0F;
            More = 2;
        } else if ((C & 0xF8) == 0xF0) {
            Cp = C & 0x07;
            More = 3;
        } else {
            Fail("invalid UTF-8 in \"" + S + "\"");
        }
        if (More && i + More >= S.size())
            Fail("truncated UTF-8 in \"" + S + "\"");
        for (int k = 1; k <= More; ++k) {
            const std::uint8_t N = std::uint8_t(S[i + k]);
            if ((N & 0xC0) != 0x80)
                Fail("invalid UTF-8 in \"" + S + "\"");
            Cp = (Cp << 6) | (N & 0x3F);
        }
        i += std::size_t(More) + 1;
        if (Cp >= 0x10000) {
            Cp -= 0x10000;
            Out.push_back(char16_t(0xD800 + (Cp >> 10)));
            Out.push_back(char16_t(0xDC00 + (Cp & 0x3FF)));
        } else {
            Out.push_back(char16_t(Cp));
        }
    }
    return Out;
}

Bytes Text(const std::string &S)
{
    Bytes B;
    for (char16_t C : Utf16(S))
        Put16(B, C);
    Put16(B, 0);
    return B;
}

// One node: length, value length (characters for text, bytes otherwise), type, key, padding,
// value, padding, children.
Bytes Node(const std::string &Key, const Bytes &Value, bool IsText, const std::vector<Bytes> &Children)
{
    Bytes B(6, 0);
    const Bytes K = Text(Key);
    B.insert(B.end(), K.begin(), K.end());
    Pad4(B);
    B.insert(B.end(), Value.begin(), Value.end());
    for (const Bytes &Child : Children) {
        Pad4(B);
        B.insert(B.end(), Child.begin(), Child.end());
    }
    if (B.size() > 0xFFFF)
        Fail("version block of " + std::to_string(B.size()) + " bytes is too long");
    const std::uint32_t ValueLength = IsText ? std::uint32_t(Value.size() / 2) : std::uint32_t(Value.size());
    B[0] = std::uint8_t(B.size() & 0xFF);
    B[1] = std::uint8_t(B.size() >> 8);
    B[2] = std::uint8_t(ValueLength & 0xFF);
    B[3] = std::uint8_t(ValueLength >> 8);
    B[4] = IsText ? 1 : 0;
    return B;
}

// "29.0.1" -> most and least significant halves of 29.0.1.0.
std::pair<std::uint32_t, std::uint32_t> Version(const std::string &S)
{
    std::uint32_t Parts[4] = {0, 0, 0, 0};
    std::stringstream In(S);
    std::string Part;
    int n = 0;
    while (std::getline(In, Part, '.')) {
        if (n == 4 || Part.empty() || Part.find_first_not_of("0123456789") != std::string::npos || Part.size() > 5)
            Fail("bad version \"" + S + "\"");
        const unsigned long V = std::stoul(Part);
        if (V > 0xFFFF)
            Fail("bad version \"" + S + "\"");
        Parts[n++] = std::uint32_t(V);
    }
    if (n == 0)
        Fail("bad version \"" + S + "\"");
    return {(Parts[0] << 16) | Parts[1], (Parts[2] << 16) | Parts[3]};
}

std::uint32_t Hex16(const std::string &S)
{
    if (S.size() != 4 || S.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Fail("bad translation part \"" + S + "\"");
    return std::uint32_t(std::stoul(S, nullptr, 16));
}

} // namespace

int main(int argc, char **argv)
{
    std::string Output, Symbol = "zpVersionInfoBlock", FileVersion, ProductVersion, Translation = "0405:04E2";
    std::uint32_t FileType = 1, Flags = 0;
    std::vector<std::pair<std::string, std::string>> Strings;
    for (int i = 1; i < argc; ++i) {
        const std::string Arg = argv[i];
        if (i + 1 >= argc)
            Fail("missing value after " + Arg);
        const std::string Value = argv[++i];
        if (Arg == "--output")
            Output = Value;
        else if (Arg == "--symbol")
            Symbol = Value;
        else if (Arg == "--file-version")
            FileVersion = Value;
        else if (Arg == "--product-version")
            ProductVersion = Value;
        else if (Arg == "--file-type")
            FileType = std::uint32_t(std::stoul(Value));
        else if (Arg == "--flags")
            Flags = std::uint32_t(std::stoul(Value, nullptr, 0));
        else if (Arg == "--translation")
            Translation = Value;
        else if (Arg == "--string") {
            const auto Eq = Value.find('=');
            if (Eq == std::string::npos || Eq == 0)
                Fail("bad string \"" + Value + "\"");
            Strings.emplace_back(Value.substr(0, Eq), Value.substr(Eq + 1));
        } else
            Fail("unknown option " + Arg);
    }
    if (Output.empty() || FileVersion.empty())
        Fail("--output and --file-version are required");
    if (ProductVersion.empty())
        ProductVersion = FileVersion;
    if (Translation.size() != 9 || Translation[4] != ':')
        Fail("bad translation \"" + Translation + "\"");
    const std::uint32_t Language = Hex16(Translation.substr(0, 4));
    const std::uint32_t CodePage = Hex16(Translation.substr(5, 4));

    const auto [FileMS, FileLS] = Version(FileVersion);
    const auto [ProductMS, ProductLS] = Version(ProductVersion);
    Bytes Fixed;
    Put32(Fixed, 0xFEEF04BD); // signature
    Put32(Fixed, 0x00010000); // structure version 1.0
    Put32(Fixed, FileMS);
    Put32(Fixed, FileLS);
    Put32(Fixed, ProductMS);
    Put32(Fixed, ProductLS);
    Put32(Fixed, 0x3F); // every flag bit is meaningful
    Put32(Fixed, Flags & 0x3F);
    Put32(Fixed, 0); // target system: none of the Windows ones
    Put32(Fixed, FileType);
    Put32(Fixed, 0); // subtype
    Put32(Fixed, 0); // date, high
    Put32(Fixed, 0); // date, low

    std::vector<Bytes> StringNodes;
    for (const auto &[Key, Value] : Strings)
        StringNodes.push_back(Node(Key, Text(Value), true, {}));
    char TableKey[9];
    std::snprintf(TableKey, sizeof TableKey, "%04X%04X", unsigned(Language), unsigned(CodePage));
    const Bytes Table = Node(TableKey, {}, true, StringNodes);
    const Bytes StringFileInfo = Node("StringFileInfo", {}, true, {Table});
    Bytes TranslationValue;
    Put16(TranslationValue, Language);
    Put16(TranslationValue, CodePage);
    const Bytes Var = Node("Translation", TranslationValue, false, {});
    const Bytes VarFileInfo = Node("VarFileInfo", {}, true, {Var});
    const Bytes Root = Node("VS_VERSION_INFO", Fixed, false, {StringFileInfo, VarFileInfo});

    std::ostringstream Src;
    Src << "// Generated by zpversiongen at build time; do not edit.\n"
        << "__attribute__((section(\".zpversion\"), used, aligned(4)))\n"
        << "static const unsigned char " << Symbol << "[" << Root.size() << "] = {";
    for (std::size_t i = 0; i < Root.size(); ++i) {
        if (i % 16 == 0)
            Src << "\n   ";
        char Hex[8];
        std::snprintf(Hex, sizeof Hex, " 0x%02x,", unsigned(Root[i]));
        Src << Hex;
    }
    Src << "\n};\n";

    const std::string NewText = Src.str();
    std::ifstream Old(Output, std::ios::binary);
    if (Old) {
        const std::string OldText((std::istreambuf_iterator<char>(Old)), std::istreambuf_iterator<char>());
        if (OldText == NewText)
            return 0;
    }
    Old.close();
    // Written beside the target and renamed over it, so a failed run leaves no half file.
    const std::string Temp = Output + ".tmp";
    {
        std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
        Out << NewText;
        if (!Out.flush())
            Fail("cannot write " + Temp);
    }
    if (std::rename(Temp.c_str(), Output.c_str()) != 0)
        Fail("cannot rename " + Temp + " to " + Output);
    return 0;
}

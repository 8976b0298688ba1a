// vibrel.exe's resources read back from the built file, as Windows reads
// them: the icon group with its PNG images, the version resource, the
// manifest and the installer kind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/win32_windows.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// A file that cannot be opened gives an empty vector, not an error, so the caller checks the size
// before it indexes.
Bytes read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian, built byte by byte so that the address needs no alignment: B0 04 reads as 0x04B0.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
  return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16;
}

class ExecutableResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped for its resources alone: none of the program's code runs.
    module_ = ::LoadLibraryExA(VIBREL_EXE, nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << VIBREL_EXE;
  }
  void TearDown() override {
    // TearDown runs even when SetUp's assertion failed, and the module is null then.
    if (module_) ::FreeLibrary(module_);
  }
  // The resource in United States English, or nothing.
  std::span<const std::uint8_t> resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = ::FindResourceExW(module_, type, name, kEnglishUs);
    if (!found) return {};
    // The span points into the mapped module: there is nothing to free, but it is dead once
    // TearDown unloads the module.
    const void* data = ::LockResource(::LoadResource(module_, found));
    return {static_cast<const std::uint8_t*>(data), ::SizeofResource(module_, found)};
  }
  HMODULE module_ = nullptr;
};

TEST_F(ExecutableResources, IconGroup32512HoldsTheSixPngImagesOfTheIconFile) {
  const Bytes ico = read_file(VIBREL_ICON_FILE);
  ASSERT_GE(ico.size(), 6u);
  const std::uint16_t count = u16(&ico[4]);
  ASSERT_EQ(count, 6);

  auto group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(32512));
  // A 6-byte header, then 14 bytes for each image: 6 + 14 * 6 = 90.
  ASSERT_EQ(group.size(), 6u + 14u * count);
  EXPECT_EQ(u16(&group[0]), 0);
  EXPECT_EQ(u16(&group[2]), 1);
  ASSERT_EQ(u16(&group[4]), count);
  const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 256};
  for (std::uint16_t i = 0; i < count; ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    const std::uint8_t* entry = &group[6 + 14 * i];
    // The file's entries are 16 bytes, ending in a 4-byte offset where the group's end in a 2-byte
    // resource id. The second image's entry is thus at 22 here and at 20 in the group.
    const std::uint8_t* file_entry = &ico[6 + 16 * i];
    // One byte cannot hold 256, so the format writes that size as 0.
    EXPECT_EQ(entry[0], sizes[i] == 256 ? 0 : sizes[i]) << "width byte";
    EXPECT_EQ(entry[1], sizes[i] == 256 ? 0 : sizes[i]) << "height byte";
    EXPECT_EQ(u16(entry + 4), 1) << "planes";
    EXPECT_EQ(u16(entry + 6), 32) << "bits per pixel";
    const std::uint16_t id = u16(entry + 12);
    EXPECT_EQ(id, i + 1);
    auto image = resource(RT_ICON, MAKEINTRESOURCEW(id));
    EXPECT_EQ(u32(entry + 8), image.size());
    const Bytes expected(ico.begin() + u32(file_entry + 12),
                         ico.begin() + u32(file_entry + 12) + u32(file_entry + 8));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.begin(), expected.end()))
        << "the image is the icon file's, byte for byte";
    // An 8-bit RGBA PNG of the declared size.
    ASSERT_GE(image.size(), 26u);
    // The signature takes 8 bytes and the first chunk's length and type 8 more, so width starts at
    // 16 and height at 20. The colour type at 25 is the last byte read, hence the 26 required
    // above.
    EXPECT_EQ(std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    // PNG stores its numbers big-endian, so u32 would not do: 00 00 01 00 is 256 here.
    auto be32 = [&](std::size_t at) {
      return std::uint32_t(image[at]) << 24 | image[at + 1] << 16 | image[at + 2] << 8 |
             image[at + 3];
    };
    EXPECT_EQ(be32(16), sizes[i]);
    EXPECT_EQ(be32(20), sizes[i]);
    EXPECT_EQ(image[24], 8) << "bit depth";
    EXPECT_EQ(image[25], 6) << "colour type RGBA";
  }
  // The window system picks an image of the group for a requested size.
  HICON icon =
      static_cast<HICON>(::LoadImageW(module_, MAKEINTRESOURCEW(32512), IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr);
  // Loaded without LR_SHARED, the icon belongs to this test.
  if (icon) ::DestroyIcon(icon);
}

// One node of a version resource: key, value and children.
struct VersionNode {
  std::wstring key;
  Bytes value;
  // 1 means text, whose value length counts 16-bit units; otherwise the length counts bytes.
  std::uint16_t type = 0;
  std::vector<VersionNode> children;
};

// Reads a 6-byte header (length, value length, type), the zero-terminated key, the value, then the
// children by recursion until the node's length is used up. Offsets count from the node's own
// start; children start on multiples of 4, so the padding comes out the same at each depth. The
// data must hold at least the header.
VersionNode parse_version_node(const std::uint8_t* data, std::size_t size) {
  VersionNode node;
  const std::size_t length = std::min<std::size_t>(u16(data), size);
  const std::uint16_t value_length = u16(data + 2);
  node.type = u16(data + 4);
  std::size_t at = 6;
  while (at + 1 < length && u16(data + at) != 0) {
    node.key += static_cast<wchar_t>(u16(data + at));
    at += 2;
  }
  // Steps over the key's terminator, then rounds up to a multiple of 4: VS_VERSION_INFO has 15
  // characters, so its terminator is at 36 and its value at 40.
  at = (at + 2 + 3) & ~std::size_t{3};
  const std::size_t value_bytes = node.type == 1 ? value_length * 2u : value_length;
  // Both ends are held within the node, so a value length that is too large gives a shorter value
  // instead of a read past the end.
  node.value.assign(data + std::min(at, length), data + std::min(at + value_bytes, length));
  at = (at + value_bytes + 3) & ~std::size_t{3};
  while (at + 6 <= length) {
    const std::size_t child_length = u16(data + at);
    // A zero length would leave the offset where it is and the loop would not end.
    if (child_length == 0) break;
    node.children.push_back(parse_version_node(data + at, length - at));
    // A child's length leaves out the padding after it: one of 70 bytes at 92 ends at 162, and the
    // next starts at 164.
    at = (at + child_length + 3) & ~std::size_t{3};
  }
  return node;
}

// Stops at the first zero, so it does not matter whether the value's length counts the terminator.
std::wstring string_value(const VersionNode& node) {
  std::wstring out;
  for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
    wchar_t c = static_cast<wchar_t>(u16(&node.value[i]));
    if (c == 0) break;
    out += c;
  }
  return out;
}

TEST_F(ExecutableResources, VersionResourceSaysOneZeroZeroInItsFixedPartAndFiveStrings) {
  auto raw = resource(RT_VERSION, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(raw.empty());
  VersionNode root = parse_version_node(raw.data(), raw.size());
  EXPECT_EQ(root.key, L"VS_VERSION_INFO");
  ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  // Copied out because the byte vector promises no alignment for the structure.
  std::memcpy(&fixed, root.value.data(), sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // The high word is the major number and the low word the minor: 1.0, with the last two parts in
  // the LS field.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, 0x40004u);
  EXPECT_EQ(fixed.dwFileType, 1u);
  EXPECT_EQ(fixed.dwFileSubtype, 0u);
  EXPECT_EQ(fixed.dwFileDateMS, 0u);
  EXPECT_EQ(fixed.dwFileDateLS, 0u);

  std::map<std::wstring, std::map<std::wstring, std::wstring>> tables;
  Bytes translation;
  for (const auto& block : root.children) {
    if (block.key == L"StringFileInfo") {
      for (const auto& table : block.children) {
        for (const auto& entry : table.children) tables[table.key][entry.key] = string_value(entry);
      }
    } else if (block.key == L"VarFileInfo") {
      ASSERT_EQ(block.children.size(), 1u);
      EXPECT_EQ(block.children[0].key, L"Translation");
      translation = block.children[0].value;
    }
  }
  // Whole maps are compared, so an additional table or string fails as much as a missing one.
  const std::map<std::wstring, std::map<std::wstring, std::wstring>> expected{
      {L"000004b0",
       {{L"CompanyName", L"Vibrel"},
        {L"FileDescription", L"Vibrel"},
        {L"FileVersion", L"1.0.0"},
        {L"ProductName", L"Vibrel"},
        {L"ProductVersion", L"1.0.0"}}}};
  EXPECT_EQ(tables, expected);
  // Two little-endian words, language 0x0000 and code page 0x04B0: the same pair that the string
  // table's key 000004b0 spells, by which readers find the table.
  EXPECT_EQ(translation, (Bytes{0x00, 0x00, 0xB0, 0x04}));

  // And as Windows' own version functions read it.
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeA(VIBREL_EXE, &handle);
  ASSERT_GT(size, 0u);
  Bytes info(size);
  ASSERT_TRUE(::GetFileVersionInfoA(VIBREL_EXE, 0, size, info.data()));
  // Will point into info, so it is good only as long as that buffer.
  wchar_t* product = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\000004b0\\ProductVersion",
                               reinterpret_cast<void**>(&product), &length));
  EXPECT_EQ(std::wstring(product), L"1.0.0");
}

TEST_F(ExecutableResources, ManifestAsksForCommonControlsSixAndNothingElse) {
  auto raw = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const std::string manifest(raw.begin(), raw.end());
  ASSERT_FALSE(manifest.empty());
  auto count = [&](const std::string& needle) {
    std::size_t n = 0;
    for (auto at = manifest.find(needle); at != std::string::npos;
         at = manifest.find(needle, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("<dependency>"), 1u);
  // A single identity, so the attributes counted below must all be those of the dependency.
  EXPECT_EQ(count("<assemblyIdentity "), 1u);
  for (const char* attribute :
       {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
        "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
    EXPECT_EQ(count(attribute), 1u) << attribute;
  }
  for (const char* absent : {"dpiAware", "dpiAwareness", "trustInfo", "requestedExecutionLevel"}) {
    EXPECT_EQ(count(absent), 0u) << absent;
  }
}

TEST_F(ExecutableResources, InstallerKindIsNsis) {
  // The bytes are compared whole: a terminating zero in the resource would fail this.
  auto kind = resource(RT_RCDATA, L"VIBREL_INSTALLER_KIND");
  EXPECT_EQ(std::string(kind.begin(), kind.end()), "nsis");
}

TEST_F(ExecutableResources, EveryResourceIsUnitedStatesEnglish) {
  // Filled by three nested enumerations: types, names of a type, languages of a name. The
  // callbacks are plain function pointers and cannot capture, so the vector's address travels
  // through each as the LONG_PTR argument.
  std::vector<std::pair<std::wstring, WORD>> languages;
  ::EnumResourceTypesW(
      module_,
      [](HMODULE module, LPWSTR type, LONG_PTR out) -> BOOL {
        ::EnumResourceNamesW(
            module, type,
            [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR out) -> BOOL {
              ::EnumResourceLanguagesW(
                  module, type, name,
                  [](HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR out) -> BOOL {
                    // A type or name is either a small integer carried in the pointer or a real
                    // string; reading the integer as a string would crash. The first icon image
                    // becomes 3/1, the installer kind 10/VIBREL_INSTALLER_KIND.
                    std::wstring what = IS_INTRESOURCE(type)
                                            ? std::to_wstring(reinterpret_cast<ULONG_PTR>(type))
                                            : std::wstring(type);
                    what += L"/";
                    what += IS_INTRESOURCE(name)
                                ? std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                : std::wstring(name);
                    reinterpret_cast<std::vector<std::pair<std::wstring, WORD>>*>(out)
                        ->emplace_back(what, language);
                    return TRUE;
                  },
                  out);
              return TRUE;
            },
            out);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&languages));
  // Also keeps the loop below from passing on an empty list.
  EXPECT_EQ(languages.size(), 10u) << "6 images, their group, version, manifest, installer kind";
  for (const auto& [what, language] : languages) {
    EXPECT_EQ(language, kEnglishUs) << std::string(what.begin(), what.end());
  }
}

}  // namespace

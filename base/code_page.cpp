/*
 * Keeps the system code page as one process-wide setting and converts text through iconv. The
 * lead-byte table is built lazily, on the first isLeadByte or codePageInfoAvailable call after the
 * name changes. The UTF-8 conversions open a fresh converter on each call. decodeCodePage and
 * encodeCodePageUnits turn bytes into 16-bit units and back using only the lead-byte table.
 */
#include "base/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace lumora {
namespace {

struct CodePageState {
  std::string name = kDefaultSystemCodePage;
  bool built = false;
  bool available = false;
  // Indexed by byte value. Entries below 0x80 are never probed and stay false, so an ASCII byte
  // never starts a double-byte character.
  std::array<bool, 256> lead{};
};

CodePageState& state() {
  static CodePageState s;
  return s;
}

// A byte is a lead byte when iconv, given it alone, reports an incomplete
// multi-byte sequence rather than converting or rejecting it.
void buildLeadTable(CodePageState& s) {
  s.lead.fill(false);
  s.built = true;
  iconv_t cd = iconv_open("UTF-16LE", s.name.c_str());
  s.available = cd != reinterpret_cast<iconv_t>(-1);
  if (!s.available) return;
  for (int b = 0x80; b < 0x100; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // Resets the converter's shift state, so each probe starts fresh and does not depend on the
    // byte tried before it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    s.lead[b] = r == static_cast<size_t>(-1) && errno == EINVAL;
  }
  iconv_close(cd);
}

CodePageState& builtState() {
  CodePageState& s = state();
  if (!s.built) buildLeadTable(s);
  return s;
}

std::string convert(std::string_view bytes, const char* to, const char* from, char replacement) {
  std::string result;
  iconv_t cd = iconv_open(to, from);
  // A character set iconv does not know leaves the bytes unchanged instead of failing.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  std::string input(bytes);
  char* inp = input.data();
  size_t inLeft = input.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outp = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    result.append(buffer, outp - buffer);
    // E2BIG only means the 256-byte buffer filled up. Its contents are already appended, and the
    // loop goes on from where iconv stopped.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // Skip one undecodable byte (or an incomplete tail) and mark it.
      result.push_back(replacement);
      ++inp;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return result;
}

}  // namespace

void setSystemCodePage(std::string_view name) {
  CodePageState& s = state();
  s.name = std::string(name);
  s.built = false;
}

const std::string& systemCodePage() { return state().name; }

bool isLeadByte(uint8_t b) { return builtState().lead[b]; }

bool codePageInfoAvailable() { return builtState().available; }

std::string codePageToUtf8(std::string_view bytes) {
  return convert(bytes, "UTF-8", state().name.c_str(), '?');
}

std::string utf8ToCodePage(std::string_view utf8) {
  return convert(utf8, state().name.c_str(), "UTF-8", '?');
}

std::u16string decodeCodePage(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (isLeadByte(b)) {
      if (i + 1 == bytes.size()) break;  // a lead byte with no trail is dropped
      // For example, lead 0x82 followed by trail 0xA0 gives the unit 0x82A0.
      units.push_back(static_cast<char16_t>(b * 256 + static_cast<uint8_t>(bytes[++i])));
    } else {
      units.push_back(b);
    }
  }
  return units;
}

std::string encodeCodePageUnits(const std::u16string& units) {
  std::string out;
  out.reserve(units.size());
  for (char16_t u : units) {
    // A unit above 0xFF came from a lead and trail pair, so its high byte goes first: 0x82A0 gives
    // back 0x82 then 0xA0.
    if (u > 0xFF) out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
  }
  return out;
}

}  // namespace lumora

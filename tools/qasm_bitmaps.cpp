// Bitmap statements.
#include "tools/qasm_builder.h"

namespace lumora::kit {

std::vector<uint8_t> QasmBuilder::losslessBody(QasmArgs& args, bool) { args.fail("bitmaps are not supported yet"); }
std::vector<uint8_t> QasmBuilder::lossless(QasmArgs& args, const QasmStatement&) { return losslessBody(args, false); }
std::vector<uint8_t> QasmBuilder::lossless2(QasmArgs& args, const QasmStatement&) { return losslessBody(args, true); }
std::vector<uint8_t> QasmBuilder::jpegTables(QasmArgs& args, const QasmStatement&) { return losslessBody(args, true); }
std::vector<uint8_t> QasmBuilder::jpegBits(QasmArgs& args, const QasmStatement&) { return losslessBody(args, true); }
std::vector<uint8_t> QasmBuilder::jpeg2(QasmArgs& args, const QasmStatement&) { return losslessBody(args, true); }
std::vector<uint8_t> QasmBuilder::jpeg3(QasmArgs& args, const QasmStatement&) { return losslessBody(args, true); }

}  // namespace lumora::kit

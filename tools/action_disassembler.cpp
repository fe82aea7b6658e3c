// The action disassembler. It first decodes the list into a tree of nodes
// (instructions, raw byte runs and blocks with their parts), then names the
// branch targets and prints.
//
// Every node lies on one chain: the records read one after another from
// offset 0 (A_END counted as a one-byte record), because a block's parts are
// simply the records that follow its header. So a block can be shown as a
// block exactly when each of its parts ends where a record of the chain
// starts, inside the enclosing part; that is one lookup per part, which keeps
// decoding linear whatever the nesting (trying nested decodes instead is
// exponential on chains of blocks that all overrun by one byte).
//
// Round-trip rule: a node is printed in instruction form only when that form
// assembles to exactly its bytes. Anything else (an unlisted code, a payload
// with trailing or missing bytes, a block whose size does not end on a record
// boundary inside its parent) becomes a raw `.bytes` node covering just that
// record, and decoding carries on after it. A branch gets a label when its
// target is where some printed line starts; otherwise it keeps its numeric
// offset.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "script/vm/action_payloads.h"
#include "script/vm/action_reader.h"
#include "tools/action_assembler.h"
#include "tools/action_syntax.h"

namespace lumora::kit {

namespace {

struct Node {
  enum Kind { Instruction, Raw, Block } kind = Raw;
  size_t offset = 0;
  size_t end = 0;  // where the next node starts: for a block, after its last part
  ActionRecord record;
  std::vector<std::vector<Node>> parts;  // block bodies; for A_TRY: try, then catch, then finally
};

using LabelLookup = std::map<size_t, std::string>;

class Disassembler {
 public:
  Disassembler(const uint8_t* data, size_t size, int version, const DisassemblyLimits& limits)
      : data_(data), size_(size), version_(version), limits_(limits) {}

  std::string run(int indent, size_t& consumed);

 private:
  // Top level: records up to A_END or the end of the buffer.
  void decodeTop(std::vector<Node>& nodes);
  // Block part: records that must end exactly at `limit`.
  bool decodePart(size_t start, size_t limit, int depth, std::vector<Node>& nodes);
  Node decodeRecord(const ActionRecord& record, size_t limit, int depth);
  bool decodeBlock(Node& node, size_t limit, int depth);

  std::optional<std::string> formatInstruction(const ActionRecord& record, const LabelLookup* labels) const;
  std::optional<std::string> formatPush(PayloadCursor& cursor) const;
  std::string blockHeader(const Node& node) const;

  void collect(const std::vector<Node>& nodes, std::set<size_t>& starts, std::vector<size_t>& targets) const;
  void print(const std::vector<Node>& nodes, int depth);
  void printRaw(size_t from, size_t to, int depth);
  void line(int depth, const std::string& text);
  void labelAt(size_t offset, int depth);

  void markChain();

  const uint8_t* data_;
  size_t size_;
  int version_;
  std::vector<bool> onChain_;  // offsets where a record of the chain starts
  DisassemblyLimits limits_;
  size_t topEnd_ = 0;     // offset of the final A_END, or the buffer size
  size_t consumed_ = 0;
  bool noEnd_ = false;
  int indent_ = 0;
  LabelLookup labels_;
  std::set<size_t> printedLabels_;
  std::string out_;
};

Node rawNode(size_t from, size_t to) {
  Node node;
  node.kind = Node::Raw;
  node.offset = from;
  node.end = to;
  return node;
}

bool isBlockPayload(ActionPayload payload) {
  return payload == ActionPayload::Function || payload == ActionPayload::Function2 ||
         payload == ActionPayload::With || payload == ActionPayload::Try;
}

void Disassembler::markChain() {
  onChain_.assign(size_ + 1, false);
  size_t offset = 0;
  for (;;) {
    onChain_[offset] = true;
    ActionRecord record;
    ActionStep step = readActionRecord(data_, size_, offset, record);
    if (step == ActionStep::Truncated || offset >= size_) return;
    offset = step == ActionStep::End ? offset + 1 : record.end();
  }
}

void Disassembler::decodeTop(std::vector<Node>& nodes) {
  size_t offset = 0;
  for (;;) {
    ActionRecord record;
    ActionStep step = readActionRecord(data_, size_, offset, record);
    if (step == ActionStep::End) {
      topEnd_ = offset;
      noEnd_ = offset >= size_;
      consumed_ = noEnd_ ? size_ : offset + 1;
      return;
    }
    if (step == ActionStep::Truncated) {
      nodes.push_back(rawNode(offset, size_));
      topEnd_ = consumed_ = size_;
      noEnd_ = true;
      return;
    }
    nodes.push_back(decodeRecord(record, size_, 0));
    offset = nodes.back().end;
  }
}

// The part's end is on the chain (checked by decodeBlock), so every record
// read here ends inside it.
bool Disassembler::decodePart(size_t start, size_t limit, int depth, std::vector<Node>& nodes) {
  size_t offset = start;
  while (offset < limit) {
    ActionRecord record;
    ActionStep step = readActionRecord(data_, limit, offset, record);
    if (step == ActionStep::Truncated) return false;
    if (step == ActionStep::End) {  // A_END inside a block is an ordinary record here
      record.code = A_END;
      record.payloadOffset = offset + 1;
      record.payloadSize = 0;
    }
    nodes.push_back(decodeRecord(record, limit, depth));
    offset = nodes.back().end;
  }
  return true;
}

Node Disassembler::decodeRecord(const ActionRecord& record, size_t limit, int depth) {
  Node node = rawNode(record.offset, record.end());
  node.record = record;
  const OpcodeInfo* info = opcodeInfo(record.code);
  if (info && isBlockPayload(info->payload)) {
    if (!decodeBlock(node, limit, depth)) node.parts.clear();
    else node.kind = Node::Block;
  } else if (formatInstruction(record, nullptr)) {
    node.kind = Node::Instruction;
  }
  return node;
}

bool Disassembler::decodeBlock(Node& node, size_t limit, int depth) {
  if (depth >= limits_.maxBlockDepth) return false;
  const ActionRecord& record = node.record;
  PayloadCursor cursor(data_, record);
  std::vector<size_t> sizes;
  switch (opcodePayload(record.code)) {
    case ActionPayload::Function:
    case ActionPayload::Function2: {
      FunctionHeader header;
      if (!readFunctionHeader(cursor, record.code == A_DEFINE_FUNCTION2, header) || !cursor.atEnd())
        return false;
      sizes = {header.bodySize};
      break;
    }
    case ActionPayload::With: {
      uint16_t size = cursor.u16();
      if (cursor.failed() || !cursor.atEnd()) return false;
      sizes = {size};
      break;
    }
    case ActionPayload::Try: {
      TryHeader header;
      if (!readTryHeader(cursor, header) || !cursor.atEnd()) return false;
      if (header.flags & ~(kTryHasCatch | kTryHasFinally | kTryCatchInRegister)) return false;
      if (!(header.flags & kTryHasCatch) && header.catchSize) return false;
      if (!(header.flags & kTryHasFinally) && header.finallySize) return false;
      sizes = {header.trySize};
      if (header.flags & kTryHasCatch) sizes.push_back(header.catchSize);
      if (header.flags & kTryHasFinally) sizes.push_back(header.finallySize);
      break;
    }
    default:
      return false;
  }
  size_t start = record.end();
  for (size_t size : sizes) {
    if (size > limit - start || !onChain_[start + size]) return false;
    start += size;
  }
  start = record.end();
  for (size_t size : sizes) {
    node.parts.emplace_back();
    if (!decodePart(start, start + size, depth + 1, node.parts.back())) return false;
    start += size;
  }
  node.end = start;
  return true;
}

std::optional<std::string> Disassembler::formatPush(PayloadCursor& cursor) const {
  std::string text;
  while (!cursor.atEnd()) {
    PushItem item;
    if (!readPushItem(cursor, item)) return std::nullopt;
    if (!text.empty()) text += ", ";
    char buffer[40];
    switch (item.type) {
      case kPushString: text += quoteBytes(item.string, version_); break;
      case kPushFloat:
        if (pushFloat(item) != pushFloat(item) && item.floatBits != canonicalNanFloatBits()) {
          std::snprintf(buffer, sizeof buffer, "float_bits 0x%08X", item.floatBits);
          text += buffer;
        } else {
          text += "float " + (pushFloat(item) != pushFloat(item) ? "nan" : formatFloat(pushFloat(item)));
        }
        break;
      case kPushNull: text += "null"; break;
      case kPushUndefined: text += "undefined"; break;
      case kPushRegister: text += "r" + std::to_string(item.index); break;
      case kPushBoolean:
        text += item.index == 0 ? "false" : item.index == 1 ? "true" : "bool " + std::to_string(item.index);
        break;
      case kPushDouble:
        if (pushDouble(item) != pushDouble(item) && item.doubleBits != canonicalNanDoubleBits()) {
          std::snprintf(buffer, sizeof buffer, "double_bits 0x%016llX",
                        static_cast<unsigned long long>(item.doubleBits));
          text += buffer;
        } else {
          text += "double " + (pushDouble(item) != pushDouble(item) ? "nan" : formatDouble(pushDouble(item)));
        }
        break;
      case kPushInteger: text += "int " + std::to_string(item.integer); break;
      case kPushConstant8: text += "pool8 " + std::to_string(item.index); break;
      case kPushConstant16: text += "pool16 " + std::to_string(item.index); break;
    }
  }
  return text;
}

std::string urlFlagWords(uint8_t flags) {
  std::string text;
  auto add = [&](const char* word) { text += text.empty() ? word : std::string(", ") + word; };
  if ((flags & 3) == kUrlMethodGet) add("get");
  if ((flags & 3) == kUrlMethodPost) add("post");
  if (flags & kUrlTargetIsClip) add("clip");
  if (flags & kUrlLoadVariables) add("variables");
  return text;
}

// The text of a non-block record, or nothing when no text gives back exactly
// its bytes. Without `labels`, branches keep numeric offsets (used to test
// whether the record decodes).
std::optional<std::string> Disassembler::formatInstruction(const ActionRecord& record,
                                                           const LabelLookup* labels) const {
  const OpcodeInfo* info = opcodeInfo(record.code);
  if (!info) return std::nullopt;
  std::string text = actionMnemonic(*info);
  PayloadCursor cursor(data_, record);
  auto operands = [&](const std::string& rest) -> std::optional<std::string> {
    if (cursor.failed() || !cursor.atEnd()) return std::nullopt;
    return rest.empty() ? text : text + " " + rest;
  };
  auto quote = [&](std::string_view s) { return quoteBytes(s, version_); };
  switch (info->payload) {
    case ActionPayload::None:
    case ActionPayload::Empty:
      return operands("");
    case ActionPayload::Frame:
      return operands(std::to_string(cursor.u16()));
    case ActionPayload::UrlAndTarget: {
      std::string url = quote(cursor.string());
      return operands(url + ", " + quote(cursor.string()));
    }
    case ActionPayload::Register:
      return operands("r" + std::to_string(cursor.u8()));
    case ActionPayload::ConstantPool: {
      uint16_t count = cursor.u16();
      std::string rest;
      for (uint32_t i = 0; i < count && !cursor.failed(); ++i)
        rest += (i ? ", " : "") + quote(cursor.string());
      return operands(rest);
    }
    case ActionPayload::Byte:
    case ActionPayload::Skip:
      return operands(std::to_string(cursor.u8()));
    case ActionPayload::FrameAndSkip: {
      std::string frame = std::to_string(cursor.u16());
      return operands(frame + ", " + std::to_string(cursor.u8()));
    }
    case ActionPayload::String:
      return operands(quote(cursor.string()));
    case ActionPayload::Push: {
      std::optional<std::string> items = formatPush(cursor);
      if (!items) return std::nullopt;
      return operands(*items);
    }
    case ActionPayload::Branch: {
      int16_t offset = cursor.s16();
      int64_t target = static_cast<int64_t>(record.end()) + offset;
      if (labels && target >= 0) {
        auto it = labels->find(static_cast<size_t>(target));
        if (it != labels->end()) return operands(it->second);
      }
      return operands(std::to_string(offset));
    }
    case ActionPayload::UrlFlags: {
      uint8_t flags = cursor.u8();
      // Words cover the methods the player knows; other low bits keep the number.
      bool wordy = (flags & 0x3F) <= kUrlMethodPost;
      return operands(wordy ? urlFlagWords(flags) : std::to_string(flags));
    }
    case ActionPayload::GotoFlags: {
      uint8_t flags = cursor.u8();
      if (flags & ~(kGotoPlay | kGotoSceneBias)) return std::nullopt;
      std::string rest = flags & kGotoPlay ? "play" : "";
      if (flags & kGotoSceneBias) rest += (rest.empty() ? "bias " : ", bias ") + std::to_string(cursor.u16());
      return operands(rest);
    }
    default:
      return std::nullopt;
  }
}

std::string Disassembler::blockHeader(const Node& node) const {
  const ActionRecord& record = node.record;
  PayloadCursor cursor(data_, record);
  const OpcodeInfo& info = *opcodeInfo(record.code);
  std::string text = actionMnemonic(info);
  auto quote = [&](std::string_view s) { return quoteBytes(s, version_); };
  switch (info.payload) {
    case ActionPayload::Function:
    case ActionPayload::Function2: {
      FunctionHeader header;
      readFunctionHeader(cursor, info.payload == ActionPayload::Function2, header);
      text += " " + quote(header.name);
      if (header.registerBased) {
        text += ", registers " + std::to_string(header.registerCount);
        if (header.flags)
          text += ", flags " + formatFlags(header.flags, kFunctionFlagWords, std::size(kFunctionFlagWords));
      }
      for (const FunctionParam& param : header.params) {
        text += ", " + quote(param.name);
        if (param.reg) text += " r" + std::to_string(param.reg);
      }
      break;
    }
    case ActionPayload::Try: {
      TryHeader header;
      readTryHeader(cursor, header);
      if (header.flags & kTryCatchInRegister)
        text += " r" + std::to_string(header.catchRegister);
      else if (!header.catchName.empty())
        text += " " + quote(header.catchName);
      break;
    }
    default:
      break;
  }
  return text + " {";
}

void Disassembler::collect(const std::vector<Node>& nodes, std::set<size_t>& starts,
                           std::vector<size_t>& targets) const {
  for (const Node& node : nodes) {
    starts.insert(node.offset);
    if (node.kind == Node::Instruction && opcodePayload(node.record.code) == ActionPayload::Branch) {
      PayloadCursor cursor(data_, node.record);
      int64_t target = static_cast<int64_t>(node.record.end()) + cursor.s16();
      if (target >= 0) targets.push_back(static_cast<size_t>(target));
    }
    for (const auto& part : node.parts) collect(part, starts, targets);
  }
}

void Disassembler::line(int depth, const std::string& text) {
  out_.append(static_cast<size_t>(indent_ + 2 * depth), ' ');
  out_ += text;
  out_ += '\n';
}

void Disassembler::labelAt(size_t offset, int depth) {
  auto it = labels_.find(offset);
  if (it == labels_.end() || !printedLabels_.insert(offset).second) return;
  line(depth, it->second + ":");
}

void Disassembler::printRaw(size_t from, size_t to, int depth) {
  constexpr size_t kBytesPerLine = 32;
  for (size_t at = from; at < to; at += kBytesPerLine) {
    std::string text = ".bytes";
    for (size_t i = at; i < std::min(to, at + kBytesPerLine); ++i) text += " " + hexByte(data_[i]);
    line(depth, text);
  }
}

void Disassembler::print(const std::vector<Node>& nodes, int depth) {
  for (const Node& node : nodes) {
    labelAt(node.offset, depth);
    switch (node.kind) {
      case Node::Instruction:
        line(depth, *formatInstruction(node.record, &labels_));
        break;
      case Node::Raw:
        printRaw(node.offset, node.end, depth);
        break;
      case Node::Block: {
        line(depth, blockHeader(node));
        print(node.parts[0], depth + 1);
        if (node.record.code == A_TRY) {
          uint8_t flags = data_[node.record.payloadOffset];
          size_t part = 1;
          if (flags & kTryHasCatch) {
            line(depth, "} catch {");
            print(node.parts[part++], depth + 1);
          }
          if (flags & kTryHasFinally) {
            line(depth, "} finally {");
            print(node.parts[part++], depth + 1);
          }
        }
        line(depth, "}");
        break;
      }
    }
  }
}

std::string Disassembler::run(int indent, size_t& consumed) {
  indent_ = indent;
  std::vector<Node> nodes;
  markChain();
  decodeTop(nodes);

  std::set<size_t> starts;
  std::vector<size_t> targets;
  collect(nodes, starts, targets);
  starts.insert(topEnd_);
  std::sort(targets.begin(), targets.end());
  int next = 1;
  for (size_t target : targets)
    if (starts.count(target) && !labels_.count(target)) labels_[target] = "L" + std::to_string(next++);

  print(nodes, 0);
  labelAt(topEnd_, 0);
  if (noEnd_) line(0, ".noend");
  consumed = consumed_;
  return out_;
}

}  // namespace

std::string disassembleActions(const uint8_t* data, size_t size, int version, int indent,
                               size_t& consumed, const DisassemblyLimits& limits) {
  return Disassembler(data, size, version, limits).run(indent, consumed);
}

std::string disassembleActions(const uint8_t* data, size_t size, int version, int indent,
                               size_t& consumed) {
  return disassembleActions(data, size, version, indent, consumed, DisassemblyLimits{});
}

}  // namespace lumora::kit

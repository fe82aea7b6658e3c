#pragma once
// The line and token layer of the .qasm text format. A statement is one
// line: a name, positional arguments and key=value options; a line ending in
// "{" opens a block that runs to its matching "}" line. Blocks are kept as
// line ranges so that action text can be handed on untouched. ";" starts a
// comment outside quoted strings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fixed.h"
#include "format/geometry_writer.h"

namespace lumora::kit {

// Thrown inside the assembler and caught at its entry points, which turn it
// into an error value.
struct QasmFailure {
  int line = 0;
  std::string reason;
};

struct QasmToken {
  std::string key;  // empty for a positional argument
  std::string value;
  bool quoted = false;
};

struct QasmStatement {
  int line = 0;  // 1-based source line
  std::vector<QasmToken> tokens;
  bool hasBlock = false;
  size_t blockBegin = 0, blockEnd = 0;  // line indexes of the block's inside
};

class QasmSource {
 public:
  QasmSource(std::string_view text, int firstLine);

  size_t lineCount() const { return lines_.size(); }
  int lineNumber(size_t index) const { return firstLine_ + static_cast<int>(index); }
  // Raw text of lines [begin, end), joined with newlines.
  std::string text(size_t begin, size_t end) const;

  // The statements of lines [begin, end), skipping blank and comment lines.
  std::vector<QasmStatement> statements(size_t begin, size_t end) const;

 private:
  std::vector<std::string> lines_;
  int firstLine_;
};

// Positional arguments and options of one statement, consumed by the
// handler; `finish` rejects whatever it did not use.
class QasmArgs {
 public:
  explicit QasmArgs(const QasmStatement& statement);

  int line() const { return line_; }
  const std::string& name() const { return name_; }
  size_t positionalCount() const { return positional_.size(); }

  // The next positional argument; fails with `what` when none is left.
  const QasmToken& next(const char* what);
  bool hasNext() const { return nextPositional_ < positional_.size(); }
  // Consumes a positional word such as "move" when it is present anywhere.
  bool flag(const char* word);
  // The value of option `key`, if given.
  std::optional<QasmToken> option(const char* key);

  void finish();
  [[noreturn]] void fail(const std::string& reason) const;

 private:
  int line_;
  std::string name_;
  std::vector<QasmToken> positional_;
  std::vector<bool> used_;
  size_t nextPositional_ = 0;
  std::vector<QasmToken> options_;
  std::vector<bool> optionUsed_;
};

// Value parsers; each fails with the line and a reason.
int64_t parseInteger(const QasmToken& token, int line, int64_t min, int64_t max);
// Twips, with an optional "px" suffix for whole pixels (20 twips).
int32_t parseTwips(const std::string& text, int line);
Fixed parseFixed(const std::string& text, int line);
// "#RRGGBB" or "#RRGGBBAA" (the "#" may be left out).
Rgba parseColor(const std::string& text, int line);
// Splits "a,b,c" into its parts.
std::vector<std::string> splitList(const std::string& text, char separator = ',');
// Hex bytes: pairs of digits, spaces allowed between pairs.
std::vector<uint8_t> parseHex(const std::string& text, int line);

}  // namespace lumora::kit

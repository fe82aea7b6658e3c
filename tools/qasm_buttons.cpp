// Button statements.
#include "tools/button_writer.h"
#include "tools/qasm_builder.h"

namespace lumora::kit {

namespace {

struct NamedBit {
  const char* name;
  uint32_t bit;
};

constexpr NamedBit kStates[] = {
    {"up", kButtonUp}, {"over", kButtonOver}, {"down", kButtonDown}, {"hit", kButtonHitTest}};

// The nine transitions fill bits 0x1 through 0x100, which is why `on` allows numbers up to 0x1FF
// and puts the key code above them.
constexpr NamedBit kTransitions[] = {
    {"idleToOverUp", 0x1},      {"overUpToIdle", 0x2},        {"overUpToOverDown", 0x4},
    {"overDownToOverUp", 0x8},  {"overDownToOutDown", 0x10},  {"outDownToOverDown", 0x20},
    {"outDownToIdle", 0x40},    {"idleToOverDown", 0x80},     {"overDownToIdle", 0x100},
};

template <size_t N>
uint32_t namedBits(QasmArgs& args, const NamedBit (&names)[N], uint32_t max) {
  uint32_t bits = 0;
  while (args.hasNext()) {
    // Reads one word per loop until the arguments run out, so the set of names must be the last
    // thing on the line.
    const QasmToken& t = args.next("name");
    uint32_t bit = 0;
    for (const NamedBit& n : names)
      if (t.value == n.name) bit = n.bit;
    // A bare number must lie in 1..max. For example, "idleToOverUp 4" gives 0x1 | 0x4 = 5.
    // Repeated names do no harm, since the bits are ORed.
    if (!bit) bit = static_cast<uint32_t>(parseInteger(t, args.line(), 1, max));
    bits |= bit;
  }
  return bits;
}

}  // namespace

std::vector<uint8_t> QasmBuilder::button(QasmArgs& args, const QasmStatement& s) {
  // One function serves both button and button2. second switches on the flags byte, record color
  // transforms and `on` conditions, and switches off the single actions block.
  bool second = args.name() == "button2";
  ButtonDefinition def;
  def.id = u16(args, "button id");
  if (second) {
    // flags= is read after menu, so an explicit flags value replaces the 1 that menu sets.
    if (args.flag("menu")) def.flags = 1;
    if (std::optional<QasmToken> f = args.option("flags"))
      def.flags = static_cast<uint8_t>(parseInteger(*f, args.line(), 0, 255));
  }
  bool haveActions = false;
  if (s.hasBlock) {
    for (const QasmStatement& st : source_.statements(s.blockBegin, s.blockEnd)) {
      QasmArgs a(st);
      if (a.name() == "record") {
        ButtonRecord r;
        // A missing id or layer becomes 0, and a missing matrix or color transform becomes a
        // default-built one.
        r.characterId = u16Option(a, "id").value_or(0);
        r.layer = u16Option(a, "layer").value_or(0);
        r.matrix = matrixOptions(a).value_or(EncodedMatrix{});
        if (second) r.colorTransform = cxformOptions(a, true).value_or(ColorTransform{});
        // The state names must come last on the line, because namedBits takes every remaining
        // token.
        r.states = static_cast<uint8_t>(namedBits(a, kStates, 255));
        if (!r.states) a.fail("a button record needs states (up over down hit)");
        // This check runs after the record is parsed, so a record placed after any condition or
        // actions block is rejected and all records stay ahead of the actions.
        if (!def.conditions.empty() || haveActions) a.fail("records come before the actions");
        def.records.push_back(r);
      } else if (!second && a.name() == "actions") {
        if (haveActions) a.fail("a button has one actions block");
        def.actions = actionBlock(st);
        haveActions = true;
      } else if (second && a.name() == "on") {
        ButtonCondition c;
        uint32_t bits = namedBits(a, kTransitions, 0x1FF);
        if (std::optional<QasmToken> key = a.option("key"))
          bits |= static_cast<uint32_t>(parseInteger(*key, a.line(), 1, 127)) << 9;
        if (!bits) a.fail("a condition needs transitions or key=CODE");
        c.conditions = static_cast<uint16_t>(bits);
        c.actions = actionBlock(st);
        def.conditions.push_back(std::move(c));
      } else {
        a.fail(second ? "expected record or on in button2" : "expected record or actions in button");
      }
      a.finish();
    }
  }
  if (second) {
    std::vector<uint8_t> body;
    std::string error;
    // writeButton2 reports failures in a string, and args.fail turns that string into a failure on
    // the button2 statement.
    if (!writeButton2(def, body, error)) args.fail(error);
    return body;
  }
  // With no actions block, the action list is the single byte 0.
  if (!haveActions) def.actions = {0};
  return writeButton(def);
}

std::vector<uint8_t> QasmBuilder::button2(QasmArgs& args, const QasmStatement& s) {
  return button(args, s);
}

std::vector<uint8_t> QasmBuilder::buttonSound(QasmArgs& args, const QasmStatement& s) {
  uint16_t id = u16(args, "button id");
  std::array<ButtonSoundSlot, 4> slots;
  size_t count = 0;
  if (s.hasBlock) {
    for (const QasmStatement& st : source_.statements(s.blockBegin, s.blockEnd)) {
      QasmArgs a(st);
      if (a.name() != "sound") a.fail("expected sound SOUND_ID ...");
      // Checked before the slot is taken, so the fifth sound line fails instead of writing past
      // the array.
      if (count == 4) a.fail("a button has four sound slots");
      ButtonSoundSlot& slot = slots[count++];
      slot.soundId = u16(a, "sound id");
      SoundInfo& info = slot.info;
      info = soundInfoOptions(a);
      // Sound id 0 marks an empty slot. Any option given with it is rejected, so an empty slot
      // carries only default info.
      if (!slot.soundId && (info.stop || info.noMultiple || info.inPoint || info.outPoint ||
                            info.loops || info.envelope))
        a.fail("sound 0 is an empty slot and takes no options");
      a.finish();
    }
  }
  // The slots are positional, so exactly four lines are required. An empty or missing block fails
  // here.
  if (count != 4) args.fail("button_sound needs four sound lines (sound 0 for an empty slot)");
  return writeButtonSound(id, slots);
}

std::vector<uint8_t> QasmBuilder::buttonCxform(QasmArgs& args, const QasmStatement& s) {
  uint16_t id = u16(args, "button id");
  std::vector<ColorTransform> records;
  if (s.hasBlock) {
    for (const QasmStatement& st : source_.statements(s.blockBegin, s.blockEnd)) {
      QasmArgs a(st);
      if (a.name() != "cxform") a.fail("expected cxform [mul=R,G,B] [add=R,G,B]");
      // Colors here take no alpha component. A cxform line with no options adds a default
      // transform, and with no block the record list stays empty.
      records.push_back(cxformOptions(a, false).value_or(ColorTransform{}));
      a.finish();
    }
  }
  return writeButtonCxform(id, records);
}

}  // namespace lumora::kit

#pragma once
// What the edit text fields of a player report to its scripts and ask of
// them: a field was made, the user changed its text, it scrolled, focus
// came or went, a link was followed; and the variable a field is bound to,
// read and written as text. The text layer knows nothing of script objects;
// the scripts' side (bindings/text/script_text_fields.h) implements this and
// TextFields::setScripts plugs it in. The defaults report nothing and bind
// no variable, so fields without scripts are plain text boxes.
#include <string>

namespace lumora {

struct Instance;
class TextField;
class TextFields;

class TextFieldScripts {
 public:
  virtual ~TextFieldScripts() = default;

  // The fields start reporting here (`fields`), or stop (null).
  virtual void attached(TextFields* fields) {}

  // A field was made for an edit text instance (its state is read).
  virtual void fieldMade(TextField& field) {}

  // Whether the timeline the field stands on has variables it can bind to.
  virtual bool bindsVariables(TextField& field) { return false; }
  // The value of the field's variable (`field.variable`) as text, read now;
  // empty when it is undefined.
  virtual std::u16string variableText(TextField& field) { return {}; }
  virtual void setVariableText(TextField& field, const std::u16string& text) {}

  // The user changed the text of a field bound to a variable, which holds
  // the new text: "<variable>_changed".
  virtual void variableChanged(TextField& field) {}
  // The user changed the field's text (version 6 and later): onChanged.
  virtual void textChanged(TextField& field) {}
  // Its scroll, maxscroll, hscroll or maxhscroll changed: onScroller.
  virtual void scrolled(TextField& field) {}
  // Keyboard focus left the field for `to`, or came to it from `from`
  // (either may be null or not a field).
  virtual void focusLost(Instance& field, Instance* to) {}
  virtual void focusGained(Instance& field, Instance* from) {}
  // A press on a linked character: its URL goes to `target` as getURL
  // sends it.
  virtual void linkFollowed(TextField& field, const std::string& url, const std::string& target) {}
};

}  // namespace lumora

#pragma once
// The scripts' side of the edit text fields: what a field reports becomes
// handler calls on its script object (onChanged, onScroller, onSetFocus,
// onKillFocus, "<variable>_changed"), a followed link a getURL request, and
// a bound field reads and writes its variable on the timeline it stands on.
// PlayerScripts owns one; a host plugs the fields in with
// TextFields::setScripts(&scripts.textFieldScripts()). The styleSheet
// property lives here too: a field reads its HTML with a sheet object.
#include <string>

#include "script/vm/script_value.h"
#include "text/text_field_scripts.h"

namespace lumora {

class ScriptObject;

class ScriptTextFields final : public TextFieldScripts {
 public:
  ScriptTextFields() = default;
  ~ScriptTextFields() override { detach(); }
  ScriptTextFields(const ScriptTextFields&) = delete;
  ScriptTextFields& operator=(const ScriptTextFields&) = delete;

  // The fields that report here, or null.
  TextFields* fields() const { return fields_; }
  // The attached fields stop reporting here.
  void detach();

  // TextFieldScripts
  void attached(TextFields* fields) override { fields_ = fields; }
  void fieldMade(TextField& field) override;
  bool bindsVariables(TextField& field) override;
  std::u16string variableText(TextField& field) override;
  void setVariableText(TextField& field, const std::u16string& text) override;
  void variableChanged(TextField& field) override;
  void textChanged(TextField& field) override;
  void scrolled(TextField& field) override;
  void focusLost(Instance& field, Instance* to) override;
  void focusGained(Instance& field, Instance* from) override;
  void linkFollowed(TextField& field, const std::string& url, const std::string& target) override;

 private:
  TextFields* fields_ = nullptr;
};

// The styleSheet property of a field: its sheet object, or undefined.
ScriptValue styleSheetOf(TextField& field);
// A sheet object, or anything else to remove the sheet; the field, one of
// `fields`, reads its content again.
void setStyleSheet(TextFields& fields, TextField& field, const ScriptValue& sheet);
// Fields using the sheet read their source text again.
void styleSheetChanged(TextFields& fields, ScriptObject* sheet);

// Adds the TextField properties to a field instance's script object
// (text_field_natives.cpp).
void addTextFieldProperties(TextField& field);

}  // namespace lumora

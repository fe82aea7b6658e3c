#pragma once
// The HTML subset of edit text fields: the reader that turns markup into a
// field's characters with their character and paragraph formats, and the
// writer that gives a range of a field back as markup.
#include <cstdint>
#include <string>

namespace lumora {

class TextField;

// Appends the markup to the field (normally emptied first), starting from
// the field's base character format and its paragraph format. Malformed
// markup never fails: what cannot be read is left out.
void readHtml(TextField& field, const std::u16string& markup);

// The characters from..to with their formats as markup.
std::u16string writeHtml(TextField& field, int32_t from, int32_t to);

}  // namespace lumora

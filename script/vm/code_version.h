#pragma once
// The version rules in force for the code that is running: the version of
// the movie that owns the code, and whether it is timeline or event code of a
// movie below version 5 (such code keeps the oldest rules: failed number
// conversions give 0, booleans print as 1 and 0, no prototype search).
namespace lumora {

struct CodeVersion {
  int version = 7;
  bool belowFive = false;  // version < 5 and not inside a function call

  static CodeVersion of(int version, bool inFunction = false) {
    return CodeVersion{version, version < 5 && !inFunction};
  }
};

}  // namespace lumora

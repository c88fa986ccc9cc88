#pragma once
// One key line of a layout script: "name=value" (form 0) or "name(arguments)" (form 1, a draw
// line, whose value starts with the parenthesis).
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Types.h"

class ZUF_Key {
 public:
  static constexpr BYTE kFormValue = 0;     // name=value
  static constexpr BYTE kFormFunction = 1;  // name(arguments)
  static constexpr int kMaxNameBytes = 64;   // CP932 bytes, the parser keeps names below this
  static constexpr int kMaxValueBytes = 512;

  // Draw kinds of a key.
  static constexpr BYTE kDrawNone = 0;  // a key of the "=" form
  static constexpr BYTE kDrawPicture = 1;
  static constexpr BYTE kDrawStrings = 2;
  static constexpr BYTE kDrawLine = 3;
  static constexpr BYTE kDrawOther = 4;

  // Name and value are kept within their CP932 limits (cut at a character boundary).
  ZUF_Key(BYTE form, std::string_view name, std::string_view value);
  virtual ~ZUF_Key() = default;

  BYTE GetForm() const { return m_form; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetValue() const { return m_value; }

  // 0 for the "=" form; for the "(" form 1 for exactly "DrawPicture", 2 for "DrawStrings", 3 for
  // "DrawLine" and 4 for any other name.
  BYTE GetDrawKind() const;

  // The key as one draw-line text: its name, then its value, the name cut to maxBytes CP932 bytes
  // and the value to the room that is left.
  std::string GetFunctionText(std::size_t maxBytes) const;

 private:
  BYTE m_form = kFormValue;
  std::string m_name;
  std::string m_value;
};

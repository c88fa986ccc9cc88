/*
 * Keeps one script key within its CP932 limits, sorts it by form and exact name, and joins it back
 * into one text.
 */
#include "sdk/ZUF_Key.h"

#include "sdk/SdkText.h"

ZUF_Key::ZUF_Key(BYTE form, std::string_view name, std::string_view value)
    : m_form(form),
      m_name(sdktext::Cut(name, kMaxNameBytes)),
      m_value(sdktext::Cut(value, kMaxValueBytes)) {}

BYTE ZUF_Key::GetDrawKind() const {
  if (m_form != kFormFunction) return kDrawNone;
  if (m_name == "DrawPicture") return kDrawPicture;
  if (m_name == "DrawStrings") return kDrawStrings;
  if (m_name == "DrawLine") return kDrawLine;
  return kDrawOther;
}

std::string ZUF_Key::GetFunctionText(std::size_t maxBytes) const {
  const std::string_view name = sdktext::Cut(m_name, maxBytes);
  std::string text(name);
  // The name is already cut to maxBytes, so this cannot go below 0; with 10 bytes "DrawLine"
  // leaves 2.
  text.append(sdktext::Cut(m_value, maxBytes - sdktext::Width(name)));
  return text;
}

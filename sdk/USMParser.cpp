/*
 * Answers a frame set's header values by fetching each one as text and converting it on the way
 * out. Output pointers may be null, which turns a call into a test for the key.
 */
#include "sdk/USMParser.h"

#include <algorithm>
#include <string>

#include "package/ResultCodes.h"
#include "sdk/SdkText.h"

namespace {

// Keeps a version number from wrapping in the byte: 300 gives 255, not 44, and -1 gives 0.
BYTE ToByte(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

}  // namespace

int USMParser::GetClassificationMajor(BYTE* major) const {
  std::string v;
  if (!GetHeaderValue("HdClassification", 10, &v)) return PKGERR_KEY_MISSING;
  if (major) *major = ToByte(ParseVersionMajor(v));
  return SDKERR_OK;
}

int USMParser::GetClassificationMinor(BYTE* minor) const {
  std::string v;
  if (!GetHeaderValue("HdClassification", 10, &v)) return PKGERR_KEY_MISSING;
  if (minor) *minor = ToByte(ParseVersionMinor(v));
  return SDKERR_OK;
}

int USMParser::GetCount(int* count) const {
  std::string v;
  if (!GetHeaderValue("HdCount", 19, &v)) return PKGERR_KEY_MISSING;
  if (count) *count = sdktext::DecimalValue(v);
  return SDKERR_OK;
}

int USMParser::GetFileName(int n, char* name) const {
  // Emptied before the lookup, so a negative n or a missing entry leaves an empty string behind.
  if (name) name[0] = '\0';
  std::string v;
  if (n < 0 || !GetValue("HEADER", "HdFilename", &v, kMaxFileNameBytes, n, true)) return PKGERR_KEY_MISSING;
  sdktext::CopyTo(v, kMaxFileNameBytes, name, kFileNameCapacity);
  return SDKERR_OK;
}

int USMParser::GetCapability(int* capability) const {
  std::string v;
  if (!GetHeaderValue("HdCapability", 255, &v)) return PKGERR_KEY_MISSING;
  if (capability) *capability = sdktext::DecimalValue(v);
  return SDKERR_OK;
}

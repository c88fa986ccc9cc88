#pragma once
// A picture of a layout: "DrawPicture("name", frame, left, top, right, bottom, rotation, fit,
// alignment)". Frame number 0 makes a fixed picture showing the named file; any other number an
// insert frame for the client's pictures (its named file is not used). A bottom of "N" gives an
// insert frame automatic height (bottom = top).
#include <string>

#include "sdk/SdkText.h"
#include "sdk/ZUFDrawObject.h"
#include "sdk/ZUFObjectInfo.h"

class ZUFPictureObject : public ZUFDrawObject {
 public:
  static constexpr int kMaxNameBytes = 128;  // a longer name is refused
  static constexpr std::size_t kNameCapacity = sdktext::Capacity(255);

  BYTE GetKind() const override { return kPicture; }
  // The name is resolved against the layout folder (LayoutFolder.h). 6001 for a missing quote,
  // a name of more than 128 CP932 bytes, a value that is not a whole number, a rotation outside
  // 0..4, a fit outside 0..2, an alignment outside 0..8, "N" on a fixed picture, or other than
  // eight values.
  int Parse(const char* text, int length) override;

  const ZUFPictureInfo& GetInfo() const { return m_info; }
  int GetFrameNumber() const { return m_info.frameNumber; }
  bool IsFixed() const { return m_fixed != 0; }
  bool IsInsertFrame() const { return m_fixed == 0; }
  bool IsFrameImage() const { return m_frameImage != 0; }
  bool HasAutoHeight() const { return m_autoHeight != 0; }
  // The name as written between the quotes of the script.
  const std::string& GetPictureName() const { return m_pictureName; }

  int GetInsertIndex() const { return m_insertIndex; }
  void SetInsertIndex(int index) { m_insertIndex = index; }

  const ZUFAttributes& GetScriptAttributes() const { return m_info.attributes; }
  const ZUFAttributes& GetClientAttributes() const { return m_clientAttributes; }
  void SetClientAttributes(const ZUFAttributes& a) { m_clientAttributes = a; }
  int GetClientValue() const { return m_clientValue; }
  void SetClientValue(int value) { m_clientValue = value; }

 private:
  void ParseFileName(std::string_view text, std::size_t* pos);
  void ParseValues(std::string_view text, std::size_t pos);

  int m_insertIndex = -1;
  ZUFPictureInfo m_info;
  ZUFAttributes m_clientAttributes;
  int m_clientValue = 0;
  BYTE m_autoHeight = 0;
  BYTE m_fixed = 0;
  BYTE m_frameImage = 0;
  std::string m_pictureName;
};

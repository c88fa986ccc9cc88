// Lays out every record the fuzz targets' field lists name, so that clang's -Wpadded reports
// each gap in them (record_gaps/check-gaps compares the report with gaps.txt). A record that
// gains a field list joins the list below.
#include <cstddef>

#include "ImageProcessing/EFFFile.h"
#include "Script/LayoutScriptHeader.h"
#include "Script/UDLScriptEntry.h"
#include "Script/UDOScript.h"
#include "Script/USMFile.h"
#include "Script/ZUFScript.h"
#include "Script/ZUFScriptEntry.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutClipboardStream.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "package/PackageDirectory.h"
#include "package/PackageFileCounts.h"
#include "package/PackageFileEntry.h"
#include "package/PackageSetInfo.h"
#include "package/PathBuffer.h"
#include "sdk/ImageMetadata.h"
#include "sdk/ZUFAttributes.h"
#include "sdk/ZUFLayoutHeader.h"
#include "sdk/ZUFObjectInfo.h"
#include "sdk/ZUFScaleRecord.h"

// The layout items and the hand-over script (listed through their members, ItemFields.h and
// fuzz_script), then the plain records.
extern const std::size_t kRecordSizes[];
const std::size_t kRecordSizes[] = {
    sizeof(CItem), sizeof(CLayoutItem), sizeof(CLineItem), sizeof(CStringItem), sizeof(CMacroStringItem),
    sizeof(CImageFrameItem), sizeof(CBackgroundImageFrameItem), sizeof(CInsertImageFrameItem), sizeof(CUDOScript),
    sizeof(LOGFONT), sizeof(RECT), sizeof(POINT), sizeof(SIZE), sizeof(PathBuffer), sizeof(LayoutClipboardCounts),
    sizeof(EffHeader), sizeof(EffThumbnailInfo), sizeof(MetadataSetting), sizeof(MetadataSettings),
    sizeof(ImageMetadata), sizeof(PrintCorrectionData), sizeof(UDLPictureRecord), sizeof(UDLLineRecord),
    sizeof(UDLStringsRecord), sizeof(UDLScriptEntry), sizeof(LayoutScriptHeader), sizeof(DSCScriptHeader),
    sizeof(ZUFPictureRecord), sizeof(ZUFLineRecord), sizeof(ZUFStringsRecord), sizeof(ZUFCharRecord),
    sizeof(ZUFScriptEntry), sizeof(USMHeader), sizeof(ZUFAttributes), sizeof(ZUFPictureInfo), sizeof(ZUFLineInfo),
    sizeof(ZUFStringInfo), sizeof(ZUFObjectInfo), sizeof(ZUFInsertFrame), sizeof(ZUFLayoutHeader),
    sizeof(ZUFScaleRecord), sizeof(PackageFileEntry), sizeof(PackageFileCounts), sizeof(PackageSetInfo),
    sizeof(package_format::Header), sizeof(package_format::DirectoryEntry), sizeof(package_format::Directory)};

/*
 * Defines the constructor and destructor where CImageFrameItem is complete, as destroying
 * m_pFormer requires.
 */
#include "layout/ChangeImageFrameUndoInfo.h"

#include "layout/ImageFrameItem.h"

IMPLEMENT_DYNAMIC(CChangeImageFrameUndoInfo, CUndoInfo)

CChangeImageFrameUndoInfo::CChangeImageFrameUndoInfo() = default;
CChangeImageFrameUndoInfo::~CChangeImageFrameUndoInfo() = default;

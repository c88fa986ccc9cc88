/*
 * Applies a drawn shape to the mask and keeps one step of undo. ApplyShape builds the shape,
 * combines it with the mask, then renders and repaints the changed part. Snapshot copies the mask
 * to the backup and has to run before a change, because Undo swaps the two buffers; a second Undo
 * therefore brings the change back.
 */
#include "picture/TransparencyPictureView.h"

#include <cstring>
#include <string>

#include <QGuiApplication>

#include "Script/LocalizeScript.h"
#include "ImageProcessing/PixelConvert.h"
#include "dialogs/HeldInput.h"
#include "foundation/MemoryBlock.h"
#include "layout/LayoutServices.h"
#include "picture/MaskComposition.h"
#include "picture/OutlineShape.h"
#include "picture/ProgressDialog.h"
#include "picture/RangeGeometry.h"
#include "platform/Geometry.h"

using rangeview::UnscaleUp;

// ---- the mask ------------------------------------------------------------------------------

void CTransparencyPictureView::DestroyProgress() {
  // Deleting null does nothing, so ApplyShape can call this on both of its paths, also when the
  // radius needed no dialog.
  delete m_pProgress;
  m_pProgress = nullptr;
}

void CTransparencyPictureView::DrainInput() {
  // Keys and mouse input that waited while the shape was applied were aimed at a view that did
  // not answer: they are dropped, everything else is delivered.
  DeliverWaitingEventsDroppingInput();
  // A dropped Shift release must not leave later rubber bands square.
  m_bSquare = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

int CTransparencyPictureView::ApplyShape(const RECT& rect) {
  const int zoom = m_scroll.GetZoom();
  if (!m_pMask) throw EID_FAILED;
  // The request gets the rectangle as it was drawn; only the area calculations below need ordered
  // edges.
  RECT normalized = rect;
  NormalizeRect(&normalized);
  const int r = m_nBlurRadius;
  try {
    if (r > 1) {
      m_pProgress = new CProgressDialog();
      if (!m_pProgress->Create(this)) throw EID_NO_RESOURCE;
      std::string text;
      CLocalizeScript script;
      if (!script.GetCaption(148, &text)) text.clear();
      m_pProgress->SetText(text);
    }
    LayoutServices* services = GetLayoutServices();
    const bool cameraSet = services && services->IsDSCFrame();
    maskcomposition::ShapeRequest request;
    request.tool = m_nTool;
    request.rect = rect;
    request.points = m_points;
    request.radius = r;
    request.level =
        maskcomposition::LevelValue(maskcomposition::LevelPercentage(cameraSet, m_nLevel, m_nMode));
    request.progressWindow = this;
    RECT changed{};
    {
      // The shape lives only in this inner scope, so it is gone before rendering and event
      // delivery begin.
      const maskcomposition::ShapeBuffer shape = maskcomposition::BuildShape(request);
      const RECT valid = maskcomposition::ValidPart(normalized, r, m_nWidth, m_nHeight);
      changed = maskcomposition::ChangedRect(normalized, r, m_nWidth, m_nHeight);
      maskcomposition::Combine(m_pMask, MaskStride(), m_nHeight, shape, valid, changed, m_nMode);
    }
    // An empty rectangle makes RenderRect draw everything, which it does below a zoom of 100 in
    // any case.
    Render(0, zoom >= 100 ? changed : RECT{});
    DrainInput();
    DestroyProgress();
    RECT client = m_scroll.PictureToClient(changed);
    // Below 100 several picture pixels share one client pixel, so the repainted area is widened to
    // take in neighbours touched by the change.
    if (zoom < 100) {
      const LONG grow = UnscaleUp(2, zoom);
      InflateRect(&client, grow, grow);
    }
    viewport()->repaint(QRect(client.left, client.top, RectWidth(client), RectHeight(client)));
  } catch (...) {
    // The back image is drawn again from whatever the mask now holds, and the dialog removed,
    // before the exception goes on to the caller.
    Render(0, RECT{});
    DestroyProgress();
    throw;
  }
  return 1;
}

int CTransparencyPictureView::Snapshot() {
  if (m_pMask && m_pBackup)
    std::memcpy(m_pBackup, m_pMask, static_cast<std::size_t>(MaskStride()) * m_nHeight);
  return 1;
}

int CTransparencyPictureView::SwapBackup() {
  if (!m_pMask || !m_pBackup) return 1;
  const std::size_t stride = static_cast<std::size_t>(MaskStride());
  // One spare row is enough to exchange the buffers row by row, without a third copy of the whole
  // mask.
  pixelconvert::PageBuffer row(static_cast<BYTE*>(AllocVirtualMemory(stride)));
  if (!row) throw EID_NO_RESOURCE;
  for (int y = 0; y < m_nHeight; ++y) {
    BYTE* a = m_pMask + stride * y;
    BYTE* b = m_pBackup + stride * y;
    std::memcpy(row.get(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.get(), stride);
  }
  return 1;
}

int CTransparencyPictureView::Undo() {
  SwapBackup();
  Render(0, RECT{});
  viewport()->repaint();
  return 1;
}

// ---- outline shapes -------------------------------------------------------------------------

int CTransparencyPictureView::DrawOutlineShape(int kind, CImage* image, int left, int top,
                                               int right, int bottom) {
  return DrawOutlinePolygon(kind, image, left, top, right, bottom);
}

#pragma once
// Thin owner-style wrappers of a device context and a region, in the manner the editor's code
// passes them around.
#include "platform/gdi/DeviceContext.h"

// Wraps a device context without owning it.
class CDC {
 public:
  CDC() = default;
  explicit CDC(HDC dc) : m_hDC(dc) {}
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  void Attach(HDC dc) { m_hDC = dc; }
  HDC Detach() {
    HDC dc = m_hDC;
    m_hDC = nullptr;
    return dc;
  }

  HDC m_hDC = nullptr;
};

// Owns a region.
class CRgn {
 public:
  CRgn() = default;
  CRgn(const CRgn&) = delete;
  CRgn& operator=(const CRgn&) = delete;
  ~CRgn() { DeleteObject(); }

  BOOL CreateRectRgn(int left, int top, int right, int bottom) {
    DeleteObject();
    m_hObject = ::CreateRectRgn(left, top, right, bottom);
    return m_hObject != nullptr;
  }
  BOOL CreateRectRgnIndirect(const RECT* r) {
    DeleteObject();
    m_hObject = ::CreateRectRgnIndirect(r);
    return m_hObject != nullptr;
  }
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(m_hObject, a ? a->m_hObject : nullptr, b ? b->m_hObject : nullptr, mode);
  }
  BOOL DeleteObject() {
    if (!m_hObject) return FALSE;
    ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return TRUE;
  }
  HRGN GetSafeHandle() const { return m_hObject; }
  operator HRGN() const { return m_hObject; }

  HRGN m_hObject = nullptr;
};

/*
 * Stores each thumbnail as picture, mask and the two combined; the combination is made once in
 * Add, so drawing a row does no work per pixel. One mutex guards the entries, and the getters
 * return copies that remain valid after RemoveAll.
 */
#include "dialogs/LayoutImageList.h"

namespace {

// Any red in the mask counts as white. The colour stays and only the alpha goes: 0xFF204060
// becomes 0x00204060. Both images must be the same size, which Add checks first.
QImage Transparent(const QImage& picture, const QImage& mask) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  const QImage m = mask.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* mrow = reinterpret_cast<const QRgb*>(m.constScanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if (qRed(mrow[x]) != 0) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 0);
  }
  return out;
}

}  // namespace

int CLayoutImageList::Add(QImage picture, QImage mask) {
  const QSize side(kSide, kSide);
  if (picture.size() != side || mask.size() != side) return -1;
  // Built before the lock is taken, so the pixel loop does not hold up a reader.
  Entry entry{picture, mask, Transparent(picture, mask)};
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_entries.size() == m_entries.capacity()) m_entries.reserve(m_entries.size() + kGrowBy);
  m_entries.push_back(std::move(entry));
  return static_cast<int>(m_entries.size()) - 1;
}

QImage CLayoutImageList::GetPicture(int index) const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return {};
  return m_entries[static_cast<std::size_t>(index)].picture;
}

QImage CLayoutImageList::GetMask(int index) const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return {};
  return m_entries[static_cast<std::size_t>(index)].mask;
}

QImage CLayoutImageList::GetTransparent(int index) const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return {};
  return m_entries[static_cast<std::size_t>(index)].transparent;
}

int CLayoutImageList::GetImageCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_entries.size());
}

void CLayoutImageList::RemoveAll() {
  std::lock_guard<std::mutex> guard(m_lock);
  while (!m_entries.empty()) m_entries.pop_back();
}

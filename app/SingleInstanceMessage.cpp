// The hand-over's message, apart from the socket that carries it, so that it can be read and
// checked on its own.
#include "app/SingleInstance.h"

namespace {

const QByteArray kHeader("activate\n");
const qsizetype kMaxMessage = static_cast<qsizetype>(SingleInstance::kMaxMessageBytes);

}  // namespace

QByteArray SingleInstance::MakeMessage(const std::string& pathBytes) {
  if (pathBytes.size() > kMaxPathBytes || pathBytes.find('\0') != std::string::npos) return {};
  return kHeader + QByteArray(pathBytes.data(), static_cast<qsizetype>(pathBytes.size())) + QByteArray(1, '\0');
}

bool SingleInstance::IsWholeMessage(const QByteArray& data) {
  return data.contains('\0') || data.size() >= kMaxMessage;
}

bool SingleInstance::ParseMessage(const QByteArray& data, std::string* pathBytes) {
  if (!data.startsWith(kHeader)) return false;
  const qsizetype end = data.indexOf('\0', kHeader.size());
  // A path is never cut: without its end within the longest message it is no hand-over.
  if (end < 0 || end >= kMaxMessage) return false;
  pathBytes->assign(data.constData() + kHeader.size(), static_cast<std::size_t>(end - kHeader.size()));
  return true;
}

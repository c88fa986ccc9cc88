// The layout information, environment, chooser, packaged-save and registration dialogs with the
// program's own Localize.ini: captions, sizes and every control inside the client area, clear
// of the picture in the bottom-left corner.
#include <functional>
#include <memory>

#include "Script/LocalizeScript.h"
#include "dialogs/DialogControl.h"
#include "dialogs/HeaderInfoDialog.h"
#include "dialogs/SaveAsPackagedZUFDialog.h"
#include "dialogs/SelectSaveDialog.h"
#include "dialogs/SetEnvDialog.h"
#include "dialogs/VLRegistDialog.h"
#include "tests/editor/FakeDocument.h"
#include "tests/editor/SaveDialogsFixture.h"

namespace {

class SaveAndSettingsDialogsLocalizedTest : public SaveDialogTest {};

// The pictures are 100 pixels wide; controls start to their right.
constexpr int kPictureWidth = 100;

TEST_F(SaveAndSettingsDialogsLocalizedTest, EachDialogTakesItsSection) {
  FakeDocument doc;
  const struct {
    const char* why;
    std::function<std::unique_ptr<CDialog>()> make;
    int captionId;
    QSize client;
  } rows[] = {
      {"layout information", [] { return std::make_unique<CHeaderInfoDialog>(); }, 1400, {440, 170}},
      {"environment", [] { return std::make_unique<CSetEnvDialog>(); }, 1410, {480, 330}},
      {"chooser", [] { return std::make_unique<CSelectSaveDialog>(0); }, 1430, {460, 210}},
      {"chooser's question", [] { return std::make_unique<CSelectSaveDialog>(1); }, 1435, {460, 210}},
      {"packaged save", [] { return std::make_unique<CSaveAsPackagedZUFDialog>(); }, 1440, {460, 210}},
      {"registration", [] { return std::make_unique<CVLRegistDialog>(1); }, 1450, {460, 210}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    std::unique_ptr<CDialog> d = r.make();
    Open(*d);
    std::string caption;
    ASSERT_TRUE(CLocalizeScript().GetCaption(r.captionId, &caption));
    EXPECT_EQ(d->windowTitle().toStdString(), caption);
    EXPECT_EQ(d->size(), r.client);
    for (Window* w : d->GetChildren()) {
      auto* c = dynamic_cast<DialogControl*>(w);
      ASSERT_NE(c, nullptr);
      SCOPED_TRACE(c->GetDlgCtrlID());
      const QRect g = c->Widget()->geometry();
      EXPECT_TRUE(QRect(QPoint(0, 0), r.client).contains(g));
      EXPECT_GE(g.left(), kPictureWidth);
    }
  }
}

}  // namespace

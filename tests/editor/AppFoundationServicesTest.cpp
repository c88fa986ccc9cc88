// The application's foundation services: the localization file is the one beside the
// executable, and the font is the one the shell set.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/AppFoundationServices.h"
#include "foundation/FoundationServices.h"
#include "foundation/Paths.h"
#include "platform/Fs.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"

TEST(AppFoundationServices, TheLocalizationFileIsTheOneBesideTheExecutable) {
  AppFoundationServices services;
  std::string folder;
  ASSERT_TRUE(GetModuleFolder(&folder));
  EXPECT_EQ(services.GetLocalizeFilePath(), folder + "Localize.ini");
  // The test executables have their Localize.ini beside them, as the program does.
  struct stat st {};
  ASSERT_EQ(::stat(fs::ToNativePath(services.GetLocalizeFilePath()).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(AppFoundationServices, InstalledTheyAnswerTheFoundationsQuestions) {
  AppFoundationServices services;
  FoundationServices* previous = GetFoundationServices();
  SetFoundationServices(&services);
  EXPECT_EQ(GetUIFont(), nullptr);  // the system's font until the shell picks one
  LOGFONT lf{};
  lf.lfHeight = -12;
  const HFONT font = CreateFontIndirect(&lf);
  ASSERT_NE(font, nullptr);
  services.SetUIFont(font);
  EXPECT_EQ(GetUIFont(), font);
  EXPECT_EQ(GetLocalizeFilePath(), services.GetLocalizeFilePath());
  SetFoundationServices(previous);
  DeleteObject(font);
  EXPECT_EQ(GetLocalizeFilePath(), previous ? previous->GetLocalizeFilePath() : "");
}

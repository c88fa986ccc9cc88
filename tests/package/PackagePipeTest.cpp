// A named pipe named like a package is refused at once, with the read fault.
#include <gtest/gtest.h>

#include "package/PZUFPackageInfo.h"
#include "package/ResultCodes.h"
#include "package/ZUF_FileUtil.h"
#include "tests/common/NamedPipe.h"
#include "tests/package/PackageTestHelpers.h"

TEST(PackagePipe, OpeningAPipeNamedLikeAPackageAnswersAtOnce) {
  zuftest::MakeNamedPipe(pkgtest::Native("x.fdp"));
  const PathBuffer path = pkgtest::Path(pkgtest::Win("x.fdp"));
  EXPECT_TRUE(zuftest::AnswersAtOnce(pkgtest::Native("x.fdp"), [&] {
    PZUFPackageInfo info;
    EXPECT_EQ(info.Open(&path), SDKERR_FILE_IO);
    EXPECT_EQ(info.GetFileCount(0), 0);
    ZUF_FileUtil file(path.path, true, false);
    EXPECT_FALSE(file.IsOpen());
  }));
}

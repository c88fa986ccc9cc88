// A named pipe named like a script is refused at once.
#include <gtest/gtest.h>

#include "Script/Script.h"
#include "Script/UDLScript.h"
#include "platform/Fs.h"
#include "tests/common/NamedPipe.h"
#include "tests/common/TempFolder.h"

TEST(ScriptPipe, ReadingAPipeNamedLikeAScriptFailsAtOnce) {
  const std::string native = zuftest::TempFolder() + "/x.usd";
  zuftest::MakeNamedPipe(native);
  const std::string path = fs::FromNativePath(native);
  // OpenRead, Read and ReadHeader are all tried on the same pipe, because each opens a script in
  // its own right and a refusal in one of them would say nothing about the other two.
  EXPECT_TRUE(zuftest::AnswersAtOnce(native, [&] {
    CScript lines;
    EXPECT_FALSE(lines.OpenRead(path));
    CUDLScript script;
    EXPECT_FALSE(script.Read(path));
    EXPECT_FALSE(script.ReadHeader(path));
  }));
}

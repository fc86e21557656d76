// One QApplication for every GUI test, made the way the program makes it:
// the bridge scheme registered first, the browser offscreen and unsandboxed
// (tests run as root on machines without a display or a GPU).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "gui/page_bridge.h"

namespace {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 0);
    leafcast::PageBridge::RegisterScheme();
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

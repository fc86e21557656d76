// Takes the README's picture of the main window: both pages, a grid with
// rows waiting, running and over. Saved beside the test binary; with
// LEAFCAST_UPDATE_SCREENSHOTS=1 also into docs/ of the source tree.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <cstdlib>

#include "gui/task_grid.h"
#include "gui/task_menu.h"
#include "main_window_fixture.h"

namespace leafcast {
namespace {

using testing::kWaitMs;
using testing::MainWindowTest;

constexpr char kSearchPage[] = R"(<html><head><title>Tarvel 小说下载</title></head>
<body style="margin:0;font:12px sans-serif;background:#e8f0fb">
<div style="padding:12px 10px">
<input value="三体" style="width:260px;font-size:12px"> <button>搜索</button>
<span style="color:#567;margin-left:8px">书名 / 作者</span></div>
<script>window.ready = true;</script></body></html>)";

constexpr char kLogPage[] = R"(<html><head><title>log</title></head>
<body style="margin:0;font:11px monospace;background:#fbfbf3;color:#333">
<div style="padding:3px 6px">[search] 找到 14 本<br>[down] 开始下载 10 个任务,2 个等待</div>
<script>window.ready = true;</script></body></html>)";

class ScreenshotTest : public MainWindowTest {};

TEST_F(ScreenshotTest, MainWindowWithRowsRunning) {
  server_.Serve("/quillbay/?ac=search", kSearchPage);
  server_.Serve("/quillbay/?ac=log", kLogPage);
  Start();
  window_->resize(window_->size() * 1.4);
  const char16_t* titles[] = {u"三体",     u"球状闪电",       u"流浪地球", u"超新星纪元",
                              u"乡村教师", u"诗云",           u"朝闻道",   u"带上她的眼睛",
                              u"微纪元",   u"全频带阻塞干扰", u"中国太阳", u"赡养人类",
                              u"镜子",     u"人和吞食者"};
  for (int i = 0; i < 14; ++i) {
    app_->Flow().AddListRow(u"book", titles[i], u"demo",
                            QStringLiteral("http://127.0.0.1/book/%1").arg(i).toStdU16String(),
                            u"");
  }
  // Twelve started: ten run, two wait; two of the running ones end.
  for (int row = 0; row < 12; ++row) app_->Flow().StartRow(row);
  EndTask(Tasks().Cell(kColTaskId, 0));
  EndTask(Tasks().Cell(kColTaskId, 1));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return State(0) == u"over" && State(1) == u"over" && State(11) != u"wait"; }, kWaitMs));
  QTest::mouseClick(
      window_->grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
      window_->grid()->visualRect(window_->grid()->model()->index(3, kColTitle)).center());
  QTest::qWait(500);

  const QImage shot = window_->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The pages rendered: their backgrounds show in the strips.
  EXPECT_EQ(shot.pixelColor(shot.width() - 3, 3), QColor("#e8f0fb"));
  EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor("#fbfbf3"));

  ASSERT_TRUE(shot.save("main_window.png"));
  if (const char* update = std::getenv("LEAFCAST_UPDATE_SCREENSHOTS"); update && *update == '1') {
    const QString docs = QStringLiteral(LEAFCAST_TEST_DATA "/../../docs");
    QDir().mkpath(docs);
    ASSERT_TRUE(shot.save(docs + "/main_window.png"));
  }
  for (int row = 2; row < 12; ++row) EndTask(Tasks().Cell(kColTaskId, row));
}

}  // namespace
}  // namespace leafcast

/*
 * Tests the send dialog TSendFrm, opened through ShowSendDialog, against a local HTTP send service
 * where every step succeeds. The fixture builds a temporary home holding the send script and a
 * config whose SENDSERVER points at that service, starts an Application, and bridges dialog pages
 * to the application's method table. The dialog tests follow it from a disabled Next button,
 * through the address arriving, the file chooser and the sending step, to a result page that reads
 * the version through window.external. They also cover cancelling and a missing file. A separate
 * test checks the conversion of pipe-separated filters into Qt filters.
 */
#include "gui/send_form.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QWebEngineProfile>
#include <filesystem>
#include <memory>

#include "gui/page_bridge.h"
#include "gui/web_view.h"
#include "shell/application.h"
#include "support/local_http_server.h"
#include "support/temp_folder.h"
#include "text/app_path.h"
#include "web_test_support.h"

namespace leafcast {
namespace {

using testing::kWaitMs;
using testing::WaitForJs;

// A send service for the dialog: every step succeeds, and the result page
// reads the program's version through window.external.
class DialogSendServer {
 public:
  DialogSendServer() {
    // Reads the u field either from a URL-encoded body or, in a multipart post, from a URL-decoded
    // part named u. The default answer is succ = true; the exact u value in the first comparison
    // gets a suburl, and any u starting with f= but not f=file: gets the result page's url.
    auto step = [this](const httplib::Request& req, httplib::Response& res) {
      httplib::Params params;
      httplib::detail::parse_query_text(req.body, params);
      std::string u = params.count("u") ? params.find("u")->second : std::string();
      if (req.has_file("u"))
        u = httplib::detail::decode_url(req.get_file_value("u").content, false);
      std::string answer = "var succ = true;";
      if (u == "ac=send&moblie=1") answer = "var suburl = '" + Origin() + "/s/1';";
      if (u.starts_with("f=") && !u.starts_with("f=file:"))
        answer = "var url = '" + Origin() + "/result';";
      res.set_content(answer, "text/plain");
    };
    // Both POST paths share the same handler.
    http_.server().Post("/step", step);
    http_.server().Post("/piece", step);
    // The result page sets its title from window.external.ver(), so the title shows whether the
    // bridge works on it.
    http_.server().Get("/result", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<html><body>sent<script>document.title = 'v' + window.external.ver();</script>"
          "</body></html>",
          "text/html; charset=utf-8");
    });
    http_.Start();
  }
  std::string Origin() const { return http_.BaseUrl(); }

 private:
  testing::LocalHttpServer http_;
};

class SendFormTest : public ::testing::Test {
 protected:
  // The Application is created and started before the bridge, whose callback calls into app_.
  SendFormTest() {
    std::filesystem::create_directories(home_ / "app");
    std::filesystem::copy_file(std::filesystem::path(LEAFCAST_TEST_DATA) / "send/do_Send.dst",
                               home_ / "app/do_Send.dst");
    home_.Write("data/cfg.ini", "SENDSERVER=" + server_.Origin() + "\r\n");
    ApplicationOptions options;
    options.service_host = Utf8ToText(server_.Origin().substr(7));
    app_ = std::make_unique<Application>(std::move(options));
    app_->Start();
    profile_ = std::make_unique<QWebEngineProfile>();
    bridge_ = std::make_unique<PageBridge>(
        profile_.get(), [this](const std::shared_ptr<Page>& caller, std::u16string_view name,
                               std::vector<PageValue> args) {
          // The name as the page wrote it becomes a PageMethodId before it is passed to the
          // application's method table.
          return app_->Methods().Invoke(caller, PageMethodId(name), std::move(args));
        });
  }
  // Pending events are processed first, while the bridge, profile and application still exist;
  // they are then released in that order.
  ~SendFormTest() override {
    QApplication::processEvents();
    bridge_.reset();
    profile_.reset();
    app_.reset();
  }

  TSendFrm* Open(const Text& path) {
    // Only the send service's origin is passed as allowed to the dialog.
    return ShowSendDialog(app_->Send(), profile_.get(), bridge_.get(),
                          {QString::fromStdString(server_.Origin())}, path, false, nullptr);
  }

  DialogSendServer server_;
  testing::TempFolder home_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<PageBridge> bridge_;
};

TEST_F(SendFormTest, TheDialogSendsAFileAndShowsTheResultPageWithTheBridge) {
  // A 1,500,000-byte file is used as the file to send.
  home_.Write("download/novel.txt", std::string(1500000, 'n'));
  QPointer<TSendFrm> form = Open(u"");
  // Held weakly, so that dialog.expired() later shows the dialog's send model was released.
  std::weak_ptr<SendDialog> dialog = form->dialog();

  // Caption, controls, texts and accelerators.
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("发送文件到您手机上..."));
  EXPECT_EQ(form->Label1->text(),
            QString::fromUtf8("要发送到手机上的路径,也可以是铃声,游戏,小说的文件的网址"));
  EXPECT_EQ(QKeySequence::mnemonic(form->selFileBtn->text()), QKeySequence(Qt::ALT | Qt::Key_O));
  EXPECT_EQ(QKeySequence::mnemonic(form->PostSharebtn->text()), QKeySequence(Qt::ALT | Qt::Key_C));
  EXPECT_EQ(form->nextBtn->text(), QString::fromUtf8("请等待"));
  EXPECT_FALSE(form->nextBtn->isEnabled());
  EXPECT_EQ(form->steppage->currentIndex(), 0);
  EXPECT_TRUE(form->isModal());

  // The address arrives: Next becomes "下一步(&N)".
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->nextBtn->isEnabled(); }, kWaitMs));
  EXPECT_EQ(form->nextBtn->text(), QString::fromUtf8("下一步(&N)"));
  EXPECT_EQ(QKeySequence::mnemonic(form->nextBtn->text()), QKeySequence(Qt::ALT | Qt::Key_N));

  // The file chooser offers .txt files.
  QString filter;
  const QString file = QString::fromStdString((home_ / "download/novel.txt").string());
  // Replaces the native file dialog, recording the filter it is given and returning the prepared
  // file.
  form->file_chooser = [&](const QString& dir, const QString& qt_filter) {
    EXPECT_TRUE(dir.isEmpty());
    filter = qt_filter;
    return file;
  };
  form->selFileBtn->click();
  EXPECT_EQ(filter, QStringLiteral("txt (*.txt)"));
  EXPECT_EQ(form->FilePath->text(), file);

  // Next is disabled as soon as sending starts, and stays so until the step finishes.
  form->nextBtn->click();
  EXPECT_FALSE(form->nextBtn->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->steppage->currentIndex() == 1; }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return form->SendWB->url().toString().toStdString() == server_.Origin() + "/result"; },
      kWaitMs));
  // The result page reaches the program through window.external.
  EXPECT_TRUE(WaitForJs(
      form->SendWB,
      QStringLiteral("document.title == 'v%1'").arg(QString::fromStdU16String(AppVersion()))));
  // Sending leaves no novel.txt.0 in the data folder.
  EXPECT_FALSE(std::filesystem::exists(home_ / "data/novel.txt.0"));

  // Cancel closes and frees the dialog; its send model is let go.
  form->PostSharebtn->click();
  // The form is watched through a QPointer, which becomes null once the widget is deleted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, kWaitMs));
  EXPECT_TRUE(dialog.expired());
}

TEST_F(SendFormTest, AMissingFileIsReportedAndNextStaysDisabled) {
  QPointer<TSendFrm> form = Open(PathToText(home_ / "download/none.txt"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->nextBtn->isEnabled(); }, kWaitMs));
  form->nextBtn->click();
  // The error is shown in a message box that is a child of the form, and it names the missing
  // file.
  auto* box = form->findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains(QStringLiteral("none.txt")));
  EXPECT_FALSE(form->nextBtn->isEnabled());
  // A second dialog finds the address known: Next at once, still "请等待".
  form->close();
  // The address is already known from the first dialog, so Next is enabled at once, but its text
  // is not changed to the next-step label.
  QPointer<TSendFrm> second = Open(u"");
  EXPECT_TRUE(second->nextBtn->isEnabled());
  EXPECT_EQ(second->nextBtn->text(), QString::fromUtf8("请等待"));
  second->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, kWaitMs));
}

TEST(SendFormFilterTest, DelphiFiltersBecomeQtFilters) {
  // Each description|patterns pair becomes "description (patterns)", with ';' between patterns
  // replaced by a space and pairs joined by ";;".
  EXPECT_EQ(TSendFrm::QtFilter(QStringLiteral("txt|*.txt")), QStringLiteral("txt (*.txt)"));
  EXPECT_EQ(TSendFrm::QtFilter(QStringLiteral("Text|*.txt;*.htm|All|*.*")),
            QStringLiteral("Text (*.txt *.htm);;All (*.*)"));
}

}  // namespace
}  // namespace leafcast

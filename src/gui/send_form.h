#pragma once

// TSendFrm: the dialog that sends a finished download or an address to the
// phone. Step 1 takes the path or address (with a file chooser for .txt
// novels) and runs the send steps of the shell's SendDialog; step 2 shows the
// send service's result page in the dialog's own browser, whose page may call
// window.external like the main window's pages. Scripts that page starts are
// bound to it and lose their page callbacks when the dialog closes.
//
// ShowSendDialog opens one for a path; closing it blanks its page first and
// frees it, and the send's remaining piece uploads go on without it.

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "shell/send_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWebEngineProfile;

namespace leafcast {

class PageBridge;
class SendFlow;
class WebView;

// The dialog's caption, label and button texts.
inline const char kSendCaption[] = "发送文件到您手机上...";
inline const char kSendLabel[] = "要发送到手机上的路径,也可以是铃声,游戏,小说的文件的网址";
inline const char kSelFileCaption[] = "选择本地的txt小说(&O)...";
inline const char kCancelCaption[] = "取消(&C)";
inline const char kTxtFilter[] = "txt|*.txt";

class TSendFrm : public QDialog, public SendDialogView {
  Q_OBJECT

 public:
  // `bridge` (may be null) offers window.external to the result page, whose
  // origin joins `trusted_origins`.
  TSendFrm(SendFlow& flow, QWebEngineProfile* profile, PageBridge* bridge,
           QStringList trusted_origins, QWidget* parent = nullptr);
  ~TSendFrm() override;

  const std::shared_ptr<SendDialog>& dialog() const { return dialog_; }
  // The first step after opening.
  void init();
  void donext() { nextBtnClick(); }

  // The open-file dialog: the chosen file's path, empty when cancelled. The
  // start folder and the filter ("description|mask|...") are used only when
  // not empty. Tests replace the chooser.
  QString SelectSendFile(const QString& initial_dir, const QString& filter);
  std::function<QString(const QString& initial_dir, const QString& qt_filter)> file_chooser;
  // "txt|*.txt" -> "txt (*.txt)"
  static QString QtFilter(const QString& filter);

  void selFileBtnClick();
  void nextBtnClick();
  void PostSharebtnClick();
  // The step-2 page asks for a browser area of cx x cy.
  void SendWBResize(int cx, int cy);

  QLabel* Label1 = nullptr;
  QLineEdit* FilePath = nullptr;
  QPushButton* selFileBtn = nullptr;
  QPushButton* nextBtn = nullptr;
  QPushButton* PostSharebtn = nullptr;
  QStackedWidget* steppage = nullptr;
  WebView* SendWB = nullptr;

  // SendDialogView
  void NextButtonChanged(bool enabled, const Text& caption) override;
  void ShowResultPage(const Text& url) override;
  void ShowMessage(const Text& text) override;
  void ShowError(const Text& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BlankPage();

  std::shared_ptr<SendDialog> dialog_;
  QPointer<PageBridge> bridge_;
  QStringList trusted_origins_;
};

// Opens a new send dialog for `path` (empty: none) and shows it modally;
// it frees itself when closed.
TSendFrm* ShowSendDialog(SendFlow& flow, QWebEngineProfile* profile, PageBridge* bridge,
                         const QStringList& trusted_origins, const Text& path, bool auto_send,
                         QWidget* parent);

}  // namespace leafcast

#pragma once

// The send dialog without its widgets: the path or address to send, the
// state of the Next button, the step shown, and the rules that choose the
// send requests. The GUI's TSendFrm shows it; `leafcast send` drives it
// from the terminal; tests drive it step by step.
//
// A dialog is made by SendFlow::CreateDialog and held by a shared_ptr; the
// send scripts it starts are bound to it. Once it is closed (Close, or its
// last owner let it go), their results change nothing it shows, while the
// piece uploads go on to their end. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/send_request.h"
#include "text/code_page.h"

namespace leafcast {

class SendFlow;

// The Next button's texts.
inline const Text kSendWaitCaption = u"\u8bf7\u7b49\u5f85";      // "请等待"
inline const Text kSendNextCaption = u"\u4e0b\u4e00\u6b65(&N)";  // "下一步(&N)"
// The refusal of a local file while another one is still going up.
inline const Text kSendBusyMessage =
    u"\u4e0a\u4e00\u4e2a\u6587\u4ef6\u8fd8\u5728\u53d1\u9001\u4e2d\uff0c\u8bf7\u7a0d\u540e\u518d"
    u"\u8bd5\u3002";  // "上一个文件还在发送中，请稍后再试。"

// Where a request stands in a send: for piece uploads the piece's number
// (from 0) of how many, and the file's size.
struct SendProgress {
  size_t piece = 0;
  size_t pieces = 0;
  int64_t file_bytes = 0;
  Text text;  // the address, the piece's path or the finished name
};

// The result variables a send script left (after its follow-up script).
struct SendResults {
  std::optional<Text> suburl;
  bool exists = false;
  std::optional<bool> succ;
  std::optional<Text> url;
  // The script was stopped, or its result could not be read.
  bool stopped = false;
};

// What a dialog shows; every member has a do-nothing default.
class SendDialogView {
 public:
  virtual ~SendDialogView() = default;
  virtual void NextButtonChanged(bool enabled, const Text& caption) {
    (void)enabled;
    (void)caption;
  }
  // Step 2: the result page.
  virtual void ShowResultPage(const Text& url) { (void)url; }
  // A message box.
  virtual void ShowMessage(const Text& text) { (void)text; }
  // The application's error report (a file that cannot be read).
  virtual void ShowError(const Text& text) { (void)text; }
  virtual void RequestStarted(SendRequestKind kind, const SendProgress& progress) {
    (void)kind;
    (void)progress;
  }
  // A request of this dialog has been handled; `Running()` tells whether
  // the send goes on.
  virtual void RequestOver(SendRequestKind kind, const SendResults& results) {
    (void)kind;
    (void)results;
  }
};

class SendDialog : public std::enable_shared_from_this<SendDialog> {
 public:
  // Use SendFlow::CreateDialog.
  explicit SendDialog(SendFlow& flow) : flow_(flow) {}

  // The path or address to send.
  Text FilePath;
  // Go on to the next step by itself as soon as the send address is known.
  bool autosend = false;

  void SetView(SendDialogView* view) { view_ = view; }
  SendDialogView* View() const { return view_; }

  // First step after opening: asks for the send address unless it is
  // known; then enables Next (and with autosend goes on).
  void Init();
  // Next, as if clicked.
  void DoNext() { NextBtnClick(); }
  void NextBtnClick();
  // The dialog closes: its page goes blank and results of its scripts
  // change nothing here any more.
  void Close() { closed_ = true; }

  bool NextEnabled() const { return next_enabled_; }
  const Text& NextCaption() const { return next_caption_; }
  // 1 until the result page shows, then 2.
  int Step() const { return step_; }
  const Text& ResultUrl() const { return result_url_; }
  bool Closed() const { return closed_; }
  // Send scripts of this dialog still running.
  int Running() const { return running_; }

 private:
  friend class SendFlow;
  void SetNext(bool enabled, const Text& caption);
  void SetNextEnabled(bool enabled) { SetNext(enabled, next_caption_); }
  void ShowResult(const Text& url);

  SendFlow& flow_;
  SendDialogView* view_ = nullptr;
  bool next_enabled_ = false;
  Text next_caption_ = kSendWaitCaption;
  int step_ = 1;
  Text result_url_;
  bool closed_ = false;
  int running_ = 0;
};

}  // namespace leafcast

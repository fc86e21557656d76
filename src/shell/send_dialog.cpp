/*
 * Runs the dialog's steps. Init and NextBtnClick choose which send request to start through
 * SendFlow. SetNext and ShowResult record the button state and result first, then tell the view if
 * one is set.
 */
#include "shell/send_dialog.h"

#include "shell/send_flow.h"
#include "shell/send_pieces.h"

namespace leafcast {
namespace {

// Addresses go to the service as they are; everything else is a local file.
bool IsAddress(const Text& path) {
  return path.find(u"http://") != Text::npos || path.find(u"https://") != Text::npos;
}

}  // namespace

void SendDialog::Init() {
  // An address known from an earlier dialog needs no request.
  if (!flow_.SendUrl().empty()) {
    SetNextEnabled(true);
    if (autosend) DoNext();
    return;
  }
  SetNext(false, kSendWaitCaption);
  flow_.StartRequest(SendRequestKind::kAskAddress, AskAddressParams(), {}, shared_from_this());
}

void SendDialog::NextBtnClick() {
  auto self = shared_from_this();
  // Without a send address, Next asks for one again instead of sending.
  if (flow_.SendUrl().empty()) {
    flow_.StartRequest(SendRequestKind::kAskAddress, AskAddressParams(), {}, self);
    return;
  }
  if (IsAddress(FilePath)) {
    SetNextEnabled(false);
    SendProgress progress;
    progress.text = FilePath;
    flow_.StartRequest(SendRequestKind::kSendAddress, SendAddressParams(FilePath, flow_.SendUrl()),
                       progress, self);
    return;
  }
  // FindFileSize gives -1 for a missing file, which passes this check; SplitFile then reports the
  // read failure.
  if (FindFileSize(FilePath) > kSendLimitBytes) {
    if (view_) view_->ShowMessage(kSendTooLargeMessage);
    return;
  }
  if (flow_.SendingFile()) {
    if (view_) view_->ShowMessage(kSendBusyMessage);
    return;
  }
  SetNextEnabled(false);
  Text path = FilePath;
  // Backslashes become forward slashes before the flow cuts the file.
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  flow_.SendLocalFile(path, self);
}

void SendDialog::SetNext(bool enabled, const Text& caption) {
  next_enabled_ = enabled;
  next_caption_ = caption;
  if (view_) view_->NextButtonChanged(enabled, caption);
}

void SendDialog::ShowResult(const Text& url) {
  step_ = 2;
  result_url_ = url;
  if (view_) view_->ShowResultPage(url);
}

}  // namespace leafcast

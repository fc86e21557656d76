/*
 * Runs each send request as a "Send" script through DownloadFlow. requests_ remembers the kind of
 * each script and the dialog that started it. When a script ends, its _SCRIPT follow-up runs, the
 * result variables are read, and SendScriptResult picks the next step. A local file's send is a
 * chain: SendLocalFile cuts the file and starts the announce; each true succ starts
 * UploadNextPiece until the queue is empty; then the finish request runs. Dialogs are held weakly,
 * so results for a closed or released dialog still advance the chain but change nothing on screen.
 */
#include "shell/send_flow.h"

#include <exception>

#include "runtime/fs_script.h"
#include "shell/download_flow.h"
#include "shell/main_scripts.h"
#include "shell/send_pieces.h"
#include "text/variant_convert.h"

namespace leafcast {
namespace {

// The end variable whose text is compiled as the follow-up script.
const Text kFollowUpVariable = u"_SCRIPT";

// Only these kinds belong to a local file's send; asking for or sending an address does not count
// for SendingFile.
bool IsFileStep(SendRequestKind kind) {
  return kind == SendRequestKind::kAnnounce || kind == SendRequestKind::kUploadPiece ||
         kind == SendRequestKind::kFinish;
}

// The send script's log (debug.log, and whoever follows the scripts).
void LogTo(TSendScript& script, const Text& msg) {
  if (script.OnLog) script.OnLog(script, msg);
}

// "SendThread - unit:message, 在第 3 行,第 5 个字符"
Text CompileErrorLine(const Text& thread_name, const TfsScript& script) {
  // ErrorPos's colon is replaced by separator text, so a position of "3:5" yields the form shown
  // above.
  Text line = thread_name;
  if (!script.ErrorUnit().empty()) line += u" - " + script.ErrorUnit();
  Text position;
  for (char16_t c : script.ErrorPos()) {
    if (c == u':') {
      position += u" \u884c,\u7b2c ";
    } else {
      position += c;
    }
  }
  return line + u":" + script.ErrorMsg() + u", \u5728\u7b2c " + position + u" \u4e2a\u5b57\u7b26";
}

bool Defines(TfsScript& script, const Text& name) {
  auto item = script.Find(name);
  // Only a variable or constant counts as defined; a function of that name does not, so it is
  // never read as a result.
  return item &&
         (item->kind() == TfsItem::Kind::kVariable || item->kind() == TfsItem::Kind::kConst);
}

}  // namespace

SendFlow::SendFlow(DownloadFlow& flow) : flow_(flow) {}

SendFlow::~SendFlow() {
  if (!pieces_made_.empty()) DeletePieces();
}

std::shared_ptr<SendDialog> SendFlow::CreateDialog() {
  FormCreateCleanup();
  return std::make_shared<SendDialog>(*this);
}

void SendFlow::FormCreateCleanup() {
  DeleteDataFiles(u".update");
  // The pieces of a send still uploading are not an earlier send's.
  if (!SendingFile()) DeleteDataFiles(PieceMask());
}

bool SendFlow::SendingFile() const {
  for (const auto& [script, request] : requests_) {
    if (IsFileStep(request.kind)) return true;
  }
  return false;
}

SendResults SendFlow::ReadSendResults(TfsScript& script) {
  SendResults results;
  // An undefined name leaves its field empty rather than defaulted; SendScriptResult relies on
  // this to tell the steps apart.
  if (Defines(script, u"suburl")) results.suburl = VariantToText(script.GetVariables(u"suburl"));
  results.exists = Defines(script, u"exists");
  if (Defines(script, u"succ")) results.succ = AsBoolean(script.GetVariables(u"succ"));
  if (Defines(script, u"url")) results.url = VariantToText(script.GetVariables(u"url"));
  return results;
}

void SendFlow::ScriptRunOver(TSendScript& script, bool by_user_stop) {
  // A script missing from requests_ is handled as an address ask with no dialog. The entry is
  // erased first, so SendingFile below no longer counts this script.
  Request request{SendRequestKind::kAskAddress, {}};
  if (auto it = requests_.find(&script); it != requests_.end()) {
    request = it->second;
    requests_.erase(it);
  }
  std::shared_ptr<SendDialog> dialog = request.dialog.lock();
  // running_ drops even for a closed dialog, as long as it is still alive.
  if (dialog) --dialog->running_;

  SendResults results;
  if (by_user_stop) {
    // Stopped (the program is closing): no further step starts.
    results.stopped = true;
  } else {
    // The follow-up runs in a fresh script object on this thread, which
    // sees the global unit and the function library, not the send
    // script's own names.
    TfsScript follow_up;
    follow_up.SetParent(GlobalUnit());
    follow_up.Lines = VariantToText(script.EndVariable(kFollowUpVariable));
    if (!follow_up.Compile()) {
      LogTo(script, CompileErrorLine(script.ThreadName(), follow_up));
    } else {
      // An execution error is only logged; the variables set before it are still read.
      if (follow_up.Execute() == TfsRunResult::kError) LogTo(script, follow_up.ErrorMsg());
      try {
        results = ReadSendResults(follow_up);
      } catch (const std::exception& e) {
        LogTo(script, Utf8ToText(e.what()));
        // A failed read becomes a stopped result with every field empty. SendScriptResult then
        // only re-enables Next when an address is known.
        results = SendResults();
        results.stopped = true;
      }
    }
  }
  try {
    // Errors while applying the result are logged, so the piece clean-up and RequestOver below
    // still happen.
    SendScriptResult(results, dialog);
  } catch (const std::exception& e) {
    LogTo(script, Utf8ToText(e.what()));
  }
  // A file's send is over when none of its steps runs any more.
  if (IsFileStep(request.kind) && !SendingFile() && (send_pieces_ || !pieces_made_.empty())) {
    DeletePieces();
    DropPieces();
  }
  // The view hears of the end last, after any RequestStarted of the follow-on request, so
  // Running() already counts that request.
  if (auto open = Open(dialog); open && open->view_)
    open->view_->RequestOver(request.kind, results);
}

void SendFlow::SendScriptResult(const SendResults& results,
                                const std::shared_ptr<SendDialog>& dialog) {
  std::shared_ptr<SendDialog> open = Open(dialog);
  // The branches are tried in order: suburl beats exists, and exists beats succ. A url is handled
  // separately afterwards.
  if (results.suburl) {
    send_url_ = *results.suburl;
    if (open) {
      open->SetNext(true, kSendNextCaption);
      if (open->autosend) open->DoNext();
    }
  } else if (results.exists) {
    DeletePieces();
    DropPieces();
  } else if (results.succ) {
    // A false succ ends the file's send: its pieces are deleted and the queue forgotten.
    if (!*results.succ) {
      DeletePieces();
      DropPieces();
    } else if (send_pieces_ && !send_pieces_->empty()) {
      UploadNextPiece(dialog);
    } else if (send_pieces_) {
      DropPieces();
      SendProgress progress;
      progress.pieces = pieces_made_.size();
      progress.piece = progress.pieces;
      progress.file_bytes = file_bytes_;
      progress.text = send_file_name_ + kTxtExt;
      StartRequest(SendRequestKind::kFinish, FinishParams(send_file_name_, send_url_), progress,
                   dialog);
    }
    // A true succ with no file being sent (after an address) has nothing to
    // go on with.
  } else if (open) {
    open->SetNextEnabled(!send_url_.empty());
  }
  // A url deletes the piece files but leaves send_pieces_ as it is.
  if (results.url) {
    DeletePieces();
    if (open) open->ShowResult(*results.url);
  }
}

bool SendFlow::StartRequest(SendRequestKind kind, const Text& params, SendProgress progress,
                            const std::shared_ptr<SendDialog>& dialog) {
  TMyScript* script;
  try {
    // On an exception nothing is recorded, and the caller decides what to clean up.
    script = flow_.RunDoScript(nullptr, u"Send", u"SendThread", params);
  } catch (const std::exception&) {
    return false;
  }
  // Its end is reported on this thread, so it cannot come before this.
  requests_[static_cast<TSendScript*>(script)] = {kind, dialog};
  // running_ is raised only when a dialog was given.
  if (dialog) ++dialog->running_;
  if (auto open = Open(dialog); open && open->view_) open->view_->RequestStarted(kind, progress);
  return true;
}

void SendFlow::SendLocalFile(const Text& path, const std::shared_ptr<SendDialog>& dialog) {
  // The name is set before cutting, so it changes even when the cut fails.
  send_file_name_ = SendFileNameOf(path);
  SplitResult split;
  try {
    // A piece size of 0 selects kDefaultPieceKB.
    split = SplitFile(path, 0);
  } catch (const std::exception& e) {
    // The Next button stays disabled, as after any failed cut.
    if (auto open = Open(dialog); open && open->view_) open->view_->ShowError(Utf8ToText(e.what()));
    return;
  }
  if (split.too_large) {
    // The file grew past the limit after its size was checked.
    if (auto open = Open(dialog)) {
      if (open->view_) open->view_->ShowMessage(kSendTooLargeMessage);
      open->SetNextEnabled(true);
    }
    return;
  }
  // pieces_made_ keeps every piece for deletion and counting, while send_pieces_ is the queue
  // UploadNextPiece consumes. An empty file gives an empty queue, so the first true succ goes
  // straight to finish.
  pieces_made_ = split.pieces;
  send_pieces_ = split.pieces;
  file_bytes_ = split.size;
  SendProgress progress;
  progress.pieces = pieces_made_.size();
  progress.file_bytes = file_bytes_;
  progress.text = split.md5;
  // If the announce cannot start, the pieces just cut are removed at once.
  if (!StartRequest(SendRequestKind::kAnnounce, AnnounceParams(split.md5, send_url_), progress,
                    dialog)) {
    DeletePieces();
    DropPieces();
  }
}

void SendFlow::UploadNextPiece(const std::shared_ptr<SendDialog>& dialog) {
  // Called only when the queue holds at least one piece.
  Text piece = send_pieces_->front();
  send_pieces_->erase(send_pieces_->begin());
  SendProgress progress;
  progress.pieces = pieces_made_.size();
  // Counts from 0: with 3 pieces, taking the first leaves 2, so piece is 3 - 2 - 1 = 0.
  progress.piece = progress.pieces - send_pieces_->size() - 1;
  progress.file_bytes = file_bytes_;
  progress.text = piece;
  StartRequest(SendRequestKind::kUploadPiece, UploadPieceParams(piece, send_url_), progress,
               dialog);
}

void SendFlow::DeletePieces() {
  // The mask also removes stray pieces of other .txt files in the data folder.
  DeleteDataFiles(PieceMask());
  DeleteFiles(pieces_made_);
  pieces_made_.clear();
}

void SendFlow::DropPieces() { send_pieces_.reset(); }

std::shared_ptr<SendDialog> SendFlow::Open(const std::shared_ptr<SendDialog>& dialog) {
  // A closed dialog counts as absent for anything shown.
  return dialog && !dialog->Closed() ? dialog : nullptr;
}

}  // namespace leafcast

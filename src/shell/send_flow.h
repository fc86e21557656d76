#pragma once

// The send flow: one per program. It keeps what outlives a dialog (the send
// address, the pieces still to upload and the name of the file being sent),
// starts the send script app/do_Send.dst for each request, and handles each
// send script's end: the follow-up script the send script left in _SCRIPT
// runs on the main thread, then its result variables choose the next step.
//
// A local file goes: announce (md5) -> `exists` (done) or `succ` -> one
// upload per piece, each answered by `succ` -> finish -> `url` -> the result
// page. Piece files never outlive the send: they go when it ends or fails,
// when a new dialog opens with no send under way, at start-up and when the
// program ends.
//
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "shell/send_dialog.h"
#include "shell/send_request.h"

namespace leafcast {

class DownloadFlow;
class TfsScript;
class TSendScript;

class SendFlow {
 public:
  explicit SendFlow(DownloadFlow& flow);
  // Deletes the pieces of a send that did not end.
  ~SendFlow();
  SendFlow(const SendFlow&) = delete;
  SendFlow& operator=(const SendFlow&) = delete;

  // A new dialog (its FormCreate): the file "data/.update" and piece files
  // of an earlier send go, unless a send is still uploading.
  std::shared_ptr<SendDialog> CreateDialog();
  // What a dialog made at start-up does.
  void FormCreateCleanup();

  const Text& SendUrl() const { return send_url_; }
  const std::optional<std::vector<Text>>& SendPieces() const { return send_pieces_; }
  const Text& SendFileName() const { return send_file_name_; }

  // The script manager's end of a TSendScript.
  void ScriptRunOver(TSendScript& script, bool by_user_stop);
  // Applies a send script's result for the dialog it was started by (null
  // or closed: nothing on screen changes). A true succ when no file is being
  // sent changes nothing; the url step still runs.
  void SendScriptResult(const SendResults& results, const std::shared_ptr<SendDialog>& dialog);
  // The result variables of a script that has run.
  static SendResults ReadSendResults(TfsScript& script);

 private:
  friend class SendDialog;
  struct Request {
    SendRequestKind kind;
    std::weak_ptr<SendDialog> dialog;
  };

  // Starts app/do_Send.dst with `params` for `dialog`; false when it could
  // not be started.
  bool StartRequest(SendRequestKind kind, const Text& params, SendProgress progress,
                    const std::shared_ptr<SendDialog>& dialog);
  // A step of a local file's send runs.
  bool SendingFile() const;
  // Steps 4-7 of Next for a local file.
  void SendLocalFile(const Text& path, const std::shared_ptr<SendDialog>& dialog);
  void UploadNextPiece(const std::shared_ptr<SendDialog>& dialog);
  // Deletes the piece files (the mask and every piece of this send).
  void DeletePieces();
  void DropPieces();
  static std::shared_ptr<SendDialog> Open(const std::shared_ptr<SendDialog>& dialog);

  DownloadFlow& flow_;
  Text send_url_;
  std::optional<std::vector<Text>> send_pieces_;
  Text send_file_name_;
  // Every piece of the file being sent, and its size.
  std::vector<Text> pieces_made_;
  int64_t file_bytes_ = 0;
  std::map<const TSendScript*, Request> requests_;
};

}  // namespace leafcast

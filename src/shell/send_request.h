#pragma once

// The five requests of a send, as the parameter texts the send script
// app/do_Send.dst is started with: `_Url` says which step to take and, in
// every step but the first, `_sendurl` is the send address.

#include <vector>

#include "text/code_page.h"

namespace leafcast {

enum class SendRequestKind { kAskAddress, kSendAddress, kAnnounce, kUploadPiece, kFinish };

// "_Url||ac=send&moblie=1"
Text AskAddressParams();
// "_Url||file_url=" + the address in GBK, percent-encoded with spaces as
// "%20" + "||_sendurl||" + the send address.
Text SendAddressParams(const Text& address, const Text& send_url);
// "_Url||md5=" + the file's MD5 + "||_sendurl||" + the send address.
Text AnnounceParams(const Text& md5, const Text& send_url);
// "_Url||f=file:" + the piece's path + "||_sendurl||" + the send address.
Text UploadPieceParams(const Text& piece_path, const Text& send_url);
// "_Url||f=" + the name + ".txt" + "||_sendurl||" + the send address.
Text FinishParams(const Text& send_file_name, const Text& send_url);

// Names and values joined as a parameter text. "||" separates them unless
// it would cut a part (a file name holding "||"); then the text names a
// separator of its own ("|-SEP-|..."), so every value arrives whole.
Text JoinRunParams(const std::vector<Text>& parts);

}  // namespace leafcast

#pragma once

// The random part of this user's local channel names, so that no other user can know a name
// before this user's program has made it: 128 bits of the system's generator as 32 lowercase
// hex digits, made once and kept in a file that only this user can read. Plain Win32 without
// Qt, so that the Windows test program proves it under Wine.

#include <string>

namespace tirva::win32 {

struct ChannelKey {
  std::string value;     // empty when no key could be read or kept
  std::string problem;   // why not
  std::string replaced;  // why the kept file was replaced by the new key; empty when it was not
};

// The key in the file "channel.key" of `folder` (created, this user's alone, when missing): read
// when the file is this user's and holds exactly one key, else a new key is written in its place
// (it was missing, unreadable, malformed or another user's). Of two starts that make the first
// key at once, both take the one that was written first. The texts name no folder.
ChannelKey channelKeyInFolder(const std::wstring& folder);
// This user's key, in the folder "Tirva" of the user's local application data folder.
ChannelKey thisUsersChannelKey();

}  // namespace tirva::win32

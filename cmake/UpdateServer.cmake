# The update server and the key its packages must be signed with, both baked
# in at build time. Included before project() so a release configured without
# its key fails at once, before any compiler is probed.
#
# The download skips certificate checks (handhelds lose their clock), so the
# signature is all that tells the publisher's package from anyone else's: a
# build that talks to a real server must carry the publisher's public key.
# The default server sits under the reserved .invalid domain, which no one can
# ever register, so a default build fetches nothing and needs no key; any
# other host under .invalid counts the same.

set(VAVU_UPDATE_BASE_URL "https://updates.va-vu.invalid" CACHE STRING
    "Base URL of the update server (manifest, channel list)")
set(VAVU_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Ed25519 public key that update packages must be signed with (base64, from publish.py key)")

if(NOT VAVU_UPDATE_PUBLIC_KEY STREQUAL "")
  # Standard base64 of exactly 32 bytes: 43 characters, the last holding only
  # 2 bits of key, then one "=".
  string(LENGTH "${VAVU_UPDATE_PUBLIC_KEY}" key_length)
  if(NOT key_length EQUAL 44
     OR NOT VAVU_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+[AEIMQUYcgkosw048]=$")
    message(FATAL_ERROR
      "VAVU_UPDATE_PUBLIC_KEY is not an Ed25519 public key: expected the 44-character base64 "
      "text that 'tools/publish/publish.py key' writes to the .pub file.")
  endif()
elseif(NOT VAVU_UPDATE_BASE_URL MATCHES "^[A-Za-z]+://[^/?#@]*\\.invalid(:[0-9]*)?(/.*)?$")
  message(FATAL_ERROR
    "VAVU_UPDATE_BASE_URL is a real update server (${VAVU_UPDATE_BASE_URL}) but "
    "VAVU_UPDATE_PUBLIC_KEY is empty. A build that downloads updates must carry the "
    "publisher's public key, or anyone answering on the device's network could install "
    "their own program. Make a key pair with 'tools/publish/publish.py key' and configure "
    "with -DVAVU_UPDATE_PUBLIC_KEY=<the text of the .pub file> (see docs/publishing.md).")
endif()

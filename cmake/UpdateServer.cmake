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

# The test preset's key: its private half is in the test sources, so anyone
# can sign with it.
set(vavu_test_update_key "ebVWLo/mVPlAeLES6KmLp5AfhTrmlb7X4OORC60ElmQ=")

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
endif()

if(VAVU_UPDATE_BASE_URL MATCHES "^[A-Za-z]+://[^/?#@]*\\.invalid(:[0-9]*)?(/.*)?$")
  # No real server: nothing is ever downloaded, any key (or none) will do.
elseif(VAVU_UPDATE_PUBLIC_KEY STREQUAL vavu_test_update_key)
  message(FATAL_ERROR
    "VAVU_UPDATE_PUBLIC_KEY is the tests' key, whose private half is public: a build for a "
    "real update server (${VAVU_UPDATE_BASE_URL}) needs the publisher's own key "
    "(see docs/publishing.md).")
elseif(VAVU_UPDATE_PUBLIC_KEY STREQUAL "")
  message(FATAL_ERROR
    "VAVU_UPDATE_BASE_URL is a real update server (${VAVU_UPDATE_BASE_URL}) but "
    "VAVU_UPDATE_PUBLIC_KEY is empty. A build that downloads updates must carry the "
    "publisher's public key, or anyone answering on the device's network could install "
    "their own program. Make a key pair with 'tools/publish/publish.py key' and configure "
    "with -DVAVU_UPDATE_PUBLIC_KEY=<the text of the .pub file> (see docs/publishing.md).")
endif()

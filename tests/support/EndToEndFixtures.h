#pragma once

// What the end-to-end tests give the program to run on.

namespace vavu::test {

inline constexpr const char* kEndToEndCatalog = R"({
  "version": "t1",
  "categories": [
    {"id": "all", "name": "Tất Cả"},
    {"id": "news", "name": "Tin"},
    {"id": "kids", "name": "Trẻ"}
  ],
  "channels": [
    {"id": "n1", "name": "News One", "category": "news", "streamUrl": "http://127.0.0.1:9/n1.m3u8"},
    {"id": "n2", "name": "News Two", "category": "news", "streamUrl": "http://127.0.0.1:9/n2.m3u8"},
    {"id": "k1", "name": "Kids One", "category": "kids", "streamUrl": "http://127.0.0.1:9/k1.m3u8"},
    {"id": "k2", "name": "Kids Two", "category": "kids", "streamUrl": "http://127.0.0.1:9/k2.m3u8"},
    {"id": "k3", "name": "Kids Three", "category": "kids", "streamUrl": "http://127.0.0.1:9/k3.m3u8"},
    {"id": "k4", "name": "Kids Four", "category": "kids", "streamUrl": "http://127.0.0.1:9/k4.m3u8"},
    {"id": "k5", "name": "Kids Five", "category": "kids", "streamUrl": "http://127.0.0.1:9/k5.m3u8"}
  ]
})";

// A stand-in for the stream engine: records its URL, shows "video" after
// ENGINE_MARKER_DELAY seconds by creating the marker, runs a decoder-like
// child whose PID it publishes, and ends after ENGINE_LIFETIME seconds.
inline constexpr const char* kEndToEndEngine = R"(#!/bin/sh
echo "$1" >> /tmp/engine_starts
sleep "${ENGINE_MARKER_DELAY:-0.2}"
sleep "${ENGINE_LIFETIME:-600}" &
echo $! > /tmp/qm_tv_stream.pid
: > /tmp/qm_tv_playing
wait
)";

} // namespace vavu::test

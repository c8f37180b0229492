// Loading a picture file's pixels for drawing. The pictures our art generator writes are plain PNGs
// (8-bit RGBA, not interlaced, nothing but the header, the image data and the end); those are
// inflated with libdeflate, several times faster than zlib on our flat colours, which was most of
// the first frame's time with a full-screen picture. Every other file goes to SDL_image.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The picture at `path` with the pixels SDL_image's IMG_Load gives: a plain PNG is decoded here,
// anything else (other layouts, and any file this finds a fault in) by IMG_Load, which decides what is
// wrong. A plain picture comes as IMG_Load's RGBA32 surface when it is opaque, else already in ARGB8888
// (what the renderer converts pictures with alpha to, byte for byte the same colours). Null with SDL's
// error set when it cannot be loaded. The caller frees it.
SDL_Surface* LoadPicture(const std::string& path);

// The pixels of a plain PNG held in `file` as LoadPicture gives them, or null when the file is not a
// plain PNG or anything in it is amiss (a chunk's checksum, the compressed data, a filter, its
// length), in which case nothing is said: the caller hands the file to a full decoder. Safe on any
// thread.
SDL_Surface* DecodePlainPng(std::string_view file);

// Bytes from the start of a file PlainPngHeaderReads looks at: the signature, the header chunk and
// the next chunk's length and type.
inline constexpr size_t kPlainHeaderBytes = 8 + 25 + 8;

// Whether `start` (a file's first kPlainHeaderBytes) opens a plain PNG: the signature, a sound header
// within kLargestPictureSide, then image data. That is all libpng reads of such a file before its
// pixels, so it is the answer PngHeaderReads would give, without opening the file twice.
bool PlainPngHeaderReads(std::string_view start);

}  // namespace engine
